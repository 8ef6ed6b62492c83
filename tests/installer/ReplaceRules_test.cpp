#include "ReplaceRules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

TEST(ReplaceRules, AVersionIsItsPartsInFourDigitsEach)
{
    const struct {
        const char* version;
        quint64 number;
    } cases[] = {
        {"7.1", 70001},        // 7 and 0001
        {"2.5", 20005},        // 2 and 0005
        {"1.0", 10000},        // 1 and 0000
        {"1.0.0", 100000000},  // 1, 0000 and 0000
        {"7", 7},
        {"x.3", 3},            // an unreadable part counts 0: 0000 and 0003
        {"7.1b", 70001},       // the leading digits of a part
        {"", 0},
        {"1.2.3.4.5", 1000200030004}, // the fifth part is left out
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceRules::versionNumber(c.version), c.number) << c.version;
}

TEST(ReplaceRules, ABundleIsReplacedByOneAtLeastAsNew)
{
    const std::optional<QString> none;
    const struct {
        std::optional<QString> source;
        std::optional<QString> installed;
        bool replace;
    } cases[] = {
        {QString("7.1"), none, true},              // what is there carries no version
        {none, QString("7.1"), false},             // the new one carries none
        {none, none, true},
        {QString("7.1"), QString("7.0"), true},
        {QString("7.1"), QString("7.1"), true},    // the same version is replaced
        {QString("7.1"), QString("7.1.0"), true},  // missing parts count 0
        {QString("7.0"), QString("7.1"), false},
        {QString("7.10"), QString("7.9"), true},   // parts compare as numbers
        // More parts are not newer: 1.0.0 is older than 2.5, though its
        // joined number (100000000) is larger than 2.5's (20005).
        {QString("1.0.0"), QString("2.5"), false},
        {QString("2.5"), QString("1.0.0"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceRules::okToInstallByVersion(c.source, c.installed), c.replace)
            << c.source.value_or("none").toStdString() << " over " << c.installed.value_or("none").toStdString();
}

void setTime(const QString& path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

void makeFile(const QString& path, time_t seconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    setTime(path, seconds);
}

TEST(ReplaceRules, AnItemIsReplacedByOneNotOlder)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    makeFile(d + "/new", 2000000000);
    makeFile(d + "/old", 1000000000);
    makeFile(d + "/same", 2000000000);
    QDir().mkdir(d + "/empty");
    QDir().mkdir(d + "/full");
    makeFile(d + "/full/a", 1000000000);
    setTime(d + "/full", 2100000000);
    QFile::link(d + "/nowhere", d + "/dangling");
    setTime(d + "/dangling", 2100000000);
    const struct {
        const char* source;
        const char* installed;
        bool replace;
    } cases[] = {
        {"new", "missing", true},      // nothing in place
        {"old", "empty", true},        // an empty folder, whatever its time
        {"new", "full", false},        // a folder with entries, newer than the source
        {"new", "old", true},
        {"new", "same", true},         // not earlier: replaced
        {"old", "new", false},
        {"new", "dangling", false},    // a dangling link is something in place, with its own time
        {"missing", "old", false},     // a source without a time cannot be said to be newer
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceRules::okToInstallByModificationTime(d + "/" + c.source, d + "/" + c.installed), c.replace)
            << c.source << " over " << c.installed;
}

} // namespace
