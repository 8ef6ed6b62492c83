#include "PoolLoaderStatements.h"

#include "DBUtil.h"

namespace {

const char kItemColumns[] =
    "E.Id, MF.FileName, MF.FileType, MF.LastModified, MF.ScannerVersion, MF.Hash, MF.SidecarLastModified, "
    "MF.FileSize, MF.Validity, MF.SidecarValidity, M.CaptureTime, M.WhiteX, M.WhiteY, M.FocusDistance, M.Brightness, "
    "M.CamNeutralR, M.CamNeutralG, M.CamNeutralB, E.Deleted, E.Master, E.VirtualFileId, E.EditedCaptureTime, "
    "E.EditTime, RP.Value, RP.History, E.UncroppedWidth, E.UncroppedHeight, E.Width, E.Height, M.CachedAttributes, "
    "E.CachedAttributes, E.CachedVirtualPaths";

} // namespace

namespace PoolLoaderStatements {

QString hashCounts()
{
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
QString editsOfFolders() { return QStringLiteral("SELECT FE.EditId FROM FolderEdits FE WHERE FE.FolderId IN (%1)"); }

QString virtualPathByText()
{
    return QStringLiteral("SELECT VP.Id, VP.Path FROM VirtualPaths VP WHERE VP.Path = :virtualpath");
}
QString virtualPathsUnder()
{
    return QStringLiteral("SELECT VP.Id, VP.Path FROM VirtualPaths VP WHERE VP.Path LIKE :virtualpath ESCAPE '\\'");
}
QString likePrefixPattern(const QString& text)
{
    QString pattern = text;
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    pattern.replace(QLatin1Char('_'), QLatin1String("\\_"));
    pattern.replace(QLatin1Char('%'), QLatin1String("\\%"));
    return pattern + QLatin1Char('%');
}
QString editsOfVirtualPaths()
{
    return QStringLiteral("SELECT VPE.EditId FROM VirtualPathEdits VPE WHERE VPE.VirtualPathId IN (%1)");
}
QString editsOutsideVirtualPaths()
{
    return QStringLiteral("SELECT E.Id FROM Edits E WHERE E.Id NOT IN "
                          "( SELECT VPE.EditId FROM VirtualPathEdits VPE WHERE VPE.VirtualPathId IN (%1) )");
}
QString allEdits() { return QStringLiteral("SELECT E.Id FROM Edits E"); }

QString attributeValues()
{
    return QStringLiteral("SELECT Id, StrValue, IntValue, FloatValue FROM AttributeValues WHERE AttribId = :attrib");
}
QString editsOfMediaAttributeValues()
{
    return QStringLiteral("SELECT E.Id FROM MediaAttribs MA, Media M, Edits E WHERE MA.ValueId IN (%1) "
                          "AND MA.MediaId = M.Id AND M.MediaFileId = E.MediaFileId");
}
QString editsOfEditAttributeValues()
{
    return QStringLiteral("SELECT EA.EditId FROM EditAttribs EA WHERE EA.ValueId IN (%1)");
}
QString fullTextEdits()
{
    return QStringLiteral("SELECT ES.EditId FROM EditsSearch ES CROSS JOIN Edits E "
                          "WHERE EditsSearch MATCH :searchstring AND ES.EditId=E.Id");
}

QString fileNames()
{
    return QStringLiteral("SELECT E.Id, MF.FileName FROM MediaFiles MF, Edits E WHERE MF.Id = E.MediaFileId");
}
QString captureTimes()
{
    return QStringLiteral("SELECT E.Id, M.CaptureTime FROM Media M, Edits E WHERE M.MediaFileId = E.MediaFileId");
}
QString editTimes() { return QStringLiteral("SELECT E.Id, E.EditTime FROM Edits E"); }
QString editedCaptureTimes()
{
    return QStringLiteral("SELECT E.Id, E.EditedCaptureTime, M.CaptureTime FROM Edits E, Media M "
                          "WHERE E.MediaFileId = M.MediaFileId");
}
QString editShapes()
{
    return QStringLiteral("SELECT E.Id, E.Master, E.HasEdits, E.UncroppedWidth, E.Width, E.UncroppedHeight, E.Height "
                          "FROM Edits E");
}

QString itemsByEditIds()
{
    return QStringLiteral("SELECT F.Path, ") + QLatin1String(kItemColumns)
        + QStringLiteral(" FROM FolderEdits FE CROSS JOIN Edits E, Folders F, MediaFiles MF, Media M, RenderParams RP "
                         "WHERE FE.EditId in (%1) AND FE.EditId=E.Id AND FE.FolderId=F.Id AND MF.Id=E.MediaFileId "
                         "AND MF.Id=M.MediaFileId AND E.Id=RP.EditId");
}
QString itemsOfVirtualPath()
{
    return QStringLiteral("SELECT F.Path, ") + QLatin1String(kItemColumns)
        + QStringLiteral(" FROM VirtualPathEdits VPE CROSS JOIN Edits E, FolderEdits FE, Folders F, MediaFiles MF, "
                         "Media M, RenderParams RP WHERE VPE.VirtualPathId = :virtualPathId AND VPE.EditId=E.Id "
                         "AND E.Id = FE.EditId AND FE.FolderId = F.Id AND MF.Id=E.MediaFileId AND MF.Id=M.MediaFileId "
                         "AND E.Id=RP.EditId");
}

} // namespace PoolLoaderStatements
