#pragma once

// Another local user at work in a folder both may write in, played by a
// thread: links to a victim's file are kept under names a writer might use
// (fixed temporary names), and each new hidden file that appears in a
// watched folder (a writer's fresh temporary) is swapped at once for such a
// link. What the victim's file holds afterwards tells whether a writer wrote
// through a link; what a final name is tells whether one was renamed into
// place.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

class PlantedLinks
{
public:
    explicit PlantedLinks(const QString& victim)
        : victim_(QFile::encodeName(victim))
    {
    }
    ~PlantedLinks() { stop(); }
    PlantedLinks(const PlantedLinks&) = delete;
    PlantedLinks& operator=(const PlantedLinks&) = delete;

    // Before start: a name kept a link to the victim.
    void keepLinkAt(const QString& path) { kept_.push_back(QFile::encodeName(path)); }
    // Before start: a folder whose new hidden files are swapped for links.
    void swapNewFilesIn(const QString& folder) { swapped_.push_back(QFile::encodeName(folder)); }

    void start()
    {
        notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const QByteArray& folder : swapped_)
            watches_.push_back(::inotify_add_watch(notify_, folder.constData(), IN_CREATE | IN_MOVED_TO));
        for (const QByteArray& path : kept_)
            plant(path);
        running_ = true;
        thread_ = std::thread([this] { run(); });
    }

    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
        if (notify_ >= 0)
            ::close(notify_);
        notify_ = -1;
    }

    // Links put in place of a writer's files so far.
    int swaps() const { return swaps_.load(); }

    // Whether the path is a link (to the victim or not).
    static bool isLink(const QString& path)
    {
        struct stat info;
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
    }

private:
    // A link under the name in one step: made beside it, renamed over it.
    bool plant(const QByteArray& path)
    {
        const QByteArray beside = path + ".planted";
        ::unlink(beside.constData());
        return ::symlink(victim_.constData(), beside.constData()) == 0 && ::rename(beside.constData(), path.constData()) == 0;
    }

    void run()
    {
        std::vector<char> events(64 * (sizeof(inotify_event) + NAME_MAX + 1));
        while (running_.load()) {
            for (const QByteArray& path : kept_) {
                struct stat info;
                if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
                    plant(path);
            }
            if (swapped_.empty())
                continue;
            pollfd ready{notify_, POLLIN, 0};
            if (::poll(&ready, 1, kept_.empty() ? 5 : 0) <= 0)
                continue;
            const ssize_t got = ::read(notify_, events.data(), events.size());
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || event->name[0] != '.')
                    continue;
                const QByteArray name(event->name);
                if (name.endsWith(".planted"))
                    continue;
                for (size_t i = 0; i < watches_.size(); ++i) {
                    if (watches_[i] != event->wd)
                        continue;
                    const QByteArray path = swapped_[i] + '/' + name;
                    struct stat info;
                    if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && plant(path))
                        ++swaps_;
                }
            }
        }
    }

    QByteArray victim_;
    std::vector<QByteArray> kept_;
    std::vector<QByteArray> swapped_;
    std::vector<int> watches_;
    int notify_ = -1;
    std::atomic<bool> running_{false};
    std::atomic<int> swaps_{0};
    std::thread thread_;
};
