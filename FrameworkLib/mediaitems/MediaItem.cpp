/*
 * Holds the catalog values of one item and gives access to them by property id or by name.
 * property and setProperty are virtual, and the methods here that go through them pick up what a
 * subclass answers. The copying methods start from clone, which copies the fields but shares the
 * master record by pointer, so copies of any edit raise the same counter. Each then changes only
 * what must differ, such as the id or the private mark.
 */
#include "MediaItem.h"

#include "MediaItemCodes.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsQuery.h"
#include "MediaParamsHistory.h"
#include "VirtualMediaItem.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace {

// The dot belongs to the result and only the last one counts: "a.b.dng" gives ".dng". A name
// without a dot gives an empty string.
QString extensionOf(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

// Ratings and flags come from sidecars and other programs: kept in range.
int clamped(const QVariant& value, int highest)
{
    // With a highest value of 5, 7 becomes 5 and -1 becomes 0; a value that is no number also
    // becomes 0.
    return std::clamp(value.toInt(), 0, highest);
}

} // namespace

// The master record gets the item's own id, which makes a new item a master until one of the two
// ids changes.
MediaItem::MediaItem(const QUuid &id, int itemType)
    : m_id(id)
    , m_itemType(itemType)
    , m_master(std::make_shared<MasterMediaItemData>(id))
{
}

void MediaItem::setMasterId(const QUuid& masterId)
{
    // A new record starts with no copies counted and the colour space flag unset. Keeping the
    // record for an equal id preserves both, and the link to the other edits that share it.
    if (masterId != m_master->masterId())
        m_master = std::make_shared<MasterMediaItemData>(masterId);
}

void MediaItem::setMaster(const MasterMediaItemDataPtr& master)
{
    // A null pointer is ignored because masterId and the other master accessors use m_master
    // without a test.
    if (master)
        m_master = master;
}

MediaItem::~MediaItem() = default;

MediaItemPtr MediaItem::nullItem()
{
    return std::make_shared<MediaItem>(QUuid(), NullItem);
}

// The new item shares the master record and, until one side changes it, the file record. A
// subclass has to override this, or its copies would be plain MediaItems without its own data.
MediaItemPtr MediaItem::clone() const
{
    return std::make_shared<MediaItem>(*this);
}

MediaItemPtr MediaItem::detachedCopy(const MediaItemPtr& item)
{
    // A null pointer comes back as null, so detach can be called on an empty handle.
    if (!item)
        return item;
    MediaItemPtr copy = item->clone();
    copy->setDetachedCopy(true);
    return copy;
}

void MediaItem::detach(MediaItemPtr& item)
{
    item = detachedCopy(item);
}

MediaItemPtr MediaItem::deepCopy() const
{
    MediaItemPtr copy = clone();
    // clone copies the private mark too, so it has to be cleared here.
    copy->setDetachedCopy(false);
    return copy;
}

MediaItemPtr MediaItem::virtualCopy(const VirtualFileId& id)
{
    // Refused before anything is changed, so the master's copy count stays as it was.
    if (isDetachedCopy())
        return nullItem();
    MediaItemPtr copy = clone();
    // The new id beside the kept master id is what makes isVirtualCopy true. This holds for a copy
    // of a copy too, as both refer to the same master record.
    copy->setId(QUuid::createUuid());
    // A drawn id starts counting its own copies afresh; a given one is taken
    // as it stands.
    VirtualFileId copyId = id;
    if (id.isRoot()) {
        copyId = m_virtualFileId.makeChild();
        copyId.nextChildOffset = 0;
    }
    copy->setVirtualFileId(copyId);
    copy->setDetachedCopy(false);
    // Counted on the shared record, so copies made from any edit of the file, named by the caller
    // or not, use up a number.
    m_master->addCopy();
    return copy;
}

MediaItemPtr MediaItem::createVirtualCopy(const QString& name)
{
    MediaItemPtr copy = virtualCopy(VirtualFileId());
    // A refusal arrives as a null item, not a null pointer, so the item itself is asked.
    if (copy->isNull())
        return copy;
    copy->setProperty(MPR_Name, name);
    // Only the current parameters go into the new history, under a description with the local
    // time; the source's earlier steps are left behind. For a plain MediaItem the write below has
    // no effect, since setProperty ignores this id; it matters for kinds that keep edits.
    const QVariant history = property(MPR_EditHistory);
    if (history.isValid()) {
        const QString when = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        const QString description =
            QCoreApplication::translate("QObject", "Create Virtual Copy (%1)").arg(when);
        copy->setProperty(MPR_EditHistory,
                          QVariant::fromValue(MediaParamsHistory(history.value<MediaParamsHistory>().params(), description)));
    }
    return copy;
}

MediaItemPtr MediaItem::createVirtualCopy()
{
    // The name is formed before virtualCopy raises the counter: after two copies it reads "Copy
    // 3", and the count then becomes 3.
    return createVirtualCopy(QCoreApplication::translate("QObject", "Copy %1").arg(m_master->copyCounter() + 1));
}

// The private mark and the item type stay as well, so a detached copy remains detached after
// taking another item's data. A subclass with edits of its own has to extend this to carry them.
void MediaItem::copyFileAndEditData(const MediaItem& other)
{
    m_mediaFile = other.m_mediaFile;
    m_filled = other.m_filled;
    m_deleted = other.m_deleted;
    m_texts = other.m_texts;
    m_starRating = other.m_starRating;
    m_colorLabel = other.m_colorLabel;
    m_pickFlag = other.m_pickFlag;
    m_editTime = other.m_editTime;
    m_virtualPaths = other.m_virtualPaths;
    m_attachment = other.m_attachment;
    m_cachedAttributes = other.m_cachedAttributes;
}

void MediaItem::resetEdits()
{
    m_starRating = 0;
    m_colorLabel.clear();
    m_pickFlag = 0;
    m_editTime = QDateTime();
    m_virtualPaths = VirtualPaths();
    m_texts.clear();
    m_cachedAttributes.clear();
}

QVariant MediaItem::setFilePath(const FilePathString& path)
{
    // Goes through the virtual setProperty, so a subclass that overrides it sees the change of
    // path; the result holds the earlier FilePathString.
    return setProperty(MPR_FilePath, QVariant::fromValue(path));
}

VirtualPaths MediaItem::setVirtualPaths(const VirtualPaths& paths)
{
    const VirtualPaths previous = m_virtualPaths;
    m_virtualPaths = paths;
    return previous;
}

KeywordPaths MediaItem::setKeywords(const KeywordPaths& paths)
{
    // Copied out before the set is changed; the collection paths beside it are left alone.
    const KeywordPaths previous = m_virtualPaths.keywords();
    m_virtualPaths.setKeywords(paths);
    return previous;
}

CollectionPaths MediaItem::setCollections(const CollectionPaths& paths)
{
    const CollectionPaths previous = m_virtualPaths.collections();
    m_virtualPaths.setCollections(paths);
    return previous;
}

QVariant MediaItem::virtualPathsProperty() const
{
    return property(MPR_VirtualPaths);
}

void MediaItem::registerMetaType()
{
    // Qt needs these names registered before a queued signal can carry the types to another
    // thread, so this has to run before the first such signal.
    qRegisterMetaType<MediaItemPtr>("MediaItemPtr");
    // A second name of the same type, as queued signals spell it.
    qRegisterMetaType<MediaItemPtr>("MediaItem");
    qRegisterMetaType<MediaList>("MediaList");
    qRegisterMetaType<VirtualMediaItem>("VirtualMediaItem");
    qRegisterMetaType<VirtualMediaList>("VirtualMediaList");
    qRegisterMetaType<MediaFile>("MediaFile");
}

// Values are returned as copies, so changing a result does not touch the item. A subclass can
// answer further ids and leave the rest to this switch.
QVariant MediaItem::property(int id) const
{
    switch (id) {
    case MPR_FileName:
        return m_mediaFile.path().fileName();
    case MPR_FilePath:
        return QVariant::fromValue(m_mediaFile.path());
    case MPR_Path:
        return m_mediaFile.path().folder();
    case MPR_FileExtension:
        return extensionOf(m_mediaFile.path().fileName());
    case MPR_FileModificationTime:
        return m_mediaFile.lastModified();
    case MPR_EditTime:
        return m_editTime;
    // Only images keep edits; any other item has none to give.
    case MPR_EditHistory:
        return QVariant::fromValue(MediaParamsHistory());
    // Bit 1 stands for the file and bit 2 for the sidecar, so trouble with both gives 3. An
    // unchecked file sets no bit, while a refused sidecar does, although the item stays usable. A
    // null item gets 0x8000 before its file record is looked at.
    case MPR_OverallValidity: {
        if (isNull())
            return overallValidityVariant(0x8000);
        int validity = 0;
        if (m_mediaFile.validity() != MediaFile::kValid && m_mediaFile.validity() != MediaFile::kValidityUnchecked)
            validity |= 1;
        if (m_mediaFile.sidecarValidity() != MediaFile::kValid)
            validity |= 2;
        return overallValidityVariant(validity);
    }
    case MPR_FileType:
        return mediaFileTypeVariant(m_mediaFile.fileType());
    case MPR_FileSize:
        return QVariant(qlonglong(m_mediaFile.fileSize()));
    case MPR_VirtualPaths:
        return QVariant::fromValue(m_virtualPaths);
    // The named sets convert to plain sets once registered.
    case MPR_Keywords:
        VirtualPaths::registerMetaTypes();
        return QVariant::fromValue(m_virtualPaths.keywords());
    case MPR_Collections:
        VirtualPaths::registerMetaTypes();
        return QVariant::fromValue(m_virtualPaths.collections());
    // Unsigned, as ratings and flags are never negative.
    case MPR_StarRating:
        return uint(m_starRating);
    case MPR_ColorLabel:
        return m_colorLabel;
    case MPR_PickFlag:
        return uint(m_pickFlag);
    case MPR_Name:
        return m_texts.name;
    case MPR_Title:
        return m_texts.title;
    case MPR_Description:
        return m_texts.description;
    case MPR_CopyrightString:
        return m_texts.copyright;
    case MPR_ContactName:
        return m_texts.contactName;
    case MPR_ContactAddress:
        return m_texts.contactAddress;
    case MPR_ContactEMail:
        return m_texts.contactEmail;
    case MPR_FileValidity:
        return mediaFileValidityVariant(m_mediaFile.validity());
    case MPR_SidecarValidity:
        return sidecarValidityVariant(m_mediaFile.sidecarValidity());
    case MPR_Query: {
        // The lock fails for an item not held by a shared pointer, such as one on the stack, and
        // the result is then invalid. The cast is needed because this method is const while the
        // query takes a pointer to a changeable item.
        const std::shared_ptr<const MediaItem> self = weak_from_this().lock();
        if (!self)
            return QVariant();
        return QVariant::fromValue(MediaItemsQuery(std::const_pointer_cast<MediaItem>(self)));
    }
    default:
        return QVariant();
    }
}

QVariant MediaItem::setProperty(int id, const QVariant& value)
{
    if (id == MPR_Query || id == MPR_EditHistory)
        return QVariant(); // stands for the item, or an image's own; nothing to write here
    // Read before the switch writes, and through the virtual property, so the caller gets the
    // value as this kind of item reports it.
    const QVariant previous = property(id);
    switch (id) {
    case MPR_FileName:
        // The folder is taken from the present path, so only the name changes.
        m_mediaFile.setPath(FilePathString(m_mediaFile.path().folder(), toFileNameText(value)));
        return previous;
    case MPR_FilePath:
        // A value that holds no path (neither a path nor its text) empties
        // the folder and the name.
        m_mediaFile.setPath(value.userType() == qMetaTypeId<FilePathString>() ? value.value<FilePathString>()
                                                                               : FilePathString(toFilePathText(value)));
        return previous;
    case MPR_Path:
        m_mediaFile.setFolder(toFolderString(value));
        return previous;
    case MPR_EditTime:
        m_editTime = value.toDateTime();
        return previous;
    case MPR_FileSize: {
        bool ok = false;
        const qint64 size = value.toLongLong(&ok);
        // A value that does not convert is stored as 0, which differs from the -1 of a size not
        // yet known.
        m_mediaFile.setFileSize(ok ? size : 0);
        return previous;
    }
    case MPR_VirtualPaths:
        m_virtualPaths = value.value<VirtualPaths>();
        return previous;
    case MPR_Keywords:
        VirtualPaths::registerMetaTypes();
        m_virtualPaths.setKeywords(value.value<KeywordPaths>());
        return previous;
    case MPR_Collections:
        VirtualPaths::registerMetaTypes();
        m_virtualPaths.setCollections(value.value<CollectionPaths>());
        return previous;
    case MPR_StarRating:
        // The range is enforced here only; setStarRating and setPickFlag store what they are
        // given.
        m_starRating = clamped(value, 5);
        return previous;
    case MPR_ColorLabel:
        m_colorLabel = value.toString();
        return previous;
    case MPR_Name:
        m_texts.name = value.toString();
        return previous;
    case MPR_Title:
        m_texts.title = value.toString();
        return previous;
    case MPR_Description:
        m_texts.description = value.toString();
        return previous;
    case MPR_CopyrightString:
        m_texts.copyright = value.toString();
        return previous;
    case MPR_ContactName:
        m_texts.contactName = value.toString();
        return previous;
    case MPR_ContactAddress:
        m_texts.contactAddress = value.toString();
        return previous;
    case MPR_ContactEMail:
        m_texts.contactEmail = value.toString();
        return previous;
    case MPR_PickFlag:
        m_pickFlag = clamped(value, 2);
        return previous;
    case MPR_FileValidity:
        // Codes are stored unchecked, and any file code other than valid or unchecked shows up in
        // MPR_OverallValidity.
        m_mediaFile.setValidity(value.toInt());
        return previous;
    case MPR_SidecarValidity:
        m_mediaFile.setSidecarValidity(value.toInt());
        return previous;
    default:
        // Read-only ids and ids the item does not answer.
        return QVariant();
    }
}

bool MediaItem::supportsProperty(int) const
{
    return false;
}

QHash<int, QVariant> MediaItem::searchableProperties() const
{
    QHash<int, QVariant> values;
    // Read through the virtual property, so a subclass's own answers reach searches without
    // overriding this method.
    for (int id : { MPR_StarRating, MPR_PickFlag, MPR_ColorLabel, MPR_Name, MPR_Title, MPR_Description,
                    MPR_CopyrightString, MPR_ContactName, MPR_ContactAddress, MPR_ContactEMail, MPR_VirtualPaths,
                    MPR_Path, MPR_FileName, MPR_EditTime })
        values.insert(id, property(id));
    // These two are added by hand because property has no case for them and would give an invalid
    // value.
    values.insert(MPR_IsVirtualCopy, isVirtualCopy());
    values.insert(MPR_HasEdits, false);
    return values;
}
