/*
 * Finds and deletes hidden temporaries that interrupted writes left in a folder. A name must fit
 * the pattern, then the file itself is checked for kind, owner, age, lock and first bytes, and one
 * failed check leaves it alone. The two once-style entry points add a mutex-guarded record of
 * folders already handled and pass the work to removeIn, one of them with the clock moved forward
 * to shorten the required age.
 */
#include "StaleOutputTemporaries.h"

#include "LogToConsole.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kRecleanSeconds = 60 * 60;

const QRegularExpression& temporaryPattern()
{
    // An accepted name is .photo.jpg.a1B2c3; with five characters at the end, or without the
    // leading dot, the file is left alone.
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.(jpe?g|tiff?|psd|lumivanex\\d)\\.[A-Za-z0-9]{6}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Empty (killed before the first byte) or starting as the format's files do.
bool startsLikeOurs(int fd)
{
    // Bytes that a short read does not fill stay 0, and a failed read, with got at -1, reaches the
    // got < 2 test and counts as not ours.
    unsigned char head[4] = {};
    const ssize_t got = ::pread(fd, head, sizeof(head), 0);
    if (got == 0)
        return true;
    // The line an empty sidecar packet is written as.
    if (head[0] == '\n')
        return true;
    if (got < 2)
        return false;
    if (head[0] == 0xFF && head[1] == 0xD8)
        return true;
    if (got < 4)
        return false;
    const bool tiff = (head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
                      (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43));
    // A sidecar's XMP packet.
    return tiff || std::memcmp(head, "8BPS", 4) == 0 || std::memcmp(head, "<?xp", 4) == 0 ||
           std::memcmp(head, "<x:x", 4) == 0;
}

bool removeIfStale(const QString& path, const QDateTime& now)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before;
    // lstat looks at a symbolic link itself, so a link fails S_ISREG instead of standing for its
    // target.
    if (::lstat(name.constData(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_uid != ::geteuid())
        return false;
    // With now at 200000 the limit is 113600: a file changed at 113601 stays, one changed at
    // 113600 may go.
    if (qint64(before.st_mtime) > now.toSecsSinceEpoch() - StaleOutputTemporaries::kMinimumAgeSeconds)
        return false;
    // O_NOFOLLOW and O_NONBLOCK cover a name that changed since lstat: a link is refused and a
    // FIFO does not make the open wait.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened;
    // The lock fails while a writer holds the file; the name is checked to
    // still lead to the file that was looked at.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && opened.st_ino == before.st_ino &&
        opened.st_dev == before.st_dev && startsLikeOurs(fd))
        removed = ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

} // namespace

bool StaleOutputTemporaries::hasTemporaryName(const QString& fileName)
{
    return temporaryPattern().match(fileName).hasMatch();
}

QStringList StaleOutputTemporaries::removeIn(const QString& folder, const QDateTime& now)
{
    QStringList removed;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QStringList{QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!hasTemporaryName(name))
            continue;
        if (removeIfStale(dir.filePath(name), now)) {
            removed.append(name);
            LogToConsole(QStringLiteral("StaleOutputTemporaries::removeIn: removed %1, left by a write that did not end")
                             .arg(dir.filePath(name)));
        }
    }
    return removed;
}

QStringList StaleOutputTemporaries::removeUnheldOnce(const QString& folder)
{
    static QMutex mutex;
    static QSet<QString> cleaned;
    {
        QMutexLocker locker(&mutex);
        if (cleaned.contains(folder))
            return {};
        // Entered before the cleaning starts, so a second caller returns at once, even while the
        // first is still removing.
        cleaned.insert(folder);
    }
    // Measured as the day-old ones are, a minute ago standing for a day ago.
    const QDateTime as = QDateTime::currentDateTimeUtc().addSecs(kMinimumAgeSeconds - kUnheldAgeSeconds);
    // The clock runs 86340 seconds ahead, so removeIfStale's day-long limit falls 60 seconds
    // before the real time.
    return removeIn(folder, as);
}

void StaleOutputTemporaries::removeOnce(const QString& folder)
{
    static QMutex mutex;
    static QHash<QString, qint64> cleaned;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    {
        QMutexLocker locker(&mutex);
        const auto it = cleaned.constFind(folder);
        if (it != cleaned.constEnd() && now - it.value() < kRecleanSeconds)
            return;
        // The time is renewed at each cleaning: a folder cleaned at 1000 is skipped until 4599 and
        // listed again from 4600.
        cleaned.insert(folder, now);
    }
    removeIn(folder);
}
