/*
 * Watches the folder rather than the file, so the count goes on when the file is replaced by a
 * rename. take() drains the queued events and keeps those carrying the file's name; the two flags
 * survive between calls, so a write may span them.
 */
#include "FileWriteCounter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>

FileWriteCounter::FileWriteCounter(const QString& path)
    : m_name(QFileInfo(path).fileName().toLocal8Bit())
{
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const uint32_t events = IN_MOVED_TO | IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE;
    if (m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), events) < 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FileWriteCounter::~FileWriteCounter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileWriteCounter::take()
{
    int count = 0;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        // The descriptor is non-blocking, so an empty queue ends the loop instead of waiting.
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && m_name == event->name) {
                if (event->mask & (IN_MOVED_TO | IN_CREATE)) {
                    // Create, modify and close count once, here; the created flag stops the close
                    // from counting again.
                    ++count;
                    m_modified = false;
                    m_created = (event->mask & IN_CREATE) != 0;
                }
                if (event->mask & IN_MODIFY)
                    m_modified = true;
                if (event->mask & IN_CLOSE_WRITE) {
                    // In place, two modifications followed by one close count as one write.
                    if (m_modified && !m_created)
                        ++count;
                    m_modified = false;
                    m_created = false;
                }
            }
            // Records vary in length, as the name follows the header.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return count;
}
