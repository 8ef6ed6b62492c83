// The catalog holding one file twice under one content hash is said once in
// the console log. Its own program, since the log file is opened once.
#include "BFDebugUtil.h"
#include "MediaFilesPoolPrivate.h"
#include "TemporaryHome.h"

#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

// Loads three entries under one hash straight into a pool object, then reads the log file back to
// check that a repeated path is warned about while a second path with the same content is not.
TEST(MediaFilesPoolLog, AFileLoadedTwiceUnderOneHashAndPathIsLoggedOnce)
{
    TemporaryHome home;
    const QString log = home.path() + QStringLiteral("/lumivane.log");
    {
        // The inner scope closes this handle, leaving an empty log file in place before DebugUtil
        // turns to it.
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    DebugUtil::instance().FollowHomeConsoleLog();
    ASSERT_TRUE(DebugUtil::instance().HasConsoleLogFile());

    MediaFilesPoolPrivate files;
    const QUuid hash = QUuid::createUuid();
    MediaFile twice(FilePathString(QStringLiteral("/x/"), QStringLiteral("a.jpg")));
    twice.setHash(hash);
    MediaFile other(FilePathString(QStringLiteral("/y/"), QStringLiteral("a.jpg")));
    other.setHash(hash);
    files.setHashes({ { hash, 2 } });
    // Three entries but two distinct paths: /x/a.jpg repeats and /y/a.jpg differs only by folder,
    // so two files remain.
    files.load({ twice, other, twice });
    EXPECT_EQ(files.mediaFiles(hash).size(), 2);

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Exactly one match fails both a missing warning and an extra one for /y/a.jpg.
    EXPECT_EQ(text.count(QStringLiteral("[Warning] MediaFilesPoolPrivate::load: multiple media files with the same hash "
                                        "and filepath: ")),
              1)
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("filepath: /x/a.jpg"))) << text.toStdString();
}
