/*
 * Writes each new item through a chain of fifteen statements, where the outcome of one decides
 * which runs next. queryValues gathers the item's named values, queryStrings holds the statements,
 * and step() is told which one has just run, stores the row ids it gave under the names later
 * statements bind, and binds the next. Folder, media file, media and search rows come before the
 * edit and the links because those carry their ids. The chain ends with Count when nothing is left
 * for the item, or with kStop when an insert gave no row id.
 */
#include "DBOpAddMediaItems.h"

#include "DBDeferredLinks.h"
#include "DBItemValues.h"
#include "DBDirectRun.h"
#include "DBParameter.h"
#include "DBQueryBinding.h"

#include <QSize>

#include <algorithm>

using namespace DBQueryBinding;

namespace {

// Each enumerator is the position of its statement in queryStrings(), so a statement is added or
// moved in both places alike. LinkFolder, for example, is 7 and stands eighth in the list; Count
// is 15, one past the last.
enum Statement {
    FindFolder = 0,
    AddFolder,
    FindMasterFile,
    AddMediaFile,
    AddMedia,
    AddSearchRow,
    AddEdit,
    LinkFolder,
    AddRenderParams,
    AddTextValue,
    AddIntValue,
    AddFloatValue,
    LinkMediaValue,
    LinkEditValue,
    LinkVirtualPath,
    Count,
};

// The largest 32-bit int, so it can be neither a statement's position nor Count.
const int kStop = 2147483647;

// The names the steps read and set, each with its slot, made once.
const DBParameter kAttribId(QStringLiteral(":attribid"));
const DBParameter kAttribValue(QStringLiteral(":attribvalue"));
const DBParameter kAttribValueId(QStringLiteral(":attribvalueid"));
// AddMedia and AddEdit both bind this one name. The media's or the edit's own value, kept under
// the next two names, is copied into it just before each of them.
const DBParameter kCachedAttributes(QStringLiteral(":cachedattributes"));
const DBParameter kCachedEditAttributes(QStringLiteral(":cachededitattributes"));
const DBParameter kCachedMediaAttributes(QStringLiteral(":cachedmediaattributes"));
const DBParameter kEditId(QStringLiteral(":editid"));
const DBParameter kEditValueId(QStringLiteral(":editvalueid"));
const DBParameter kFolderId(QStringLiteral(":folderid"));
const DBParameter kHeight(QStringLiteral(":height"));
const DBParameter kId(QStringLiteral(":id"));
const DBParameter kIsMaster(QStringLiteral(":ismaster"));
const DBParameter kMediaFileId(QStringLiteral(":mediafileid"));
const DBParameter kMediaId(QStringLiteral(":mediaid"));
const DBParameter kMediaValueId(QStringLiteral(":mediavalueid"));
const DBParameter kSearchId(QStringLiteral(":searchid"));
const DBParameter kSeqNo(QStringLiteral(":seqno"));
const DBParameter kSize(QStringLiteral(":size"));
const DBParameter kUncroppedHeight(QStringLiteral(":uncroppedheight"));
const DBParameter kUncroppedSize(QStringLiteral(":uncroppedsize"));
const DBParameter kUncroppedWidth(QStringLiteral(":uncroppedwidth"));
const DBParameter kVirtualPathEditIds(QStringLiteral(":virtualpatheditids"));
const DBParameter kVirtualPathId(QStringLiteral(":virtualpathid"));
const DBParameter kWidth(QStringLiteral(":width"));

// Takes one more path id at each call and is asked again after each insert: two ids give
// LinkVirtualPath twice, then Count, which ends the item.
int nextVirtualPathLink(DBDirectRun& r)
{
    return r.next(kVirtualPathEditIds, kVirtualPathId) ? r.bind(LinkVirtualPath) : Count;
}

// The media link, edit link and virtual path statements that remain, in
// that order.
int nextLink(DBDirectRun& r)
{
    // The same name stands for the list and for the single value the statement binds. With two
    // media values and one edit value, the calls give LinkMediaValue twice, LinkEditValue once,
    // then the virtual paths.
    if (r.next(kMediaValueId, kMediaValueId))
        return r.bind(LinkMediaValue);
    if (r.next(kEditValueId, kEditValueId))
        return r.bind(LinkEditValue);
    return nextVirtualPathLink(r);
}

// Hands the item's new value rows and its value links to the writer, which
// inserts them with the other items' after them; false when the query
// inserts its own.
bool leaveValueLinks(DBDirectRun& r)
{
    DBDeferredLinks* links = r.deferredLinks();
    if (!links)
        return false;
    const QVariantList* ids = r.list(kAttribValueId);
    const QVariantList* attributes = r.list(kAttribId);
    const QVariantList* values = r.list(kAttribValue);
    // When one of the lists is missing only the value rows are left out; the links below are still
    // handed over.
    if (ids && attributes && values) {
        // The three lists run in step.
        const int count = std::min({ids->size(), attributes->size(), values->size()});
        // Rows are matched by position and the shortest list sets the count, so at() stays in
        // range: lists of 3, 3 and 2 give two rows.
        for (int i = 0; i < count; ++i)
            links->addValue(ids->at(i), attributes->at(i), values->at(i));
    }
    if (const QVariantList* values = r.list(kMediaValueId)) {
        const QVariant media = r.value(kMediaId);
        for (const QVariant& value : *values)
            links->addMediaLink(media, value);
    }
    if (const QVariantList* values = r.list(kEditValueId)) {
        const QString edit = r.value(kEditId).toString();
        for (const QVariant& value : *values)
            links->addEditLink(edit, value);
    }
    return true;
}

// In the writer's first pass the value rows and links are left for its end;
// otherwise the attribute value statements that remain, then the links. The
// three attribute lists run in step.
int nextListStatement(DBDirectRun& r)
{
    // This succeeds only once per item, after AddRenderParams: with the links handed over, no
    // value statement runs that would lead back here, so nothing is handed over twice.
    if (leaveValueLinks(r))
        return nextVirtualPathLink(r);
    // The id list alone decides whether a row remains; the other two are moved on with it so that
    // the three values bound belong together.
    if (r.next(kAttribValueId, kAttribValueId)) {
        r.next(kAttribId, kAttribId);
        r.next(kAttribValue, kAttribValue);
        // The value's own type picks the statement: an int goes to AddIntValue, a float to
        // AddFloatValue, and anything else to AddTextValue.
        const int type = r.value(kAttribValue).userType();
        return r.bind(type == QMetaType::Int ? AddIntValue : type == QMetaType::Float ? AddFloatValue : AddTextValue);
    }
    return nextLink(r);
}

// A master gets a media file row of its own without a search; a virtual copy first looks for its
// master's.
int afterFolder(DBDirectRun& r)
{
    return r.bind(r.value(kIsMaster).toBool() ? AddMediaFile : FindMasterFile);
}

// Sets the row id the insert gave under name; false when it gave none.
bool takeInsertId(DBDirectRun& r, int index, const DBParameter& name)
{
    qint64 id = 0;
    // Nothing is set on failure, and the callers then stop, since the following statements would
    // have no id to refer to.
    if (!r.lastInsertId(index, id))
        return false;
    r.set(name, id);
    return true;
}

// Prepares the values that only the edit row needs. The sizes are held as QSize but stored as
// separate columns, so 6000 x 4000 becomes a width of 6000 and a height of 4000; a value that
// holds no size gives -1 for both.
int bindEdit(DBDirectRun& r)
{
    const QSize uncropped = r.value(kUncroppedSize).toSize();
    const QSize size = r.value(kSize).toSize();
    r.set(kUncroppedWidth, uncropped.width());
    r.set(kUncroppedHeight, uncropped.height());
    r.set(kWidth, size.width());
    r.set(kHeight, size.height());
    // Replaces the media's attributes, which AddMedia may have left under the shared name.
    r.setFrom(kCachedAttributes, kCachedEditAttributes);
    return r.bind(AddEdit);
}

// k is the statement that has just run, or -1 before the first. A master in a new folder goes
// through FindFolder, AddFolder, AddMediaFile, AddMedia, AddSearchRow, AddEdit, LinkFolder and
// AddRenderParams, then its lists.
int step(DBDirectRun& r, int k)
{
    qint64 id = 0;
    switch (k) {
    case -1:
        // The edit's insert binds the id as :id while the link statements bind :editid, so both
        // names must hold it.
        r.setFrom(kEditId, kId);
        r.set(kSeqNo, 0);
        return r.bind(FindFolder);
    case FindFolder:
        // A folder already in the catalog is reused, and AddFolder is passed over.
        if (r.foundId(FindFolder, id)) {
            r.set(kFolderId, id);
            return afterFolder(r);
        }
        return r.bind(AddFolder);
    case AddFolder:
        return takeInsertId(r, AddFolder, kFolderId) ? afterFolder(r) : kStop;
    case FindMasterFile:
        // The copy shares the file row found, so AddMediaFile and AddMedia are both skipped and no
        // new :mediaid is set on this path.
        if (r.foundId(FindMasterFile, id)) {
            r.set(kMediaFileId, id);
            return r.bind(AddSearchRow);
        }
        // Without an edit row for the master, the copy gets its own file and media rows, as a
        // master would.
        return r.bind(AddMediaFile);
    case AddMediaFile:
        if (!takeInsertId(r, AddMediaFile, kMediaFileId))
            return kStop;
        r.setFrom(kCachedAttributes, kCachedMediaAttributes);
        return r.bind(AddMedia);
    case AddMedia:
        return takeInsertId(r, AddMedia, kMediaId) ? r.bind(AddSearchRow) : kStop;
    case AddSearchRow:
        // The search row comes before the edit because the edit row stores its id as SearchId.
        return takeInsertId(r, AddSearchRow, kSearchId) ? bindEdit(r) : kStop;
    // The edit's id comes with the item, so no insert id is read here.
    case AddEdit:
        return r.bind(LinkFolder);
    case LinkFolder:
        return r.bind(AddRenderParams);
    case AddRenderParams:
    case AddTextValue:
    case AddIntValue:
    case AddFloatValue:
        // Value statements come back here until their list is used up, and only then do the links
        // begin.
        return nextListStatement(r);
    case LinkMediaValue:
    case LinkEditValue:
        return nextLink(r);
    case LinkVirtualPath:
        return nextVirtualPathLink(r);
    default:
        return Count;
    }
}

} // namespace

DBOpAddMediaItems::DBOpAddMediaItems(const DBIdProvider& cache, const MediaList& items, QObject* parent)
    : DBOpMultiUpdate(cache, items, parent)
{
}

QStringList DBOpAddMediaItems::queryStrings() const
{
    // Built at the first call and shared by all operations of this class.
    static const QStringList statements {
        QStringLiteral("SELECT F.Id FROM Folders F WHERE F.Path = :path"),
        QStringLiteral("INSERT INTO Folders(Path) values(:path)"),
        QStringLiteral("SELECT E.MediaFileId FROM Edits E WHERE E.Id = :master"),
        QStringLiteral("INSERT INTO MediaFiles(FileName, FileType, LastModified, ScannerVersion, SidecarLastModified, Hash, "
                       "MiniHash, FileSize, Validity, SidecarValidity) values(:filename, :filetype, :lastmodified, "
                       ":scannerversion, :sidecarlastmodified, :hash, :minihash, :filesize, :mfvalidity, :scvalidity)"),
        QStringLiteral("INSERT INTO Media( MediaFileId, CaptureTime, CaptureOffset, CachedAttributes, WhiteX, WhiteY, "
                       "FocusDistance, Brightness, CamNeutralR, CamNeutralG, CamNeutralB ) values ( :mediafileid, "
                       ":capturetime, :captureoffset, :cachedattributes, :whitex, :whitey, :focusdistance, :brightness, "
                       ":camneutralr, :camneutralg, :camneutralb )"),
        QStringLiteral("INSERT INTO EditsSearch(EditId, Path, FileName, Attributes, VirtualPaths) VALUES (:id, "
                       ":searchpath, :searchfilename, :attributes, :searchvirtualpaths)"),
        QStringLiteral("INSERT INTO Edits(Id, Master, VirtualFileId, Deleted, HasEdits, EditedCaptureTime, EditTime, "
                       "UncroppedWidth, UncroppedHeight, Width, Height, MediaFileId, SearchId, CachedAttributes, "
                       "CachedVirtualPaths) VALUES(:id, :master, :virtualfileid, 0, :hasedits, :editedcapturetime, "
                       ":edittime, :uncroppedwidth, :uncroppedheight, :width, :height, :mediafileid, :searchid, "
                       ":cachedattributes, :cachedvirtualpaths)"),
        QStringLiteral("INSERT INTO FolderEdits(EditId, FolderId, SeqNo) values(:editid, :folderid, :seqno)"),
        QStringLiteral("INSERT INTO RenderParams(EditId, Value, History) values(:editid, :params_value, :params_history)"),
        attributeValueStatements().at(0),
        attributeValueStatements().at(1),
        attributeValueStatements().at(2),
        QStringLiteral("INSERT INTO MediaAttribs (MediaId, ValueId) VALUES (:mediaid, :mediavalueid)"),
        QStringLiteral("INSERT INTO EditAttribs (EditId, ValueId) VALUES (:editid, :editvalueid)"),
        QStringLiteral("INSERT INTO VirtualPathEdits (EditId, VirtualPathId) VALUES (:editid, :virtualpathid)"),
    };
    return statements;
}

DBQuery::DirectLogic DBOpAddMediaItems::directLogic() const
{
    // step() keeps nothing between calls; what belongs to an item lives in the run it is given.
    return &step;
}

QHash<QString, QVariant> DBOpAddMediaItems::queryValues(const MediaItemPtr& item) const
{
    // step() reads its choices from these values too, such as :ismaster and the attribute lists,
    // besides those the statements bind.
    Values values;
    DBItemValues::addIdentity(values, *item);
    DBItemValues::addMediaFile(values, *item);
    DBItemValues::addEdit(values, *item, idProvider(), true);
    return values;
}
