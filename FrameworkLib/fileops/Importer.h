#pragma once

#include "AbstractMediaItemHandler.h"
#include "ImportReport.h"
#include "IntRect.h"
#include "MediaItem.h"
#include "MediaItemsPoolClient.h"
#include "MediaList.h"
#include "MediaParams.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureInterface>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class ImageMediaItem;
class ImporterRun;
class QThreadPool;

// Puts the files a run without catalog works on into the in-memory pool
// "Default": files and folders of the command line and file-open events, and
// the host plug-in's single image. The object lives on one thread (the
// main thread in the program), where its items reach the pool; importPaths
// reads the files on a worker so that thread never waits on them. It is the
// sender of the items it puts into the pool and takes out again.
class Importer : public QObject, public MediaItemsPoolClient, public MediaItemHandler<-1>
{
    Q_OBJECT

public:
    using ImportDone = std::function<void(const ImportReport&)>;

    // Reads on the pool given (the global pool when null; it must outlive
    // the importer's runs).
    explicit Importer(QThreadPool* readers = nullptr);
    // Runs under way stop after the file they read; none calls back.
    ~Importer() override;

    // Walks and reads the paths on a worker, one import after another, and
    // adds the items to the pool on this object's thread as they are read,
    // in the order of the paths (a folder's files before its subfolders), a
    // few each turn of the event loop (FilesAdded after each). Returns at
    // once. done gets the report on this thread once the import's last item
    // is in, never after context (an object of this thread) is gone, nor for
    // an import cancelled before its end.
    void importPaths(const QStringList& paths, QObject* context, ImportDone done);
    // Stops every import: the one under way after the file it reads, the
    // waiting ones before they start. Items read so far stay in the pool.
    void cancelImports();
    // Whether an import runs or waits.
    bool isImporting() const;

    // The blocking forms, for a batch run that has no window: the files
    // are read on the calling thread.
    void addFiles(const QStringList& paths, ImportReport* report);
    // A folder with everything below it, or one file.
    void addPath(const QString& path, ImportReport* report);
    // The folder's supported files, then its subfolders. Links to folders
    // are not followed, so a link cycle cannot make the walk endless. Other
    // files (sidecars and hidden files aside) go to the report's passedOver.
    void addFolder(const QDir& folder, QStringList& added, ImportReport* report);
    void addFile(const QFileInfo& file, QStringList& added, ImportReport* report);
    // The host's single image, of the bounds the host sent; its mask (of
    // the mask's bounds, or the image's when the host sent no mask) becomes
    // hostMaskItem(). The host link passes the bounds, as this library sits
    // below it. The host has one image at a time: the item of the image
    // before leaves the pool, and the new one starts from its edit without
    // crop and rotation, which belonged to the old pixels. Reads no file
    // (the pixels come from the host when a render asks), so it adds the
    // item at once, on this thread.
    void addHostImage(const IntRect& imageBounds, const IntRect* maskBounds);
    // Crop and rotation stay with the host's image: they are not carried
    // from one host image to the next, nor handed to the host.
    static void removeCropAndRotation(MediaParams& edit);
    // The item of the host image sent last; empty before the first.
    std::shared_ptr<ImageMediaItem> hostImageItem() const { return hostImage_; }

    // The items added so far, in the order they were added.
    MediaList items();

    // "*." before every supported extension.
    static QStringList nameFilters();
    // The item of an image file: folder, name, modification time, type and
    // pixel size, with its metadata read (orientation, capture data, texts,
    // rating, keywords, edit); a file whose size cannot be read is marked
    // invalid, and so is one the metadata reader finds unusable. stopped,
    // when given, may end the read early (the item is then to be dropped).
    static std::shared_ptr<ImageMediaItem> itemForFile(const QFileInfo& file,
                                                       const std::function<bool()>& stopped = {});

    // The mask handed over with the host's image; empty before the first one.
    static std::shared_ptr<ImageMediaItem> hostMaskItem();

    // Whether the launch is standalone (the application installs it); the
    // latency pause for network volumes applies only to other launches.
    void setStandaloneQuery(std::function<bool()> query) { standalone_ = std::move(query); }

signals:
    void FilesAdded();

public slots:
    void addItem(MediaItemPtr mi);

private:
    struct Waiting
    {
        std::shared_ptr<ImporterRun> run;
        // Where the worker puts the items it reads.
        QFutureInterface<MediaItemPtr> progress;
        // Whether done waits on a context, and that context.
        bool guarded = false;
        QPointer<QObject> context;
        ImportDone done;
    };
    // The import under way, with what carries its items here.
    struct Running;

    // The pause before each file of a network volume, decided on this
    // thread: the standalone query is not for workers.
    int networkPauseMs() const;
    // A walk on this thread that adds each item as it is read (and its
    // path to added, when given).
    std::unique_ptr<ImporterRun> blockingRun(const QStringList& paths, QStringList* added);
    void startNext();
    // Adds what the worker has read, a slice of it per turn of the event
    // loop; the import ends once all it read is in.
    void scheduleAdding();
    void addArrived();
    void finishRunning();

    QThreadPool* readers_;
    std::function<bool()> standalone_;
    std::shared_ptr<ImageMediaItem> hostImage_;
    std::deque<Waiting> waiting_;
    std::unique_ptr<Running> running_;
    bool addingScheduled_ = false;
};
