/*
 * Lists subfolders on a worker thread: scanFolder() logs and queues a request, and run() takes
 * requests in order and emits scanned(). The mutex guards the queue, the log and both flags.
 */
#include "ListingFolderScanner.h"

#include <QDir>

ListingFolderScanner::ListingFolderScanner(bool answering)
    : answering_(answering)
{
}

ListingFolderScanner::~ListingFolderScanner()
{
    // The thread must end before the members it uses are destroyed; without stop(), wait() would
    // block on an idle loop.
    stop();
    wait();
}

void ListingFolderScanner::scanFolder(const QString& folder, int depth)
{
    QMutexLocker lock(&mutex_);
    requests_ << QStringLiteral("%1 %2").arg(folder).arg(depth);
    if (!answering_)
        return;
    queue_.append({ folder, depth });
    wake_.wakeAll();
}

void ListingFolderScanner::stop()
{
    QMutexLocker lock(&mutex_);
    stop_ = true;
    wake_.wakeAll();
}

QStringList ListingFolderScanner::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

int ListingFolderScanner::requestCount(const QString& folder) const
{
    QMutexLocker lock(&mutex_);
    int n = 0;
    // Cutting the last field removes the depth: "/a b 1" gives "/a b", so folder names with spaces
    // still match.
    for (const QString& r : requests_)
        n += r.section(QLatin1Char(' '), 0, -2) == folder;
    return n;
}

bool ListingFolderScanner::isDrained() const
{
    QMutexLocker lock(&mutex_);
    return queue_.isEmpty() && !busy_;
}

void ListingFolderScanner::run()
{
    for (;;) {
        QPair<QString, int> request;
        {
            QMutexLocker lock(&mutex_);
            while (!stop_ && queue_.isEmpty())
                wake_.wait(&mutex_);
            // Stopping wins over requests still in the queue, which stay unanswered.
            if (stop_)
                return;
            request = queue_.takeFirst();
            busy_ = true;
        }
        // Listed and emitted without the mutex, so scanFolder() is not held up meanwhile.
        const QStringList names = QDir(request.first).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        emit scanned(request.first, names);
        if (request.second > 0) {
            for (const QString& name : names) {
                const QString child = request.first + QLatin1Char('/') + name;
                emit scanned(child, QDir(child).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
            }
        }
        QMutexLocker lock(&mutex_);
        // Cleared after the last emit, so isDrained() cannot be true between two answers.
        busy_ = false;
    }
}
