/*
 * Writes small settings files into a temporary home, runs them through a SettingsRouter, and
 * checks where copies land and which texts the user would see. The fixture stores a user folder in
 * the settings of three programs, and route() drops a file into a download folder and processes it
 * with callbacks that record questions and messages. Tests then compare file contents, message
 * lists or whole directory listings with what they expect. The recorded lists grow over a test, so
 * a test that routes several files clears the messages between steps.
 */
#include "SettingsRouter.h"
#include "SettingsTargets.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>

namespace {

// A file that cannot be opened reads as empty, so comparing the result with a non-empty preset
// also fails when the file is missing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper alone: after a failed open the test is marked failed, but
// the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Both texts go into the JSON unescaped, so a caller that wants a backslash in the parsed value
// must pass it already escaped for JSON.
QByteArray preset(const QString& set, const QString& filter)
{
    return QStringLiteral(R"([{"header": {"set": "%1", "filter": "%2"}}])").arg(set, filter).toUtf8();
}

// Hidden entries are included so that a stray dot folder shows up too. Links are listed but not
// entered, and sorting makes two listings comparable, since the iterator promises no order.
QStringList tree(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

class SettingsRouterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // canonicalFilePath() gives an empty string for a path that does not exist, so it is
        // applied to the home folder, which does, and the rest is appended afterwards.
        users = QFileInfo(home.path()).canonicalFilePath() + "/Pictures/Lumivane";
        QDir().mkpath(users);
        // Each QSettings is a temporary that is destroyed, and so written out, at the end of its
        // statement, before a router looks for the user folder.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Lumivane Software", "lumivanex7")
            .setValue("User Folder", users);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brackenfold", "lumivanex5")
            .setValue("User Folder", users);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Lumivane Software", "amplon3")
            .setValue("User Folder", users);
        incoming = home.path() + "/Downloads";
    }

    // Every call makes a new router, but questions and messages belong to the fixture and add up
    // over calls. The answer is read when the question is asked, so a test can change it between
    // two calls.
    bool route(const QString& name, const QByteArray& bytes)
    {
        writeFile(incoming + "/" + name, bytes);
        SettingsRouter router([this](const QString& q) { questions << q; return answer; },
                              [this](SettingsRouter::Tone, const QString& text) { messages << text; });
        return router.process(incoming + "/" + name);
    }

    // GoogleTest builds a new fixture for each test, so no folder path, answer or recorded text
    // carries over from one test to the next.
    TemporaryHome home;
    QString users;
    QString incoming;
    bool answer = true;
    QStringList questions;
    QStringList messages;
};

TEST_F(SettingsRouterTest, APresetGoesToItsSetAndFilterAndIntoTheNewestVersionFolder)
{
    // Only the X8 folder exists beforehand; the X7 one has to be made by the import. Both copies
    // keep the original bytes, so the set name inside still says X7 in the X8 folder.
    QDir().mkpath(users + "/Lumivane Software/Lumivane X8/Lumivane");
    ASSERT_TRUE(route("Look.r1o", preset("Lumivane X7", "Lumivane")));
    EXPECT_EQ(readFile(users + "/Lumivane Software/Lumivane X7/Lumivane/Look.r1o"), preset("Lumivane X7", "Lumivane"));
    EXPECT_EQ(readFile(users + "/Lumivane Software/Lumivane X8/Lumivane/Look.r1o"), preset("Lumivane X7", "Lumivane"));
    EXPECT_EQ(messages, QStringList({"The setting was successfully imported to '" + users +
                                         "/Lumivane Software/Lumivane X7/Lumivane'",
                                     "The setting was successfully imported to '" + users +
                                         "/Lumivane Software/Lumivane X8/Lumivane'"}));
}

// The newest version folder is looked for after the file's own folder is
// made: a preset of X7 where only an X6 folder exists yet lands in X7 alone.
TEST_F(SettingsRouterTest, AnOlderVersionFolderGetsNoCopyWhenTheSetsOwnFolderIsNew)
{
    QDir().mkpath(users + "/Lumivane Software/Lumivane X6/Lumivane");
    ASSERT_TRUE(route("Look.r1o", preset("Lumivane X7", "Lumivane")));
    EXPECT_TRUE(QFile::exists(users + "/Lumivane Software/Lumivane X7/Lumivane/Look.r1o"));
    EXPECT_FALSE(QFile::exists(users + "/Lumivane Software/Lumivane X6/Lumivane/Look.r1o"));
    // A single message shows that the second step added nothing: with X7 just made, 7 is the
    // highest version and its folder already has the file.
    EXPECT_EQ(messages, QStringList{"The setting was successfully imported to '" + users +
                                    "/Lumivane Software/Lumivane X7/Lumivane'"});
}

TEST_F(SettingsRouterTest, OlderSetsAndTheSisterProgramGoUnderTheFormerCompany)
{
    // X5: first under Brackenfold, then into the newest Lumivane X<n> (none here).
    ASSERT_TRUE(route("Old.r1o", preset("Lumivane X5", "Lumivane")));
    EXPECT_TRUE(QFile::exists(users + "/Brackenfold/Lumivane X5/Lumivane/Old.r1o"));
    // "Lumivane X7 Beta" does not match "^Lumivane X(\d+)$"; the second step still runs.
    // Its own store names no user folder: the XDG data folder serves.
    const QString beta = SettingsTargets::userAppDataPath("Lumivane X7 Beta");
    EXPECT_EQ(beta, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // Without this folder the second step would have no target under the beta's root; with it, one
    // import leaves two copies.
    QDir().mkpath(beta + "/Lumivane Software/Lumivane X7/Lumivane");
    ASSERT_TRUE(route("Beta.r1o", preset("Lumivane X7 Beta", "Lumivane")));
    EXPECT_TRUE(QFile::exists(beta + "/Brackenfold/Lumivane X7 Beta/Lumivane/Beta.r1o"));
    EXPECT_TRUE(QFile::exists(beta + "/Lumivane Software/Lumivane X7/Lumivane/Beta.r1o"));
    messages.clear();
    // The same routing is expected from an XML file that carries set and filter as attributes. The
    // messages were cleared just before, so the count below covers this import alone.
    ASSERT_TRUE(route("Sharp.r1o", R"(<settings><setting set="Amplon 3" filter="Amplon"/></settings>)"));
    EXPECT_TRUE(QFile::exists(users + "/Brackenfold/Amplon 3/Amplon/Sharp.r1o"));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(SettingsTargets::settingsApplicationName("Lumivane X7"), "lumivanex7");
    EXPECT_EQ(SettingsTargets::companyFor("Lumivane X5"), "Brackenfold");
}

TEST_F(SettingsRouterTest, ReplacingAsksAndANoKeepsTheFile)
{
    const QString target = users + "/Lumivane Software/Lumivane X7/Lumivane/Look.r1o";
    writeFile(target, "the user's own");
    // The existing file is read-only, so the accepted replacement further down must work even
    // where the target cannot be opened for writing.
    QFile::setPermissions(target, QFileDevice::ReadOwner);
    answer = false;
    // Declining the replacement still counts as success: process() returns true and the message
    // tells that the file was kept.
    ASSERT_TRUE(route("Look.r1o", preset("Lumivane X7", "Lumivane")));
    EXPECT_EQ(questions, QStringList{"The file 'Look.r1o' already exists. Would you like to replace it?"});
    EXPECT_EQ(readFile(target), "the user's own");
    const QString folder = users + "/Lumivane Software/Lumivane X7/Lumivane";
    EXPECT_EQ(messages, QStringList{"The file 'Look.r1o' already in '" + folder + "' was kept; nothing was imported there."});
    answer = true;
    messages.clear();
    ASSERT_TRUE(route("Look.r1o", preset("Lumivane X7", "Lumivane")));
    EXPECT_EQ(readFile(target), preset("Lumivane X7", "Lumivane"));
    EXPECT_EQ(messages, QStringList({"The setting was successfully imported to '" + folder + "'",
                                     "It replaced the file 'Look.r1o' that was there."}));
    // Opened where it already lies: nothing to do, nothing said.
    messages.clear();
    // route() would first write a separate source file into the download folder, so a router is
    // made here to process the target path itself.
    SettingsRouter router([](const QString&) { return true; },
                          [this](SettingsRouter::Tone, const QString& text) { messages << text; });
    EXPECT_TRUE(router.process(target));
    EXPECT_TRUE(messages.isEmpty());
}

// The set and filter come from the file: they may name one folder each,
// never a way out of the user folder.
TEST_F(SettingsRouterTest, SetAndFilterTextsThatWouldLeaveTheUserFolderAreRefused)
{
    // Backslashes pass through two parsers: "a\\\\b" in C++ is a\\b in the JSON and a\b once
    // parsed, while "tab\\there" ends up with a real tab character.
    const struct {
        const char* set;
        const char* filter;
    } cases[] = {
        {"Lumivane X7", "../../.config/autostart"},
        {"Lumivane X7", ".."},
        {"Lumivane X7", "a/b"},
        {"Lumivane X7", "a\\\\b"},
        {"Lumivane X7", ".hidden"},
        {"Lumivane X7", "tab\\there"},
        {"../..", "Lumivane"},
        {"Lumivane X7/../../..", "Lumivane"},
        {"/etc", "cron.d"},
        {".Lumivane X7", "Lumivane"},
    };
    // The listing covers the whole home, not just the user folder, so that a file landing beside
    // it is noticed. The download folder does not exist yet.
    const QStringList before = tree(home.path());
    for (const auto& c : cases) {
        messages.clear();
        EXPECT_FALSE(route("Bad.r1o", preset(c.set, c.filter))) << c.set << " / " << c.filter;
        EXPECT_EQ(messages, QStringList{"The file names a set or filter that is not a plain folder name. "
                                        "Nothing was imported."})
            << c.set << " / " << c.filter;
    }
    // route() itself makes the download folder and the source file, so these two are taken out
    // before comparing.
    QStringList after = tree(home.path());
    after.removeAll(incoming);
    after.removeAll(incoming + "/Bad.r1o");
    EXPECT_EQ(after, before);
}

// A link on the way that leads out of the user folder, however high up
// (the company folder, before anything below it exists) or low down:
// nothing is made or copied anywhere, and the message names the link and
// where it leads. A link that stays inside the user folder is followed.
TEST_F(SettingsRouterTest, AFolderLinkedOutOfTheUserFolderIsRefusedBeforeAnythingIsMade)
{
    const QString outside = home.path() + "/outside";
    // The link moves one level down in each pass: company folder, set folder, filter folder.
    for (const QString& linked : {users + "/Lumivane Software", users + "/Lumivane Software/Lumivane X7",
                                 users + "/Lumivane Software/Lumivane X7/Lumivane"}) {
        QDir(users).removeRecursively();
        QDir(outside).removeRecursively();
        QDir().mkpath(outside);
        // Only the parent is made, because a real folder at the linked path would keep the link
        // from being created.
        QDir().mkpath(QFileInfo(linked).path());
        ASSERT_TRUE(QFile::link(outside, linked));
        // Removing the previous pass's download folder keeps it out of the first listing, matching
        // its removal from the second.
        QDir(incoming).removeRecursively();
        const QStringList before = tree(home.path());
        messages.clear();
        EXPECT_FALSE(route("Look.r1o", preset("Lumivane X7", "Lumivane"))) << linked.toStdString();
        EXPECT_TRUE(QDir(outside).isEmpty()) << linked.toStdString();
        QStringList after = tree(home.path());
        after.removeAll(incoming);
        after.removeAll(incoming + "/Look.r1o");
        EXPECT_EQ(after.join('\n').toStdString(), before.join('\n').toStdString()) << linked.toStdString();
        // The first line names the full destination whichever level is linked; only the reason
        // names the link.
        EXPECT_EQ(messages.join('\n'), "Failed to copy to directory '" + users +
                                            "/Lumivane Software/Lumivane X7/Lumivane'\nWhy: the folder '" + linked + "' is a link to '" + outside +
                  "', outside the user folder '" + users + "'.");
    }
    // This also clears the outward link left by the last pass. The filter folder is not made here,
    // so the import has to create it through the inward link.
    QDir(users).removeRecursively();
    QDir().mkpath(users + "/Elsewhere");
    QDir().mkpath(users + "/Lumivane Software");
    ASSERT_TRUE(QFile::link(users + "/Elsewhere", users + "/Lumivane Software/Lumivane X7"));
    EXPECT_TRUE(route("Look.r1o", preset("Lumivane X7", "Lumivane")));
    EXPECT_TRUE(QFile::exists(users + "/Elsewhere/Lumivane/Look.r1o"));
}

TEST_F(SettingsRouterTest, AFileThatIsNoSettingsFileGetsTheWarningAndANoteNamingIt)
{
    // Joining the messages makes the check independent of whether the warning and the note arrive
    // as one text or two.
    EXPECT_FALSE(route("notes.r1o", "notes about a shoot"));
    EXPECT_EQ(messages.join('\n'), "The file could not be read. It may not be a proper settings file.\nNot imported: " +
                                        incoming + "/notes.r1o");
}

} // namespace
