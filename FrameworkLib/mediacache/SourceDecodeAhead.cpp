#include "SourceDecodeAhead.h"

#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "ProgressAbortDelegate.h"
#include "RenderAbortException.h"

#include <QDateTime>
#include <QFileInfo>

#include <new>

SourceDecodeAhead::~SourceDecodeAhead()
{
    cancel();
}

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
    std::list<std::shared_ptr<Entry>> dropped;
    Entry* entry = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& held : m_entries)
            if (held->key == key)
                return false;
        while (int(m_entries.size()) >= kMaxHeld) {
            dropped.push_back(std::move(m_entries.front()));
            m_entries.pop_front();
        }
        m_entries.push_back(std::make_shared<Entry>());
        entry = m_entries.back().get();
        entry->key = key;
        entry->abort = std::make_shared<ProgressAbortDelegate>();
        // The thread only starts once the entry is complete.
        entry->thread = std::thread([this, entry, decode = std::move(decode)] {
            BFImageBufferPtr raster;
            ReadImageResult outcome(GenericResultCode::Failed);
            bool usable = false;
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
            std::lock_guard<std::mutex> lock(m_mutex);
            entry->running = false;
            entry->usable = usable;
            entry->raster = usable ? std::move(raster) : BFImageBufferPtr();
            entry->outcome = outcome;
            m_done.notify_all();
        });
    }
    drop(dropped);
    return true;
}

bool SourceDecodeAhead::take(const QString& key, BFImageBufferPtr& raster, ReadImageResult& outcome)
{
    if (key.isEmpty())
        return false;
    std::shared_ptr<Entry> entry;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto found = m_entries.begin();
        while (found != m_entries.end() && (*found)->key != key)
            ++found;
        if (found == m_entries.end())
            return false;
        // Held while waiting: a cancel meanwhile may take the entry out of
        // the list and drop it, and its state must outlive that.
        const std::shared_ptr<Entry> waited = *found;
        m_done.wait(lock, [&waited] { return !waited->running; });
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (*it == waited) {
                entry = waited;
                m_entries.erase(it);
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
    entry->thread.join();
    return entry->usable;
}

int SourceDecodeAhead::held() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_entries.size());
}

void SourceDecodeAhead::cancel()
{
    std::list<std::shared_ptr<Entry>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_entries);
    }
    drop(dropped);
}

void SourceDecodeAhead::drop(std::list<std::shared_ptr<Entry>>& entries)
{
    for (const auto& entry : entries)
        entry->abort->SetAbortRequested(true);
    for (const auto& entry : entries)
        if (entry->thread.joinable())
            entry->thread.join();
    entries.clear();
}
