/*
 * Runs batches of files through the converter one at a time, driven by its signals. convert either
 * queues a batch or hands it to startRun, which opens the notice, takes the folder locks and
 * starts the converter; converted and failed files then advance the count until onDone reports,
 * cleans up and starts the next batch. progress_ doubles as the running flag: it is set first in
 * startRun and cleared in onDone, and the slots ignore signals that come while it is null.
 */
#include "DNGConversionManager.h"

#include "Analytics.h"
#include "DNGConverter.h"
#include "FilePathString.h"
#include "FileReconcilerThread.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "MediaLock.h"
#include "NotificationManager.h"
#include "ProgressNotification.h"
#include "Scanner.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSet>

namespace {

// The name the file-operation minder counts a run under.
const QString kOperation = QStringLiteral("DNGConversion");

// Blocks until the box is closed. Close is the default button, and dismissing the box in another
// way than by Configure also counts as no.
bool askToConfigure()
{
    LvMessageBox box(QMessageBox::Warning, DNGConversionManager::tr("Converter Not Found"),
                     DNGConversionManager::tr(
                         "Adobe DNG Converter is not found or not installed. Configure it in Preferences."));
    QPushButton* configure = box.addButton(DNGConversionManager::tr("Configure"), QMessageBox::YesRole);
    QPushButton* close = box.addButton(DNGConversionManager::tr("Close"), QMessageBox::NoRole);
    box.setDefaultButton(close);
    box.exec();
    return box.clickedButton() == configure;
}

void scanWithReconciler(const QString& path)
{
    Scanner scanner;
    if (FileReconcilerThread* reconciler = scanner.reconciler())
        reconciler->scanOnDemand(FilePathString(path));
}

// The lock is a child of the given parent and stays with the caller until released; one that could
// not be taken is deleted here, so null leaves nothing to clean up.
MediaLock* lockForReconciler(const QString& folder, QObject* parent)
{
    auto* lock = new MediaLock(MediaLock::FileReconcilerTarget, parent);
    if (lock->tryLockFolders(folder, true, true, QString(), false, false, DNGConversionManager::kLockTimeoutMs))
        return lock;
    delete lock;
    return nullptr;
}

} // namespace

// The prompt, scan and lock handlers start with the local functions above and can be replaced
// through the setters. configure_ has no default, so convert checks it before calling.
DNGConversionManager::DNGConversionManager(DNGConverter* converter, NotificationManager* notifications,
                                           QObject* parent)
    : QObject(parent)
    , converter_(converter)
    , notifications_(notifications)
    , prompt_(&askToConfigure)
    , scan_(&scanWithReconciler)
    , locker_(&lockForReconciler)
{
    connect(converter_, &DNGConverter::converted, this, &DNGConversionManager::onConverted);
    connect(converter_, &DNGConverter::failed, this, &DNGConversionManager::onFailed);
    connect(converter_, &DNGConverter::done, this, &DNGConversionManager::onDone);
}

// A run cut off here gets no onDone from this object, so the end signal that pairs with
// operationBegan is sent now.
DNGConversionManager::~DNGConversionManager()
{
    if (isConverting())
        emit operationEnded(kOperation);
}

void DNGConversionManager::convert(QStringList filePaths)
{
    if (filePaths.isEmpty())
        return;
    // Checked before the queue, so a missing converter prompts even while a run goes on. The
    // request ends here whichever button is chosen; Configure does not start the conversion
    // afterwards.
    if (!converter_->installationFound()) {
        if (prompt_ && prompt_()) {
            if (configure_)
                configure_();
            else
                LogToConsole(QStringLiteral("DNGConversionManager: no preferences to configure the converter in"));
        }
        return;
    }
    // A card import may ask while an earlier run goes on: it waits.
    if (isConverting()) {
        // Each request stays a batch of its own, with its own notice, totals and summary.
        queue_.append(filePaths);
        return;
    }
    startRun(filePaths);
}

void DNGConversionManager::startRun(const QStringList& filePaths)
{
    if (!notifications_) {
        LogToConsole(QStringLiteral("DNGConversionManager: no notification area, %1 files not converted")
                         .arg(filePaths.size()));
        return;
    }
    // From here isConverting() is true. This must come before the converter starts, or its first
    // signals would be ignored.
    progress_ = notifications_->createProgressNotification();
    progress_->updateStatusMessage(tr("Converting to DNG"));
    connect(progress_, &ProgressNotification::cancelRequested, converter_, &DNGConverter::cancel);

    // Every folder that gets new files, each once.
    QStringList folders;
    QSet<QString> seen;
    for (const QString& path : filePaths) {
        const QFileInfo info(path);
        // Resolving links makes two routes to one folder count as one, so it is not locked twice.
        // canonicalFilePath is empty for a folder that does not exist, hence the fallback to the
        // absolute path.
        QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (folder.isEmpty())
            folder = info.absolutePath();
        folder = toFolderPath(folder);
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders.append(folder);
        }
    }
    // A folder that cannot be locked does not stop the run; it is remembered and reported at the
    // end. Without a locker every folder lands in that list.
    for (const QString& folder : qAsConst(folders)) {
        MediaLock* lock = locker_ ? locker_(folder, this) : nullptr;
        if (lock)
            locks_.append(lock);
        else
            lockFailures_.append(folder);
    }
    emit operationBegan(kOperation);
    // Set before the converter starts, because advance divides by total_. It is at least 1 here,
    // since convert turns empty lists away.
    total_ = filePaths.size();
    processed_ = 0;
    // A failed start passes through the same slots as a run that ends, so the locks are released
    // and the next queued batch gets its turn.
    if (!converter_->convert(filePaths)) {
        onFailed(filePaths.first(), tr("The converter could not be started"));
        onDone(false);
    }
}

void DNGConversionManager::onConverted(QString, QString toFilePath)
{
    if (!isConverting())
        return;
    if (scan_)
        scan_(toFilePath);
    advance();
}

void DNGConversionManager::onFailed(QString filePath, QString reason)
{
    if (!isConverting())
        return;
    failures_.append(QStringLiteral("%1: %2").arg(QFileInfo(filePath).fileName(), reason));
    advance();
}

// Counts converted and failed files alike. The bar is held at 0.999 after the last file, as only
// onDone may send 1.0: four files give 0.25, 0.5, 0.75, 0.999.
void DNGConversionManager::advance()
{
    processed_ += 1;
    const double fraction = processed_ >= total_ ? 0.999 : double(processed_) / total_;
    progress_->updateProgress(fraction, true);
}

// With 5 files and 2 failures the first line counts 3 converted and 2 failed; with 5 failures it
// only says that the conversion failed. onDone calls this only when there is at least one failure.
QString DNGConversionManager::summaryText(int total, const QStringList& failures)
{
    const QString summary = failures.size() < total
        ? tr("Successfully converted %1 files, but %2 failed").arg(total - failures.size()).arg(failures.size())
        : tr("DNG conversion failed");
    return summary + QStringLiteral("\nFailed files:\n") + failures.join(QLatin1Char('\n'));
}

void DNGConversionManager::onDone(bool wasCancelled)
{
    if (!isConverting())
        return;
    ProgressNotification* notice = progress_;
    // The cancel is tested first, so failures gathered before it are not listed. Lock failures
    // alone still end the notice as failed, although its status line reports success.
    if (wasCancelled) {
        notice->updateStatusMessage(tr("DNG conversion cancelled"));
        notice->cancelled();
    } else if (failures_.isEmpty() && lockFailures_.isEmpty()) {
        notice->updateStatusMessage(tr("DNG conversion succeeded"));
        notice->updateProgress(1.0, true);
    } else if (failures_.isEmpty()) {
        notice->updateStatusMessage(tr("DNG conversion succeeded"));
        notice->updateExtendedStatusMessage(
            tr("The catalog scanner could not be held away from:\n%1").arg(lockFailures_.join(QLatin1Char('\n'))));
        notice->failed();
    } else {
        notice->updateStatusMessage(QString());
        QString text = summaryText(total_, failures_);
        if (!lockFailures_.isEmpty())
            text += QStringLiteral("\n")
                + tr("The catalog scanner could not be held away from:\n%1").arg(lockFailures_.join(QLatin1Char('\n')));
        notice->updateExtendedStatusMessage(text);
        notice->failed();
    }
    // Locks go and the run's state is reset before operationEnded is sent, so listeners find
    // isConverting() false, and the next batch starts with empty lists and can lock the same
    // folders.
    releaseLocks();
    total_ = processed_ = -1;
    failures_.clear();
    lockFailures_.clear();
    progress_ = nullptr;
    emit operationEnded(kOperation);
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("DNG"), QStringLiteral("Converted"));
    // Oldest batch first; it starts within this call.
    if (!queue_.isEmpty())
        startRun(queue_.takeFirst());
}

void DNGConversionManager::releaseLocks()
{
    for (MediaLock* lock : qAsConst(locks_)) {
        lock->tryUnlock(kLockTimeoutMs);
        lock->deleteLater();
    }
    locks_.clear();
}
