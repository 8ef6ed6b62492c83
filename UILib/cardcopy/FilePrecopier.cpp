/*
 * Copies files ahead of an import in a chain driven by a single-shot timer: a new list, a new
 * destination or activation arms the timer, processNext picks one source and hands copyInto to a
 * one-thread pool, and the completion callback stores the record and arms the timer again.
 * precopied_ holds the outcome of each kept attempt, failures included, and mutex_ guards it
 * because takeFile removes records from the import thread. A round that finds nothing to copy, too
 * little room or too many bytes ends the chain until a setter arms it again.
 */
#include "FilePrecopier.h"

#include "BackgroundComputation.h"
#include "LogToConsole.h"
#include "VolumeManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>

#include <vector>

namespace {

// copyInto names its temporary files to match this glob; if one changes without the other,
// removeLeftovers misses copies left behind.
const QString kLeftoverPattern = QStringLiteral(".filePrecopier.*");
const QString kSettingsGroup = QStringLiteral("FilePrecopier");
const QString kLastDestinationKey = QStringLiteral("lastDestination");

// Unknown space comes back as the default -1/-1, which hasRoomFor treats as no room.
FilePrecopier::Space systemSpace(const QString& folder)
{
    QStorageInfo storage(folder);
    storage.refresh();
    if (!storage.isValid() || !storage.isReady())
        return {};
    return {storage.bytesAvailable(), storage.bytesTotal()};
}

// Copies the source into a new hidden file of the record's folder; the
// record is complete only when every byte of the source arrived.
void copyInto(const QString& source, const std::shared_ptr<FilePrecopier::PrecopiedFile>& record)
{
    QTemporaryFile temp(record->folder + QStringLiteral("/.filePrecopier.XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open())
        return;
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return;
    std::vector<char> buffer(FilePrecopier::kBlockBytes);
    qint64 total = 0;
    for (;;) {
        const qint64 read = input.read(buffer.data(), qint64(buffer.size()));
        // Zero is the end of the file and a negative value an error; both just end the loop, and
        // comparing total with the file size tells them apart. A 10,000-byte source arrives as
        // 4096, 4096 and 1808 bytes, then 0.
        if (read <= 0)
            break;
        const qint64 written = temp.write(buffer.data(), read);
        if (written != read)
            break;
        total += written;
    }
    const qint64 expected = input.size();
    input.close();
    if (!temp.flush() || total != expected)
        return;
    temp.close();
    // Up to here each early return lets QTemporaryFile delete the partial file; from here on the
    // record is what keeps track of it.
    temp.setAutoRemove(false);
    record->size = total;
    record->copied = true;
    record->tempPath = temp.fileName();
}

void removeCopy(FilePrecopier::PrecopiedFile& record)
{
    if (record.copied && !record.tempPath.isEmpty())
        QFile::remove(record.tempPath);
    record.copied = false;
    record.tempPath.clear();
}

} // namespace

FilePrecopier::FilePrecopier(QObject* parent)
    : QObject(parent)
    , timer_(new QTimer(this))
    , pool_(new QThreadPool(this))
    , spaceProbe_(&systemSpace)
    , sameVolume_(&VolumeManager::isSameVolume)
{
    pool_->setMaxThreadCount(1);
    timer_->setSingleShot(true);
    timer_->setInterval(kPauseMs);
    connect(timer_, &QTimer::timeout, this, &FilePrecopier::processNext);
    // Copies of a run that ended in a crash stay hidden in the user's
    // folder: clear the last destination, off the main thread.
    QSettings settings;
    const QString last = settings.value(kSettingsGroup + QLatin1Char('/') + kLastDestinationKey).toString();
    if (!last.isEmpty())
        BackgroundComputation::start(pool_, QStringLiteral("FilePrecopier::removeLeftovers"),
                                     [last](int) { removeLeftovers(last); }, nullptr, nullptr, 0);
}

FilePrecopier::~FilePrecopier()
{
    // clear() does nothing while active_ is set, so the flag has to fall first.
    if (active_) {
        active_ = false;
        cancelProcessing();
    }
    clear();
    pool_->waitForDone(kDestroyWaitMs);
}

void FilePrecopier::setPauseInterval(int ms)
{
    timer_->setInterval(ms);
}

void FilePrecopier::restartTimer()
{
    // A running countdown is left alone, so a burst of changes cannot keep pushing the next copy
    // back.
    if (!timer_->isActive())
        timer_->start();
}

void FilePrecopier::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (active_)
        restartTimer();
    else
        cancelProcessing();
}

void FilePrecopier::cancelProcessing()
{
    if (currentComputation_ != -1)
        BackgroundComputation::cancel(currentComputation_);
    currentComputation_ = -1;
}

int FilePrecopier::removeLeftovers(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    QDir dir(folder);
    const QStringList names = dir.entryList({kLeftoverPattern}, QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString& name : names)
        removed += dir.remove(name) ? 1 : 0;
    return removed;
}

void FilePrecopier::discard(const Record& record)
{
    removeCopy(*record);
}

// Expects the caller to hold mutex_; locking it here as well would deadlock, as a QMutex is not
// recursive by default.
qint64 FilePrecopier::copiedBytes() const
{
    qint64 total = 0;
    for (const Record& record : precopied_)
        if (record->copied)
            total += record->size;
    return total;
}

bool FilePrecopier::hasRoomFor(const QString& source) const
{
    const Space space = spaceProbe_ ? spaceProbe_(destination_) : Space();
    if (space.available < 0)
        return false;
    // The larger bound wins: a 10 GiB volume keeps 1 GiB free, a 100 GiB volume 5 GiB.
    const qint64 reserve = std::max<qint64>(kMinimumFreeBytes, qint64(space.total * kMinimumFreeFraction));
    return space.available - QFileInfo(source).size() >= reserve;
}

void FilePrecopier::processNext()
{
    if (!active_ || destination_.isEmpty() || wantedFiles_.isEmpty() || currentComputation_ != -1)
        return;
    QString source;
    {
        QMutexLocker locker(&mutex_);
        // Counts finished copies only, not the size of the next one: with a ceiling of 100 bytes
        // and 90 copied, a 50-byte file still starts, and the chain stops at 140.
        if (copiedBytes() > ceiling_)
            return;
        // The record of a failed attempt also counts as present, so a source that could not be
        // copied is not tried again and again.
        for (const QString& file : qAsConst(files_))
            if (!precopied_.contains(file)) {
                source = file;
                break;
            }
    }
    if (source.isEmpty())
        return;
    if (!hasRoomFor(source)) {
        // Waits for the next change of list or destination.
        if (reportedFull_ != destination_) {
            reportedFull_ = destination_;
            LogToConsole(QStringLiteral("FilePrecopier: the disk of %1 has no room for %2; copying ahead stops until "
                                        "the list or the destination changes")
                             .arg(destination_, source));
        }
        emit spaceExhausted(destination_);
        return;
    }
    auto record = std::make_shared<PrecopiedFile>();
    record->folder = destination_;
    currentComputation_ = BackgroundComputation::start(
        pool_, QStringLiteral("FilePrecopier::processNext"), [source, record](int) { copyInto(source, record); },
        [this, source, record](int) {
            bool kept = false;
            // The list or the destination may have changed while the copy ran; such a record is
            // not stored, stays unadopted, and its file is removed by the last callback.
            if (record->folder == destination_ && wantedFiles_.contains(source)) {
                QMutexLocker locker(&mutex_);
                precopied_.insert(source, record);
                record->adopted = true;
                kept = true;
            }
            // Has to be reset before the timer fires, since processNext returns while an id is
            // set.
            currentComputation_ = -1;
            if (kept)
                emit attemptFinished(source, record->copied);
            restartTimer();
        },
        [record] {
            if (!record->adopted)
                removeCopy(*record);
        },
        0);
}

void FilePrecopier::setFiles(const QStringList& files)
{
    if (!active_)
        return;
    const QSet<QString> wanted(files.begin(), files.end());
    // Compares sets, so a list that differs only in order or duplicates changes nothing.
    if (wanted == wantedFiles_)
        return;
    files_ = files;
    wantedFiles_ = wanted;
    {
        QMutexLocker locker(&mutex_);
        for (auto it = precopied_.begin(); it != precopied_.end();) {
            if (wanted.contains(it.key())) {
                ++it;
                continue;
            }
            discard(it.value());
            it = precopied_.erase(it);
        }
    }
    restartTimer();
}

void FilePrecopier::setDestination(const QString& folder)
{
    if (!active_ || folder.isEmpty() || folder == destination_)
        return;
    // The sweep comes before the renames below: moved copies match the same pattern and would be
    // deleted by it.
    removeLeftovers(folder);
    {
        QMutexLocker locker(&mutex_);
        if (!precopied_.isEmpty()) {
            if (!destination_.isEmpty() && sameVolume_ && sameVolume_(destination_, folder)) {
                for (const Record& record : qAsConst(precopied_)) {
                    if (record->copied) {
                        const QString moved = folder + QLatin1Char('/') + QFileInfo(record->tempPath).fileName();
                        // If the rename fails, the record stays in the table marked as not copied,
                        // so takeFile still reports the attempt, with moved false.
                        if (QFile::rename(record->tempPath, moved))
                            record->tempPath = moved;
                        else
                            removeCopy(*record);
                    }
                    record->folder = folder;
                }
            } else {
                // Another file system: a rename would be a second copy.
                for (const Record& record : qAsConst(precopied_))
                    discard(record);
                precopied_.clear();
            }
        }
    }
    destination_ = folder;
    QSettings settings;
    settings.setValue(kSettingsGroup + QLatin1Char('/') + kLastDestinationKey, folder);
    restartTimer();
}

bool FilePrecopier::takeFile(const QString& source, const QString& target, bool& moved)
{
    Record record;
    {
        QMutexLocker locker(&mutex_);
        record = precopied_.take(source);
    }
    if (!record)
        return false;
    // The record has already left the table, so the rename can run without the lock. An existing
    // target is not replaced.
    moved = record->copied && !record->tempPath.isEmpty() && !QFileInfo::exists(target)
        && QFile::rename(record->tempPath, target);
    // A copy that did not become the photo is no use to anyone.
    if (!moved)
        removeCopy(*record);
    return true;
}

void FilePrecopier::importEnded()
{
    // Queued, because the caller is on the import thread and clear() works on main-thread members.
    QMetaObject::invokeMethod(this, [this] {
        // A dialog open again wants its copies; it clears them itself.
        if (!active_)
            clear();
    }, Qt::QueuedConnection);
}

void FilePrecopier::clear()
{
    if (active_)
        return;
    QMutexLocker locker(&mutex_);
    for (const Record& record : qAsConst(precopied_))
        discard(record);
    precopied_.clear();
    files_.clear();
    wantedFiles_.clear();
    destination_.clear();
}

// Lists failed attempts too; isCopied tells them apart.
QStringList FilePrecopier::precopiedSources() const
{
    QMutexLocker locker(&mutex_);
    return precopied_.keys();
}

QString FilePrecopier::tempPathOf(const QString& source) const
{
    QMutexLocker locker(&mutex_);
    const Record record = precopied_.value(source);
    return record ? record->tempPath : QString();
}

bool FilePrecopier::isCopied(const QString& source) const
{
    QMutexLocker locker(&mutex_);
    const Record record = precopied_.value(source);
    return record && record->copied;
}
