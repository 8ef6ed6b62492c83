#include "OwnFile.h"

#include "CheckedSaveFile.h"
#include "OpenWatch.h"
#include "OtherUsersLinks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class OwnFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Another user's file, written by everyone, as an attacker keeps one.
    QString othersFile(const QString& name, const QByteArray& bytes)
    {
        const QString file = path(name);
        write(file, bytes);
        ::chmod(QFile::encodeName(file).constData(), 0666);
        OtherUsersLinks::giveAway(file);
        return file;
    }

    QTemporaryDir folder;
};

} // namespace

// Each kind of entry that may stand at an own file's name, with what the
// rule makes of it: only the user's own regular file (or nothing) is used.
TEST_F(OwnFileTest, OnlyTheUsersOwnRegularFileIsOpened)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    write(path("own"), "own");
    const QString theirs = othersFile("theirs", "theirs");
    ASSERT_TRUE(OtherUsersLinks::plant(path("their link"), theirs));
    ASSERT_EQ(::symlink(QFile::encodeName(path("own")).constData(), QFile::encodeName(path("own link")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(path("dangling")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));

    struct Case
    {
        const char* name;
        const char* problem; // empty: usable
        int error;
    };
    const Case cases[] = {
        {"own", "", 0},
        {"missing", "", ENOENT},
        {"theirs", "belongs to another user (uid 65534)", EPERM},
        {"their link", "is a link to ", ELOOP},
        {"own link", "is a link to ", ELOOP},
        {"dangling", "is a link to nowhere", ELOOP},
        {"pipe", "is not a regular file", EINVAL},
        {"folder", "is not a regular file", 0},
    };
    for (const Case& c : cases) {
        const QString problem = OwnFile::problem(path(c.name));
        if (*c.problem)
            EXPECT_TRUE(problem.startsWith(c.problem)) << c.name << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << c.name << ": " << problem.toStdString();
        QString why;
        errno = 0;
        const int fd = OwnFile::open(path(c.name), O_RDONLY, 0600, &why);
        const int error = fd >= 0 ? 0 : errno;
        if (fd >= 0)
            ::close(fd);
        EXPECT_EQ(fd >= 0, QByteArray(c.name) == "own") << c.name << ": " << why.toStdString();
        if (c.error) {
            EXPECT_EQ(error, c.error) << c.name;
        }
    }
    // Made anew, a missing file is the user's own.
    QFile made(path("made"));
    EXPECT_TRUE(OwnFile::open(made, QIODevice::WriteOnly));
    made.close();
    EXPECT_TRUE(OwnFile::problem(path("made")).isEmpty());
    EXPECT_EQ(OtherUsersLinks::modeOf(path("made")), 0600);
}

// A settings or state file written through the save file where another
// user's link stands: the link is set aside (told once), the file it named
// is never opened or changed, and the user's file takes its own name.
TEST_F(OwnFileTest, ASaveOverAnotherUsersLinkSetsTheLinkAsideAndWritesNothingThroughIt)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    const QString theirs = othersFile("theirs", "theirs");
    const QString target = path("collections.json");
    ASSERT_TRUE(OtherUsersLinks::plant(target, theirs));
    const int told = OwnFile::setAsideThisRun().size();
    OpenWatch watch(theirs);
    ASSERT_TRUE(watch.isWatching());

    CheckedSaveFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
    file.write("the user's own");
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();

    EXPECT_EQ(watch.events(), 0);
    EXPECT_EQ(read(theirs), QByteArray("theirs"));
    EXPECT_TRUE(OwnFile::problem(target).isEmpty());
    EXPECT_EQ(read(target), QByteArray("the user's own"));
    const QStringList kept = QDir(folder.path()).entryList({"collections backup *.json"}, QDir::Files | QDir::System);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(QFileInfo(path(kept.first())).symLinkTarget(), theirs);
    ASSERT_EQ(OwnFile::setAsideThisRun().size(), told + 1);
    EXPECT_TRUE(OwnFile::setAsideThisRun().last().startsWith(target + " is a link to " + theirs + "; it was set aside as "))
        << OwnFile::setAsideThisRun().last().toStdString();

    // A file the user chose follows the user's own links as ever.
    write(path("chosen"), "old");
    ASSERT_EQ(::symlink(QFile::encodeName(path("chosen")).constData(), QFile::encodeName(path("chosen link")).constData()), 0);
    CheckedSaveFile chosen(path("chosen link"));
    chosen.setChosenByUser();
    ASSERT_TRUE(chosen.open(QIODevice::WriteOnly));
    chosen.write("new");
    ASSERT_TRUE(chosen.commit());
    EXPECT_EQ(read(path("chosen")), QByteArray("new"));
}

// Each way the program's own files are opened through the rule writes what
// QFile's own open of that mode would.
TEST_F(OwnFileTest, EachOpenModeWritesAsQFileWould)
{
    struct Case {
        const char* name;
        QIODevice::OpenMode mode;
        bool exists;
        bool opens;
        QByteArray after;
    };
    const Case cases[] = {
        {"append to a log", QIODevice::Append | QIODevice::Text, true, true, "old new"},
        {"append makes a missing log", QIODevice::Append, false, true, " new"},
        {"write truncates", QIODevice::WriteOnly, true, true, " new"},
        {"new only refuses an existing file", QIODevice::NewOnly, true, false, "old"},
        {"new only makes a missing file", QIODevice::NewOnly, false, true, " new"},
        {"read-write keeps the rest", QIODevice::ReadWrite | QIODevice::ExistingOnly, true, true, " new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = path(QString::fromLatin1(c.name));
        if (c.exists)
            write(name, "old");
        QFile file(name);
        ASSERT_EQ(OwnFile::open(file, c.mode), c.opens);
        if (c.opens) {
            EXPECT_EQ(file.write(" new"), 4);
            file.close();
        }
        EXPECT_EQ(read(name), c.after);
    }
}
