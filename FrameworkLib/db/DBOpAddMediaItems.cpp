#include "DBOpAddMediaItems.h"

#include "DBItemValues.h"
#include "DBDirectRun.h"
#include "DBQueryBinding.h"

#include <QSize>

using namespace DBQueryBinding;

namespace {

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

const int kStop = 2147483647;

// The names the steps read and set, made once.
const QString kAttribId = QStringLiteral(":attribid");
const QString kAttribValue = QStringLiteral(":attribvalue");
const QString kAttribValueId = QStringLiteral(":attribvalueid");
const QString kCachedAttributes = QStringLiteral(":cachedattributes");
const QString kCachedEditAttributes = QStringLiteral(":cachededitattributes");
const QString kCachedMediaAttributes = QStringLiteral(":cachedmediaattributes");
const QString kEditId = QStringLiteral(":editid");
const QString kEditValueId = QStringLiteral(":editvalueid");
const QString kFolderId = QStringLiteral(":folderid");
const QString kHeight = QStringLiteral(":height");
const QString kId = QStringLiteral(":id");
const QString kIsMaster = QStringLiteral(":ismaster");
const QString kMediaFileId = QStringLiteral(":mediafileid");
const QString kMediaId = QStringLiteral(":mediaid");
const QString kMediaValueId = QStringLiteral(":mediavalueid");
const QString kSearchId = QStringLiteral(":searchid");
const QString kSeqNo = QStringLiteral(":seqno");
const QString kSize = QStringLiteral(":size");
const QString kUncroppedHeight = QStringLiteral(":uncroppedheight");
const QString kUncroppedSize = QStringLiteral(":uncroppedsize");
const QString kUncroppedWidth = QStringLiteral(":uncroppedwidth");
const QString kVirtualPathEditIds = QStringLiteral(":virtualpatheditids");
const QString kVirtualPathId = QStringLiteral(":virtualpathid");
const QString kWidth = QStringLiteral(":width");

// The attribute value, media link, edit link and virtual path statements
// that remain, in that order. The three attribute lists run in step.
int nextListStatement(DBDirectRun& r)
{
    if (r.next(kAttribValueId, kAttribValueId)) {
        r.next(kAttribId, kAttribId);
        r.next(kAttribValue, kAttribValue);
        const int type = r.value(kAttribValue).userType();
        return r.bind(type == QMetaType::Int ? AddIntValue : type == QMetaType::Float ? AddFloatValue : AddTextValue);
    }
    if (r.next(kMediaValueId, kMediaValueId))
        return r.bind(LinkMediaValue);
    if (r.next(kEditValueId, kEditValueId))
        return r.bind(LinkEditValue);
    if (r.next(kVirtualPathEditIds, kVirtualPathId))
        return r.bind(LinkVirtualPath);
    return Count;
}

int afterFolder(DBDirectRun& r)
{
    return r.bind(r.value(kIsMaster).toBool() ? AddMediaFile : FindMasterFile);
}

// Sets the row id the insert gave under name; false when it gave none.
bool takeInsertId(DBDirectRun& r, int index, const QString& name)
{
    qint64 id = 0;
    if (!r.lastInsertId(index, id))
        return false;
    r.set(name, id);
    return true;
}

int bindEdit(DBDirectRun& r)
{
    const QSize uncropped = r.value(kUncroppedSize).toSize();
    const QSize size = r.value(kSize).toSize();
    r.set(kUncroppedWidth, uncropped.width());
    r.set(kUncroppedHeight, uncropped.height());
    r.set(kWidth, size.width());
    r.set(kHeight, size.height());
    r.set(kCachedAttributes, r.value(kCachedEditAttributes));
    return r.bind(AddEdit);
}

int step(DBDirectRun& r, int k)
{
    qint64 id = 0;
    switch (k) {
    case -1:
        r.set(kEditId, r.value(kId));
        r.set(kSeqNo, 0);
        return r.bind(FindFolder);
    case FindFolder:
        if (r.foundId(FindFolder, id)) {
            r.set(kFolderId, id);
            return afterFolder(r);
        }
        return r.bind(AddFolder);
    case AddFolder:
        return takeInsertId(r, AddFolder, kFolderId) ? afterFolder(r) : kStop;
    case FindMasterFile:
        if (r.foundId(FindMasterFile, id)) {
            r.set(kMediaFileId, id);
            return r.bind(AddSearchRow);
        }
        return r.bind(AddMediaFile);
    case AddMediaFile:
        if (!takeInsertId(r, AddMediaFile, kMediaFileId))
            return kStop;
        r.set(kCachedAttributes, r.value(kCachedMediaAttributes));
        return r.bind(AddMedia);
    case AddMedia:
        return takeInsertId(r, AddMedia, kMediaId) ? r.bind(AddSearchRow) : kStop;
    case AddSearchRow:
        return takeInsertId(r, AddSearchRow, kSearchId) ? bindEdit(r) : kStop;
    case AddEdit:
        return r.bind(LinkFolder);
    case LinkFolder:
        return r.bind(AddRenderParams);
    case AddRenderParams:
    case AddTextValue:
    case AddIntValue:
    case AddFloatValue:
    case LinkMediaValue:
    case LinkEditValue:
    case LinkVirtualPath:
        return nextListStatement(r);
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
    static const QStringList statements {
        QStringLiteral("SELECT F.Id FROM Folders F WHERE F.Path = :path"),
        QStringLiteral("INSERT INTO Folders(Path) values(:path)"),
        QStringLiteral("SELECT E.MediaFileId FROM Edits E WHERE E.Id = :master"),
        QStringLiteral("INSERT INTO MediaFiles(FileName, FileType, LastModified, ScannerVersion, SidecarLastModified, Hash, "
                       "MiniHash, FileSize, Validity, SidecarValidity) values(:filename, :filetype, :lastmodified, "
                       ":scannerversion, :sidecarlastmodified, :hash, :minihash, :filesize, :mfvalidity, :scvalidity)"),
        QStringLiteral("INSERT INTO Media( MediaFileId, CaptureTime, CachedAttributes, WhiteX, WhiteY, FocusDistance, "
                       "Brightness, CamNeutralR, CamNeutralG, CamNeutralB ) values ( :mediafileid, :capturetime, "
                       ":cachedattributes, :whitex, :whitey, :focusdistance, :brightness, :camneutralr, :camneutralg, "
                       ":camneutralb )"),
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
    return &step;
}

QHash<QString, QVariant> DBOpAddMediaItems::queryValues(const MediaItemPtr& item) const
{
    Values values;
    DBItemValues::addIdentity(values, *item);
    DBItemValues::addMediaFile(values, *item);
    DBItemValues::addEdit(values, *item, idProvider(), true);
    return values;
}
