#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The statements of the pool loader's searches and loads. Values are bound
// to the named placeholders; "%1" takes a list of ids the catalog gave, in
// decimal. Edit ids are gathered into sets, so the statements that give them
// may list an edit more than once (no sorting to leave out repeats).
namespace PoolLoaderStatements {

// Media files per content hash (the whole hash, two columns).
QString hashCounts();
// The 9 media-file columns of a content hash (":hash"), one row per edit.
QString mediaFilesByHash();
// A folder (":path") and the catalogued folders below it that hold an edit
// that is not deleted, each once; the prefix is compared byte for byte.
QString subfolders();
// The 33 item columns of a folder's edits (":folderId").
QString folderItems();
// Folder path and id (two columns) of the folders that meet "%1": the
// folder ":path" itself, or it and every folder below it.
QString foldersWhere();
QString folderPathCondition();
QString folderPrefixCondition();
// Folders: every one, one by its path, or one and every folder below it.
QString allFolders();
QString folderByPath();
QString foldersUnder();
// The edits of the folders that meet "%1" (a condition on Folders F).
QString folderEditIds();
// The edits of the folders of catalog ids "%1".
QString editsOfFolders();
// Virtual paths (in the extra database): one by its encoded text, or one and
// every path below it (an encoded path begins every encoded path below it).
// Both ignore the case of A to Z, as the Path column's collation does; the
// second binds likePrefixPattern of the path.
// Rows of path and id; "%1" is the comparison, "%2" what follows the bound
// path.
QString virtualPathsWhere();
QString virtualPathByText();
QString virtualPathsUnder();
// A LIKE pattern (under ESCAPE '\') of every text that begins with the
// given one: its "\", "_" and "%" match only themselves.
QString likePrefixPattern(const QString& text);
QString editsOfVirtualPaths();
QString editsOutsideVirtualPaths();
QString allEdits();
// The values of one catalog attribute, and the edits that carry values.
QString attributeValues();
QString editsOfMediaAttributeValues();
QString editsOfEditAttributeValues();
QString fullTextEdits();
// Where a property's value is kept: a table (0 MediaFiles, 1 Media,
// 2 Edits) and its column.
struct ColumnAttribute
{
    int table;
    QString column;
};
const QHash<int, ColumnAttribute>& columnAttributeTable();
// Edit ids with the property's column value each; empty for a property the
// table does not hold.
QString columnValues(int property);
// Edit ids with the edited capture time and the capture time each.
QString editedCaptureTimes();
// The yes-or-no properties: the edits that are, then those that are not.
const QHash<int, QStringList>& customAttributeQueries();
// Item rows (the folder, then the 33 item columns).
QString itemsByEditIds();
QString itemsOfVirtualPath();

} // namespace PoolLoaderStatements
