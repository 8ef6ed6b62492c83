#pragma once

// Hears every open and change of files by anyone (inotify), from its
// making on: a test's proof that a file behind a planted link was never
// read or written, which no timestamp gives on a relatime mount.

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

class OpenWatch
{
public:
    explicit OpenWatch(const QString& path)
        : OpenWatch(QStringList{path})
    {
    }
    // Every one of the files, on one instance.
    explicit OpenWatch(const QStringList& paths)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watching_ = fd_ >= 0 && !paths.isEmpty();
        for (const QString& path : paths) {
            const int wd = watching_ ? ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_MODIFY) : -1;
            watching_ = watching_ && wd >= 0;
            paths_.insert(wd, path);
        }
    }
    ~OpenWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool isWatching() const { return watching_; }

    // The opens and changes heard since the last call.
    int events() { return opened().size(); }

    // The files opened or changed since the last call, once for each event.
    QStringList opened()
    {
        alignas(inotify_event) char buffer[4096];
        QStringList found;
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return found;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & (IN_OPEN | IN_MODIFY))
                    found << paths_.value(event->wd);
                at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            }
        }
    }

private:
    int fd_ = -1;
    bool watching_ = false;
    QHash<int, QString> paths_;
};
