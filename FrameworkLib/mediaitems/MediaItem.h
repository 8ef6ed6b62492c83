#pragma once

#include "MasterMediaItemData.h"
#include "MediaFile.h"
#include "MediaItemTexts.h"
#include "VirtualFileId.h"
#include "VirtualFileName.h"
#include "VirtualFilePath.h"
#include "VirtualPaths.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QVariant>

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <memory>

class MediaItem;
using MediaItemPtr = std::shared_ptr<MediaItem>;
class QPixmap;

// One item of the catalog as the edit models see it: its identifier (null
// for an empty item), its kind and its media file. A new item is a master
// (its master id is its own id); a virtual copy is a further edit of the
// master's file with an id of its own. The media items pool creates the
// items; handles to them travel as MediaItemPtr.
class MediaItem : public std::enable_shared_from_this<MediaItem>
{
public:
    // NullItem is the kind of the empty item failed operations return.
    enum ItemType { EmptyItem = 0, ImageItem = 1, NullItem = 0xffff };

    // The per-item data that the item handles share (MediaItemData.h), and
    // its form with the record of one kind of item (MediaItemPrivateData.h).
    class Data;
    template <typename Record>
    class PrivateData;

    explicit MediaItem(const QUuid &id = QUuid(), int itemType = EmptyItem);
    virtual ~MediaItem();
    // A new empty item of kind NullItem with a null id: what a failed
    // operation gives; callers test isNull().
    static MediaItemPtr nullItem();

    QUuid id() const { return m_id; }
    void setId(const QUuid& id) { m_id = id; }
    int itemType() const { return m_itemType; }
    bool isNull() const { return m_id.isNull(); }

    // The id of the item that is the first edit of the file, from the master
    // record that the master and all its copies share.
    QUuid masterId() const { return m_master->masterId(); }
    // A record of its own for another master id; the same id keeps the record.
    void setMasterId(const QUuid& masterId);
    const MasterMediaItemDataPtr& master() const { return m_master; }
    void setMaster(const MasterMediaItemDataPtr& master);
    bool isMaster() const { return m_id == masterId(); }
    bool isVirtualCopy() const { return m_id != masterId(); }
    // Whether the master's source image was decoded in the camera colour space.
    bool inCOLORSPACE_CAMERA() const { return m_master->inColorspaceCamera(); }
    void setInCOLORSPACE_CAMERA() { m_master->setInColorspaceCamera(); }

    // The file record; shared with the other edits of the file until changed.
    const MediaFile& mediaFile() const { return m_mediaFile; }
    MediaFile& mediaFile() { return m_mediaFile; }
    void setMediaFile(const MediaFile& file) { m_mediaFile = file; }
    const FilePathString& filePath() const { return m_mediaFile.path(); }
    // Returns the path it replaces.
    QVariant setFilePath(const FilePathString& path);

    // Catalog values of this edit: stars 0 to 5, the colour label ("Red",
    // "Yellow", "Green", "Blue", "Purple" or empty) and the pick flag (0 none,
    // 1 picked, 2 rejected). A virtual copy keeps its own.
    int starRating() const { return m_starRating; }
    void setStarRating(int stars) { m_starRating = stars; }
    QString colorLabel() const { return m_colorLabel; }
    void setColorLabel(const QString& label) { m_colorLabel = label; }
    int pickFlag() const { return m_pickFlag; }
    void setPickFlag(int flag) { m_pickFlag = flag; }

    // Catalog state of this edit: when it was last edited, whether it is
    // marked deleted, and which copy of the master's file it is.
    QDateTime editTime() const { return m_editTime; }
    void setEditTime(const QDateTime& time) { m_editTime = time; }
    bool isDeleted() const { return m_deleted; }
    void setDeleted(bool deleted) { m_deleted = deleted; }
    const VirtualFileId& virtualFileId() const { return m_virtualFileId; }
    void setVirtualFileId(const VirtualFileId& id) { m_virtualFileId = id; }
    // The item's place among the copies of its folder's files and of all
    // files, made from its file record and virtual file id, so they follow
    // every rename and move of the record.
    VirtualFileName virtualFileName() const { return VirtualFileName(m_virtualFileId, m_mediaFile.path().fileNameString()); }
    VirtualFilePath virtualFilePath() const { return VirtualFilePath(m_virtualFileId, m_mediaFile.path()); }
    // A private copy (made for one render, or handed to another thread),
    // which its holder may change; such a copy gives no virtual copies.
    bool isDetachedCopy() const { return m_detached; }
    void setDetachedCopy(bool detached) { m_detached = detached; }
    // Whether the item's values were read from its file.
    bool isFilled() const { return m_filled; }
    void setFilled(bool filled) { m_filled = filled; }
    // Takes the other item's file record and the values of its edit, the
    // deleted mark with them; the identity (id, master, virtual file id)
    // stays.
    virtual void copyFileAndEditData(const MediaItem& other);
    // The keyword and collection paths the edit belongs to.
    const VirtualPaths& virtualPaths() const { return m_virtualPaths; }
    // Each returns the set (or the part of it) it replaces.
    VirtualPaths setVirtualPaths(const VirtualPaths& paths);
    KeywordPaths setKeywords(const KeywordPaths& paths);
    CollectionPaths setCollections(const CollectionPaths& paths);
    // MPR_VirtualPaths: a copy of the set, shared with nothing of the item.
    QVariant virtualPathsProperty() const;
    // An object a caller hangs on the edit; the item never looks at it, but
    // copies of the edit carry it and resetting the edit keeps it.
    const std::shared_ptr<void>& attachment() const { return m_attachment; }
    void setAttachment(const std::shared_ptr<void>& attachment) { m_attachment = attachment; }
    // The edit's own texts (MPR_Name, MPR_Title, MPR_Description, the
    // copyright and the contact), which every kind of item answers.
    const MediaItemTexts& texts() const { return m_texts; }
    void setTexts(const MediaItemTexts& texts) { m_texts = texts; }
    // Catalog attribute values, by property id, that the item keeps for
    // the catalog without a field of its own; copies carry them and
    // resetting the edit drops them.
    const QMap<int, QVariant>& cachedAttributes() const { return m_cachedAttributes; }
    void setCachedAttribute(int id, const QVariant& value) { m_cachedAttributes.insert(id, value); }

    // Every value by property id (MediaItemPropertyID.h); invalid for ids
    // the item does not answer. setProperty writes this handle's data
    // without telling anyone and returns the previous value; invalid, with
    // nothing changed, for read-only ids and ids the item does not answer.
    // MPR_Query is read-only: a MediaItemsQuery that matches exactly this
    // item, invalid for an item that no MediaItemPtr holds (the query keeps
    // its item alive).
    virtual QVariant property(int id) const;
    virtual QVariant setProperty(int id, const QVariant& value);
    // The property converted to T: item->property<MPR_VirtualPaths, VirtualPaths>().
    template <int Id, typename T>
    T property() const
    {
        return property(Id).template value<T>();
    }
    // Whether the item's own data answers the id: none for this base; an
    // image answers every id but its white point, which only raw and DNG
    // files carry.
    virtual bool supportsProperty(int id) const;
    // The values that searches and filters read, by property id.
    virtual QHash<int, QVariant> searchableProperties() const;

    // A new item equal in every value (id, master record, file record and
    // edits); changing it leaves this one as it is.
    virtual MediaItemPtr clone() const;
    // Such a clone marked as a private copy (isDetachedCopy); detach puts one
    // in place of the pointer, so other holders keep the shared item.
    static MediaItemPtr detachedCopy(const MediaItemPtr& item);
    static void detach(MediaItemPtr& item);
    // A clone that is not marked as a private copy.
    MediaItemPtr deepCopy() const;

    // A new virtual copy of this item's file: a new id, this item's master
    // record and file record, its edits, and the given virtual file id or,
    // for a root id, one more element drawn from the clock. The master
    // counts one copy more. A private copy gives a null item.
    MediaItemPtr virtualCopy(const VirtualFileId& id);
    // The same, named, with a history of one entry: the current edit.
    MediaItemPtr createVirtualCopy(const QString& name);
    // Named "Copy N", N one more than the copies made of the master so far.
    MediaItemPtr createVirtualCopy();

    // Drops the edit and the catalog values of the edit (ratings, label,
    // texts, virtual paths, edit time); the deleted mark and the attachment
    // stay, and so does whether the file was read (a reset undoes no read:
    // an item taken for unread would be filled again from the catalog, over
    // the edit a sidecar's copy is about to be given).
    virtual void resetEdits();

    // Why the file cannot be shown, empty when it can; and the resource of
    // the badge drawn over its thumbnail, empty when none.
    QString validityMessage() const;
    // Whether the file can be shown: no message, or only its sidecar is
    // corrupt, which is said and badged while the photograph is shown from
    // its own file.
    bool canBeShown() const;
    // Why the item's sidecar was not read, when it was refused; empty otherwise.
    QString sidecarNote() const;
    QString validityBadgePath() const;
    // That badge, loaded once; null without a badge. Pixmaps need the GUI
    // application.
    QPixmap validityBadge() const;

    static void registerMetaType();

private:
    QUuid m_id;
    int m_itemType;
    MasterMediaItemDataPtr m_master;
    MediaFile m_mediaFile;
    int m_starRating = 0;
    QString m_colorLabel;
    int m_pickFlag = 0;
    QDateTime m_editTime;
    bool m_deleted = false;
    bool m_detached = false;
    bool m_filled = false;
    VirtualFileId m_virtualFileId;
    VirtualPaths m_virtualPaths;
    std::shared_ptr<void> m_attachment;
    MediaItemTexts m_texts;
    QMap<int, QVariant> m_cachedAttributes;
};

Q_DECLARE_METATYPE(MediaItemPtr)
