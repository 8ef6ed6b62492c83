#pragma once

// A small disk of a test's own: the test runs again in a mount namespace of
// its own (unshare -m, root only) with a tmpfs mounted at a folder, which
// goes with the rerun. The rerun fills it when it wants a full disk.
//
//     if (SmallDisk::folder().isEmpty()) {
//         const SmallDisk::Rerun rerun = SmallDisk::rerun("Suite.Test");
//         if (!rerun.skipped.isEmpty())
//             GTEST_SKIP() << rerun.skipped.toStdString();
//         EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
//         return;
//     }
//     ... the test on SmallDisk::folder() ...

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

namespace SmallDisk {

constexpr const char* kFolderVariable = "LV_SMALL_DISK";

// In the rerun: the small disk's folder; empty in the first run.
inline QString folder()
{
    return QString::fromLocal8Bit(qgetenv(kFolderVariable));
}

struct Rerun
{
    int status = -1;
    QString output;
    // Why the test could not run on a disk of its own; empty when it ran.
    QString skipped;
};

// Runs the named test of this test program again with a tmpfs of the given
// size at SmallDisk::folder(); `options` are further tmpfs mount options
// ("nr_inodes=8" for a disk that runs out of files).
inline Rerun rerun(const QString& testName, int kilobytes = 256, const QString& options = QString())
{
    Rerun result;
    if (::geteuid() != 0) {
        result.skipped = QStringLiteral("a disk of its own (mount) needs root");
        return result;
    }
    QTemporaryDir disk;
    const QString script = QStringLiteral(
        "mount --make-rprivate / && mount -t tmpfs -o size=%1k%2 tmpfs \"$1\" || { echo 'no mount'; exit 97; }; "
        "shift; exec \"$@\"").arg(kilobytes).arg(options.isEmpty() ? QString() : QLatin1Char(',') + options);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kFolderVariable), disk.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                 disk.path(), QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                 QStringLiteral("--gtest_filter=") + testName});
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished();
    }
    result.output = QString::fromLocal8Bit(child.readAll());
    result.status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    if (result.status == 97 || child.error() == QProcess::FailedToStart)
        result.skipped = QStringLiteral("no tmpfs could be mounted: ") + result.output;
    return result;
}

// Fills the disk at the folder to its last byte with a file of that name.
inline void fill(const QString& folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("fill")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, '\0');
    while (filler.write(block) == block.size()) {
    }
    // The last partial block.
    while (filler.write(block.constData(), 1) == 1) {
    }
}

} // namespace SmallDisk
