// The sign-in file's rename reaches the disk with its folder's sync; a
// folder that cannot be synced is logged and the sign-in still kept. Its
// own program: it stands in front of the C library's fsync for the whole
// process.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "TokenFile.h"

using namespace amplon;

namespace {

// While a path is watched, each fsync is noted: "file", or for a folder
// "folder" and whether the watched path was in place by then.
std::mutex mutex;
QByteArray watched;
std::vector<std::string> syncs;
std::atomic<bool> failFolders{false};

QStringList warnings;

void keepWarning(QtMsgType type, QMessageLogContext const&, QString const& text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

// What TokenFile::write synced, and what it warned of.
struct Written
{
    bool ok = false;
    std::vector<std::string> syncs;
    QStringList warnings;
};

Written write(QString const& path, QString const& token)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        watched = QFile::encodeName(path);
        syncs.clear();
    }
    warnings.clear();
    QtMessageHandler const before = qInstallMessageHandler(keepWarning);
    Written written;
    written.ok = TokenFile::write(path, token);
    qInstallMessageHandler(before);
    std::lock_guard<std::mutex> lock(mutex);
    watched.clear();
    written.syncs = syncs;
    written.warnings = warnings;
    return written;
}

} // namespace

extern "C" int fsync(int fd)
{
    using Sync = int (*)(int);
    static Sync const real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat info;
    bool const folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!watched.isEmpty())
        {
            struct stat placed;
            bool const inPlace = ::lstat(watched.constData(), &placed) == 0 && S_ISREG(placed.st_mode);
            struct stat parent;
            bool const itsFolder =
                ::stat(QFile::encodeName(QFileInfo(QFile::decodeName(watched)).absolutePath()).constData(), &parent) ==
                    0 &&
                folder && parent.st_dev == info.st_dev && parent.st_ino == info.st_ino;
            syncs.push_back(!folder     ? "file"
                            : itsFolder ? (inPlace ? "its folder, in place" : "its folder, not in place")
                                        : "another folder");
        }
    }
    if (folder && failFolders)
    {
        errno = EIO;
        return -1;
    }
    return real ? real(fd) : -1;
}

TEST(TokenFile, TheFolderIsSyncedOnceTheFileIsInPlace)
{
    QTemporaryDir home;
    QString const path = home.filePath(QStringLiteral("data/amplon3/photo-sharing-sign-in"));
    // A new file, and one that replaces it.
    for (QString const& token : {QStringLiteral("t0k"), QStringLiteral("second")})
    {
        SCOPED_TRACE(token.toStdString());
        Written const written = write(path, token);
        ASSERT_TRUE(written.ok);
        EXPECT_EQ(written.syncs, (std::vector<std::string>{"file", "its folder, in place"}));
        EXPECT_TRUE(written.warnings.isEmpty()) << written.warnings.join('\n').toStdString();
        EXPECT_EQ(TokenFile::read(path), token);
    }
}

TEST(TokenFile, AFolderThatCannotBeSyncedIsLoggedAndTheSignInKept)
{
    QTemporaryDir home;
    QString const path = home.filePath(QStringLiteral("photo-sharing-sign-in"));
    failFolders = true;
    Written const written = write(path, QStringLiteral("t0k"));
    failFolders = false;
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.warnings,
              QStringList{QStringLiteral("The folder %1 of the photo-sharing sign-in could not be synced to disk.")
                              .arg(QFileInfo(path).absolutePath())});
    EXPECT_EQ(TokenFile::read(path), QStringLiteral("t0k"));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("photo-sharing-sign-in")});
}
