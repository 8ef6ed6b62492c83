/*
 * Builds the SQL text for the pool's loads and searches; no query runs here. Several statements
 * are templates whose markers arg() fills, either with a condition or with text that carries a new
 * marker for the caller's id list. Searches yield edit ids, which itemsByEditIds() turns into full
 * item rows. The property tables are built on first use and never change, so the references to
 * them stay valid.
 */
#include "PoolLoaderStatements.h"

#include "DBUtil.h"

namespace {

// The order matters to whoever reads a row by position: behind the leading F.Path, E.Id is column
// 1 and M.CaptureOffset column 33, counted from 0. A statement using this list must join its
// tables under the aliases E, MF, M and RP.
const char kItemColumns[] =
    "E.Id, MF.FileName, MF.FileType, MF.LastModified, MF.ScannerVersion, MF.Hash, MF.SidecarLastModified, "
    "MF.FileSize, MF.Validity, MF.SidecarValidity, M.CaptureTime, M.WhiteX, M.WhiteY, M.FocusDistance, M.Brightness, "
    "M.CamNeutralR, M.CamNeutralG, M.CamNeutralB, E.Deleted, E.Master, E.VirtualFileId, E.EditedCaptureTime, "
    "E.EditTime, RP.Value, RP.History, E.UncroppedWidth, E.UncroppedHeight, E.Width, E.Height, M.CachedAttributes, "
    "E.CachedAttributes, E.CachedVirtualPaths, M.CaptureOffset";

} // namespace

namespace PoolLoaderStatements {

QString hashCounts()
{
    // Without the NULL test, all files that have no hash would be counted together as one group.
    return QStringLiteral("SELECT Hash, COUNT(*) FROM MediaFiles WHERE Hash IS NOT NULL GROUP BY Hash");
}
QString mediaFilesByHash()
{
    return QStringLiteral("SELECT MF.FileName, F.Path, MF.FileType, MF.LastModified, MF.ScannerVersion, "
                          "MF.SidecarLastModified, MF.FileSize, MF.Validity, MF.SidecarValidity FROM MediaFiles MF, "
                          "Edits E, FolderEdits FE, Folders F WHERE MF.Hash = :hash AND MF.Id = E.MediaFileId AND "
                          "E.Id = FE.EditId AND FE.FolderId=F.Id");
}
QString subfolders()
{
    // The test compares text, not path segments: "/a/" takes in "/a/b/", while "/a" would take in
    // "/ab/" as well. An edit in the folder is required by the join, and DISTINCT folds the row
    // per edit into one per folder.
    return QStringLiteral("SELECT DISTINCT F.Path FROM Folders F, FolderEdits FE, Edits E  WHERE "
                          "substr(F.Path, 1, length(:path)) = :path AND F.Id = FE.FolderId AND FE.EditId = E.Id "
                          "AND NOT E.Deleted");
}
// The catalog reads folder items with the same statement.
QString folderItems() { return DBUtil::itemsOfFolderStatement(); }
QString foldersWhere() { return QStringLiteral("SELECT F.Path, F.Id FROM Folders F WHERE %1"); }
QString folderPathCondition() { return QStringLiteral("F.Path = :path"); }
QString folderPrefixCondition() { return QStringLiteral("substr(F.Path, 1, length(:path)) = :path"); }
QString allFolders() { return QStringLiteral("SELECT F.Id, F.Path FROM Folders F"); }
QString folderByPath() { return QStringLiteral("SELECT F.Id, F.Path FROM Folders F WHERE F.Path = :path"); }
QString foldersUnder()
{
    return QStringLiteral("SELECT F.Id, F.Path FROM Folders F WHERE substr(F.Path, 1, length(:path)) = :path");
}
// The condition put in for "%1" may bring its own placeholder, such as ":path", which the caller
// then has to bind.
QString folderEditIds() { return QStringLiteral("SELECT FE.EditId FROM Folders F, FolderEdits FE WHERE %1 AND F.Id = FE.FolderId"); }
// Text inserted by arg() is not scanned again, so the inner "%1" survives as the marker for the id
// list.
QString editsOfFolders() { return folderEditIds().arg(QStringLiteral("F.Id IN (%1)")); }
QString virtualPathsWhere()
{
    return QStringLiteral("SELECT VP.Path, VP.Id FROM VirtualPaths VP WHERE VP.Path %1 :virtualpath %2");
}
// The two-argument arg() fills both markers in one pass; the empty second text removes "%2" from
// the statement.
QString virtualPathByText() { return virtualPathsWhere().arg(QStringLiteral("="), QString()); }
QString virtualPathsUnder() { return virtualPathsWhere().arg(QStringLiteral("LIKE"), QStringLiteral("ESCAPE '\\'")); }
QString likePrefixPattern(const QString& text)
{
    QString pattern = text;
    // The backslash has to be escaped first, or the ones added for "_" and "%" would be doubled in
    // turn. The text a_b% becomes a\_b\% and then gets the closing wildcard.
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    pattern.replace(QLatin1Char('_'), QLatin1String("\\_"));
    pattern.replace(QLatin1Char('%'), QLatin1String("\\%"));
    return pattern + QLatin1Char('%');
}
QString editsOfVirtualPaths()
{
    // An edit that belongs to several of the listed paths is given once.
    return QStringLiteral("SELECT VPE.EditId FROM VirtualPathEdits VPE WHERE VPE.VirtualPathId IN (%1) GROUP BY VPE.EditId");
}
QString editsOutsideVirtualPaths()
{
    // The outer query starts from Edits, so edits that belong to no virtual path at all are
    // included.
    return QStringLiteral("SELECT E.Id FROM Edits E WHERE E.Id NOT IN "
                          "( SELECT VPE.EditId FROM VirtualPathEdits VPE  WHERE VPE.VirtualPathId IN (%1) )");
}
QString allEdits() { return QStringLiteral("SELECT E.Id FROM Edits E"); }

QString attributeValues()
{
    return QStringLiteral("SELECT Id, StrValue, IntValue, FloatValue FROM AttributeValues WHERE AttribId = :attrib");
}
QString editsOfMediaAttributeValues()
{
    // These values belong to the media, not to one edit, so the way back leads through the media
    // file: a match gives every edit of that file.
    return QStringLiteral("SELECT E.Id FROM MediaAttribs MA, Media M, Edits E WHERE MA.ValueId IN (%1) "
                          "AND MA.MediaId = M.Id AND M.MediaFileId = E.MediaFileId GROUP BY E.Id");
}
QString editsOfEditAttributeValues()
{
    return QStringLiteral("SELECT EA.EditId FROM EditAttribs EA WHERE EA.ValueId IN (%1) GROUP BY EA.EditId");
}
QString fullTextEdits()
{
    // SQLite keeps the table left of CROSS JOIN as the outer loop, so the text match runs first
    // and each hit is then looked up in Edits. The join also leaves out hits that have no row
    // there.
    return QStringLiteral("SELECT ES.EditId FROM EditsSearch ES CROSS JOIN Edits E "
                          "WHERE EditsSearch MATCH :searchstring AND ES.EditId=E.Id");
}

const QHash<int, ColumnAttribute>& columnAttributeTable()
{
    // The number selects the branch in columnValues(). The column name goes into the SQL text
    // itself, since a column cannot be bound as a value, so names must come from this fixed table
    // and not from input.
    static const QHash<int, ColumnAttribute> table {
        { 0x65786966, { 0, QStringLiteral("FileName") } },
        { 0x6578696C, { 1, QStringLiteral("CaptureTime") } },
        { 0x6578696E, { 2, QStringLiteral("EditedCaptureTime") } },
        { 0x65786971, { 2, QStringLiteral("EditTime") } },
    };
    return table;
}
QString columnValues(int property)
{
    const auto it = columnAttributeTable().constFind(property);
    // An unknown property gives a null string, which the caller must check before preparing a
    // statement.
    if (it == columnAttributeTable().constEnd())
        return QString();
    switch (it->table) {
    case 0:
        return QStringLiteral("SELECT E.Id, MF.%1 FROM MediaFiles MF, Edits E WHERE MF.Id = E.MediaFileId").arg(it->column);
    // Media carries the MediaFileId itself, so MediaFiles need not be joined. Property 0x6578696C,
    // for example, reads M.CaptureTime this way.
    case 1:
        return QStringLiteral("SELECT E.Id, M.%1 FROM Media M, Edits E WHERE M.MediaFileId = E.MediaFileId").arg(it->column);
    default:
        return QStringLiteral("SELECT E.Id, E.%1 FROM Edits E").arg(it->column);
    }
}
QString editedCaptureTimes()
{
    // Edits without a Media row are left out, as both times come from one joined row.
    return QStringLiteral("SELECT E.Id, E.EditedCaptureTime, M.CaptureTime FROM Edits E, Media M "
                          "WHERE E.MediaFileId = M.MediaFileId");
}
const QHash<int, QStringList>& customAttributeQueries()
{
    // The position in the list carries the meaning: index 0 for yes, index 1 for no. For
    // 0x65786998 a difference in either dimension is enough for yes, hence UNION, while no needs
    // both to be equal, hence INTERSECT. An edit of 6000 x 3000 from an uncropped 6000 x 4000 is
    // found by the second half of the UNION.
    static const QHash<int, QStringList> table {
        { 0x65786996,
          { QStringLiteral("SELECT E.Id FROM Edits E WHERE Master!=Id"), QStringLiteral("SELECT E.Id FROM Edits E WHERE Master=Id") } },
        { 0x65786997,
          { QStringLiteral("SELECT E.Id FROM Edits E WHERE E.HasEdits"),
            QStringLiteral("SELECT E.Id FROM Edits E WHERE NOT E.HasEdits") } },
        { 0x65786998,
          { QStringLiteral("SELECT E.Id FROM Edits E WHERE UncroppedWidth-Width > 0 UNION SELECT E.Id FROM Edits E WHERE "
                           "UncroppedHeight-Height > 0"),
            QStringLiteral("SELECT E.Id FROM Edits E WHERE UncroppedWidth-Width = 0 INTERSECT SELECT E.Id FROM Edits E "
                           "WHERE UncroppedHeight-Height = 0") } },
    };
    return table;
}
QString itemsByEditIds()
{
    // The text is joined with + and not arg(), so "%1" stays open for the edit ids. Starting at
    // FolderEdits gives one row per folder an edit is in; an edit lacking its Media or
    // RenderParams row gives none.
    return QStringLiteral("SELECT F.Path, ") + QLatin1String(kItemColumns)
        + QStringLiteral(" FROM FolderEdits FE CROSS JOIN Edits E, Folders F, MediaFiles MF, Media M, RenderParams RP "
                         "WHERE FE.EditId in (%1) AND FE.EditId=E.Id AND FE.FolderId=F.Id AND MF.Id=E.MediaFileId "
                         "AND MF.Id=M.MediaFileId AND E.Id=RP.EditId");
}
QString itemsOfVirtualPath()
{
    // Starts from the memberships of one path id, so paths below it are not covered.
    return QStringLiteral("SELECT F.Path, ") + QLatin1String(kItemColumns)
        + QStringLiteral(" FROM VirtualPathEdits VPE CROSS JOIN Edits E, FolderEdits FE, Folders F, MediaFiles MF, "
                         "Media M, RenderParams RP WHERE VPE.VirtualPathId = :virtualPathId AND VPE.EditId=E.Id "
                         "AND E.Id = FE.EditId AND FE.FolderId = F.Id AND MF.Id=E.MediaFileId AND MF.Id=M.MediaFileId "
                         "AND E.Id=RP.EditId");
}

} // namespace PoolLoaderStatements
