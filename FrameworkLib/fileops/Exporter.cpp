/*
 * Plans an export, has the media cache render the pictures and writes the results to files. Render
 * batches go through startRun() and submitRenders(); the cache answers in requestFinished(), which
 * starts a writer or queues the render in waiting_, and writeThreadFinished() counts the file and
 * takes the next one. A run is alive while delegate_ is set and ends when done_ reaches pending_,
 * on an abort or on a cancel. finishRun() drops the run's state and its folder lock, and
 * FinishedRendering follows as a separate step. Copies of originals wait in storedBatch_ until the
 * renders are written.
 */
#include "Exporter.h"

#include "Analytics.h"
#include "BFImageBuffer.h"
#include "BFXmpPathInfo.h"
#include "DisplayParams.h"
#include "DualFolderLockData.h"
#include "BFImageBufferMetaType.h"
#include "ExportRunProgress.h"
#include "FileBatchController.h"
#include "FileManager.h"
#include "FilePathString.h"
#include "FileTypes.h"
#include "ImageIO2.h"
#include "ImageIOWriteThreadWorker.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "MediaCacheJobEntry.h"
#include "MediaCacheRequest.h"
#include "MediaLock.h"
#include "MetaDataIO.h"
#include "ProgressAbortDelegate.h"
#include "Scanner.h"
#include "SequenceGenerator.h"
#include "UniqueFilePath.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {

bool isCameraRawType(int type)
{
    return type == 1 || type == 2;
}

// Wider than isCameraRawType() by type 7. Sidecars and the copying of originals go by this test,
// while the fixed colour space in submitLockedRenders() goes by the narrower one.
bool isRawOrDngType(int type)
{
    return type == 1 || type == 2 || type == 7;
}

constexpr int kFolderLockWaitMs = 60000;

} // namespace

// Items and buffers travel as arguments of queued calls and inside variants, and Qt can queue only
// types it knows by name. The buffer pointer is registered under both of its spellings.
Exporter::Exporter()
    : QObject(nullptr)
{
    ExportJob::registerMetaType();
    MediaItem::registerMetaType();
    qRegisterMetaType<std::shared_ptr<BFImageBuffer>>("std::shared_ptr<BFImageBuffer>");
    qRegisterMetaType<BFImageBufferPtr>("BFImageBufferPtr");
}

Exporter::~Exporter()
{
    // Whatever the cache still asks, nothing waits here any more.
    rendersWaiting_->store(false);
}

// Without a provider the mode is NoLaunch, with which startRun() refuses to start anything.
int Exporter::launchMode() const
{
    return launchMode_ ? launchMode_() : NoLaunch;
}

bool Exporter::hasMainWindow() const
{
    return hasMainWindow_ && hasMainWindow_();
}

// The cache is looked up on first use, so an exporter that never renders does not touch it. Code
// that only cancels or nudges reads server_ directly and does nothing when it is still null.
RequestServer* Exporter::server()
{
    if (!server_) {
        MediaCache* cache = MediaCache::instance();
        // The flag outlives this exporter in the cache's query.
        cache->setExportBacklogQuery([waiting = rendersWaiting_] { return waiting->load(); });
        server_ = cache;
    }
    return server_;
}

bool Exporter::isUsable(const MediaItemPtr& item)
{
    auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    // A refused sidecar (2) passes: such a photograph is read and shown from
    // its own file. An unknown size is -1 and fails. A video would give its
    // first frame; the catalog may know it by either code.
    return image && image->isRenderable() && image->mediaFile().mediaKind() != MediaFile::kVideo &&
           image->fileType() != kVideoFileType;
}

// Types without a case here keep the suffix of the source: type 0 with "a.PNG" gives "PNG", while
// type 3 gives "jpg" whatever the source was.
QString Exporter::outputExtension(const QString& sourcePath, int fileType)
{
    switch (fileType) {
    case 3:
        return QStringLiteral("jpg");
    case 4:
        return QStringLiteral("tiff");
    case 9:
        return QStringLiteral("psd");
    default:
        return QFileInfo(sourcePath).suffix();
    }
}

// Gives the box for the render request. Most cases set the sides independently of each other, so
// the box need not have the proportions of the picture; without resizing it is the source size
// itself.
QSize Exporter::targetSize(const ImageSaveOptions& o, QSize source)
{
    const int w = source.width();
    const int h = source.height();
    if (!o.enableResize)
        return source;
    QSize box(w, h);
    switch (o.resizeType) {
    case 0:
        box = QSize(o.resizeWidth, o.resizeHeight);
        // Turns the box when it lies the other way than the picture: an 800 x 600 box for a 3000 x
        // 4000 source compares false with false, which is equal, and becomes 600 x 800. For a 4000
        // x 3000 source, false meets true and the box stays.
        if (o.resizeMatchOrientation && (o.resizeWidth <= o.resizeHeight) == (h < w))
            box.transpose();
        break;
    case 1:
        // Limits the longer side only; the other stays at the size of the source. A 6000 x 4000
        // picture with a width of 1500 gets the box 1500 x 4000. The next case does the same for
        // the shorter side.
        box = w > h ? QSize(o.resizeWidth, h) : QSize(w, o.resizeWidth);
        break;
    case 2:
        box = w < h ? QSize(o.resizeWidth, h) : QSize(w, o.resizeWidth);
        break;
    case 3: {
        // The factor is the square root of the ratio of areas, as it applies to both sides: 6
        // megapixels for a 6000 x 4000 source gives the root of 6/24, 0.5, and so 3000 x 2000. A
        // factor of 1 or more leaves the size alone, so this case never enlarges.
        const double f = std::sqrt(o.resizeMegapixels * 1000000.0 / (double(w) * h));
        if (f < 1.0)
            box = QSize(int(std::floor(f * w + 0.5)), int(std::floor(f * h + 0.5)));
        break;
    }
    case 4:
        box = QSize(int(std::floor(w * o.resizePercentage / 100.0 + 0.5)),
                    int(std::floor(h * o.resizePercentage / 100.0 + 0.5)));
        break;
    case 5:
        box = QSize(w, o.resizeHeight);
        break;
    case 6:
        box = QSize(o.resizeWidth, h);
        break;
    default:
        break;
    }
    // Each side is capped by itself: a box of 8000 x 2000 for a 6000 x 4000 source becomes 6000 x
    // 2000.
    if (o.noEnlarge)
        box = QSize(qMin(box.width(), w), qMin(box.height(), h));
    return box;
}

// Writers may go on after a cancel has ended the run, so writes under way count as exporting even
// when delegate_ is already null.
bool Exporter::isExporting() const
{
    return delegate_ != nullptr || writesUnderWay_.load() > 0;
}

// Runs the call once, at the next FinishedRendering, and not at later ones. A null context or an
// empty call is ignored, and the connection goes away with the context.
void Exporter::callAtNextFinish(QObject* context, std::function<void()> call)
{
    if (!context || !call)
        return;
    // The slot needs the handle of its own connection, which exists only after connect() returns;
    // the shared pointer lets it read the handle later.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &Exporter::FinishedRendering, context, [connection, call = std::move(call)] {
        QObject::disconnect(*connection);
        call();
    });
}

// Only raises the flag. The run itself ends where the flag is next looked at: during submission,
// at the next render that arrives or at the next write that ends.
void Exporter::requestAbort()
{
    if (delegate_)
        delegate_->SetAbortRequested(true);
}

void Exporter::clearAbort()
{
    if (delegate_)
        delegate_->SetAbortRequested(false);
}

// Clears what the previous run left and picks who hears of the new one: the plug-in host, the main
// window's progress or a plain delegate nobody watches. When it returns true, delegate_ is set,
// which is what marks the run as alive. The counters pending_ and done_ are left to the callers.
bool Exporter::startRun(int files)
{
    // Callbacks of folder locks compare this number, so that an answer meant for an earlier run is
    // recognised and dropped.
    ++runNumber_;
    delegate_.reset();
    finishScheduled_ = false;
    writeFailed_ = false;
    exportedPaths_.clear();
    failedPaths_.clear();
    failedCauses_.clear();
    const int mode = launchMode();
    if (mode == PluginServer)
        return startPluginRun();
    if (mode != Standalone && mode != ExternalEditor) {
        LogToConsole(QStringLiteral("Export: no launch mode; nothing exported"));
        return false;
    }
    progress_.reset();
    if ((mode == Standalone || mode == ExternalEditor) && hasMainWindow() && progressProvider_)
        progress_ = progressProvider_();
    if (!progress_) {
        // Nobody watches the run.
        delegate_ = std::make_shared<ProgressAbortDelegate>();
        return true;
    }
    const QString verb = mode == Standalone ? tr("Exporting") : tr("Saving");
    progress_->setStatus(files < 2 ? tr("%1 1 file...").arg(verb) : tr("%1 %2 files...").arg(verb).arg(files));
    progress_->reset(quint64(qMax(files, 0)));
    progress_->setCancelHandler([this] { OnCancelExport(); });
    delegate_ = progress_;
    return true;
}

// Without a progress object from the host there is no delegate to run with, so the run is refused.
// The notifier is optional; finishRun() disconnects it again, or a later run would be cancelled
// twice by one signal.
bool Exporter::startPluginRun()
{
    ++runNumber_;
    progress_.reset();
    runHost_ = pluginHost_ ? pluginHost_() : PluginHost();
    if (!runHost_.progress) {
        LogToConsole(QStringLiteral("Export: no plug-in host to report the run to; nothing exported"));
        runHost_ = PluginHost();
        return false;
    }
    if (runHost_.notifier)
        connect(runHost_.notifier, SIGNAL(cancelled()), this, SLOT(OnCancelExport()));
    // The host's own part, held without ownership: the host outlives the run.
    delegate_ = std::shared_ptr<ProgressAbortDelegate>(runHost_.progress, [](ProgressAbortDelegate*) {});
    return true;
}

// Sorts out the items that cannot be rendered and then takes one of two ways. A standalone run
// shows the save dialog even when quiet is set; an external editor or plug-in run shows it only
// when not quiet, and otherwise writes the files back in place.
bool Exporter::exportItems(const QList<MediaItemPtr>& items, bool quiet)
{
    storedBatch_.clear();
    delegate_.reset();
    const int mode = launchMode();
    QList<MediaItemPtr> valid;
    int invalid = 0;
    for (const MediaItemPtr& item : items) {
        auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
        // Passed over without being counted as invalid, so the warning below does not mention
        // these files.
        if (mode == ExternalEditor && image && fileTypeForPath(image->filePath()) == 9)
            continue;
        if (!isUsable(item)) {
            ++invalid;
            continue;
        }
        valid.append(item);
    }
    if (valid.isEmpty()) {
        reportNothingToExport(quiet && mode == ExternalEditor);
        return false;
    }
    if (invalid > 0 && (mode == Standalone || mode == ExternalEditor)) {
        const QString text = tr("%1 of the selected images are invalid and cannot be exported; they have been "
                                "removed from the list.")
                                 .arg(invalid);
        LogToConsole(QStringLiteral("Export: %1").arg(text));
        if (warner_)
            warner_(tr("Invalid Files"), text);
    }
    if (mode == Standalone || (!quiet && (mode == ExternalEditor || mode == PluginServer)))
        return exportWithSaveDialog(valid);
    if (mode != ExternalEditor && mode != PluginServer) {
        endEmptyRun(QStringLiteral("no launch mode; nothing exported"));
        return false;
    }
    // A write-back: the options start from their defaults, keep the colour
    // space of the source and its location data.
    options_ = ImageSaveOptions();
    options_.colorSpace = 9999;
    options_.stripGps = false;
    ExportBatch batch;
    for (const MediaItemPtr& item : qAsConst(valid)) {
        auto image = std::static_pointer_cast<ImageMediaItem>(item);
        ExportJob job;
        // Reading and writing use the same path here, which is what makes this a write-back.
        job.readPath = image->filePath();
        job.writePath = image->filePath();
        job.item = item;
        batch.renderJobs.append(job);
        batch.items.append(item);
    }
    return runRenders(batch);
}

// Shows the dialog, plans and runs. Each way out before the run goes through endEmptyRun(), so
// that whoever waits for FinishedRendering still gets it.
bool Exporter::exportWithSaveDialog(const QList<MediaItemPtr>& items)
{
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("Export"), QStringLiteral("Opened"));
    if (!saveDialog_) {
        endEmptyRun(QStringLiteral("the export dialog is not available; nothing exported"));
        return false;
    }
    // The dialog works on a copy: closing it leaves options_ as it was.
    ImageSaveOptions chosen = options_;
    if (!saveDialog_(items, chosen)) {
        endEmptyRun(QStringLiteral("the export dialog was closed; nothing exported"));
        return false;
    }
    options_ = chosen;
    QList<ExportBatch> batches{ExportBatch()};
    batches[0].items = items;
    QList<ImageSaveOptions> planned{options_};
    if (!planExportJobs(items, planned, batches)) {
        endEmptyRun(QStringLiteral("nothing exported: the export was not planned"));
        return false;
    }
    // The answers to the prompts stay with the options of the run.
    options_ = planned.first();
    // Only a run that went ahead is counted.
    const bool started = runBatch(batches.first());
    if (started) {
        if (Analytics* analytics = Analytics::instance())
            analytics->trackEvent(QStringLiteral("Export"), QStringLiteral("Export Run"));
    }
    return started;
}

// Runs a plan that has its conflicts settled. Copies the user skipped are left out first. With no
// render jobs the copies start at once and the empty run is ended; with render jobs they are
// stored. False means nothing was started.
bool Exporter::runBatch(const ExportBatch& planned)
{
    ExportBatch copies;
    for (int i = 0; i < planned.copyJobs.size(); ++i) {
        if (!planned.skippedCopyJobs.contains(i))
            copies.copyJobs.append(planned.copyJobs.at(i));
    }
    if (planned.renderJobs.isEmpty()) {
        if (planned.copyJobs.isEmpty()) {
            // No file of the selection could be given a job.
            reportNothingToExport();
            return false;
        }
        if (copies.copyJobs.isEmpty()) {
            endEmptyRun(QStringLiteral("No files were exported."));
            return false;
        }
        copyOriginals(copies);
        endEmptyRun(QStringLiteral("the originals are copied; nothing is rendered"));
        return true;
    }
    // The originals are copied once the last render has been written.
    storedBatch_ = copies;
    // The stored copies must be in place before this call, since without a main window the whole
    // submission, with copyStoredIfEnded() at its end, runs inside it.
    if (!runRenders(planned)) {
        storedBatch_.clear();
        return false;
    }
    return true;
}

// Pairs items and paths by index, so lists of different length are refused as a whole. An unusable
// item is dropped together with its path: of three items with the second unusable, the first and
// third keep their own paths. No conflicts are asked about here.
bool Exporter::exportItemsToPaths(const QList<MediaItemPtr>& items, const QStringList& paths,
                                  const ImageSaveOptions& options)
{
    storedBatch_.clear();
    delegate_.reset();
    if (items.size() != paths.size()) {
        endEmptyRun(QStringLiteral("%1 items but %2 paths; nothing exported").arg(items.size()).arg(paths.size()));
        return false;
    }
    options_ = options;
    ExportBatch batch;
    createRawSidecars(items);
    for (int i = 0; i < items.size(); ++i) {
        if (!isUsable(items.at(i)))
            continue;
        auto image = std::static_pointer_cast<ImageMediaItem>(items.at(i));
        ExportJob job;
        job.readPath = image->filePath();
        job.writePath = paths.at(i);
        job.item = items.at(i);
        batch.renderJobs.append(job);
        batch.items.append(items.at(i));
    }
    if (batch.renderJobs.isEmpty()) {
        reportNothingToExport();
        return false;
    }
    return runRenders(batch);
}

// Adds one render to the run under way. It is refused once the run is aborted or awaits nothing
// more, because the new file could then no longer hold back the end.
bool Exporter::addToRun(const MediaItemPtr& item, const QString& path, const ImageSaveOptions& options)
{
    // A run whose last write ended has scheduled its end already.
    if (!delegate_ || delegate_->AbortRequested() || finishScheduled_ || done_ >= pending_ || !isUsable(item))
        return false;
    // Every job takes its options from the run's at submission.
    options_ = options;
    ExportBatch batch;
    ExportJob job;
    job.readPath = std::static_pointer_cast<ImageMediaItem>(item)->filePath();
    job.writePath = path;
    job.item = item;
    batch.renderJobs.append(job);
    batch.items.append(item);
    // Raised before the submission, which may have to wait for the folder lock. With 4 of 5 files
    // written, the run now waits for 6, and the fifth write does not end it.
    ++pending_;
    submitRenders(batch, false);
    return true;
}

// Starts a run of a single batch. The counters are set before the submission, since the submission
// lowers pending_ for each job it drops. The continuation starts stored copies when no render is
// left to trigger them.
bool Exporter::runRenders(const ExportBatch& batch)
{
    pending_ = quint64(batch.renderJobs.size());
    done_ = 0;
    if (!startRun(int(pending_))) {
        endEmptyRun(QStringLiteral("no export run could be started"));
        return false;
    }
    submitRenders(batch, true, [this] { copyStoredIfEnded(); });
    return true;
}

// Writes one item to one path. A raw file or one of type 9 is copied unchanged and never starts a
// run, so FinishedRendering is emitted here directly; other types are rendered with the current
// options.
bool Exporter::exportItemToPath(const MediaItemPtr& item, const QString& path)
{
    storedBatch_.clear();
    if (!isUsable(item)) {
        reportNothingToExport();
        return false;
    }
    const int type = fileTypeForPath(item->filePath().toString());
    if (!isRawOrDngType(type) && type != 9)
        return exportItemsToPaths({item}, {path}, options_);
    // A camera original or a layered document goes out as it is.
    ExportBatch batch;
    batch.copyJobs.append(OriginalCopyJob{item, path});
    copyOriginals(batch);
    delayedEmitFinishedRendering();
    return true;
}

// Exports the same items once for each set of options, all as one run. Every entry starts with the
// full list of items, which the planning then narrows. The list is taken by value because prompts
// may change the options in it.
bool Exporter::exportWithOptionsList(const QList<MediaItemPtr>& items, QList<ImageSaveOptions> optionsList)
{
    storedBatch_.clear();
    delegate_.reset();
    QList<ExportBatch> batches;
    for (int i = 0; i < optionsList.size(); ++i) {
        ExportBatch batch;
        batch.items = items;
        batches.append(batch);
    }
    if (!planExportJobs(items, optionsList, batches)) {
        endEmptyRun(QStringLiteral("nothing exported: the export was not planned"));
        return false;
    }
    quint64 total = 0;
    ExportBatch copies;
    for (const ExportBatch& batch : qAsConst(batches)) {
        total += quint64(batch.renderJobs.size());
        for (int j = 0; j < batch.copyJobs.size(); ++j) {
            if (!batch.skippedCopyJobs.contains(j))
                copies.copyJobs.append(batch.copyJobs.at(j));
        }
    }
    if (total == 0) {
        if (copies.copyJobs.isEmpty()) {
            reportNothingToExport();
            return false;
        }
        copyOriginals(copies);
        endEmptyRun(QStringLiteral("the originals are copied; nothing is rendered"));
        return true;
    }
    // The total covers all entries from the start, so early writes of the first entry cannot end
    // the run before later entries are submitted: two entries of 10 renders give 20.
    if (!startRun(int(total))) {
        endEmptyRun(QStringLiteral("no export run could be started"));
        return false;
    }
    pending_ = total;
    done_ = 0;
    storedBatch_ = copies;
    submitEntries(batches, optionsList, 0);
    return true;
}

// Submits one entry and continues with the next from its continuation, since each submission may
// have to wait for a folder lock. The options of the entry are put into options_ first, as
// submission reads them there. Entries without renders are passed over, and the loop stops when
// the run has ended.
void Exporter::submitEntries(const QList<ExportBatch>& batches, const QList<ImageSaveOptions>& optionsList, int from)
{
    for (int i = from; i < batches.size() && delegate_; ++i) {
        options_ = optionsList.at(i);
        if (batches.at(i).renderJobs.isEmpty())
            continue;
        // The next entry may write to another folder: each takes the lock
        // for its own submission.
        submitRenders(batches.at(i), i == batches.size() - 1, [this, batches, optionsList, i] {
            if (hasMainWindow())
                unlockFolder();
            submitEntries(batches, optionsList, i + 1);
        });
        return;
    }
    // Matters when the final entry had no render jobs: no submission then carried the last mark,
    // and a run whose renders were all dropped has to be ended here.
    if (delegate_ && pending_ == 0)
        endEmptyRun(QStringLiteral("No files were exported."));
    copyStoredIfEnded();
}

void Exporter::copyStoredIfEnded()
{
    // The originals wait for the last render only while one is awaited; a
    // run whose renders were all skipped or refused has ended already.
    if (delegate_ || storedBatch_.copyJobs.isEmpty())
        return;
    const ExportBatch copies = storedBatch_;
    storedBatch_.clear();
    copyOriginals(copies);
}

// Turns items and options into jobs: it asks the prompts, builds folder and name for each item,
// makes missing sidecars and then settles clashes with files on disk. Answers are written into
// optionsList, which callers read back. False means that nothing may be run from the batches,
// because a prompt or a conflict stopped the plan.
bool Exporter::planExportJobs(const QList<MediaItemPtr>& items, QList<ImageSaveOptions>& optionsList,
                              QList<ExportBatch>& batches)
{
    if (items.isEmpty() || optionsList.size() != batches.size())
        return false;
    // Shared by all entries, so two sets of options that write to the same folder do not plan the
    // same path twice.
    QSet<QString> taken;
    for (int entry = 0; entry < optionsList.size(); ++entry) {
        ImageSaveOptions& options = optionsList[entry];
        const bool asks = options.naming.needsPrompting() || options.destination.needsPrompting()
                          || options.destination.baseLocation() == DestinationSettings::DestinationPromptedLocation;
        if (asks) {
            // The example is the first item when it can be exported.
            MediaItemPtr sample = items.first();
            if (!isUsable(sample))
                sample = std::make_shared<ImageMediaItem>(QUuid(), 0, 1, QSize());
            if (!prompter_) {
                LogToConsole(QStringLiteral("Export: the naming or destination asks for an answer and there is no "
                                            "one to ask; nothing exported"));
                return false;
            }
            if (!prompter_(sample, options)) {
                LogToConsole(QStringLiteral("Export: the prompt was cancelled; nothing exported"));
                return false;
            }
        }
        ExportBatch& batch = batches[entry];
        const QList<MediaItemPtr> batchItems = batch.items;
        // Refilled below with the rendered items alone. It has to stay parallel to renderJobs, as
        // submitRenders() refuses a batch in which the two differ in length.
        batch.items.clear();
        for (const MediaItemPtr& item : batchItems) {
            auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
            if (!isUsable(image))
                continue;
            const QFileInfo source(image->filePath());
            const int sourceType = fileTypeForPath(source.fileName());
            const bool rawSource = sourceType == 1 || sourceType == 2 || sourceType == 7;
            const QString extension = outputExtension(source.filePath(), options.fileType);
            // With file type 0, sources of types 1, 2, 7 and 10 are copied and not rendered. Other
            // sources are rendered under their own suffix.
            const bool originalCopy = options.fileType == 0 && (rawSource || sourceType == 10);
            const QString folder = options.destination.destinationDirectory(source.absolutePath(),
                                                                            source.completeBaseName(), *image);
            if (folder.isEmpty()) {
                LogToConsole(QStringLiteral("Export: no destination folder for %1").arg(source.filePath()));
                continue;
            }
            QString name = options.naming.createName(
                source.completeBaseName() + QLatin1Char('.') + (originalCopy ? source.suffix() : extension), *image);
            // An original keeps its own suffix as it is written; only rendered
            // files take the naming's extension style.
            if (originalCopy && !source.suffix().isEmpty()) {
                // For a source IMG_1.CR2, a created name "Trip-01.cr2" becomes "Trip-01.CR2". A
                // name whose only dot is its first character is kept whole and gets the suffix
                // added.
                const int dot = name.lastIndexOf(QLatin1Char('.'));
                name = (dot > 0 ? name.left(dot) : name) + QLatin1Char('.') + source.suffix();
            }
            // Unique within the plan; clashes with files on disk are settled below.
            const QDir dir(folder);
            const QString path = dir.filePath(FileNamingSettings::uniqueName(name, dir, taken));
            if (originalCopy) {
                batch.copyJobs.append(OriginalCopyJob{item, path});
            } else {
                ExportJob job;
                job.readPath = source.absoluteFilePath();
                job.writePath = path;
                job.item = item;
                batch.renderJobs.append(job);
                batch.items.append(item);
            }
        }
    }
    // A raw original without a sidecar gets one holding its edit.
    createRawSidecars(items);
    const bool resolved = resolveConflicts(optionsList, batches);
    for (const ImageSaveOptions& options : optionsList) {
        // Sequence numbers were drawn while names were made. They are kept only when the plan
        // stands; a stopped plan gives them back.
        if (SequenceGenerator* generator = options.naming.sequenceGenerator()) {
            if (resolved)
                generator->commit();
            else
                generator->revert();
        }
    }
    return resolved;
}

// Settles each planned path that already exists on disk. Keeping both changes the path in the
// plan, skipping records the index in the batch's set, and replacing leaves both as they are. Jobs
// are never removed, because the sets refer to them by index. False means the user stopped, which
// ends the whole plan.
bool Exporter::resolveConflicts(const QList<ImageSaveOptions>& optionsList, QList<ExportBatch>& batches)
{
    QSet<QString> taken;
    for (const ExportBatch& batch : qAsConst(batches)) {
        for (const ExportJob& job : batch.renderJobs)
            taken.insert(job.writePath);
        for (const OriginalCopyJob& job : batch.copyJobs)
            taken.insert(job.destinationPath);
    }
    FileConflictDisposition state;
    state.option = FileConflictDisposition::Replace;
    for (int entry = 0; entry < batches.size(); ++entry) {
        if (!state.applyToAll) {
            switch (optionsList.at(entry).naming.fileNamingConflictOption()) {
            case FileNamingSettings::ConflictAsk:
                state = FileConflictDisposition{QString(), FileConflictDisposition::Replace, false};
                break;
            case FileNamingSettings::ConflictKeepBoth:
                state = FileConflictDisposition{QString(), FileConflictDisposition::KeepBoth, true};
                break;
            case FileNamingSettings::ConflictReplace:
                state = FileConflictDisposition{QString(), FileConflictDisposition::Replace, true};
                break;
            case FileNamingSettings::ConflictSkip:
                state = FileConflictDisposition{QString(), FileConflictDisposition::Skip, true};
                break;
            }
        }
        ExportBatch& batch = batches[entry];
        bool answered = false;
        auto settle = [&](QString& path, QSet<int>& skipped, int index, const QString& source) {
            const QFileInfo existing(path);
            // A link whose target is gone does not exist for exists(), yet it occupies the name,
            // so it counts as a conflict too.
            if (!existing.exists() && !existing.isSymLink())
                return true;
            if (!state.applyToAll) {
                // With no one to ask, the existing file is left alone: the job is skipped, and the
                // next conflict is judged anew.
                if (conflictCallback_) {
                    state = conflictCallback_->dispositionForConflict(QFileInfo(source), existing);
                } else {
                    LogToConsole(QStringLiteral("Export: %1 exists; skipped").arg(path));
                    state = FileConflictDisposition{QString(), FileConflictDisposition::Skip, false};
                }
                answered = true;
            }
            switch (state.option) {
            case FileConflictDisposition::Stop:
                return false;
            case FileConflictDisposition::KeepBoth:
                path = uniqueFilePath(path, taken);
                break;
            case FileConflictDisposition::Skip:
                skipped.insert(index);
                break;
            default:
                break;
            }
            return true;
        };
        for (int i = 0; i < batch.renderJobs.size(); ++i) {
            if (!settle(batch.renderJobs[i].writePath, batch.skippedRenderJobs, i, batch.renderJobs[i].readPath))
                return false;
        }
        for (int i = 0; i < batch.copyJobs.size(); ++i) {
            auto image = std::dynamic_pointer_cast<ImageMediaItem>(batch.copyJobs[i].item);
            if (!settle(batch.copyJobs[i].destinationPath, batch.skippedCopyJobs, i,
                        image ? image->filePath() : QString()))
                return false;
        }
        // Only an answer given for all is carried to the next entry; otherwise
        // its own policy decides there.
        if (!(answered && state.applyToAll))
            state.applyToAll = false;
    }
    return true;
}

// Submits a batch, under the folder lock when there is a main window, and then calls the
// continuation. A batch whose lists do not match, or a run that has ended, submits nothing but
// still calls it, so that a chain of entries goes on to its end.
void Exporter::submitRenders(const ExportBatch& batch, bool last, std::function<void()> then)
{
    if (batch.items.size() != batch.renderJobs.size() || !delegate_) {
        if (then)
            then();
        return;
    }
    // A write-back renders from the very folder it writes to; the lock lets
    // this run's own renders through and keeps the rest of the cache out.
    if (hasMainWindow()) {
        // The lock may be granted much later, when options_ could hold another entry's values, so
        // the options of this batch are kept and put back before it is submitted.
        const ImageSaveOptions options = options_;
        const quint64 run = runNumber_;
        lockFolderThen(batch, [this, batch, last, then, options, run] {
            // A later run's lock answers nothing of this one's.
            if (run != runNumber_)
                return;
            options_ = options;
            submitLockedRenders(batch, last);
            if (then)
                then();
        });
        return;
    }
    submitLockedRenders(batch, last);
    if (then)
        then();
}

// Requests one final render per job. Each job that is skipped, unusable or refused by the cache
// lowers pending_, or done_ could never reach it: of 5 jobs with 1 skipped and 1 refused, the run
// waits for 3. A refused job is also recorded as failed, so the run does not pass as successful.
void Exporter::submitLockedRenders(const ExportBatch& batch, bool last)
{
    // The run may have been cancelled while the lock was being taken.
    if (!delegate_)
        return;
    // Attached here as well as looked up, so that the cache knows this client before the first
    // request names it.
    RequestServer* const cache = server();
    if (!isAttachedTo(cache))
        attachServer(cache);
    const int mode = launchMode();
    const DisplayParams overlays = overlayRecord(options_, watermarkItems(options_));
    int hostMaximum = -1;
    // The host's sample size decides the range for a plug-in run; with any size other than 1 or 2
    // it stays at -1.
    if (mode == PluginServer && runHost_.bytesPerChannel) {
        const int bytes = runHost_.bytesPerChannel();
        hostMaximum = bytes == 2 ? 32768 : bytes == 1 ? 255 : -1;
    }
    for (int i = 0; i < batch.renderJobs.size(); ++i) {
        if (delegate_->AbortRequested())
            break;
        auto image = std::dynamic_pointer_cast<ImageMediaItem>(batch.items.at(i));
        if (!isUsable(image) || batch.skippedRenderJobs.contains(i)) {
            // Skipping leaves the lists as they are, so the index i still matches items, jobs and
            // the skipped set.
            --pending_;
            continue;
        }
        ExportJob job = batch.renderJobs.at(i);
        job.options = options_;
        // Only a file that was there when the run was planned is replaced
        // (the user chose so, or the file is written back in place); a name
        // taken after that belongs to someone else, and the writer then
        // takes the next free one.
        const QFileInfo target(job.writePath);
        job.options.replaceExisting = options_.replaceExisting && (target.exists() || target.isSymLink());
        MediaCacheRequest request;
        request.kind = MediaCacheRequest::FinalRendering;
        request.applyCurrentEdit = true;
        request.allowThumbnailData = false;
        request.countsAsPrecache = false;
        // The colour space and range belong to this request only.
        request.colorSpace = options_.colorSpace;
        if (options_.fileType != 0)
            request.maxChannelValue = options_.bytesPerChannel == 2 ? 65535 : options_.bytesPerChannel == 1 ? 255 : -1;
        // The steps from here on may replace the range set above, and the last one that applies
        // wins. A JPEG source with 2 bytes per channel first gets 65535 and then, in a standalone
        // run, 255; under a plug-in host the JPEG step is passed over and the host's maximum
        // replaces 65535.
        const int sourceType = fileTypeForPath(job.readPath);
        if (isCameraRawType(sourceType) && options_.fileType == 0) {
            request.colorSpace = 1003;
            request.maxChannelValue = 65535;
        }
        // A JPEG holds 8 bits: its render has no more to give, whatever
        // depth the file asks.
        if ((mode == Standalone || mode == ExternalEditor) && sourceType == 3) {
            request.jpegSource = true;
            request.maxChannelValue = 255;
        }
        if (mode == PluginServer)
            request.maxChannelValue = hostMaximum;
        // Measured from the cropped size, so a percentage or megapixel limit refers to the picture
        // as it is cropped and not to the whole source.
        const QSize box = targetSize(options_, image->croppedSize());
        request.targetSize = box;
        request.targetArea = IntRect(0, 0, box.width(), box.height());
        request.wholeImage = true;
        request.outputPath = job.writePath;
        request.dropAlpha = true;
        // The request works on a detached copy and not on the item itself. When no copy can be
        // made, the job is treated like a refused request. The job travels along as the identifier
        // and comes back in requestFinished().
        auto copy = std::dynamic_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(image));
        if (!copy || !cache->submitRequest(copy, overlays, request, this,
                                           QVariant::fromValue(job), delegate_)) {
            LogToConsole(QStringLiteral("Export: the render of %1 could not be requested").arg(job.readPath));
            --pending_;
            failedPaths_.append(job.writePath);
            failedCauses_.append(tr("its render could not be started"));
            writeFailed_ = true;
        }
    }
    // Only the last batch may judge the run as a whole. After an earlier one, more renders are
    // still to come, and an empty batch says nothing about them.
    if (!last)
        return;
    // An abort breaks off the loop with jobs still counted in pending_. No render would come to
    // bring the run to its end, so it is ended here.
    if (pending_ != 0 && delegate_->AbortRequested()) {
        finishRun();
        scheduleFinishedRendering();
    } else if (pending_ == 0) {
        if (progress_)
            progress_->setStatus(tr("No files were exported."));
        endEmptyRun(QStringLiteral("No files were exported."));
    }
}

// Receives the outcome of one render from the cache. An identifier that holds no ExportJob is
// ignored, and a result that comes after the run has ended is dropped together with whatever still
// waits.
void Exporter::requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& information)
{
    if (!identifier.canConvert<ExportJob>())
        return;
    if (!delegate_) {
        waiting_.clear();
        noteWaiting();
        return;
    }
    if (delegate_->AbortRequested()) {
        // An abort that did not come through OnCancelExport (requestAbort, a
        // host that refused the pixels): the run ends here, or no one would
        // end it once its results are dropped.
        waiting_.clear();
        noteWaiting();
        if (RequestServer* cache = server_)
            cache->cancelRequests(this);
        // While a write is under way the end is left to writeThreadFinished(), which finds the
        // same flag raised.
        if (writesUnderWay_.load() == 0) {
            finishRun();
            scheduleFinishedRendering();
        }
        return;
    }
    const QString cause =
        information.value<QMap<int, QVariant>>().value(MediaCacheJobEntry::ErrorResult).toString();
    // The number of writers is limited, and each queued result holds on to its pixels until a
    // writer is free. The cause is kept with it, as a failed render may have to wait like any
    // other.
    if (writersInFlight_.load() < kMaxWriters)
        handleRender(result, identifier, cause);
    else
        waiting_.append({ result, identifier, cause });
    noteWaiting();
}

// The cache's backlog query reads this flag and not the list, so it has to be called after each
// change of waiting_.
void Exporter::noteWaiting()
{
    rendersWaiting_->store(!waiting_.isEmpty());
}

// Takes one render, good or failed, into the writing stage. Both counters go up before the two
// cases part, because writeThreadFinished() lowers both for either outcome.
void Exporter::handleRender(const QVariant& result, const QVariant& identifier, const QString& renderCause)
{
    const ExportJob job = identifier.value<ExportJob>();
    const BFImageBufferPtr image = result.value<BFImageBufferPtr>();
    ++writersInFlight_;
    ++writesUnderWay_;
    if (!image) {
        // A failed render is a failed file; nothing is written for it.
        LogToConsole(renderCause.isEmpty()
                         ? QStringLiteral("Export: %1 could not be rendered; the render gave no reason").arg(job.readPath)
                         : QStringLiteral("Export: %1 could not be rendered: %2").arg(job.readPath, renderCause));
        // The render's outcome is told before the file's: a listener hears
        // why there is no file first.
        emit renderDelivered(job.writePath, false, renderCause);
        // A failed render is booked like a finished write, but from the event loop. Called
        // directly, writeThreadFinished() would take the next waiting render and come back here,
        // and a long row of failures would nest ever deeper.
        QMetaObject::invokeMethod(
            this,
            [this, job, renderCause] {
                writeThreadFinished(job.readPath, job.writePath, job.item, nullptr, false, renderFailure(renderCause));
            },
            Qt::QueuedConnection);
        return;
    }
    startWriter(job, image);
    emit renderDelivered(job.writePath, true, QString());
}

// Writes one rendered picture on a writer of its own. Two handlers share the work: one stores the
// result as it is emitted, the other passes it on after the writer has ended.
void Exporter::startWriter(const ExportJob& job, const std::shared_ptr<BFImageBuffer>& image)
{
    ImageIOWriteThreadWorker* writer =
        FileManager::createImageWriter(job.readPath, job.writePath, job.options, image, job.item);
    // The outcome is handed on once the writer's thread has ended and is
    // deleted with its worker, so that a run (and with it a batch, or the
    // program) never ends while a writer thread still runs.
    struct Outcome
    {
        QString readPath;
        QString writePath;
        MediaItemPtr item;
        std::shared_ptr<BFImageBuffer> image;
        bool success = false;
        QString failure;
    };
    // Filled with the planned paths first. If the writer ends without emitting a result, success
    // is still false and the file is booked as failed under its planned path.
    auto outcome = std::make_shared<Outcome>();
    outcome->readPath = job.readPath;
    outcome->writePath = job.writePath;
    outcome->item = job.item;
    // The direct connection stores the result in the thread that emits it, before the end is
    // announced. A queued one could still be pending when the end handler reads the outcome. The
    // path is taken over too, since the writer may have chosen another name.
    connect(
        writer, &ImageIOWriteThreadWorker::result, writer,
        [outcome](QString, QString writtenPath, MediaItemPtr, std::shared_ptr<BFImageBuffer> left, bool success,
                  QString failure) {
            outcome->writePath = writtenPath;
            outcome->image = std::move(left);
            outcome->success = success;
            outcome->failure = failure;
        },
        Qt::DirectConnection);
    connect(writer, &FileOp::folderAdded, this, &Exporter::folderAdded, Qt::QueuedConnection);
    // Called with this exporter as its context. It moves the image out of the outcome, so the
    // shared structure does not keep the pixels alive.
    auto ended = [this, outcome] {
        writeThreadFinished(outcome->readPath, outcome->writePath, outcome->item, std::move(outcome->image),
                            outcome->success, outcome->failure);
    };
    // Through the manager, the folder listeners (the folders panel) hear of
    // a folder the writer makes.
    if (FileManager* manager = FileManager::instance())
        manager->startFileOp(writer, this, ended);
    else
        FileManager::startDetached(writer, this, ended);
}

// Books one file, written or failed, and ends the run with the last one. The scanner and the list
// of exported paths get the path that was really written. Each call also makes room for one
// waiting render.
void Exporter::writeThreadFinished(QString read_path, QString write_path, MediaItemPtr mi,
                                   std::shared_ptr<BFImageBuffer> image_buffer, bool result, QString failure)
{
    // This reference to the pixels is dropped first, before the next waiting render is given to a
    // writer.
    image_buffer.reset();
    // Lowered before the early return below, so that writes left over from a cancelled run are
    // also counted off and isExporting() can become false.
    --writersInFlight_;
    --writesUnderWay_;
    emit writeFinished(read_path, write_path, mi && result, failure);
    // With the abort flag raised, the first write to end finishes the run; the others then find no
    // delegate and only free their places.
    if (!delegate_ || delegate_->AbortRequested()) {
        // The run ended (cancelled) and its FinishedRendering went out already.
        if (delegate_) {
            finishRun();
            scheduleFinishedRendering();
        }
        takeNextWaiting();
        return;
    }
    ++done_;
    if (mi && result) {
        exportedPaths_.append(write_path);
        informScannerNewFile(write_path);
    } else {
        failedPaths_.append(write_path);
        failedCauses_.append(failure.isEmpty() ? tr("the writer gave no reason") : failure);
        writeFailed_ = true;
    }
    if (progress_) {
        // The last file does not advance the display, as finish() follows for it in finishRun().
        // Without a display, the delegate gets the share done: 3 of 4 files give 0.75.
        if (done_ < pending_)
            progress_->advance();
    } else {
        delegate_->UpdateProgress(pending_ ? double(done_) / double(pending_) : 1.0);
    }
    // The failure notice and the completion action come before finishRun(), which clears progress_
    // and writeFailed_. The stored originals come last, so they are copied after the render run
    // has let go of its folder.
    if (done_ >= pending_) {
        if (writeFailed_) {
            const QString text = failureNotice(failedPaths_, failedCauses_);
            LogToConsole(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            if (progress_)
                progress_->showFailure(text);
        } else {
            // The completion action follows only a run in which every write
            // succeeded.
            options_.destination.runCompletionAction(exportedPaths_);
        }
        finishRun();
        scheduleFinishedRendering();
        if (!storedBatch_.copyJobs.isEmpty()) {
            copyOriginals(storedBatch_);
            storedBatch_.clear();
        }
    }
    takeNextWaiting();
}

QString Exporter::renderFailure(const QString& renderCause)
{
    return renderCause.isEmpty() ? tr("it could not be rendered") : tr("it could not be rendered: %1").arg(renderCause);
}

// Builds the text from two parallel lists, in which the cause at an index belongs to the path at
// that index. The first failure is told in full, the others as counts.
QString Exporter::failureNotice(const QStringList& paths, const QStringList& causes)
{
    // A few names and the count: a run whose files vanished by the hundred
    // still gets a notice of a few lines, its cause on the screen.
    constexpr int kNamed = 3;
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    QString listed = names.mid(0, kNamed).join(QStringLiteral(", "));
    if (names.size() > kNamed)
        listed = tr("%1 and %n more", nullptr, names.size() - kNamed).arg(listed);
    QString text = tr("Could not export %1 file(s): %2").arg(paths.size()).arg(listed);
    if (paths.isEmpty())
        return text;
    const QString cause = causes.value(0);
    // With five files and the causes A, A, B, A, C, the first cause occurs three times, so two
    // other files share it. The notice names three files "and 2 more", and 5 - 1 - 2 leaves two
    // files that failed for other reasons.
    const int sharing = int(causes.count(cause)) - 1;
    text += QLatin1Char('\n') + tr("%1: %2").arg(names.first(), cause);
    if (sharing > 0)
        text += tr(", as for %n other file(s)", nullptr, sharing);
    text += QLatin1Char('.');
    const int others = int(paths.size()) - 1 - sharing;
    if (others > 0)
        text += QLatin1Char('\n') + tr("%n other file(s) failed for other reasons, which the log names.", nullptr, others);
    return text;
}

// Gives the place of a finished write to the render that has waited longest. One call starts at
// most one writer, which is enough as each finished write makes its own call.
void Exporter::takeNextWaiting()
{
    if (!waiting_.isEmpty()) {
        if (writersInFlight_.load() >= kMaxWriters)
            return;
        const WaitingRender next = waiting_.takeFirst();
        noteWaiting();
        if (delegate_)
            handleRender(next.result, next.identifier, next.cause);
        // While renders still wait the cache is not urged on, since more results would only
        // lengthen the queue and hold more pixels.
        if (!waiting_.isEmpty())
            return;
    }
    // Nothing waits for a writer: the media cache goes on with its queue now
    // rather than at its next turn.
    if (RequestServer* cache = server_)
        QTimer::singleShot(0, cache, &RequestServer::callProcessQueue);
}

void Exporter::copyOriginals(const ExportBatch& batch)
{
    FileBatchController::startExport(options_, batch, this);
}

// Closes the run and tells the host, but emits no signal; callers send FinishedRendering
// themselves. Without a live run it does nothing, so the many places that may end a run can call
// it without asking first.
void Exporter::finishRun()
{
    if (!delegate_)
        return;
    // The host hears of a failed write as a failure, never as success.
    const int hostResult = delegate_->AbortRequested() ? 1 : writeFailed_ ? -1 : 0;
    pending_ = 0;
    done_ = 0;
    writeFailed_ = false;
    if (progress_) {
        // Taken off before the display is let go, so that a later click on it cannot cancel a run
        // that no longer exists or the one after it.
        progress_->setCancelHandler({});
        progress_->finish();
        progress_.reset();
    }
    // Copied and cleared before the host is called: its finished callback may start a new run,
    // which would set runHost_ anew.
    const PluginHost host = runHost_;
    runHost_ = PluginHost();
    delegate_.reset();
    // Kept for whoever asks after the end, as delayedEmitFinishedRendering() clears failedPaths_.
    lastFailedPaths_ = failedPaths_;
    if (hasMainWindow())
        unlockFolder();
    if (host.progress) {
        if (host.notifier)
            disconnect(host.notifier, SIGNAL(cancelled()), this, SLOT(OnCancelExport()));
        if (host.finished)
            host.finished(hostResult);
    }
}

void Exporter::reportNothingToExport(bool holdUntilClosed)
{
    const int mode = launchMode();
    if (mode == Standalone || mode == ExternalEditor)
        failRun(tr("Can't export any of those files"), holdUntilClosed);
    else
        endEmptyRun(QStringLiteral("Can't export any of those files"));
}

// Shows the failure and ends the run. When the end is to be held and a notice is really on screen,
// FinishedRendering waits until the user closes it; in all other cases the run ends at once.
void Exporter::failRun(const QString& text, bool holdUntilClosed)
{
    LogToConsole(QStringLiteral("Export: %1").arg(text));
    if (hasMainWindow() && progressProvider_) {
        if (const std::shared_ptr<ExportRunProgress> progress = progressProvider_()) {
            progress->showFailure(text);
            progress->finish();
            // The notice may be closed after this exporter is gone, so the handler checks a
            // guarded pointer first.
            const QPointer<Exporter> self(this);
            if (holdUntilClosed && progress->callWhenNoticeClosed([self] {
                    if (self)
                        self->heldNoticeClosed();
                })) {
                LogToConsole(QStringLiteral("Export: the run ends when the notice is closed"));
                finishRun();
                // Set here too, because finishRun() returns before doing so when no run was alive.
                lastFailedPaths_ = failedPaths_;
                return;
            }
        }
    }
    endEmptyRun(text);
}

void Exporter::heldNoticeClosed()
{
    // A later run ends by itself; cancelling would take it along.
    if (delegate_) {
        LogToConsole(QStringLiteral("Export: the notice was closed while another run is under way"));
        return;
    }
    OnCancelExport();
}

// An empty list means no watermark; overlayRecord() then leaves that part of the record unset.
QList<WatermarkItemSettings> Exporter::watermarkItems(const ImageSaveOptions& options) const
{
    // Without a main window there are no watermark presets to draw from.
    if (options.watermarkPreset.isNull() || !hasMainWindow() || !watermarkLookup_)
        return {};
    return watermarkLookup_(options.watermarkPreset);
}

// Bundles what is laid over the finished picture. The sharpening values are always entered, even
// when the amount is zero, and the same record serves all requests of a batch.
DisplayParams Exporter::overlayRecord(const ImageSaveOptions& options, const QList<WatermarkItemSettings>& watermark)
{
    DisplayParams record;
    if (!watermark.isEmpty())
        record.setWatermarkItems(watermark);
    DisplayParams::OutputSharpening sharpening;
    sharpening.level = options.sharpenAmount;
    sharpening.radius = options.sharpenRadius;
    record.setOutputSharpening(sharpening);
    return record;
}

// Calls next at once when the folder is already locked, and otherwise queues it until the lock is
// answered. A refused lock also lets it run, so a folder that cannot be locked delays an export
// but does not stop it.
void Exporter::lockFolderThen(const ExportBatch& batch, std::function<void()> next)
{
    if (folderLocked_) {
        next();
        return;
    }
    // A lock still being taken for a run that ended is dropped: it would
    // lock that run's folder for this one.
    if (folderLock_ && lockRun_ != runNumber_) {
        disconnect(folderLock_, nullptr, this, nullptr);
        folderLock_->deleteLater();
        folderLock_ = nullptr;
        afterLock_.clear();
    }
    afterLock_.append(std::move(next));
    // A lock being taken serves every call that comes meanwhile.
    if (folderLock_)
        return;
    lockRun_ = runNumber_;
    // One folder is locked: the destination's own path or, when that is empty, the folder of the
    // batch's first render. With neither there is nothing to lock and the calls run directly.
    QString folder = options_.destination.destinationPath();
    if (folder.isEmpty() && !batch.renderJobs.isEmpty())
        folder = QFileInfo(batch.renderJobs.first().writePath).absolutePath();
    if (folder.isEmpty()) {
        runAfterLock();
        return;
    }
    DualFolderLockData data;
    data.sourceFolder = toFolderPath(folder);
    // The run's renders may read from the folder its files go into; the lock
    // keeps the scanner and other cache work out, not them.
    data.holderWork = static_cast<const RequestClient*>(this);
    folderLock_ = new MediaLock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget, this);
    MediaLock* const lock = folderLock_;
    // The captured pointer tells an answer of this lock from one that belongs to a lock dropped or
    // replaced meanwhile. The flag is set before the queued calls run, so that a submission made
    // from them finds the folder locked.
    auto granted = [this, lock, folder = data.sourceFolder] {
        if (lock != folderLock_)
            return;
        folderLocked_ = true;
        lockedFolder_ = folder;
        runAfterLock();
    };
    auto refused = [this, lock, folder] {
        if (lock != folderLock_)
            return;
        LogToConsole(QStringLiteral("Export: %1 could not be locked; exporting without the lock").arg(folder));
        folderLock_->deleteLater();
        folderLock_ = nullptr;
        runAfterLock();
    };
    connect(folderLock_, &MediaLock::locked, this, granted);
    connect(folderLock_, &MediaLock::lockFailed, this, refused);
    // A lock that cannot even be started counts as refused, and one that is held on return is used
    // without waiting for its signal.
    if (!folderLock_->beginLock(data, kFolderLockWaitMs))
        refused();
    else if (folderLock_->state() == MediaLock::Locked)
        granted();
}

void Exporter::runAfterLock()
{
    // Moved out of the member before the calls are made: a call may unlock the folder and submit
    // the next entry, which adds to afterLock_ while this loop still runs.
    const QVector<std::function<void()>> calls = std::move(afterLock_);
    afterLock_.clear();
    for (const std::function<void()>& call : calls)
        call();
    // A run that ended meanwhile holds no lock.
    if (!delegate_)
        unlockFolder();
}

// Releases only a lock that was granted. One still being taken is left alone; when it is granted
// after the run has ended, runAfterLock() comes back here.
void Exporter::unlockFolder()
{
    if (!folderLocked_)
        return;
    // The release is posted; nothing waits for its answer.
    folderLock_->releaseWithoutWaiting();
    disconnect(folderLock_, nullptr, this, nullptr);
    folderLock_->deleteLater();
    folderLock_ = nullptr;
    folderLocked_ = false;
    lockedFolder_.clear();
}

// Only a program with a main window is told of new files. The path is made absolute first.
void Exporter::informScannerNewFile(QString path)
{
    if (!hasMainWindow())
        return;
    Scanner().onFileAdded(FilePathString(QFileInfo(path).absoluteFilePath()));
}

// Serves raw files of types 1, 2 and 7, and only when the exporter is set to write sidecars. A
// sidecar of any version is left as it is. A failure is logged and the export goes on without one.
void Exporter::createRawSidecars(const QList<MediaItemPtr>& items)
{
    if (!writesRawSidecars_)
        return;
    for (const MediaItemPtr& item : items) {
        if (!isUsable(item) || !isRawOrDngType(fileTypeForPath(item->filePath().toString())))
            continue;
        if (BFXmpPathInfo(item->filePath()).version() != BFXmpPathInfo::XmpNone)
            continue;
        const int status = MetaDataIO::WriteSideCarFromItemData(MediaItem::detachedCopy(item),
                                                                FileManager::currentWatcher());
        if (status != MetaDataIO::SideCarWritten)
            LogToConsole(QStringLiteral("Export: no sidecar could be made for %1 (%2)")
                             .arg(item->filePath().toString())
                             .arg(status));
    }
}

// Ends a run that has nothing to wait for, including one that never started, and emits
// FinishedRendering before it returns. Listeners therefore hear of an end even for a refused
// export, and callers must expect their slots to run inside this call.
void Exporter::endEmptyRun(const QString& why)
{
    LogToConsole(QStringLiteral("Export: %1").arg(why));
    finishRun();
    lastFailedPaths_ = failedPaths_;
    finishScheduled_ = true;
    delayedEmitFinishedRendering();
}

// Posts the final signals once, however many places ask for them. They go through the event loop
// even with a delay of 0, so the code that ended the run finishes first.
void Exporter::scheduleFinishedRendering()
{
    if (finishScheduled_)
        return;
    finishScheduled_ = true;
    // A delay set from outside, 0 included, goes before the default; a negative value means that
    // none was set. The default waits only when there is a main window.
    const int delay = finishDelayMs_ >= 0 ? finishDelayMs_ : (hasMainWindow() ? kWindowFinishDelayMs : 0);
    // The flag is looked at again when the timer fires: a cancel meanwhile has sent the signals
    // and lowered it, and they are not sent twice.
    QTimer::singleShot(delay, this, [this] {
        if (finishScheduled_)
            delayedEmitFinishedRendering();
    });
}

// Ends the run at once: requests are withdrawn from the cache and waiting renders dropped before
// the run is closed. Writers already at work are not stopped; their results arrive in
// writeThreadFinished(), which finds no run and only counts them off.
void Exporter::OnCancelExport()
{
    if (RequestServer* cache = server_)
        cache->cancelRequests(this);
    waiting_.clear();
    noteWaiting();
    finishRun();
    delayedEmitFinishedRendering();
}

// Despite its name it emits immediately; any delay lies in scheduleFinishedRendering(). Lowering
// the flag first makes a timer still pending do nothing.
void Exporter::delayedEmitFinishedRendering()
{
    finishScheduled_ = false;
    // The paths are copied and the lists cleared before the signals, because a slot may start the
    // next run, which fills the lists again. The second signal still carries the paths of the run
    // that ended.
    const QStringList paths = exportedPaths_;
    exportedPaths_.clear();
    failedPaths_.clear();
    failedCauses_.clear();
    emit FinishedRendering();
    emit finishedRenderingPaths(paths);
}
