#pragma once

#include "ImageMediaItemMetadata.h"
#include "ImageMediaItemRecord.h"
#include "LiveItemCount.h"
#include "FolderString.h"
#include "MediaItem.h"
#include "MediaParams.h"
#include "MediaParamsHistory.h"

#include "StatefulDoubleVector2.h"

#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class CameraProfileManager;

// An image item: its media file's type (the catalog's FileType) and the two
// values of its data that re-project layer masks, the EXIF orientation and
// the image size.
//
// What only images hold (capture metadata, white point and camera neutral,
// the sizes, the orientation, the capture times) lives in one record, which
// the accessors and the id-based properties both read and write. The item
// holds that record by value, not behind a handle shared between copies:
// callers hand copies to renders and other threads and rely on a copy never
// changing the original.
class ImageMediaItem : public MediaItem
{
public:
    // What only images hold beside the common item data.
    using Data = ImageMediaItemRecord;

    // An image of no file yet, with a null id.
    ImageMediaItem();
    ImageMediaItem(const QUuid &id, int fileType, int orientation, const QSize &imageSize);
    // A new master image with that id and a new file record of that folder
    // and name.
    static std::shared_ptr<ImageMediaItem> createData(const QUuid &id, const FolderString &folder,
                                                      const QString &fileName);
    // A new master item of a file record, not read from its file yet (its
    // size unknown); a null id gets a new one.
    ImageMediaItem(const MediaFile &file, const QUuid &id);
    // A new master item with a new id and a new file record of these file
    // facts (its type from the name); not read from its file yet.
    ImageMediaItem(const FolderString &folder, const QString &fileName, const QDateTime &lastModified,
                   qint64 fileSize);
    // The same with the file's size unknown (-1) and the pixel size known,
    // which crops as the edit does; counted as read (isFilled).
    ImageMediaItem(const FolderString &folder, const QString &fileName, const QSize &uncroppedSize,
                   const QDateTime &lastModified);
    // A new master of the file at the path (folder, name and modification
    // time as the file system gives them, size unknown) whose values are read
    // from the file by the installed reader; counted as read. A file that
    // cannot be read is invalid (1), unless the reader found it unsupported
    // (2). It reads the file: never on the GUI thread.
    explicit ImageMediaItem(const QString &path);
    // Reads a file's values into an item; true when they were read. The
    // metadata library installs it at start-up.
    using FileValuesReader = std::function<bool(ImageMediaItem &item)>;
    static void installFileValuesReader(FileValuesReader reader);

    // The image values beside the common ones (MediaItem::property).
    QVariant property(int id) const override;
    QVariant setProperty(int id, const QVariant& value) override;
    using MediaItem::property;
    // Every id, the white point only for camera raw and DNG files: the
    // white a raw's temperature and tint are measured against. Reads and
    // writes by id do not ask: every image keeps a white point.
    bool supportsProperty(int id) const override;
    static bool supportsProperty(int id, const QString& fileName);
    QHash<int, QVariant> searchableProperties() const override;
    MediaItemPtr clone() const override;
    // Also the edit history and the edit's own texts; the capture values stay.
    void resetEdits() override;
    // Also every image value when the other item is an image.
    void copyFileAndEditData(const MediaItem& other) override;

    int fileType() const { return m_fileType; }
    int orientation() const { return m_record.orientation; }
    void setOrientation(int orientation) { m_record.orientation = orientation; }
    // A new pixel size works the cropped size out again from the current
    // edit; an unknown one (a side below 0) makes it unknown too.
    void setImageSize(const QSize &size);
    QSize imageSize() const { return m_record.uncroppedSize; }

    // Pixel size; negative until known.
    int pixelWidth() const { return m_record.uncroppedSize.width(); }
    int pixelHeight() const { return m_record.uncroppedSize.height(); }

    // Whether the item's data has been filled from the catalog; renders of an
    // item that is not loaded yet wait until the items model reports it.
    bool isLoaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }

    // Both setters return the value they replace. An item whose file record
    // names a file renames or moves the record too (MPR_FileName, MPR_Path);
    // one without (a sample for a naming dialog) keeps only its own.
    QString fileName() const { return m_fileName; }
    QVariant setFileName(const QString &name);
    // Folder of the media file, with or without a trailing '/'.
    QString folder() const { return m_folder; }
    QVariant setFolder(const QString &folder);
    // Folder and file name joined by one '/'.
    QString filePath() const;

    // Size after the current edit's crop, as stored (the catalog's Width and
    // Height); the pixel size until it is set.
    // An item shown despite a refused sidecar keeps no stored size: the
    // size of its edit is worked out for it.
    QSize croppedSize() const;
    void setCroppedSize(const QSize &size) { m_record.croppedSize = size; }
    // The size the current edit gives, worked out afresh (CroppedSize.h).
    QSize croppedSizeOfEdit() const;
    // Works the stored size out again after the edit's key changed (0: any
    // key may have); keys that do not shape the crop leave it. An item that
    // cannot be shown gets (-1, -1).
    void updateCropCache(int key);
    // Write the crop switch, the crop rectangle or the crop proportions into
    // the current edit and return what they held; the first two store the
    // new cropped size, the proportions do not change it.
    bool setCropEnabled(bool enabled);
    QString setCropRect(const QString &rect);
    QString setCropAspect(const QString &aspect);
    // Whether a layer mask of the current edit holds a segmentation region.
    // Virtual: a kind of image that keeps its masks elsewhere answers itself.
    virtual bool hasSegmentationRegions() const;

    // The white point of the shot: for edits of process-engine versions
    // above 3 the camera neutral through the camera profile (always set),
    // else the white point stored with the item and its state.
    StatefulDoubleVector2 whitePoint() const;
    // Whether whitePoint() is set, told without deriving it (never waits).
    bool hasWhitePoint() const;
    // Whether whitePoint(), or profileWhitePoint(), would wait for the
    // camera profiles: a profile's white not yet kept while the application's
    // profiles load, or whose lookup would read a database or a file.
    bool whitePointWaitsForProfiles() const;
    bool profileWhitePointWaits() const;
    // The camera neutral as a white (x, y) through the item's camera profile:
    // the edit's chosen profile ("kDCP") or the camera's own; (0.3324,
    // 0.3474) without a neutral, a profile or a usable colour model. The
    // camera's own result is kept for the next call. converted tells whether
    // a profile gave it.
    QPointF profileWhitePoint(bool *converted = nullptr) const;
    // The same through the manager's profiles from a copy of the item's facts
    // and its chosen profile (empty: the camera's own), for threads other than
    // the item's: it may wait for the profiles to load. converted tells
    // whether a profile gave it.
    static QPointF whitePointUnderProfile(CameraProfileManager *profiles, const ImageMediaItemMetadata &metadata,
                                          const QString &chosenProfile, bool *converted = nullptr);
    // Whether whitePointUnderProfile would answer from memory at once.
    static bool whitePointUnderProfileAtOnce(CameraProfileManager *profiles, const ImageMediaItemMetadata &metadata,
                                             const QString &chosenProfile);
    // The edit's chosen camera profile ("kDCP"); empty for the camera's own.
    QString chosenCameraProfile() const;
    static QPointF defaultWhitePoint() { return QPointF(0.3324, 0.3474); }

    // The current edit of the item's history.
    const MediaParams &params() const { return m_params; }
    MediaParams &params() { return m_params; }
    void setParams(const MediaParams &params) { m_params = params; }

    // An edit renders show in place of params() while a hover preview of a
    // setting lasts. Never stored: the catalog and sidecars see params().
    // Copies of the item made for a render carry it along.
    void setHoverParams(std::shared_ptr<const MediaParams> params) { m_hoverParams = std::move(params); }
    bool hasHoverParams() const { return m_hoverParams != nullptr; }
    // The edit a render of the item shows.
    const MediaParams &renderedParams() const { return m_hoverParams ? *m_hoverParams : m_params; }

    // The edit history whose current edit is params(); setting it sets both,
    // works the cropped size out again for the new edit and returns the
    // history it replaces.
    const MediaParamsHistory &history() const { return m_history; }
    MediaParamsHistory setHistory(const MediaParamsHistory &history);

    // The item's facts and texts in the form readers and writers exchange.
    ImageMediaItemMetadata metadata() const;
    // New facts may bring another camera or neutral: the kept white goes.
    void setMetadata(const ImageMediaItemMetadata &metadata);
    // The image's own values.
    const Data &record() const { return m_record; }

    // An identifier, a usable media file and sidecar, and a known pixel size.
    bool isRenderable() const { return isUsable() && pixelWidth() >= 0 && pixelHeight() >= 0; }
    // An identifier, a usable media file and a sidecar that does not keep the
    // item from use. A corrupt sidecar counts against the overall validity
    // (bit 1) but the photograph is still shown from its own file, so renders
    // ask this, not overallValidity().
    bool isUsable() const
    {
        const int fileValidity = mediaFileValidity();
        return !isNull() && (fileValidity == 0 || fileValidity == MediaFile::kValidityUnchecked)
               && MediaFile::sidecarAllowsUse(sidecarValidity());
    }

    // 0 and 8191 mean a usable media file; 0 a usable sidecar, 2 a refused
    // one the item does without. Both are the media file record's own.
    int mediaFileValidity() const { return mediaFile().validity(); }
    void setMediaFileValidity(int validity) { mediaFile().setValidity(validity); }
    int sidecarValidity() const { return mediaFile().sidecarValidity(); }
    void setSidecarValidity(int validity) { mediaFile().setSidecarValidity(validity); }
    // 0x8000 without identifier, else bit 0 for an unusable media file and
    // bit 1 for any sidecar that is not plainly valid (refused ones too).
    int overallValidity() const
    {
        if (isNull())
            return 0x8000;
        int validity = 0;
        const int fileValidity = mediaFileValidity();
        if (fileValidity != 0 && fileValidity != MediaFile::kValidityUnchecked)
            validity |= 1;
        if (sidecarValidity() != MediaFile::kValid)
            validity |= 2;
        return validity;
    }

private:
    // The cropped size after the pixel size changed from previous.
    void followUncroppedSize(const QSize &previous);
    // Writes the key into params() and into the history's current edit.
    void writeCurrentEdit(int key, const QVariant &value);

    int m_fileType;
    QString m_fileName;
    QString m_folder;
    MediaParams m_params;
    std::shared_ptr<const MediaParams> m_hoverParams;
    MediaParamsHistory m_history;
    // Its derivedWhiteXY is the white of the camera's own profile, worked
    // out once.
    mutable Data m_record;
    bool m_hasBrightness = false;  // the file recorded a brightness
    bool m_loaded = true;
    LiveItemCount m_live;
};

using ImageMediaItemPtr = std::shared_ptr<ImageMediaItem>;
