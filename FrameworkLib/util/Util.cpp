/*
 * Helpers that count, compare and locate files, format a four-character code and test folders for
 * writing. The checks built on lstat look at a link itself, while the content comparison reads
 * what a link leads to.
 */
#include "Util.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace Util {

qint64 countFilesRecursively(const QString& path)
{
    const QFileInfo info(path);
    // isDir() follows links, so links are sorted out first; a link to a parent folder would
    // otherwise make the recursion endless.
    if (info.isSymLink() || !info.isDir())
        return 1;
    // The folder itself is not counted: two files and a subfolder with one file give 3, an empty
    // folder 0.
    qint64 count = 0;
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries)
        count += countFilesRecursively(entry.absoluteFilePath());
    return count;
}

namespace {

QByteArray contentHash(const QString& path, bool& ok)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash is only meaningful when ok is true, that is when the file was opened and read to
    // its end.
    ok = file.open(QIODevice::ReadOnly) && hash.addData(&file);
    return hash.result();
}

} // namespace

bool sameFileContent(const QString& first, const QString& second)
{
    const QFileInfo a(first);
    const QFileInfo b(second);
    if (!a.isFile() || !b.isFile() || a.size() != b.size())
        return false;
    bool readA = false;
    bool readB = false;
    const QByteArray hashA = contentHash(first, readA);
    const QByteArray hashB = contentHash(second, readB);
    // Both flags are needed because two files that cannot be opened would give the same hash of no
    // data.
    return readA && readB && hashA == hashB;
}

namespace {

// The device of the path or of its nearest existing parent; -1 when none.
qint64 deviceOf(const QString& path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    struct stat status;
    while (!existing.isEmpty()) {
        if (::lstat(QFile::encodeName(existing).constData(), &status) == 0)
            return qint64(status.st_dev);
        const QString parent = QFileInfo(existing).path();
        // The root is its own parent, which ends the climb.
        if (parent == existing)
            break;
        existing = parent;
    }
    return -1;
}

} // namespace

bool pathExists(const QString& path)
{
    struct stat status;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

bool isSameFile(const QString& first, const QString& second)
{
    struct stat a;
    struct stat b;
    // Inode numbers are unique only within one device, so both numbers must agree. A link and its
    // target count as two files.
    return ::lstat(QFile::encodeName(first).constData(), &a) == 0
           && ::lstat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool sameVolume(const QString& first, const QString& second)
{
    const qint64 a = deviceOf(first);
    // Without the test for -1, two paths whose device cannot be found would pass as one volume.
    return a >= 0 && a == deviceOf(second);
}

QString alphaKey32ToString(quint32 key)
{
    const char bytes[5] = {char((key >> 24) & 0xFF), char((key >> 16) & 0xFF), char((key >> 8) & 0xFF),
                           char(key & 0xFF), 0};
    // The fifth byte ends the text when all four are non-zero; 0x41420043 stops at its third byte
    // and gives "AB".
    return QString::fromLatin1(bytes, int(qstrlen(bytes)));
}

} // namespace Util

bool isDirectoryWritable(const QDir& dir)
{
    const QString canonical = dir.canonicalPath();
    if (!canonical.isEmpty() && QFileInfo(canonical).isWritable())
        return true;
    // QTemporaryFile makes the name unique, so no existing file is touched, and its destructor
    // removes the probe.
    QTemporaryFile probe(dir.absoluteFilePath(QStringLiteral("attemptDirWrite")));
    return probe.open();
}

bool isDirectoryWritable(const QFileInfo& info)
{
    if (!info.isDir())
        return false;
    return isDirectoryWritable(QDir(info.canonicalFilePath()));
}
