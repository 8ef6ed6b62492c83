/*
 * Checks DestinationSettings from outside: each case builds one with setters or setJson and
 * compares the getters, toJson, destinationDirectory, nextBackupDirectory or validate with worked
 * values. Stored and directly set values are held to the same rules at different moments. setJson
 * replaces what it can't accept with defaults while loading, whereas a value given to a setter is
 * judged when validate or nextBackupDirectory needs it. Cases that need a real folder make a
 * temporary one, and the Pictures folder is looked up through Qt, so no machine's own paths are
 * written down.
 */
#include "DestinationSettings.h"

#include "FileNamingSettings.h"
#include "ImageMediaItem.h"
#include "SequenceGenerator.h"
#include "SharedSettings.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

QString pictures()
{
    // value(0) gives an empty string when the platform reports no Pictures folder, where indexing
    // an empty list would be out of range.
    return QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).value(0);
}

} // namespace

TEST(DestinationSettings, ANewDestinationIsThePicturesFolder)
{
    DestinationSettings destination;
    EXPECT_EQ(destination.baseLocation(), DestinationSettings::DestinationStandardLocation);
    EXPECT_EQ(destination.standardLocation(), QStandardPaths::PicturesLocation);
    // The path stays empty for a standard location, yet the description below already carries the
    // name of the real Pictures folder.
    EXPECT_TRUE(destination.destinationPath().isEmpty());
    EXPECT_EQ(destination.completionAction(), DestinationSettings::DestinationNoAction);
    EXPECT_TRUE(destination.completionApp().isEmpty());
    EXPECT_TRUE(destination.completionURL().isEmpty());
    EXPECT_FALSE(destination.needsPrompting());
    EXPECT_EQ(destination.description(), QDir(pictures()).dirName());
}

TEST(DestinationSettings, JsonRoundTripKeepsLevelsAndRepairsBadValues)
{
    DestinationSettings source;
    source.setBaseLocation(DestinationSettings::DestinationOriginalLocation);
    source.setDestinationPath("/tmp");
    source.appendSubdirectory();
    source.appendSubdirectory();
    // Only the first level gets a component, so the size check on the copy also shows that an
    // empty level survives the trip.
    source.subdirectories()[0]->appendComponent(FileNamingSettings::customTextComponent("custom"));
    source.setCompletionAction(DestinationSettings::DestinationShowAction);
    QJsonObject json;
    source.toJson(json);
    DestinationSettings copy;
    copy.setJson(json);
    EXPECT_EQ(copy.destinationPath(), QString("/tmp"));
    ASSERT_EQ(copy.subdirectories().size(), 2);
    EXPECT_EQ(copy.subdirectories()[0]->component(0).value("customText").toString(), QString("custom"));
    EXPECT_FALSE(copy.needsPrompting());
    // Copies keep their levels.
    const DestinationSettings constructed(source);
    EXPECT_EQ(constructed.subdirectories().size(), 2);

    struct Case
    {
        QJsonObject json;
        int base;
        int standard;
        QString path;
        int action;
        bool backup;
    };
    // Base 2 without a path takes the Pictures folder, while 7 and -1 are out of range and become
    // 1, with no path. An action that lacks what it needs drops to 0: action 3 is lost with a
    // file: URL but kept with an https one. backupCopies reads back true only beside a backup
    // directory, as the fourth and last rows show.
    const Case cases[] = {
        {{{"baseLocation", 2}}, 2, 6, pictures(), 0, false},
        {{{"baseLocation", 7}, {"standardLocation", 5}}, 1, 6, "", 0, false},
        {{{"baseLocation", -1}, {"destinationPath", "relative/dir"}}, 1, 6, "", 0, false},
        {{{"completionAction", 2}, {"backupCopies", true}}, 1, 6, "", 0, false},
        {{{"completionAction", 3}, {"completionURL", "file:///etc/passwd"}}, 1, 6, "", 0, false},
        {{{"completionAction", 3}, {"completionURL", "https://example.com/done"}}, 1, 6, "", 3, false},
        {{{"backupCopies", true}, {"backupDirectory", "/backups"}, {"promptedDestinationPath", "/x"}, {"other", 1}},
         1, 6, "", 0, true},
    };
    for (const Case& c : cases) {
        DestinationSettings d;
        d.setJson(c.json);
        EXPECT_EQ(int(d.baseLocation()), c.base);
        EXPECT_EQ(int(d.standardLocation()), c.standard);
        EXPECT_EQ(d.destinationPath(), c.path);
        EXPECT_EQ(int(d.completionAction()), c.action);
        EXPECT_EQ(d.backupCopies(), c.backup);
        // The last row stores a prompted path of "/x", which must not come back: it isn't restored
        // from JSON.
        EXPECT_TRUE(d.promptedDestinationPath().isEmpty());
        QJsonObject out;
        d.toJson(out);
        EXPECT_FALSE(out.contains("other"));
    }
}

TEST(DestinationSettings, ChangesAreSignalledOnce)
{
    DestinationSettings d;
    // Set before the spies exist, so these two changes aren't counted. Leaving the other location
    // drops the path, so the switch below gives one base signal, one path signal with an empty
    // string, and a single dataChanged for both.
    d.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    d.setDestinationPath("/somewhere");
    QSignalSpy base(&d, &DestinationSettings::baseLocationChanged);
    QSignalSpy path(&d, &DestinationSettings::destinationPathChanged);
    QSignalSpy changed(&d, &DestinationSettings::dataChanged);
    d.setBaseLocation(DestinationSettings::DestinationStandardLocation);
    EXPECT_EQ(base.count(), 1);
    ASSERT_EQ(path.count(), 1);
    EXPECT_EQ(path[0][0].toString(), QString());
    EXPECT_EQ(changed.count(), 1);
    // None of these three calls changes anything: the location is already set, and neither -1 nor
    // 0 is a valid index into an empty list of levels. The count must therefore stay at 1.
    d.setBaseLocation(DestinationSettings::DestinationStandardLocation);
    d.removeSubdirectory(-1);
    d.removeSubdirectory(0);
    EXPECT_EQ(changed.count(), 1);
}

TEST(DestinationSettings, SubfoldersStayInsideTheBaseAndUseNoNumbers)
{
    SharedSettings::updateFilePath();
    SequenceGenerator generator("DestinationTest");
    generator.setStartingNumber("s", 7);
    DestinationSettings d;
    // The destination is given a pointer. The generator is declared first and so destroyed last,
    // which keeps that pointer valid for the destination's whole life.
    d.setSequenceGenerator(&generator);
    d.setBaseLocation(DestinationSettings::DestinationOriginalLocation);
    const auto item = FileNamingSettings::exampleMediaItem();
    EXPECT_EQ(d.destinationDirectory("/a/b", "IMG", *item), QString("/a/b"));
    d.appendSubdirectory();
    d.subdirectories()[0]->appendComponent(FileNamingSettings::customTextComponent("2024"));
    d.appendSubdirectory(); // composes an empty name: no folder
    EXPECT_EQ(d.destinationDirectory("/a/b", "IMG", *item), QString("/a/b/2024"));
    // Three digits and a starting number of 7 give the folder "007". Composing the path only looks
    // at the sequence: the generator must still start at 7 afterwards, or asking for a folder
    // would use up numbers.
    d.subdirectories()[1]->appendComponent(FileNamingSettings::sequenceComponent(3, "s"));
    EXPECT_EQ(d.destinationDirectory("/a/b", "IMG", *item), QString("/a/b/2024/007"));
    EXPECT_EQ(generator.startingNumber("s"), 7);
    // A level that would climb out of the base stays one plain folder.
    d.subdirectories()[0]->setComponent(0, FileNamingSettings::customTextComponent(".."));
    EXPECT_EQ(d.destinationDirectory("/a/b", "IMG", *item), QString("/a/b/_/007"));
}

TEST(DestinationSettings, BackupFoldersAreNumberedAndCheckedFirst)
{
    QTemporaryDir folder;
    DestinationSettings d;
    // With no backup directory set, or one that doesn't exist, the answer is an empty string.
    EXPECT_TRUE(d.nextBackupDirectory(nullptr).isEmpty());
    d.setBackupDirectory(folder.filePath("missing"));
    EXPECT_TRUE(d.nextBackupDirectory(nullptr).isEmpty());
    d.setBackupDirectory(folder.path());
    // Formatted with the default QLocale, whose digits need not be the Latin ones.
    const QString today = QLocale().toString(QDate::currentDate(), "yyyy-MM-dd");
    const QDir dir(folder.path());
    ASSERT_TRUE(dir.mkdir("Backup " + today + " (1)"));
    EXPECT_EQ(d.nextBackupDirectory(nullptr), dir.absoluteFilePath("Backup " + today + " (2)"));
    // This mkdir succeeds only because the call before merely named folder (2) without creating
    // it. Once it exists, the next free number is 3.
    ASSERT_TRUE(dir.mkdir("Backup " + today + " (2)"));
    EXPECT_EQ(d.nextBackupDirectory(nullptr), dir.absoluteFilePath("Backup " + today + " (3)"));
}

TEST(DestinationSettings, DescriptionAndValidation)
{
    QTemporaryDir folder;
    DestinationSettings d;
    d.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    d.setDestinationPath("/Volumes/Disk/Shots/");
    d.setCompletionAction(DestinationSettings::DestinationShowAction);
    d.setBackupDirectory("/backups");
    d.setBackupCopies(true);
    d.setConvertToDng(true);
    // The folder name is the last part of the path in spite of the trailing slash, and each option
    // that is set adds its own phrase after a comma.
    EXPECT_EQ(d.description(), QString("Shots, show, with backup, convert to DNG"));
    EXPECT_FALSE(d.validate("", true, nullptr));
    // Only the destination path changes between the refusal above and the acceptance below, so the
    // folder that isn't there is what was refused.
    d.setDestinationPath(folder.path());
    EXPECT_TRUE(d.validate("", true, nullptr));
    d.setCompletionAction(DestinationSettings::DestinationOpenURLAction);
    d.setCompletionURL("javascript:alert(1)");
    EXPECT_FALSE(d.validate("", true, nullptr));
    // With false as the second argument the completion action is left out of the check, and the
    // same URL no longer matters.
    EXPECT_TRUE(d.validate("", false, nullptr));
    d.setCompletionURL("https://example.com");
    EXPECT_TRUE(d.validate("", true, nullptr));
    d.setCompletionAction(DestinationSettings::DestinationOpenWithAction);
    d.setCompletionApp("relative/app");
    EXPECT_FALSE(d.validate("", true, nullptr));
    // An absolute path has the right form, but the program must exist as well.
    d.setCompletionApp(folder.filePath("no-such-program"));
    EXPECT_FALSE(d.validate("", true, nullptr));
}

// An export copies its options on a worker thread while the dialog's
// destination, with its subfolder levels, lives on the main thread.
TEST(DestinationSettings, ACopyMadeOnAnotherThreadOwnsItsLevelsAndWarnsOfNothing)
{
    QObject owner;
    auto* original = new DestinationSettings(&owner);
    original->appendSubdirectory();
    original->subdirectories().first()->appendComponent(FileNamingSettings::customTextComponent("trip"));

    // Static because the handler is a plain function pointer: its lambda can't capture a local.
    // Clearing it keeps messages of an earlier run in the same process out of this one.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        warnings << m;
    });
    std::unique_ptr<DestinationSettings> copy;
    // The copy is built inside the worker, so its objects belong to that thread. Qt warns when a
    // child is created for a parent living in another thread, which is what would happen if a
    // level were given a parent from the original's side.
    std::unique_ptr<QThread> worker(QThread::create([&] { copy = std::make_unique<DestinationSettings>(*original); }));
    worker->start();
    // Waiting before the handler is put back catches every message of the worker, and makes it
    // certain that the copy is finished before this thread reads it.
    worker->wait();
    qInstallMessageHandler(previous);

    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_EQ(copy->subdirectories().size(), 1);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->subdirectories().first()->parent(), copy.get());
    EXPECT_EQ(copy->subdirectories().first()->toJson(), original->subdirectories().first()->toJson());
    // A copy never gets its original's owner, which would delete it as well.
    FileNamingSettings naming(&owner);
    EXPECT_EQ(FileNamingSettings(naming).parent(), nullptr);
}

// Qt counts ":name" (its resources) as absolute and "//name" names a host:
// stored folders and programs must be whole local paths. The real folder
// behind "//" + path exists, so only the form is refused.
TEST(DestinationSettings, StoredFoldersAndProgramsMustBeWholeLocalPaths)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case
    {
        QString path;
        bool kept;
    };
    const Case cases[] = {
        {":x", false}, {":/x", false}, {"x", false}, {"/x", true}, {"//x", false},
        {folder.path(), true}, {"/" + folder.path(), false}, {"/Volumes/Disk/Shots/", true},
    };
    for (const Case& c : cases) {
        DestinationSettings d;
        d.setJson({{"baseLocation", 2}, {"destinationPath", c.path}, {"completionApp", c.path},
                   {"backupDirectory", c.path}, {"backupCopies", true}});
        // A refused other folder falls back to Pictures, as a missing one does.
        EXPECT_EQ(d.destinationPath(), c.kept ? c.path : pictures()) << c.path.toStdString();
        EXPECT_EQ(d.completionApp(), c.kept ? c.path : QString()) << c.path.toStdString();
        EXPECT_EQ(d.backupDirectory(), c.kept ? c.path : QString()) << c.path.toStdString();
        EXPECT_EQ(DestinationSettings::isValidCompletionApp(c.path), c.kept) << c.path.toStdString();
        EXPECT_EQ(DestinationSettings::isValidBackupDirectory(c.path), c.kept) << c.path.toStdString();

        // Set directly, as a widget would, the path is still checked before use.
        d.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        d.setDestinationPath(c.path);
        d.setBackupDirectory(c.path);
        // Form and existence are separate conditions: "/x" has an accepted form but needs a real
        // folder, while "/" + folder.path() leads to a real folder and is refused for its form.
        const bool realFolder = QFileInfo(c.path).isDir();
        EXPECT_EQ(d.validate("", false, nullptr), c.kept && realFolder) << c.path.toStdString();
        EXPECT_EQ(!d.nextBackupDirectory(nullptr).isEmpty(), c.kept && realFolder) << c.path.toStdString();
    }

    // The root as the folder chooser once stored it stays the root.
    DestinationSettings root;
    root.setJson({{"baseLocation", 2}, {"destinationPath", "//"}});
    EXPECT_EQ(root.destinationPath(), QString("/"));
}
