// A settings or state file saved on a full disk: the save fails and says
// so, and the file keeps what it held, however the bytes were written (a
// few that wait in the buffer until the commit, more than the buffer, a
// stream writer that never looks at a result).
#include "CheckedSaveFile.h"

#include "SmallDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <functional>

namespace {

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(CheckedSaveFile, OnAFullDiskTheOldFileStaysAndTheCommitSaysWhy)
{
    const QString disk = SmallDisk::folder();
    if (disk.isEmpty()) {
        const SmallDisk::Rerun rerun = SmallDisk::rerun(QStringLiteral("CheckedSaveFile.*"));
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
        return;
    }
    const struct {
        const char* what;
        std::function<void(CheckedSaveFile&)> write;
    } cases[] = {
        {"a few bytes", [](CheckedSaveFile& f) { f.write(QByteArray(100, 'n')); }},
        {"more than the buffer", [](CheckedSaveFile& f) { f.write(QByteArray(200000, 'n')); }},
        {"a stream", [](CheckedSaveFile& f) {
             QTextStream out(&f);
             for (int i = 0; i < 20; ++i)
                 out << "line " << i << '\n';
         }},
    };
    const QString path = QDir(disk).filePath(QStringLiteral("collections.json"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's collections");
    }
    SmallDisk::fill(disk);
    for (const auto& c : cases) {
        CheckedSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.what << ": " << file.errorString().toStdString();
        c.write(file);
        EXPECT_FALSE(file.commit()) << c.what;
        EXPECT_TRUE(file.errorString().contains(QStringLiteral("space"))) << c.what << ": "
                                                                           << file.errorString().toStdString();
        EXPECT_EQ(read(path), QByteArray("the user's collections")) << c.what;
        EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList{"collections.json", "fill"}))
            << c.what;
    }
    // Room again: the same save goes through.
    QFile::remove(QDir(disk).filePath(QStringLiteral("fill")));
    CheckedSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new");
    EXPECT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(read(path), QByteArray("new"));
}

} // namespace
