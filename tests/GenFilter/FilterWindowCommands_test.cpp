// Command files handed to the window: hostile files are refused before
// anything runs, profiles are installed only once the user agreed, and a
// command whose component is not built leaves its file where it is.
#include "CollectionManager.h"
#include "CommandFile.h"
#include "LensProfileManager.h"
#include "LumivaneWindow.h"
#include "SettledImport.h"
#include "VirtualPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file is complete on disk when this returns, since leaving scope closes it. A failed open
// ends only this helper; the calling test goes on with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(CommandFile, HostileFilesAreRefusedWithTheirReason)
{
    struct Case
    {
        QByteArray bytes;
        CommandFile::Command command;
        const char* reason;
    };
    // Parsing judges the command's name, not its payload: "importCameraProfile" passes with
    // nothing else beside it. Names match by exact case, so "migrate" is accepted and "Migrate" is
    // unknown. An array that parses is told apart from broken JSON.
    const Case cases[] = {
        { R"({"command": "migrate", "bookmarks": []})", CommandFile::Migrate, "" },
        { R"({"command": "importLensProfile", "lensProfile": ""})", CommandFile::ImportLensProfile, "" },
        { R"({"command": "importCameraProfile"})", CommandFile::ImportCameraProfile, "" },
        { R"({"command": "importSmartCollection"})", CommandFile::ImportSmartCollection, "" },
        { "", CommandFile::None, "no JSON" },
        { "[1, 2", CommandFile::None, "no JSON" },
        { "[\"command\", \"migrate\"]", CommandFile::None, "no object" },
        { R"({"bookmarks": ["/"]})", CommandFile::None, "names no command" },
        { R"({"command": 7})", CommandFile::None, "names no command" },
        { R"({"command": "formatDisk"})", CommandFile::None, "\"formatDisk\" is unknown" },
        { R"({"command": "Migrate"})", CommandFile::None, "unknown" },
    };
    for (const Case& c : cases) {
        const CommandFile file = CommandFile::parse(c.bytes);
        EXPECT_EQ(file.command(), c.command) << c.bytes.constData();
        EXPECT_TRUE(file.error().contains(QLatin1String(c.reason))) << file.error().toStdString();
        // Validity and an empty error text must agree, for accepted and refused rows alike.
        EXPECT_EQ(file.isValid(), file.error().isEmpty());
    }

    // A file beyond the bound is not even parsed.
    QTemporaryDir dir;
    const QString huge = dir.filePath("huge.lumivaneCommand");
    // The JSON is well formed and its command known, so only the size can cause the refusal: 49
    // bytes before the filling and 2 after it put the file 51 bytes over the bound.
    QByteArray bytes = R"({"command": "importLensProfile", "lensProfile": ")";
    bytes += QByteArray(CommandFile::MostBytes, 'A');
    bytes += "\"}";
    writeFile(huge, bytes);
    const CommandFile refused = CommandFile::read(huge);
    EXPECT_FALSE(refused.isValid());
    EXPECT_TRUE(refused.error().contains("larger than 8388608 bytes")) << refused.error().toStdString();
    EXPECT_TRUE(CommandFile::read(dir.filePath("missing.lumivaneCommand")).error().contains("cannot be read"));
}

// The catalog program's window with every question answered by the test.
class WindowCommands : public ::testing::Test
{
protected:
    // The hooks are set before Init, so that whatever it asks or reports already reaches the test.
    void SetUp() override
    {
        // The answer is read when the question comes, so a test can change it between two
        // commands.
        window.setQuestionAsker([this](const QString& title, const QString& text) {
            questions << title + ": " + text;
            return answer;
        });
        // Warnings and information share one list; titles such as "Import Failed" and "Import
        // Successful" tell them apart.
        window.setWarningShower([this](const QString& title, const QString& text) { notes << title + ": " + text; });
        window.setInformationShower(
            [this](const QString& title, const QString& text) { notes << title + ": " + text; });
        // Counts how often a restart is offered and declines each time, so the test can go on with
        // the same window.
        window.setRestartQuestion([this] {
            ++restarts;
            return false;
        });
        window.setBackgroundWork({});
        window.Init();
    }

    // The base name matters: the lens profile test finds it again in the question and in the
    // installed file's name. Reusing a name overwrites the earlier command file.
    QString command(const QString& name, const QJsonObject& object)
    {
        const QString path = dir.filePath(name + ".lumivaneCommand");
        writeFile(path, QJsonDocument(object).toJson());
        return path;
    }

    QTemporaryDir dir;
    LumivaneWindow window{ nullptr, nullptr };
    QStringList questions;
    QStringList notes;
    bool answer = true;
    int restarts = 0;
};

// The catalog program's window has its Folders panel: a migration whose
// folders are all gone spends its command and takes nothing else over, not
// even its collections or keywords, and asks nothing.
TEST_F(WindowCommands, AMigrationWhoseFoldersAreAllMissingOnlySpendsItsCommand)
{
    // The confirmer would agree, so a count of zero means that the migration ended before asking,
    // not that it was refused.
    int reports = 0;
    window.setMigrationConfirmer([&reports](const QStringList&, const QSet<VirtualPath>&) {
        ++reports;
        return true;
    });
    const QString keywords = dir.filePath("keywords.txt");
    // The keyword file really exists, so its being left alone comes from the missing bookmark
    // folder and not from a bad path.
    writeFile(keywords, "Places\n\tRome\n");
    const QString path = command("Old Catalog",
                                 { { "command", "migrate" },
                                   { "bookmarks", QJsonArray{ dir.filePath("gone") } },
                                   { "collectionRoot", QJsonObject{ { "collections", QJsonArray{ "Archive" } } } },
                                   { "keywordFilePath", keywords } });
    // The import still counts as done: the step is not passed over and its command file is
    // deleted, while the keyword file it points to stays.
    EXPECT_TRUE(importAndSettle(window, { path }));
    EXPECT_FALSE(window.passedOverSteps().contains("migrate"));
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(keywords));
    ASSERT_NE(window.collectionManager(), nullptr);
    EXPECT_FALSE(window.collectionManager()->containsCollection(
        VirtualPath(VirtualPath::CollectionScheme, QStringList{ "Archive" })));
}

TEST_F(WindowCommands, ALensProfileIsInstalledOnlyOnceTheUserAgreed)
{
    const QByteArray profile =
        "<lensdatabase><lens><maker>Mine</maker><model>Mine 28mm f/2.8</model></lens></lensdatabase>";
    const QString path = command("My Lens", { { "command", "importLensProfile" },
                                              { "lensProfile", QString::fromLatin1(profile.toBase64()) } });
    const QString installed = LensProfileManager::userLensProfilesFolder() + "/My Lens.xml";
    // This folder does not belong to the test's temporary directory, so a file left by an earlier
    // run could still be there and would fail the check after the refusal.
    QFile::remove(installed);

    // A refusal writes nothing and offers no restart. The command file stays usable, as the same
    // path is run again below.
    answer = false;
    runCommandAndSettle(window, path);
    EXPECT_EQ(questions, QStringList{ "Install Lens Profile: Install the lens profile \"My Lens\"?" });
    EXPECT_FALSE(QFileInfo::exists(installed));
    EXPECT_EQ(restarts, 0);

    answer = true;
    // Without this the question from the refused run would be counted again.
    questions.clear();
    runCommandAndSettle(window, path);
    EXPECT_EQ(questions.size(), 1);
    QFile written(installed);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The installed file holds the decoded bytes, exactly those that went into the base64 text.
    EXPECT_EQ(written.readAll(), profile);
    EXPECT_EQ(restarts, 1);

    // A profile that is no lens database is refused and nothing is replaced.
    const QString broken = command("My Lens", { { "command", "importLensProfile" },
                                                { "lensProfile", QString::fromLatin1(QByteArray("<x").toBase64()) } });
    runCommandAndSettle(window, broken);
    // Still the one restart offered for the agreed install; a refused profile adds none.
    EXPECT_EQ(restarts, 1);
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_TRUE(notes.last().startsWith("Import Failed: The lens profile \"My Lens\" was not installed")) <<
        notes.last().toStdString();
    // The first readAll left the position at the end, so without going back the comparison would
    // get no bytes.
    written.seek(0);
    EXPECT_EQ(written.readAll(), profile);
    QFile::remove(installed);
}

TEST_F(WindowCommands, ACameraProfileWithoutTheProfileManagerIsNotInstalled)
{
    // The file name climbs two folders up, and the check below looks at the place it leads to from
    // the temporary directory.
    const QString path = command("Portrait", { { "command", "importCameraProfile" },
                                               { "cameraProfile", "AAEC" },
                                               { "dcpFilename", "../../evil.dcp" },
                                               { "dcp", "SUkq" } });
    runCommandAndSettle(window, path);
    // The step is passed over before the user is asked, although the answer would have been yes.
    EXPECT_TRUE(window.passedOverSteps().contains("importCameraProfile"));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("../../evil.dcp")));
    EXPECT_EQ(restarts, 0);
}

TEST_F(WindowCommands, ASmartCollectionIsAddedAndAPlainOneRefused)
{
    CollectionManager* collections = window.collectionManager();
    ASSERT_NE(collections, nullptr);
    // The text holds a collection name and, after the semicolon, a condition. The message and the
    // lookup use "Imported Best" from this text, not "Best" from the file name.
    const QString smart = command("Best", { { "command", "importSmartCollection" },
                                            { "smartCollection", "coll:||Imported Best;?:/stars>3|" } });
    runCommandAndSettle(window, smart);
    EXPECT_TRUE(collections->containsCollection(VirtualPath(QStringLiteral("coll:||Imported Best;?:/stars>3|"))));
    EXPECT_EQ(notes, QStringList{ "Import Successful: Smart Collection 'Imported Best' successfully imported." });
    // Not deleted: the file may be handed to another catalog.
    EXPECT_TRUE(QFileInfo::exists(smart));

    // A collection without a condition, an empty text and a text that is no collection path all
    // end in the same message, which names the command file by its full path.
    for (const QString& text : { QString("coll:||Plain|"), QString(), QString("no path at all") }) {
        // Cleared for each text, so that comparing with a list of one proves exactly one message
        // per command.
        notes.clear();
        const QString plain = command("Plain", { { "command", "importSmartCollection" }, { "smartCollection", text } });
        runCommandAndSettle(window, plain);
        EXPECT_EQ(notes, QStringList{ "Import Failed: No Smart Collection found in file '" + plain + "'." })
            << text.toStdString();
    }
}

} // namespace
