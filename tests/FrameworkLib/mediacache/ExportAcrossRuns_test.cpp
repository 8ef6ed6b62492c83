// An export of a raw photograph is the same bytes in every run of the
// program: two processes on one home, each showing the photograph at one to
// one and exporting it. The second finds the photograph's full-size source
// in the disk cache the first left (a lossy form, good for previews): the
// export must not be made from it.
#include "RawTestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <cstring>

#include <gtest/gtest.h>

namespace {

QString helperProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/FrameworkMediaCache_ExportAfterPreview");
}

// One run of the helper on the home; its standard output, empty when it
// failed (the failure is recorded).
QByteArray exportIn(const QString& home, const QStringList& arguments)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    for (const char* name : { "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME" })
        environment.remove(QLatin1String(name));
    run.setProcessEnvironment(environment);
    run.start(helperProgram(), arguments);
    if (!run.waitForFinished(240000)) {
        run.kill();
        run.waitForFinished();
        ADD_FAILURE() << "the helper did not end";
        return {};
    }
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        ADD_FAILURE() << "the helper ended with " << run.exitCode() << ": " << run.readAllStandardError().toStdString();
        return {};
    }
    return run.readAllStandardOutput().trimmed();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ExportAcrossRuns, ARawExportsTheSameBytesWhenTheNextRunHasItsSourceOnDisk)
{
    ASSERT_TRUE(QFileInfo(helperProgram()).isExecutable()) << helperProgram().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Fine diagonal lines over a ramp: the sharp edges a lossy form changes.
    RawTestFiles::RawFileSpec raw;
    raw.width = 768;
    raw.height = 512;
    raw.whiteLevel = 65535;
    raw.sample = [](int x, int y, int) {
        const bool line = (x + y) % 24 < 3;
        return uint16_t(line ? 60000 : 4000 + 40 * (x % 256) + 20 * (y % 128));
    };
    const QString photograph = home.filePath(QStringLiteral("edges.dng"));
    ASSERT_TRUE(RawTestFiles::writeRawFile(photograph, raw));
    const QString id = QUuid::createUuid().toString();

    const QString first = home.filePath(QStringLiteral("first.samples"));
    const QString second = home.filePath(QStringLiteral("second.samples"));
    EXPECT_EQ(exportIn(home.path(), { "export", id, photograph, first }), QByteArray("decoded"));
    EXPECT_EQ(exportIn(home.path(), { "export", id, photograph, second }), QByteArray("from disk"));
    const QByteArray a = contents(first);
    const QByteArray b = contents(second);
    ASSERT_EQ(a.size(), 768 * 512 * 3 * 2);
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (int i = 0; i < a.size(); i += 6)
        if (std::memcmp(a.constData() + i, b.constData() + i, 6) != 0)
            ++differing;
    EXPECT_EQ(differing, 0) << "pixels of 393216 differ between the runs";
}

} // namespace
