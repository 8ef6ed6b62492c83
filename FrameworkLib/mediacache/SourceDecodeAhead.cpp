/*
 * Decodes sources on threads of their own before a render asks for them, each held as an entry
 * under a key. start() adds an entry, take() waits for it and claims its raster, and drop() aborts
 * entries no longer wanted. A dropped decode that does not stop in time moves to the stopping
 * list, where later calls collect it once it has ended. One mutex and one condition in the shared
 * state guard the lists and the entries' state; threads are joined with that mutex released.
 */
#include "SourceDecodeAhead.h"

#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "ProgressAbortDelegate.h"
#include "RenderAbortException.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <new>

SourceDecodeAhead::SourceDecodeAhead()
    : m_shared(std::make_shared<Shared>())
{
}

SourceDecodeAhead::~SourceDecodeAhead()
{
    cancel();
    std::list<std::shared_ptr<Entry>> ended;
    std::list<std::shared_ptr<Entry>> stuck;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // Taken first, so that what is left in the stopping list is still running.
        ended = endedStopping();
        stuck.swap(m_shared->stopping);
    }
    join(ended);
    for (const auto& entry : stuck) {
        // Nothing waits for it any more; it holds all it uses.
        LogToConsole(QStringLiteral("Decode ahead: the read of %1 is still under way as its cache goes")
                         .arg(entry->key.section(QLatin1Char('\x1f'), 0, 0)));
        // Destroying a std::thread that is still joinable would terminate the process.
        entry->thread.detach();
    }
}

// The caller must hold the mutex. The entries are only taken off the list here; join() follows
// once the mutex is released.
std::list<std::shared_ptr<SourceDecodeAhead::Entry>> SourceDecodeAhead::endedStopping()
{
    std::list<std::shared_ptr<Entry>> ended;
    std::list<std::shared_ptr<Entry>>& stopping = m_shared->stopping;
    for (auto it = stopping.begin(); it != stopping.end();) {
        if ((*it)->running) {
            ++it;
            continue;
        }
        ended.push_back(*it);
        it = stopping.erase(it);
    }
    return ended;
}

void SourceDecodeAhead::join(std::list<std::shared_ptr<Entry>>& ended)
{
    for (const auto& entry : ended)
        if (entry->thread.joinable())
            entry->thread.join();
    ended.clear();
}

// Size and modification time are part of the key, so a decode of a file changed since is not found
// by take(). Anything that is not a regular file gives an empty key, which start() and take()
// refuse. The path comes first, so the log messages can cut it out at the first separator.
QString SourceDecodeAhead::keyOf(const ImageMediaItem& item)
{
    const QFileInfo file(item.filePath());
    if (!file.isFile())
        return QString();
    return QStringLiteral("%1\x1f%2\x1f%3\x1f%4\x1f%5\x1f%6")
        .arg(file.absoluteFilePath())
        .arg(file.size())
        .arg(file.lastModified().toMSecsSinceEpoch())
        .arg(item.orientation())
        .arg(double(item.metadata().focalLength))
        .arg(item.metadata().lensName);
}

bool SourceDecodeAhead::start(const QString& key, Decode decode)
{
    if (key.isEmpty() || !decode)
        return false;
    // Stopped decodes that have ended since are joined first.
    std::list<std::shared_ptr<Entry>> ended;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        ended = endedStopping();
    }
    join(ended);
    std::list<std::shared_ptr<Entry>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        std::list<std::shared_ptr<Entry>>& entries = m_shared->entries;
        const int stuck = int(m_shared->stopping.size());
        // Decodes that would not stop still hold their memory: none starts
        // beside them while they fill the room.
        if (stuck >= kMaxHeld)
            return false;
        for (const auto& held : entries)
            if (held->key == key)
                return false;
        // Makes room for one more, oldest first. Stuck decodes count too: with kMaxHeld entries
        // and one stuck, two entries go. As stuck is below kMaxHeld here, the loop ends before
        // front() could meet an empty list.
        while (int(entries.size()) + stuck >= kMaxHeld) {
            dropped.push_back(std::move(entries.front()));
            entries.pop_front();
        }
        auto entry = std::make_shared<Entry>();
        entry->key = key;
        entry->abort = std::make_shared<ProgressAbortDelegate>();
        entries.push_back(entry);
        // The thread holds its entry and the shared state: nothing it uses
        // goes away under it, even when it outlives this object. It only
        // starts once the entry is complete (the lock is held).
        entry->thread = std::thread([shared = m_shared, entry, decode = std::move(decode)] {
            BFImageBufferPtr raster;
            ReadImageResult outcome(GenericResultCode::Failed);
            bool usable = false;
            // An exception leaving a thread's function would terminate the process, so every kind
            // is caught here and leaves the entry unusable.
            try {
                outcome = decode(raster, entry->abort);
                usable = !entry->abort->AbortRequested();
            } catch (const RenderAbortException&) {
            } catch (const std::bad_alloc&) {
                LogToConsole(QStringLiteral("Decode ahead: out of memory; the render reads the file itself"));
            } catch (const std::exception& error) {
                // The render's own read meets the fault again and reports it.
                LogToConsole(QStringLiteral("Decode ahead stopped: %1").arg(QString::fromUtf8(error.what())));
            } catch (...) {
                LogToConsole(QStringLiteral("Decode ahead stopped by an unknown error"));
            }
            std::lock_guard<std::mutex> lock(shared->mutex);
            entry->running = false;
            // The entry may have been dropped after the abort test above; its raster is then not
            // stored. Usable means the decode ran to its end, not that it succeeded: the outcome
            // tells that.
            entry->usable = usable && !entry->dropped;
            if (entry->usable)
                entry->raster = std::move(raster);
            entry->outcome = outcome;
            shared->done.notify_all();
        });
    }
    // Called after the lock is released, because drop() takes the same mutex. It may wait up to
    // kStopWaitMs while the new decode already runs.
    drop(dropped);
    return true;
}

// On false, raster and outcome are untouched. On true the decode has finished, but the caller must
// still look at outcome. An abort during the wait leaves the entry in the list for a later take().
bool SourceDecodeAhead::take(const QString& key, BFImageBufferPtr& raster, ReadImageResult& outcome,
                             const std::shared_ptr<ProgressAbortDelegate>& abort)
{
    if (key.isEmpty())
        return false;
    std::shared_ptr<Entry> entry;
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        std::list<std::shared_ptr<Entry>>& entries = m_shared->entries;
        auto found = entries.begin();
        while (found != entries.end() && (*found)->key != key)
            ++found;
        if (found == entries.end())
            return false;
        // Held while waiting: a cancel meanwhile may take the entry out of
        // the list and drop it, and its state must outlive that.
        const std::shared_ptr<Entry> waited = *found;
        const auto over = [&waited] { return !waited->running || waited->dropped; };
        // The caller's abort is not signalled: it is looked at now and then.
        while (!over()) {
            if (abort && abort->AbortRequested())
                return false;
            m_shared->done.wait_for(lock, std::chrono::milliseconds(20), over);
        }
        if (waited->dropped)
            return false;
        // Searched again, since the wait releases the lock and the list may have changed. Of two
        // takes waiting for the same entry, the one that erases it here gets the raster and the
        // other returns false.
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (*it == waited) {
                entry = waited;
                entries.erase(it);
                break;
            }
        }
        if (!entry)
            return false;
        if (entry->usable) {
            raster = std::move(entry->raster);
            outcome = entry->outcome;
        }
    }
    // The entry is off the list and its decode is over, so the join is short and no other call
    // joins the same thread.
    entry->thread.join();
    return entry->usable;
}

// Stopped decodes that are still running are not counted.
int SourceDecodeAhead::held() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return int(m_shared->entries.size());
}

void SourceDecodeAhead::cancel()
{
    std::list<std::shared_ptr<Entry>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        dropped.swap(m_shared->entries);
    }
    drop(dropped);
}

// The entries must already be out of the shared list, and the caller must not hold the mutex.
void SourceDecodeAhead::drop(std::list<std::shared_ptr<Entry>>& entries)
{
    if (entries.empty())
        return;
    // One deadline for the whole list: several slow decodes together delay the caller no longer
    // than one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopWaitMs);
    QStringList stuck;
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        for (const auto& entry : entries) {
            entry->dropped = true;
            entry->raster.reset();
            entry->abort->SetAbortRequested(true);
        }
        // Takes waiting for these give up now.
        m_shared->done.notify_all();
        m_shared->done.wait_until(lock, deadline, [&entries] {
            for (const auto& entry : entries)
                if (entry->running)
                    return false;
            return true;
        });
        // Entries still running move to the stopping list, which keeps their threads for a later
        // join; only the ended ones remain for the join below, which therefore does not block on a
        // decode.
        for (auto it = entries.begin(); it != entries.end();) {
            if (!(*it)->running) {
                ++it;
                continue;
            }
            stuck.push_back((*it)->key);
            m_shared->stopping.push_back(*it);
            it = entries.erase(it);
        }
    }
    for (const QString& key : stuck)
        LogToConsole(QStringLiteral("Decode ahead: the read of %1 did not stop within %2 ms; it ends on its own")
                         .arg(key.section(QLatin1Char('\x1f'), 0, 0))
                         .arg(kStopWaitMs));
    join(entries);
}
