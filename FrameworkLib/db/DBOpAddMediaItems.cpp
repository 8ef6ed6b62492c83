#include "DBOpAddMediaItems.h"

#include "DBItemValues.h"
#include "DBQueryBinding.h"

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

// The attribute value, media link, edit link and virtual path statements
// that remain, in that order.
int nextListStatement(BasicQueryGroup& s, Values& v)
{
    if (!listEmpty(v, ":attribvalueid")) {
        return bindNextAttributeValue(s, v, AddTextValue);
    }
    if (!listEmpty(v, ":mediavalueid")) {
        bind(s, LinkMediaValue, v, { ":mediaid" });
        bindAs(s, LinkMediaValue, ":mediavalueid", takeFirst(v, ":mediavalueid"));
        return LinkMediaValue;
    }
    if (bindNextEditLink(s, v, LinkEditValue, ":editvalueid", ":editvalueid"))
        return LinkEditValue;
    if (bindNextEditLink(s, v, LinkVirtualPath, ":virtualpatheditids", ":virtualpathid"))
        return LinkVirtualPath;
    return Count;
}

int afterFolder(BasicQueryGroup& s, Values& v)
{
    if (v.value(QStringLiteral(":ismaster")).toBool())
        return bind(s, AddMediaFile, v, { ":filename", ":filetype", ":lastmodified", ":scannerversion", ":hash",
                                          ":minihash", ":sidecarlastmodified", ":filesize", ":mfvalidity", ":scvalidity" });
    return bind(s, FindMasterFile, v, { ":master" });
}

int bindMedia(BasicQueryGroup& s, Values& v)
{
    bind(s, AddMedia, v, { ":mediafileid", ":capturetime", ":whitex", ":whitey", ":focusdistance", ":brightness",
                           ":camneutralr", ":camneutralg", ":camneutralb" });
    bindAs(s, AddMedia, ":cachedattributes", v.value(QStringLiteral(":cachedmediaattributes")));
    return AddMedia;
}

int bindSearchRow(BasicQueryGroup& s, Values& v)
{
    return bind(s, AddSearchRow, v, { ":id", ":attributes", ":searchpath", ":searchfilename", ":searchvirtualpaths" });
}

int step(BasicQueryGroup& s, int k, Values& v)
{
    qint64 id = 0;
    switch (k) {
    case -1:
        return bind(s, FindFolder, v, { ":path" });
    case FindFolder:
        if (foundId(s[FindFolder], id)) {
            v.insert(QStringLiteral(":folderid"), id);
            return afterFolder(s, v);
        }
        return bind(s, AddFolder, v, { ":path" });
    case AddFolder:
        if (!lastInsertId(s[AddFolder], id))
            return kStop;
        v.insert(QStringLiteral(":folderid"), id);
        return afterFolder(s, v);
    case FindMasterFile:
        if (foundId(s[FindMasterFile], id)) {
            v.insert(QStringLiteral(":mediafileid"), id);
            return bindSearchRow(s, v);
        }
        return bind(s, AddMediaFile, v, { ":filename", ":filetype", ":lastmodified", ":scannerversion", ":hash",
                                          ":minihash", ":sidecarlastmodified", ":filesize", ":mfvalidity", ":scvalidity" });
    case AddMediaFile:
        if (!lastInsertId(s[AddMediaFile], id))
            return kStop;
        v.insert(QStringLiteral(":mediafileid"), id);
        return bindMedia(s, v);
    case AddMedia:
        if (!lastInsertId(s[AddMedia], id))
            return kStop;
        v.insert(QStringLiteral(":mediaid"), id);
        return bindSearchRow(s, v);
    case AddSearchRow: {
        if (!lastInsertId(s[AddSearchRow], id))
            return kStop;
        v.insert(QStringLiteral(":searchid"), id);
        bind(s, AddEdit, v, { ":id", ":master", ":virtualfileid", ":hasedits", ":editedcapturetime", ":edittime",
                              ":mediafileid", ":searchid", ":cachedvirtualpaths" });
        bindSizes(s, AddEdit, v);
        bindAs(s, AddEdit, ":cachedattributes", v.value(QStringLiteral(":cachededitattributes")));
        return AddEdit;
    }
    case AddEdit:
        bind(s, LinkFolder, v, { ":folderid" });
        bindAs(s, LinkFolder, ":editid", v.value(QStringLiteral(":id")));
        bindAs(s, LinkFolder, ":seqno", 0);
        return LinkFolder;
    case LinkFolder:
        bind(s, AddRenderParams, v, { ":params_value", ":params_history" });
        bindAs(s, AddRenderParams, ":editid", v.value(QStringLiteral(":id")));
        return AddRenderParams;
    case AddRenderParams:
    case AddTextValue:
    case AddIntValue:
    case AddFloatValue:
    case LinkMediaValue:
    case LinkEditValue:
    case LinkVirtualPath:
        return nextListStatement(s, v);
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

DBQuery::QueryLogic DBOpAddMediaItems::queryLogic() const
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
