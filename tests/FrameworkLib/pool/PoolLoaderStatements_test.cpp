/*
 * Pins the SQL texts and lookup tables that the catalog loader builds its queries from. The
 * statements are compared as strings and no database is opened, so a changed blank fails here just
 * as a changed column does. The other tests check which table and column a property number leads
 * to, and how a path becomes a LIKE pattern that the prefix statement can use.
 */
#include "MediaItemsPoolLoader.h"
#include "PoolLoaderStatements.h"

#include <gtest/gtest.h>

namespace {

namespace S = PoolLoaderStatements;

// The statements that read the catalog as the loader's own texts give it;
// each is compared whole, blanks included.
TEST(PoolLoaderStatements, TheStatementsReadAsWritten)
{
    struct Case
    {
        const char* name;
        QString text;
        const char* expected;
    };
    // %1 and %2 are expected unfilled, as the statements are templates, while names after a colon
    // are bound values. For the cropped pair, take an image of 6000 x 4000 cut to 6000 x 3000: the
    // widths differ by 0 and the heights by 1000, so UNION lists it as cropped and INTERSECT keeps
    // it out of the uncropped ones. SQLite does not reorder the tables of a CROSS JOIN, so a comma
    // in its place could change the query plan though not the rows.
    const Case cases[] = {
        { "media files", S::mediaFilesByHash(),
          "SELECT MF.FileName, F.Path, MF.FileType, MF.LastModified, MF.ScannerVersion, MF.SidecarLastModified, "
          "MF.FileSize, MF.Validity, MF.SidecarValidity FROM MediaFiles MF, Edits E, FolderEdits FE, Folders F WHERE "
          "MF.Hash = :hash AND MF.Id = E.MediaFileId AND E.Id = FE.EditId AND FE.FolderId=F.Id" },
        { "folders where", S::foldersWhere(), "SELECT F.Path, F.Id FROM Folders F WHERE %1" },
        { "virtual paths where", S::virtualPathsWhere(),
          "SELECT VP.Path, VP.Id FROM VirtualPaths VP WHERE VP.Path %1 :virtualpath %2" },
        { "virtual paths under", S::virtualPathsUnder(),
          "SELECT VP.Path, VP.Id FROM VirtualPaths VP WHERE VP.Path LIKE :virtualpath ESCAPE '\\'" },
        { "folder edits", S::folderEditIds(), "SELECT FE.EditId FROM Folders F, FolderEdits FE WHERE %1 AND F.Id = FE.FolderId" },
        { "virtual path edits", S::editsOfVirtualPaths(),
          "SELECT VPE.EditId FROM VirtualPathEdits VPE WHERE VPE.VirtualPathId IN (%1) GROUP BY VPE.EditId" },
        { "edits outside virtual paths", S::editsOutsideVirtualPaths(),
          "SELECT E.Id FROM Edits E WHERE E.Id NOT IN ( SELECT VPE.EditId FROM VirtualPathEdits VPE  WHERE "
          "VPE.VirtualPathId IN (%1) )" },
        { "media attribute edits", S::editsOfMediaAttributeValues(),
          "SELECT E.Id FROM MediaAttribs MA, Media M, Edits E WHERE MA.ValueId IN (%1) AND MA.MediaId = M.Id AND "
          "M.MediaFileId = E.MediaFileId GROUP BY E.Id" },
        { "edit attribute edits", S::editsOfEditAttributeValues(),
          "SELECT EA.EditId FROM EditAttribs EA WHERE EA.ValueId IN (%1) GROUP BY EA.EditId" },
        { "full text", S::fullTextEdits(),
          "SELECT ES.EditId FROM EditsSearch ES CROSS JOIN Edits E WHERE EditsSearch MATCH :searchstring AND "
          "ES.EditId=E.Id" },
        { "folder items", MediaItemsPoolLoader::folderItemsQueryText(),
          "SELECT E.Id, MF.FileName, MF.FileType, MF.LastModified, MF.ScannerVersion, MF.Hash, MF.SidecarLastModified, "
          "MF.FileSize, MF.Validity, MF.SidecarValidity, M.CaptureTime, M.WhiteX, M.WhiteY, M.FocusDistance, "
          "M.Brightness, M.CamNeutralR, M.CamNeutralG, M.CamNeutralB, E.Deleted, E.Master, E.VirtualFileId, "
          "E.EditedCaptureTime, E.EditTime, RP.Value, RP.History, E.UncroppedWidth, E.UncroppedHeight, E.Width, "
          "E.Height, M.CachedAttributes, E.CachedAttributes, E.CachedVirtualPaths, M.CaptureOffset FROM FolderEdits FE "
          "CROSS JOIN "
          "Edits E, MediaFiles MF, Media M, RenderParams RP WHERE FE.FolderId = :folderId AND FE.EditId=E.Id AND "
          "MF.Id=E.MediaFileId AND MF.Id=M.MediaFileId AND E.Id=RP.EditId" },
        { "virtual copies", S::customAttributeQueries().value(0x65786996).value(0),
          "SELECT E.Id FROM Edits E WHERE Master!=Id" },
        { "masters", S::customAttributeQueries().value(0x65786996).value(1), "SELECT E.Id FROM Edits E WHERE Master=Id" },
        { "edited", S::customAttributeQueries().value(0x65786997).value(0), "SELECT E.Id FROM Edits E WHERE E.HasEdits" },
        { "not edited", S::customAttributeQueries().value(0x65786997).value(1),
          "SELECT E.Id FROM Edits E WHERE NOT E.HasEdits" },
        { "cropped", S::customAttributeQueries().value(0x65786998).value(0),
          "SELECT E.Id FROM Edits E WHERE UncroppedWidth-Width > 0 UNION SELECT E.Id FROM Edits E WHERE "
          "UncroppedHeight-Height > 0" },
        { "uncropped", S::customAttributeQueries().value(0x65786998).value(1),
          "SELECT E.Id FROM Edits E WHERE UncroppedWidth-Width = 0 INTERSECT SELECT E.Id FROM Edits E WHERE "
          "UncroppedHeight-Height = 0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected)) << c.name;
}

TEST(PoolLoaderStatements, ColumnPropertiesNameTheirTableAndColumn)
{
    struct Case
    {
        int property;
        // Number of the table that holds the column: the statements below show 0 as MediaFiles, 1
        // as Media and 2 as Edits.
        int table;
        const char* column;
    };
    const Case cases[] = { { 0x65786966, 0, "FileName" }, { 0x6578696C, 1, "CaptureTime" },
                           { 0x6578696E, 2, "EditedCaptureTime" }, { 0x65786971, 2, "EditTime" } };
    // With the size fixed at four and the four different keys found below, the table can hold no
    // further property.
    EXPECT_EQ(S::columnAttributeTable().size(), 4);
    for (const Case& c : cases) {
        // Stops the test here, because value() would return a default entry for a missing key and
        // the later messages would mislead.
        ASSERT_TRUE(S::columnAttributeTable().contains(c.property)) << c.column;
        EXPECT_EQ(S::columnAttributeTable().value(c.property).table, c.table) << c.column;
        EXPECT_EQ(S::columnAttributeTable().value(c.property).column, QString::fromLatin1(c.column));
    }
    // A column outside Edits needs a join to reach the edit's id. EditTime, further down, lies in
    // Edits itself and is read without one.
    EXPECT_EQ(S::columnValues(0x65786966),
              QStringLiteral("SELECT E.Id, MF.FileName FROM MediaFiles MF, Edits E WHERE MF.Id = E.MediaFileId"));
    EXPECT_EQ(S::columnValues(0x6578696C),
              QStringLiteral("SELECT E.Id, M.CaptureTime FROM Media M, Edits E WHERE M.MediaFileId = E.MediaFileId"));
    EXPECT_EQ(S::columnValues(0x65786971), QStringLiteral("SELECT E.Id, E.EditTime FROM Edits E"));
    // This property has statements in customAttributeQueries() but no column of its own, so the
    // result is an empty text.
    EXPECT_TRUE(S::columnValues(0x65786997).isEmpty());
}

// A prefix pattern matches only texts that begin with the given one: its
// "\", "_" and "%" stand for themselves.
TEST(PoolLoaderStatements, APrefixPatternEscapesItsWildcards)
{
    EXPECT_EQ(S::likePrefixPattern(QStringLiteral("/a/")), QStringLiteral("/a/%"));
    // Left bare, the underscore would match any one character, and "/axb/" would count as lying
    // below "/a_b/".
    EXPECT_EQ(S::likePrefixPattern(QStringLiteral("/a_b/")), QStringLiteral("/a\\_b/%"));
    EXPECT_EQ(S::likePrefixPattern(QStringLiteral("/1%/")), QStringLiteral("/1\\%/%"));
    // The backslash is escaped as well as the underscore after it: the two characters become four,
    // and only the final % stays a wildcard. The pattern relies on the ESCAPE clause in the
    // statement it is bound to.
    EXPECT_EQ(S::likePrefixPattern(QStringLiteral("/x\\_y/")), QStringLiteral("/x\\\\\\_y/%"));
}

} // namespace
