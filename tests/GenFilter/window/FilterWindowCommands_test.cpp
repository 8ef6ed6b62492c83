// Command files handed to the window: hostile files are refused before
// anything runs, profiles are installed only once the user agreed, and a
// command whose component is not built leaves its file where it is.
#include "CameraProfileFiles.h"
#include "CollectionManager.h"
#include "ChildProcess.h"
#include "CommandFile.h"
#include "DialogAnswerer.h"
#include "LvMessageBox.h"
#include "LensProfileManager.h"
#include "LumivaneWindow.h"
#include "NoticeTexts.h"
#include "SettledImport.h"
#include "TestCameraProfiles.h"
#include "TestGraphicsApplication.h"
#include "VirtualPath.h"
#include "WaitFor.h"
#include "WhenModal.h"

#include <QDir>
#include <QFileDialog>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QAbstractButton>
#include <QPushButton>
#include <QLineEdit>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs command files first through CommandFile alone and then through a LumivaneWindow whose
// prompts the test answers. The WindowCommands fixture writes a JSON command into a temporary
// folder and hands it to the window. It then compares the questions and notes it recorded, the
// restart count, and the files or collections left behind. Those records grow until a test clears
// them, so a test that runs several commands resets them in between. Installed profiles land in
// the folders the profile managers name, not in the temporary one, so the install tests delete
// their targets themselves. The overwrite and packaging tests go through real dialogs instead of
// the recorded answers.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed assertion returns from this helper alone: the test is marked failed, but its body
    // carries on after the call.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file closes at the end of this scope, which flushes the bytes, so the path can be handed
    // to the window as soon as the helper returns.
    file.write(bytes);
}

TEST(CommandFile, HostileFilesAreRefusedWithTheirReason)
{
    struct Case
    {
        QByteArray bytes;
        CommandFile::Command command;
        // A fragment looked for inside the error text, so the wording around it may change without
        // touching the table.
        const char* reason;
    };
    // The bad rows follow the stages of a refusal: text that does not parse, JSON whose top level
    // is an array, an object whose command is absent or not a string (7), and a name that is not
    // known. Names match by exact case, so "migrate" passes and "Migrate" does not. A missing
    // payload is no parse error: importCameraProfile without any profile is still a valid command
    // here.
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
        // Ties the two accessors together for good and bad rows alike: a command is valid exactly
        // when it carries no error.
        EXPECT_EQ(file.isValid(), file.error().isEmpty());
    }

    // A file beyond the bound is not even parsed.
    QTemporaryDir dir;
    const QString huge = dir.filePath("huge.lumivaneCommand");
    QByteArray bytes = R"({"command": "importLensProfile", "lensProfile": ")";
    // The filler alone is as long as the bound, so the JSON around it pushes the file just past
    // it. The text stays well-formed, which leaves size as the reason for the refusal.
    bytes += QByteArray(CommandFile::MostBytes, 'A');
    bytes += "\"}";
    writeFile(huge, bytes);
    const CommandFile refused = CommandFile::read(huge);
    EXPECT_FALSE(refused.isValid());
    EXPECT_TRUE(refused.error().contains("larger than 8388608 bytes")) << refused.error().toStdString();
    // A file that cannot be opened comes back as an invalid command with an error, the same way as
    // bad content.
    EXPECT_TRUE(CommandFile::read(dir.filePath("missing.lumivaneCommand")).error().contains("cannot be read"));
}

// The catalog program's window with every question answered by the test.
class WindowCommands : public ::testing::Test
{
protected:
    // The handlers are set before Init, so a prompt raised during initialization would reach them
    // as well.
    void SetUp() override
    {
        // Reads the answer member at the moment of the question, so a test can change its mind
        // between two runs of the same window.
        window.setQuestionAsker([this](const QString& title, const QString& text) {
            questions << title + ": " + text;
            return answer;
        });
        // Warnings and information share one list; the title in front, such as "Import Failed" or
        // "Import Successful", tells them apart.
        window.setWarningShower([this](const QString& title, const QString& text) { notes << title + ": " + text; });
        window.setInformationShower(
            [this](const QString& title, const QString& text) { notes << title + ": " + text; });
        // Declines the restart so that the test process keeps running; the counter shows that the
        // window asked.
        window.setRestartQuestion([this] {
            ++restarts;
            return false;
        });
        window.setBackgroundWork({});
        window.Init();
    }

    // The name matters beyond the path: the window takes a profile's title from it, so "My
    // Lens.lumivaneCommand" asks about "My Lens". Calling this again with the same name replaces
    // the earlier file.
    QString command(const QString& name, const QJsonObject& object)
    {
        const QString path = dir.filePath(name + ".lumivaneCommand");
        writeFile(path, QJsonDocument(object).toJson());
        return path;
    }

    // The "Portrait" profile of a Nikon D1 and its DCP, in an import command.
    static QByteArray portraitDcp() { return CameraProfileFiles::dcpBytes("Nikon D1", "Adobe Standard"); }
    QString portraitProfileCommand()
    {
        // JSON strings cannot carry raw bytes, so profile and DCP travel as base64, which is plain
        // ASCII and survives fromLatin1 unchanged.
        const QString profile = QString::fromLatin1(
            CameraProfileFiles::profileXml({ { "Nikon", "D1" } }, "Nikon D1", "Adobe Standard").toBase64());
        return command("Portrait", { { "command", "importCameraProfile" },
                                     { "cameraProfile", profile },
                                     { "dcpFilename", "Nikon_D1.dcp" },
                                     { "dcp", QString::fromLatin1(portraitDcp().toBase64()) } });
    }

    // Declared before the window and therefore destroyed after it, so the command files outlive
    // the window that was given them.
    QTemporaryDir dir;
    LumivaneWindow window{ nullptr, nullptr };
    QStringList questions;
    QStringList notes;
    bool answer = true;
    int restarts = 0;
};

// The catalog program's window has its Folders panel: a migration whose
// folders are all gone takes nothing over, not even its collections or
// keywords, asks nothing and keeps its command for when they are back.
TEST_F(WindowCommands, AMigrationWhoseFoldersAreAllMissingTakesNothingAndKeepsItsCommand)
{
    int reports = 0;
    // Would agree to the migration if it were asked, so a count of 0 shows that the missing
    // folders stopped it earlier.
    window.setMigrationConfirmer([&reports](const QStringList&, const QSet<VirtualPath>&) {
        ++reports;
        return true;
    });
    const QString keywords = dir.filePath("keywords.txt");
    writeFile(keywords, "Places\n\tRome\n");
    // The one bookmark points at a folder that was never created, while the collection and the
    // keyword file are usable. Anything taken over would therefore show that the folder check came
    // too late.
    const QString path = command("Old Catalog",
                                 { { "command", "migrate" },
                                   { "bookmarks", QJsonArray{ dir.filePath("gone") } },
                                   { "collectionRoot", QJsonObject{ { "collections", QJsonArray{ "Archive" } } } },
                                   { "keywordFilePath", keywords } });
    // True means that the command file was accepted for handling, not that the migration ran; the
    // notice below reports the refusal.
    EXPECT_TRUE(importAndSettle(window, { path }));
    // The step is not listed as passed over, so the refusal comes from the folders and not from an
    // absent component.
    EXPECT_FALSE(window.passedOverSteps().contains("migrate"));
    EXPECT_EQ(reports, 0);
    ASSERT_NE(window.notificationManager(), nullptr);
    EXPECT_EQ(shownNoticeTexts(*window.notificationManager()),
              QStringList{ "Old Catalog.lumivaneCommand was not run: none of its folders exists" });
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(keywords));
    ASSERT_NE(window.collectionManager(), nullptr);
    EXPECT_FALSE(window.collectionManager()->containsCollection(
        VirtualPath(VirtualPath::CollectionScheme, QStringList{ "Archive" })));
}

// Three runs build on each other: a no that must leave nothing, a yes that installs, and a broken
// profile under the same name that must not replace the installed one.
TEST_F(WindowCommands, ALensProfileIsInstalledOnlyOnceTheUserAgreed)
{
    const QByteArray profile =
        "<lensdatabase><lens><maker>Mine</maker><model>Mine 28mm f/2.8</model></lens></lensdatabase>";
    const QString path = command("My Lens", { { "command", "importLensProfile" },
                                              { "lensProfile", QString::fromLatin1(profile.toBase64()) } });
    const QString installed = LensProfileManager::userLensProfilesFolder() + "/My Lens.xml";
    // A copy left by an interrupted run would make the check after the refusal fail.
    QFile::remove(installed);

    answer = false;
    runCommandAndSettle(window, path);
    EXPECT_EQ(questions, QStringList{ "Install Lens Profile: Install the lens profile \"My Lens\"?" });
    EXPECT_FALSE(QFileInfo::exists(installed));
    EXPECT_EQ(restarts, 0);

    answer = true;
    // Without this the question from the refused run would still be counted, giving 2 instead of
    // 1.
    questions.clear();
    runCommandAndSettle(window, path);
    EXPECT_EQ(questions.size(), 1);
    QFile written(installed);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), profile);
    EXPECT_EQ(restarts, 1);

    // A profile that is no lens database is refused and nothing is replaced.
    const QString broken = command("My Lens", { { "command", "importLensProfile" },
                                                { "lensProfile", QString::fromLatin1(QByteArray("<x").toBase64()) } });
    runCommandAndSettle(window, broken);
    // Still 1 from the successful run: a failed install asks for no restart.
    EXPECT_EQ(restarts, 1);
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_TRUE(notes.last().startsWith("Import Failed: The lens profile \"My Lens\" was not installed")) <<
        notes.last().toStdString();
    // The first readAll left the position at the end, so reading again without the seek would
    // return nothing.
    written.seek(0);
    EXPECT_EQ(written.readAll(), profile);
    QFile::remove(installed);
}

TEST_F(WindowCommands, ACameraProfileWithoutTheProfileManagerIsNotInstalled)
{
    // No CameraProfileManager exists in this test. The DCP name also climbs two folders up, so a
    // write that used it as given would land outside its target folder.
    const QString path = command("Portrait", { { "command", "importCameraProfile" },
                                               { "cameraProfile", "AAEC" },
                                               { "dcpFilename", "../../evil.dcp" },
                                               { "dcp", "SUkq" } });
    runCommandAndSettle(window, path);
    // The window records the step it could not carry out; the user is not asked about it.
    EXPECT_TRUE(window.passedOverSteps().contains("importCameraProfile"));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("../../evil.dcp")));
    EXPECT_EQ(restarts, 0);
}

// With the program's camera profiles present, the profile and its DCP are
// written only on a yes, and the window then asks for a restart.
TEST_F(WindowCommands, ACameraProfileIsInstalledOnlyOnceTheUserAgreed)
{
    CameraProfileManager profiles(QStringLiteral("window-commands"));
    // Built on profiles and declared after it, so it is destroyed first, while the manager still
    // exists.
    ProfilesInstalled installedProfiles(profiles);
    const QByteArray dcp = portraitDcp();
    const QString path = portraitProfileCommand();
    const QString folder = CameraProfileManager::userCameraProfileFolder();
    const QString installed = folder + "/Portrait.cameraProfile";
    // The DCP goes into a DCP subfolder under the name the command gives, while the profile beside
    // it is named after the command file.
    const QString installedDcp = folder + "/DCP/Nikon_D1.dcp";
    QFile::remove(installed);
    QFile::remove(installedDcp);

    answer = false;
    runCommandAndSettle(window, path);
    EXPECT_EQ(questions, QStringList{ "Install Camera Profile: Install the camera profile \"Portrait\"?" });
    EXPECT_FALSE(QFileInfo::exists(installed));
    EXPECT_FALSE(QFileInfo::exists(installedDcp));
    EXPECT_EQ(restarts, 0);

    answer = true;
    questions.clear();
    runCommandAndSettle(window, path);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(installed));
    EXPECT_EQ(CameraProfileFiles::readFile(installedDcp), dcp);
    EXPECT_EQ(restarts, 1);
    QFile::remove(installed);
    QFile::remove(installedDcp);
}

// Asked in real message boxes: the overwrite question has Yes as its
// default button, so Enter replaces the installed profile.
TEST_F(WindowCommands, TheCameraProfileOverwriteQuestionDefaultsToYes)
{
    CameraProfileManager profiles(QStringLiteral("window-commands"));
    ProfilesInstalled installedProfiles(profiles);
    const QByteArray dcp = portraitDcp();
    const QString path = portraitProfileCommand();
    const QString folder = CameraProfileManager::userCameraProfileFolder();
    const QString installed = folder + "/Portrait.cameraProfile";
    // Opening a file for writing does not create its folders, so both levels must exist before the
    // old profile is placed.
    ASSERT_TRUE(QDir().mkpath(folder + "/DCP"));
    writeFile(installed, "old");

    // Clears the fixture's recorder so that the window falls back to its own message boxes.
    window.setQuestionAsker({});
    QMap<QString, QMessageBox::StandardButton> defaults;
    // The answerer captures locals by reference, so the previous one is kept and put back before
    // the test ends.
    const auto previous = DialogAnswerer<LvMessageBox>::set([&](LvMessageBox& box) {
        // Recorded before any click, under the window title, so each question's default can be
        // looked up later.
        defaults.insert(box.windowTitle(), box.standardButton(box.defaultButton()));
        // The install question is answered yes; the overwrite one by its
        // default button, as Enter does.
        if (box.windowTitle() == QStringLiteral("Confirm Overwrite"))
            box.defaultButton()->click();
        else
            box.button(QMessageBox::Yes)->click();
    });
    runCommandAndSettle(window, path);
    DialogAnswerer<LvMessageBox>::set(previous);
    // The NoButton fallback makes the check fail as well when the overwrite question never
    // appeared.
    EXPECT_EQ(defaults.value(QStringLiteral("Confirm Overwrite"), QMessageBox::NoButton), QMessageBox::Yes);
    EXPECT_NE(CameraProfileFiles::readFile(installed), QByteArray("old"));
    EXPECT_EQ(CameraProfileFiles::readFile(folder + "/DCP/Nikon_D1.dcp"), dcp);
    QFile::remove(installed);
    QFile::remove(folder + "/DCP/Nikon_D1.dcp");
}

// Packaging a camera profile writes its command file beside it and shows
// that file in the file manager.
TEST_F(WindowCommands, APackagedCameraProfileIsShownInTheFileManager)
{
    CameraProfileManager profiles(QStringLiteral("window-commands"));
    ProfilesInstalled installedProfiles(profiles);
    QTemporaryDir source;
    ASSERT_TRUE(QDir().mkpath(source.filePath("DCP")));
    writeFile(source.filePath("Portrait.cameraProfile"),
              CameraProfileFiles::profileXml({ { "Nikon", "D1" } }, "Nikon D1", "Adobe Standard"));
    writeFile(source.filePath("DCP/Nikon_D1.dcp"), CameraProfileFiles::dcpBytes("Nikon D1", "Adobe Standard"));
    // No real file manager: the fallback opener only records what it got.
    QTemporaryDir tools;
    writeFile(tools.filePath("xdg-open"), "#!/bin/sh\nexit 0\n");
    // The script needs its executable bit to be found and run through PATH.
    QFile(tools.filePath("xdg-open")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Placed in front of the old PATH, so this script is found before a real xdg-open.
    qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
    static QStringList started;
    // The static list survives the test body, so lines from an earlier run in the same process
    // must go first.
    started.clear();
    ChildProcess::reportStartsTo([](const QString& line) { started << line; });

    const QString chosen = source.filePath("Portrait.cameraProfile");
    // No folder chosen before, and no desktop folder in the test's home: the
    // dialog starts in the home, with nothing in its file name box. The path
    // is typed into that box, as a user would: selectFile leaves the box
    // alone while it has the keyboard focus.
    QSettings().remove(QStringLiteral("window-commands"));
    // Arranged before PackageCameraProfile is called, because that call opens the dialog and does
    // not return until it is closed.
    whenModal<QFileDialog>([chosen](QFileDialog* dialog) {
        // "fileNameEdit" is the object name inside Qt's own file dialog; a native dialog would
        // have no such child.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QString());
        EXPECT_EQ(dialog->directory().path(), QDir::homePath());
        name->setText(chosen);
        // accept is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    auto* application = qobject_cast<TestGraphicsApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    application->setCameraProfileManager(&profiles);
    window.PackageCameraProfile();
    // The manager is a local of this test while the application lives on, so the pointer must not
    // stay set.
    application->setCameraProfileManager(nullptr);
    const QString commandFile = source.filePath("Portrait.lumivaneCommand");
    EXPECT_TRUE(QFileInfo::exists(commandFile));
    EXPECT_TRUE(waitFor([&] { return !started.isEmpty(); }));
    // The reporter and PATH are restored before the next ASSERT, which would leave the test early
    // and let both leak into later tests.
    ChildProcess::reportStartsTo(nullptr);
    qputenv("PATH", path);
    ASSERT_FALSE(started.isEmpty());
    // Either form is accepted: the URL of the file itself, or a command that opens the folder
    // holding it.
    EXPECT_TRUE(started.last().contains(QUrl::fromLocalFile(commandFile).toString(QUrl::FullyEncoded))
                || started.last().contains(source.path()))
        << started.last().toStdString();
}

// Asked like a profile: added only on a yes, and said so only then.
TEST_F(WindowCommands, ASmartCollectionIsAddedOnlyOnceTheUserAgreedAndAPlainOneRefused)
{
    CollectionManager* collections = window.collectionManager();
    ASSERT_NE(collections, nullptr);
    const struct
    {
        bool answer;
        const char* name;
    } cases[] = { { false, "Refused Best" }, { true, "Imported Best" } };
    for (const auto& c : cases) {
        questions.clear();
        notes.clear();
        answer = c.answer;
        // For the first row this gives "coll:||Refused Best;?:/stars>3|". The part from ";?:" on
        // sets it apart from the plain path refused further down.
        const QString text = QStringLiteral("coll:||%1;?:/stars>3|").arg(QLatin1String(c.name));
        const QString smart =
            command(c.name, { { "command", "importSmartCollection" }, { "smartCollection", text } });
        runCommandAndSettle(window, smart);
        EXPECT_EQ(questions, QStringList{ QStringLiteral("Import Smart Collection: Import the smart collection "
                                                         "\"%1\"?").arg(QLatin1String(c.name)) });
        // The same path text is looked up in the catalog, so the collection must exist after a yes
        // and be absent after a no.
        EXPECT_EQ(collections->containsCollection(VirtualPath(text)), c.answer) << c.name;
        EXPECT_EQ(notes, c.answer ? QStringList{ "Import Successful: Smart Collection 'Imported Best' successfully "
                                                 "imported." }
                                  : QStringList())
            << c.name;
        // Not deleted: the file may be handed to another catalog.
        EXPECT_TRUE(QFileInfo::exists(smart));
    }

    // Nothing to agree to: a plain collection is refused without a question.
    answer = true;
    for (const QString& text : { QString("coll:||Plain|"), QString(), QString("no path at all") }) {
        questions.clear();
        notes.clear();
        const QString plain = command("Plain", { { "command", "importSmartCollection" }, { "smartCollection", text } });
        runCommandAndSettle(window, plain);
        EXPECT_TRUE(questions.isEmpty()) << text.toStdString();
        // This message names the file by its full path, unlike the install messages, which use the
        // bare name.
        EXPECT_EQ(notes, QStringList{ "Import Failed: No Smart Collection found in file '" + plain + "'." })
            << text.toStdString();
    }
}

} // namespace
