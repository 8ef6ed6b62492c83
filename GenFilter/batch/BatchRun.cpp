#include "BatchRun.h"

#include "BatchInputProblem.h"
#include "Exporter.h"
#include "FileEntryProblem.h"
#include "FileTypes.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "Importer.h"
#include "LogLineText.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "MediaParamsHistory.h"
#include "OutputFailure.h"
#include "PresetCheck.h"
#include "SafeFileName.h"
#include "SettingsManager.h"
#include "SharedFolderLinks.h"
#include "SourceSampleDepth.h"
#include "UniqueFilePath.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// How long an interrupted batch waits for a cancelled render or a running
// writer before it ends anyway.
constexpr qint64 kIdleWaitLimitMs = 60000;
constexpr int kIdlePollMs = 20;

void printLine(const QString& text, bool logged = true)
{
    if (logged)
        LogToConsole(text);
    // The names on these lines are escaped as in the log: one name, one line.
    const std::string line = LogLineText::escaped(text.toUtf8().toStdString());
    std::fprintf(stderr, "lumivane: %s\n", line.c_str());
    std::fflush(stderr);
}

QString signalName(int number)
{
    switch (number) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(number);
    }
}

} // namespace

BatchRun::BatchRun(std::shared_ptr<Importer> importer, std::shared_ptr<Exporter> exporter, QObject* parent)
    : QObject(parent)
    , importer_(std::move(importer))
    , exporter_(std::move(exporter))
{
}

BatchRun::~BatchRun() = default;

bool BatchRun::start(const BatchSpecification& spec, QString* error)
{
    spec_ = spec;
    const QFileInfo input(spec.input);
    if (spec.input.isEmpty() || !input.exists()) {
        *error = QStringLiteral("the input %1 does not exist; nothing was exported").arg(spec.input);
        return false;
    }
    if (!prepareOutputFolder(error))
        return false;

    exportSettings_ = ImageSaveOptions();
    exportSettings_.fileType = spec.fileFormat;
    exportSettings_.tiffCompression = spec.compression;
    exportSettings_.bytesPerChannel = spec.bitDepthChoice;
    // A name taken by another run after it was chosen here is left to that
    // run: the writer takes the next free one.
    exportSettings_.replaceExisting = false;
    // Nothing is written beside the originals.
    exporter_->setWritesRawSidecars(false);

    running_ = true;
    reading_ = true;
    LogToConsole(QStringLiteral("Batch: reading %1").arg(input.absoluteFilePath()));
    importer_->importPaths({input.absoluteFilePath()}, this, [this](const ImportReport& report) { onInputRead(report); });
    return true;
}

void BatchRun::onInputRead(const ImportReport& report)
{
    reading_ = false;
    const QString input = QFileInfo(spec_.input).absoluteFilePath();
    const auto refuse = [this](const QString& reason) {
        running_ = false;
        removeMadeFolders();
        emit cannotStart(reason);
    };
    if (report.problems) {
        QStringList reasons;
        for (const QString& path : qAsConst(report.paths))
            reasons.append(QStringLiteral("%1: %2").arg(path, BatchInputProblem::of(path)));
        return refuse(QStringLiteral("cannot import %1; nothing was exported").arg(reasons.join(QStringLiteral(", "))));
    }
    if (report.unreadableFolders.contains(input))
        return refuse(QStringLiteral("the input folder %1 cannot be read (permission denied); nothing was exported")
                          .arg(spec_.input));
    items_ = importer_->items();
    if (items_.isEmpty() && report.passedOver.isEmpty() && report.unreadableFolders.isEmpty()
        && report.unreadableEntries.isEmpty())
        return refuse(QStringLiteral("no images found in %1; nothing was exported").arg(spec_.input));
    QString error;
    if (!loadPresets(spec_.presetFolder, &error))
        return refuse(error);

    for (const QString& path : qAsConst(report.passedOver))
        reportSkipped(path, BatchInputProblem::unsupportedFormat(path));
    for (int i = 0; i < report.unreadableEntries.size(); ++i)
        reportSkipped(report.unreadableEntries.at(i), report.unreadableReasons.value(i));
    unreadableFolders_ = report.unreadableFolders.size();
    for (const QString& folder : qAsConst(report.unreadableFolders))
        printLine(QStringLiteral("skipped folder %1: permission denied; none of its files was looked at").arg(folder));

    // Queued: an export that ends at once must not re-enter the advance.
    connect(exporter_.get(), &Exporter::FinishedRendering, this, &BatchRun::advance, Qt::QueuedConnection);
    connect(exporter_.get(), &Exporter::writeFinished, this, &BatchRun::onWriteFinished);
    // Queued: the render's outcome arrives from inside the media cache's
    // hand-over, which a new request must not re-enter.
    connect(exporter_.get(), &Exporter::renderDelivered, this, &BatchRun::onRenderDelivered, Qt::QueuedConnection);
    itemIndex_ = 0;
    presetIndex_ = 0;
    sequence_ = 1;
    advance();
}

bool BatchRun::loadPresets(const QString& folder, QString* error)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.exists()) {
        *error = QStringLiteral("the preset folder %1 does not exist; nothing was exported").arg(folder);
        return false;
    }
    if (!info.isDir()) {
        *error = QStringLiteral("the preset folder %1 is not a folder; nothing was exported").arg(folder);
        return false;
    }
    const QDir presetFolder(folder);
    const QStringList names =
        presetFolder.entryList(QStringList{QStringLiteral("*.r1o")}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = presetFolder.absoluteFilePath(name);
        // A folder (or a pipe) of a preset's name is no preset: named, and
        // the others are applied.
        const QString entryProblem = FileEntryProblem::of(path);
        if (!entryProblem.isEmpty()) {
            printLine(QStringLiteral("skipped preset %1: %2").arg(path, entryProblem));
            continue;
        }
        MediaParams params;
        QString why;
        if (!PresetCheck::read(path, params, false, &why)) {
            *error = QStringLiteral("the preset %1 cannot be read (%2); nothing was exported").arg(path, why);
            return false;
        }
        presets_.append(qMakePair(path, params));
    }
    if (presets_.isEmpty()) {
        *error = QStringLiteral("no *.r1o presets in %1; nothing was exported").arg(folder);
        return false;
    }
    return true;
}

bool BatchRun::prepareOutputFolder(QString* error)
{
    outputFolder_ = QDir::cleanPath(QFileInfo(spec_.outputFolder).absoluteFilePath());
    if (spec_.outputFolder.isEmpty()) {
        *error = QStringLiteral("no output folder given; nothing was exported");
        return false;
    }
    // The folders this run makes, deepest first, to be removed again when it
    // writes nothing.
    for (QString folder = outputFolder_; !QFileInfo::exists(folder);) {
        madeFolders_.append(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    // Neither made nor entered through another user's link in a shared folder.
    QString refused;
    if (!SharedFolderLinks::makeFolder(outputFolder_, &refused)) {
        madeFolders_.clear();
        *error = refused.isEmpty()
            ? QStringLiteral("the output folder %1 cannot be made; nothing was exported").arg(outputFolder_)
            : QStringLiteral("the output folder %1 cannot be used: %2; nothing was exported")
                  .arg(outputFolder_, SharedFolderLinks::refusal(refused));
        return false;
    }
    if (::access(QFile::encodeName(outputFolder_).constData(), W_OK | X_OK) != 0) {
        *error = QStringLiteral("the output folder %1 is not writable; nothing was exported").arg(outputFolder_);
        removeMadeFolders();
        return false;
    }
    return true;
}

void BatchRun::removeMadeFolders()
{
    // rmdir refuses a folder that is not empty: files someone else put there stay.
    for (const QString& folder : qAsConst(madeFolders_)) {
        if (!QDir().rmdir(folder))
            break;
    }
    madeFolders_.clear();
}

void BatchRun::advance()
{
    // After an interruption only finishWhenIdle ends the batch.
    if (!running_ || interruptedBy_ != 0)
        return;
    // Jobs that ended without a write outcome (a render that could not be
    // asked for) end with the run.
    while (!jobs_.isEmpty())
        settleJob(jobs_.takeFirst());

    if (presetIndex_ >= presets_.size()) {
        ++itemIndex_;
        presetIndex_ = 0;
    }
    for (; itemIndex_ < items_.size(); ++itemIndex_, presetIndex_ = 0) {
        auto item = std::dynamic_pointer_cast<ImageMediaItem>(items_.at(itemIndex_));
        const QString path = item ? item->filePath() : QString();
        switch (turnOf(item)) {
        case Turn::Render:
            if (startJob(item, false))
                return;
            break;
        case Turn::PassedOver:
            break;
        case Turn::Video:
            reportSkipped(path, BatchInputProblem::of(path));
            break;
        case Turn::Invalid: {
            // One line for each invalid file, however many there are.
            LogToConsole(QStringLiteral("File %1 is invalid. Not rendering it.").arg(item ? path : QStringLiteral("?")));
            const QString problem = item ? BatchInputProblem::of(path) : QString();
            reportSkipped(path, problem.isEmpty() ? QStringLiteral("unreadable") : problem);
            break;
        }
        }
    }
    end();
}

BatchRun::Turn BatchRun::turnOf(const std::shared_ptr<ImageMediaItem>& item) const
{
    const QString path = item ? item->filePath() : QString();
    // An input that failed to read once fails with every preset.
    if (unreadable_.contains(path) || skipped_.contains(path))
        return Turn::PassedOver;
    // The export renders still images; a video would give its first frame.
    if (fileTypeForPath(path) == kVideoFileType)
        return Turn::Video;
    if (item && Exporter::isUsable(item) && MediaFile::sidecarAllowsUse(item->sidecarValidity()))
        return Turn::Render;
    return Turn::Invalid;
}

bool BatchRun::startJob(const std::shared_ptr<ImageMediaItem>& item, bool alongside)
{
    const QPair<QString, MediaParams>& preset = presets_.at(presetIndex_);
    Job job;
    job.input = item->filePath();
    job.preset = preset.first;

    // The name parts come from the image's file and the preset's own texts:
    // they are kept to one plain file name inside the output folder. A
    // name that is taken gets the next free one: a batch never replaces a
    // file already there (the user's own, or another run's).
    const QString presetName = SettingsManager::presetFileName(preset.second.value(fourCharCode("SEca")).toString(),
                                                               preset.second.value(fourCharCode("SEna")).toString());
    const QString name = SafeFileName::capped(SafeFileName::plainName(
        QFileInfo(BatchSpecification::outputFileName(outputFolder_, job.input, presetName, spec_.formatText,
                                                     sequence_))
            .fileName()));
    // A file still being written may not be on disk yet.
    QSet<QString> taken;
    for (const Job& other : qAsConst(jobs_))
        taken.insert(other.output);
    job.output = uniqueFilePath(outputFolder_ + QLatin1Char('/') + name, taken);
    const bool inside = SafeFileName::isDirectlyInside(job.output, outputFolder_);
    if (alongside && !inside)
        return false;
    ++presetIndex_;
    ++sequence_;
    if (!inside) {
        reportFailed(job.input, QStringLiteral("the output name %1 leaves the output folder").arg(name));
        return false;
    }
    item->setHistory(MediaParamsHistory(preset.second, QString()));
    ImageSaveOptions settings = exportSettings_;
    // A TIFF keeps the depth of its source: raws and 16-bit files are
    // developed to 16 bits, 8-bit files stay 8. An 8-bit TIFF of a raw would
    // throw away, without a word, the depth the photographer chose TIFF for.
    if (spec_.fileFormat == 4)
        settings.bytesPerChannel = SourceSampleDepth::bitsOf(job.input) > 8 ? 2 : 1;
    job.timer.start();
    jobs_.append(job);
    if (!alongside) {
        exporter_->exportItemsToPaths({item}, {job.output}, settings);
        decodeAheadBesideTheRender();
        return true;
    }
    if (exporter_->addToRun(item, job.output, settings)) {
        decodeAheadBesideTheRender();
        return true;
    }
    jobs_.removeLast();
    --presetIndex_;
    --sequence_;
    return false;
}

void BatchRun::decodeAheadBesideTheRender()
{
    // Beside the render runs a write or the next file's decode, not both:
    // the decode starts once no write is under way.
    const Job* rendering = nullptr;
    for (const Job& job : qAsConst(jobs_)) {
        if (job.rendered)
            return;
        rendering = &job;
    }
    if (rendering)
        decodeNextFileAhead(rendering->input);
}

void BatchRun::decodeNextFileAhead(const QString& current)
{
    MediaCache* const cache = MediaCache::existingInstance();
    if (!cache || !running_ || ending_ || interruptedBy_ != 0)
        return;
    for (int i = itemIndex_; i < items_.size(); ++i) {
        auto image = std::dynamic_pointer_cast<ImageMediaItem>(items_.at(i));
        // A file the batch will pass over is not worth its memory.
        if (!image || image->filePath() == current || turnOf(image) != Turn::Render)
            continue;
        cache->decodeAhead(*image);
        return;
    }
}

void BatchRun::startAhead()
{
    if (!running_ || ending_ || interruptedBy_ != 0)
        return;
    // One render at a time, and at most one write beside it.
    int writing = 0;
    for (const Job& job : qAsConst(jobs_)) {
        if (!job.rendered)
            return;
        ++writing;
    }
    if (writing > 1)
        return;
    int item = itemIndex_;
    int preset = presetIndex_;
    if (preset >= presets_.size()) {
        ++item;
        preset = 0;
    }
    if (item >= items_.size())
        return;
    // Only a job that can start at once and reads another file than the
    // jobs in flight; anything else waits for the batch's own turn.
    auto image = std::dynamic_pointer_cast<ImageMediaItem>(items_.at(item));
    if (turnOf(image) != Turn::Render)
        return;
    const QString path = image->filePath();
    for (const Job& job : qAsConst(jobs_))
        if (job.input == path)
            return;
    const int itemBefore = itemIndex_;
    const int presetBefore = presetIndex_;
    itemIndex_ = item;
    presetIndex_ = preset;
    if (!startJob(image, true)) {
        itemIndex_ = itemBefore;
        presetIndex_ = presetBefore;
    }
}

void BatchRun::onRenderDelivered(const QString& plannedPath, bool rendered, const QString& renderCause)
{
    for (Job& job : jobs_) {
        if (job.output != plannedPath)
            continue;
        job.rendered = true;
        job.renderFailed = !rendered;
        job.renderCause = renderCause;
        // A failed render may tell that its file is unreadable: what follows
        // waits until the job is settled.
        if (rendered)
            startAhead();
        return;
    }
}

void BatchRun::onWriteFinished(const QString& readPath, const QString& writePath, bool written,
                               const QString& failure)
{
    // A write that outlasted the end of an interrupted batch stays out of its summary.
    if (!running_)
        return;
    // The jobs in flight read different files.
    for (int i = 0; i < jobs_.size(); ++i) {
        if (jobs_.at(i).input != readPath)
            continue;
        Job job = jobs_.takeAt(i);
        if (written)
            job.written = writePath;
        else
            job.failure = failure;
        settleJob(job);
        startAhead();
        decodeAheadBesideTheRender();
        return;
    }
}

void BatchRun::settleJob(const Job& job)
{
    LogToConsole(QStringLiteral("Time Taken ^^%1^^%2^^%3 ms").arg(job.input, job.preset).arg(job.timer.elapsed()));
    if (!job.written.isEmpty()) {
        ++written_;
        LogToConsole(QStringLiteral("Batch: wrote %1").arg(job.written));
        return;
    }
    const QString problem = BatchInputProblem::of(job.input);
    if (!problem.isEmpty()) {
        unreadable_.insert(job.input);
        reportFailed(job.input, problem);
        return;
    }
    const QFileInfo output(job.output);
    // The writer's words, or the render's when it made no image.
    QString why = job.failure;
    const bool full = OutputFailure::diskIsFull(output.absolutePath());
    // A render that failed wrote nothing: it is no failed write.
    if (job.renderFailed || !job.rendered) {
        // Under an address-space limit the whole-image buffers (mapped from
        // their temporary files) and the workers' stacks count against it.
        struct rlimit space {};
        const bool limited = ::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY;
        const QString limit = limited ? QStringLiteral(" under the address-space limit of this process (ulimit -v, %1 MB)")
                                            .arg(qulonglong(space.rlim_cur >> 20))
                                      : QString();
        // The render's own words first; a full disk may be why it could not
        // make its scratch files.
        QString cause = job.renderCause;
        if (cause.isEmpty() && full)
            cause = QStringLiteral("the disk is full");
        reportFailed(job.input, cause.isEmpty()
                                    ? QStringLiteral("%1 could not be rendered%2").arg(output.fileName(), limit)
                                    : QStringLiteral("%1 could not be rendered%2: %3").arg(output.fileName(), limit, cause));
        return;
    }
    if (why.isEmpty() && full)
        why = QStringLiteral("the disk is full");
    if (why.isEmpty())
        why = QStringLiteral("the writer gave no reason");
    reportFailed(job.input, QStringLiteral("%1 could not be written: %2").arg(output.fileName(), why));
}

void BatchRun::reportSkipped(const QString& path, const QString& reason)
{
    skipped_.insert(path);
    const bool named = loggedReasons_.note(QStringLiteral("skipped: ") + reason);
    printLine(QStringLiteral("skipped %1: %2").arg(path, reason), named);
}

void BatchRun::reportFailed(const QString& path, const QString& reason)
{
    failed_.insert(path);
    printLine(QStringLiteral("failed %1: %2").arg(path, reason), loggedReasons_.note(QStringLiteral("failed: ") + reason));
}

void BatchRun::interrupt(int signalNumber)
{
    if (!running_ || interruptedBy_ != 0) {
        LogToConsole(QStringLiteral("Batch: %1 received while the batch ends").arg(signalName(signalNumber)));
        return;
    }
    interruptedBy_ = signalNumber;
    if (reading_) {
        // Nothing is in hand yet: the reading stops and the batch ends now.
        LogToConsole(QStringLiteral("Batch: %1 received while the input is read; ending").arg(signalName(signalNumber)));
        reading_ = false;
        interruptedReading_ = true;
        importer_->cancelImports();
        end();
        return;
    }
    LogToConsole(QStringLiteral("Batch: %1 received; ending after the file in hand").arg(signalName(signalNumber)));
    if (MediaCache* cache = MediaCache::existingInstance())
        cache->cancelDecodeAhead();
    if (!jobs_.isEmpty())
        exporter_->OnCancelExport();
    QTimer::singleShot(0, this, &BatchRun::finishWhenIdle);
}

void BatchRun::finishWhenIdle()
{
    if (ending_)
        return;
    if (!idleWait_.isValid())
        idleWait_.start();
    // A writer under way finishes its file before the batch may end.
    if (exporter_->isExporting() && idleWait_.elapsed() < kIdleWaitLimitMs) {
        QTimer::singleShot(kIdlePollMs, this, &BatchRun::finishWhenIdle);
        return;
    }
    if (exporter_->isExporting())
        LogToConsole(QStringLiteral("Batch: the export still runs after %1 ms; ending anyway").arg(kIdleWaitLimitMs));
    // Jobs whose write ended are settled; the rest are left undone.
    end();
}

int BatchRun::jobsLeft() const
{
    const int inFlight = jobs_.size();
    if (itemIndex_ >= items_.size())
        return inFlight;
    return inFlight + (presets_.size() - presetIndex_) + (items_.size() - itemIndex_ - 1) * presets_.size();
}

void BatchRun::end()
{
    if (ending_)
        return;
    ending_ = true;
    running_ = false;
    if (MediaCache* cache = MediaCache::existingInstance())
        cache->cancelDecodeAhead();
    QString counts = QStringLiteral("%1 files written, %2 skipped, %3 failed")
                         .arg(written_)
                         .arg(skipped_.size())
                         .arg(failed_.size());
    if (unreadableFolders_ > 0)
        counts += QStringLiteral(", %1 folders not read").arg(unreadableFolders_);
    loggedReasons_.summarise();
    int code = 0;
    if (interruptedBy_ != 0 && interruptedReading_) {
        printLine(QStringLiteral("Batch interrupted by %1 while the input was read: %2; nothing was rendered")
                      .arg(signalName(interruptedBy_), counts));
        code = kInterruptedExitCode;
    } else if (interruptedBy_ != 0) {
        printLine(QStringLiteral("Batch interrupted by %1: %2; %3 left undone")
                      .arg(signalName(interruptedBy_), counts)
                      .arg(jobsLeft()));
        code = kInterruptedExitCode;
    } else {
        printLine(QStringLiteral("Batch: %1").arg(counts));
        if (!skipped_.isEmpty() || !failed_.isEmpty() || unreadableFolders_ > 0 || written_ == 0)
            code = kSkippedOrFailedExitCode;
    }
    if (written_ == 0)
        removeMadeFolders();
    emit finished(code);
}
