#pragma once

#include "ExportBatch.h"
#include "FileConflictDispositionCallback.h"
#include "ImageSaveOptions.h"
#include "MediaItem.h"
#include "RequestClient.h"
#include "WatermarkItemSettings.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class BFImageBuffer;
class DisplayParams;
class ExportRunProgress;
class MediaLock;
class ProgressAbortDelegate;
class RequestServer;

// Turns media items into files: plans the files, asks the media cache for a
// final rendering of each item and hands each finished image to a writer (at
// most three at a time; later results wait in arrival order). Every run ends
// with exactly one FinishedRendering, also a run that had nothing to export.
// One exporter per process, on the main thread.
class Exporter : public QObject, public RequestClient
{
    Q_OBJECT

public:
    // Launch modes of the host adapter.
    enum LaunchMode { NoLaunch = 0, Standalone = 1, ExternalEditor = 2, PluginServer = 3 };
    static constexpr int kMaxWriters = 3;
    static constexpr int kWindowFinishDelayMs = 2000;

    Exporter();
    ~Exporter() override;

    // Exports the items with the current options; quiet skips the dialog of
    // the external-editor and plug-in launches, which write back in place.
    virtual bool exportItems(const QList<MediaItemPtr>& items, bool quiet);
    // Each item to the path of the same index with these options.
    bool exportItemsToPaths(const QList<MediaItemPtr>& items, const QStringList& paths, const ImageSaveOptions& options);
    // One item with the current options; a raw, DNG or PSD file is copied as
    // it is, at once.
    bool exportItemToPath(const MediaItemPtr& item, const QString& path);
    // One more file for the run under way, rendered after those before it;
    // the run then ends only once it is written too. The options serve this
    // file alone. False, nothing added, when no run is under way, the run was
    // cancelled or has ended its last write, or the item is not usable.
    bool addToRun(const MediaItemPtr& item, const QString& path, const ImageSaveOptions& options);
    // The same items once for every options entry (several presets at once).
    bool exportWithOptionsList(const QList<MediaItemPtr>& items, QList<ImageSaveOptions> optionsList);
    // Nothing of a selection can be exported: the window hears so ("Can't
    // export any of those files"). With holdUntilClosed, a host's write-back
    // ends only once the user has closed that notice (its end quits the
    // program, which would take the notice along unread).
    void reportNothingToExport(bool holdUntilClosed = false);

    // Names every output of every entry and settles clashes with existing
    // files; each batch's items are set before. False when the user stopped
    // or cancelled a prompt (the sequences drawn are given back) or nothing
    // can be planned. The prompts' answers are kept in the options.
    bool planExportJobs(const QList<MediaItemPtr>& items, QList<ImageSaveOptions>& optionsList,
                        QList<ExportBatch>& batches);
    // Who answers conflicts; without one an existing file is skipped (the
    // question cannot be asked, and nothing is overwritten unasked).
    void setConflictCallback(FileConflictDispositionCallback* callback) { conflictCallback_ = callback; }

    bool isExporting() const;
    // Runs call once, at the next FinishedRendering: the end of the run under
    // way or about to start (what an export paused goes on there). Dropped
    // when context is gone first.
    void callAtNextFinish(QObject* context, std::function<void()> call);
    void requestAbort();
    void clearAbort();

    const ImageSaveOptions& options() const { return options_; }
    // The paths that failed in the run that ended last.
    QStringList lastFailedPaths() const { return lastFailedPaths_; }
    // The notice of a run whose files failed: the first few names and how
    // many more, then the first one's cause with the number of others that
    // share it, and how many failed otherwise. One cause for each path.
    static QString failureNotice(const QStringList& paths, const QStringList& causes);
    // The cause given for a file whose render failed, with the render's own
    // words when it gave some: nothing was written for it, so no write
    // failed.
    static QString renderFailure(const QString& renderCause = QString());

    // A still image with an identifier, a usable media file and sidecar, and
    // a pixel size that is not negative.
    static bool isUsable(const MediaItemPtr& item);
    // The box an image of size source is rendered into under the options'
    // resize rule.
    static QSize targetSize(const ImageSaveOptions& options, QSize source);
    // The extension an export of the file writes under the file type of the
    // options ("jpg", "tiff", "psd"; the file's own for the original type).
    static QString outputExtension(const QString& sourcePath, int fileType);

    // How the exporter learns the launch mode and whether a main window
    // exists (the application installs both).
    void setLaunchModeQuery(std::function<int()> query) { launchMode_ = std::move(query); }
    void setMainWindowQuery(std::function<bool()> query) { hasMainWindow_ = std::move(query); }
    // The main window's export progress, asked for at the start of each run
    // of a launch with a main window; runs without one go unwatched.
    void setProgressProvider(std::function<std::shared_ptr<ExportRunProgress>()> provider)
    {
        progressProvider_ = std::move(provider);
    }
    // The render server; the process's media cache unless set.
    void setRenderServer(RequestServer* server) { server_ = server; }
    // The wait before FinishedRendering after a run that wrote files; by
    // default 2000 ms with a main window (the user sees the result land) and
    // none without one: nobody watches there, and batch mode starts the next
    // preset of a file only on FinishedRendering, so each would cost 2 s.
    void setFinishDelayMs(int ms) { finishDelayMs_ = ms; }
    // Whether a raw or DNG original without a sidecar gets one holding the
    // edit exported (by default it does); a batch writes only into its
    // output folder.
    void setWritesRawSidecars(bool writes) { writesRawSidecars_ = writes; }

    // The side of a plug-in host in a run: its progress and abort flag (not
    // owned), an object whose cancelled() signal cancels the run, its bytes
    // per channel, and where the end of a run is reported (1 when the run was
    // aborted, else 0).
    struct PluginHost
    {
        QObject* notifier = nullptr;
        ProgressAbortDelegate* progress = nullptr;
        std::function<int()> bytesPerChannel;
        std::function<void(int result)> finished;
    };
    void setPluginHostQuery(std::function<PluginHost()> query) { pluginHost_ = std::move(query); }

    // What the main window lends a run. The export dialog fills the options
    // from the items and answers whether the user chose to export; the
    // prompt asks for the folder and texts the destination and naming leave
    // open (false: the user cancelled); the warner shows a warning box; the
    // watermark lookup gives the items of a watermark preset (none for an
    // id no preset has: an unknown id means no watermark).
    using SaveDialogRunner = std::function<bool(const QList<MediaItemPtr>& items, ImageSaveOptions& options)>;
    using Prompter = std::function<bool(const MediaItemPtr& sample, ImageSaveOptions& options)>;
    using Warner = std::function<void(const QString& title, const QString& text)>;
    void setSaveDialogRunner(SaveDialogRunner runner) { saveDialog_ = std::move(runner); }
    void setPrompter(Prompter prompter) { prompter_ = std::move(prompter); }
    void setWarner(Warner warner) { warner_ = std::move(warner); }
    using WatermarkLookup = std::function<QList<WatermarkItemSettings>(const QUuid&)>;
    void setWatermarkLookup(WatermarkLookup lookup) { watermarkLookup_ = std::move(lookup); }

    // Whether the run holds the lock of its destination folder, and which.
    bool folderLocked() const { return folderLocked_; }
    QString lockedFolder() const { return lockedFolder_; }
    // What the render of each item of a run is drawn with beside its edit:
    // the output sharpening of the options and the watermark items.
    static DisplayParams overlayRecord(const ImageSaveOptions& options,
                                       const QList<WatermarkItemSettings>& watermark = {});
    // The items of the options' watermark preset; none without a preset, a
    // lookup or a main window.
    QList<WatermarkItemSettings> watermarkItems(const ImageSaveOptions& options) const;

    void requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& information) override;

signals:
    void FinishedRendering();
    void finishedRenderingPaths(QStringList rendered_path_list);
    // Every write's outcome as it comes, also in a run that was cancelled
    // meanwhile: the file rendered from readPath, the file made (or meant to
    // be made, when written is false), whether it was and, when the writer
    // failed, why (empty for a render that failed).
    void writeFinished(QString readPath, QString writePath, bool written, QString failure);
    // A render's outcome as it comes, before its file is written: the file
    // it is meant for, whether there is an image to write and, when there
    // is none, the render's own words for why (empty when it gave none).
    void renderDelivered(QString plannedPath, bool rendered, QString renderCause);
    void folderAdded(QString path);

public slots:
    void OnCancelExport();
    void delayedEmitFinishedRendering();
    // The image is the writer's when it did not hand it on (the run keeps no
    // use for it; it goes with the call).
    void writeThreadFinished(QString read_path, QString write_path, MediaItemPtr mi,
                             std::shared_ptr<BFImageBuffer> image_buffer, bool result, QString failure = QString());
    // Tells the folder scanner of a written file (with a main window).
    void informScannerNewFile(QString path);

private:
    int launchMode() const;
    bool hasMainWindow() const;
    RequestServer* server();
    bool startRun(int files);
    bool startPluginRun();
    // The dialog road: the dialog's options, the prompts and the plan.
    bool exportWithSaveDialog(const QList<MediaItemPtr>& items);
    // Renders the batch's render jobs and copies its originals after them (or
    // at once when nothing is rendered).
    bool runBatch(const ExportBatch& batch);
    // Sidecars for raw and DNG items that have none, written while a run is
    // planned, so the edit exported is kept beside the original.
    void createRawSidecars(const QList<MediaItemPtr>& items);
    // Shows a run's failure in the window's export progress and ends the run,
    // with holdUntilClosed once the user has closed the notice.
    void failRun(const QString& text, bool holdUntilClosed = false);
    // The held notice of a run that wrote nothing was closed.
    void heldNoticeClosed();
    // With a main window, takes the lock of the batch's folder, then calls
    // `next`; the window goes on meanwhile. A lock that cannot be had within
    // its time is logged and the run goes on without it.
    void lockFolderThen(const ExportBatch& batch, std::function<void()> next);
    // The lock settled: the calls that waited for it run.
    void runAfterLock();
    void unlockFolder();
    // Starts a run for the batch's render jobs and submits them.
    bool runRenders(const ExportBatch& batch);
    // Submits the batch's renders once its folder is locked, then calls
    // `then`; `last` ends a run that got nothing to do.
    void submitRenders(const ExportBatch& batch, bool last = true, std::function<void()> then = {});
    void submitLockedRenders(const ExportBatch& batch, bool last);
    // Submits the options entries from `from` on, one after the other.
    void submitEntries(const QList<ExportBatch>& batches, const QList<ImageSaveOptions>& optionsList, int from);
    // A run that ended while its renders were being submitted copies the
    // originals it still holds.
    void copyStoredIfEnded();
    bool resolveConflicts(const QList<ImageSaveOptions>& optionsList, QList<ExportBatch>& batches);
    void handleRender(const QVariant& result, const QVariant& identifier, const QString& renderCause);
    void startWriter(const ExportJob& job, const std::shared_ptr<BFImageBuffer>& image);
    void finishRun();
    // Ends a run that wrote nothing: the run is finished and FinishedRendering
    // follows at once.
    void endEmptyRun(const QString& why);
    void scheduleFinishedRendering();
    // After a write: the next waiting render gets the free writer; once none
    // waits, the media cache takes up its queue again.
    void takeNextWaiting();
    // Publishes whether renders wait for a writer, for the media cache.
    void noteWaiting();
    void copyOriginals(const ExportBatch& batch);

    std::shared_ptr<ProgressAbortDelegate> delegate_;
    // The delegate when it is the main window's export progress.
    std::shared_ptr<ExportRunProgress> progress_;
    std::function<std::shared_ptr<ExportRunProgress>()> progressProvider_;
    quint64 pending_ = 0;
    quint64 done_ = 0;
    ExportBatch storedBatch_;
    ImageSaveOptions options_;
    std::atomic<int> writesUnderWay_{0};
    std::atomic<int> writersInFlight_{0};
    QStringList exportedPaths_;
    QStringList failedPaths_;
    // Why each of failedPaths_ failed.
    QStringList failedCauses_;
    QStringList lastFailedPaths_;
    bool writeFailed_ = false;
    bool finishScheduled_ = false;
    struct WaitingRender
    {
        QVariant result;
        QVariant identifier;
        // Why the render made no image, in its own words.
        QString cause;
    };
    QList<WaitingRender> waiting_;
    std::shared_ptr<std::atomic<bool>> rendersWaiting_ = std::make_shared<std::atomic<bool>>(false);
    std::function<int()> launchMode_;
    std::function<bool()> hasMainWindow_;
    RequestServer* server_ = nullptr;
    int finishDelayMs_ = -1;
    bool writesRawSidecars_ = true;
    FileConflictDispositionCallback* conflictCallback_ = nullptr;
    std::function<PluginHost()> pluginHost_;
    // The plug-in host of the run under way.
    PluginHost runHost_;
    SaveDialogRunner saveDialog_;
    Prompter prompter_;
    Warner warner_;
    WatermarkLookup watermarkLookup_;
    // The destination folder's lock, one folder at a time, released when the
    // run ends or, with several options entries, once each entry's renders
    // are submitted (writes land through hidden temporaries and a rename, so
    // the scanner never meets a half-written file). Null when none is held
    // or being taken.
    MediaLock* folderLock_ = nullptr;
    QVector<std::function<void()>> afterLock_;
    // Counts the runs started; the lock being taken is for run lockRun_.
    quint64 runNumber_ = 0;
    quint64 lockRun_ = 0;
    bool folderLocked_ = false;
    QString lockedFolder_;
};
