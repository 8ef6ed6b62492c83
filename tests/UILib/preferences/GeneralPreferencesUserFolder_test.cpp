// Moving the user folder from the General page on temporary folders: the
// first question's three answers, conflicts answered on the way, a stop that
// keeps what was copied, and a copy that fails switching only when the user
// agrees.
#include "AppEnvironment.h"
#include "GeneralPreferences.h"
#include "LvMessageBox.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "UiTestApplication.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// QFile does not create folders, so the parent path is made first. WriteOnly on its own truncates,
// so writing to an existing path replaces the content.
void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

// A file that cannot be opened reads as a marker text, so a comparison tells a missing file from
// an empty one and the failure message says which it was.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Each test starts with oldFolder stored as the user folder and two files below its product
// folder. newFolder is only a path at that point: a test that needs content there writes it first.
class UserFolderMove : public ::testing::Test
{
protected:
    void SetUp() override
    {
        oldFolder = root.filePath("old");
        newFolder = root.filePath("new");
        // Stored before any page is built, as the tests construct their page after SetUp and
        // expect it to start at oldFolder.
        QSettings().setValue(SettingsKey::UserFolder, oldFolder);
        write(product(oldFolder) + "/Fav.dat", "favourites");
        write(product(oldFolder) + "/presets/Look.r1o", "look");
        // Stands in for the folder dialog. The lambda reads chosen at the time of the call, so a
        // test may set or change the folder after building its page.
        launch.chooseFolder = [this](QWidget*, const QString&, const QString&) { return chosen; };
    }
    // The answerer captures the fixture, so it has to go before the fixture does. The setting is
    // removed so that no later test starts from a folder inside a deleted temporary directory.
    void TearDown() override
    {
        LvMessageBox::setAnswerer({});
        QSettings().remove(SettingsKey::UserFolder);
    }
    // The setting holds only the parent folder. The files themselves live in this subfolder, so
    // the checks on copied content go through product() while the checks on the setting use the
    // plain folder.
    static QString product(const QString& folder) { return folder + "/Lumivane Software/Lumivane X7"; }
    // Clicks the button of that text on every box; the texts of the boxes.
    void answer(const QStringList& buttonTexts)
    {
        // The texts work as a set and not as a sequence: a box gets the first of its buttons whose
        // text is in the list. With {"Copy", "Replace"}, Copy answers the first question and
        // Replace each conflict after it. The list is captured by value because the answerer
        // outlives this call.
        LvMessageBox::setAnswerer([this, buttonTexts](LvMessageBox& box) {
            // The texts add up over all boxes and over repeated calls of answer(), while
            // lastButtons and lastWindowModal describe only the latest box.
            asked << box.text();
            lastButtons.clear();
            for (QAbstractButton* button : box.buttons())
                lastButtons << button->text();
            lastWindowModal = box.windowModality() == Qt::WindowModal;
            for (QAbstractButton* button : box.buttons()) {
                if (buttonTexts.contains(button->text())) {
                    button->click();
                    return;
                }
            }
            // Without a matching button the box is ended with 0, so an unexpected question shows
            // up in asked instead of leaving the test waiting.
            box.done(0);
        });
    }

    QTemporaryDir root;
    QString oldFolder;
    QString newFolder;
    QString chosen;
    QStringList asked;
    QStringList lastButtons;
    bool lastWindowModal = false;
    GeneralPreferences::Launch launch;
};

// Only path texts are compared here. The product folder loses two levels and the company folder
// one, whatever its letter case. "Lumivane Softwares" merely begins like the company name, so it
// is kept whole.
TEST_F(UserFolderMove, TheCompanyFolderChosenStandsForItsParent)
{
    struct Case
    {
        QString chosen;
        QString stored;
    };
    const Case cases[] = {
        {"/mnt/share/Lumivane Software/Lumivane X7", "/mnt/share"},
        {"/mnt/share/lumivane software", "/mnt/share"},
        {"/mnt/share/Lumivane Softwares", "/mnt/share/Lumivane Softwares"},
        {"/mnt/share/Photos", "/mnt/share/Photos"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeneralPreferences::userFolderForChoice(c.chosen), c.stored) << c.chosen.toStdString();
}

TEST_F(UserFolderMove, CancelKeepsEverythingAndDontCopySwitchesWithoutCopying)
{
    GeneralPreferences page(launch);
    page.show();
    QSignalSpy changed(&page, &GeneralPreferences::UserFolderPathChanged);
    chosen = newFolder;
    answer({"Cancel"});
    page.OnChangeUserFolder();
    EXPECT_EQ(page.userFolderEdit()->text(), oldFolder);
    EXPECT_EQ(userFolder(), oldFolder);
    EXPECT_EQ(changed.count(), 0);

    // The chosen folder is still newFolder, so the same question comes up again and only the
    // answer differs.
    answer({"Don't Copy"});
    page.OnChangeUserFolder();
    EXPECT_EQ(userFolder(), newFolder);
    EXPECT_EQ(changed.count(), 1);
    // The product folder is missing in the new place, which shows that the switch copied nothing.
    EXPECT_FALSE(QFileInfo::exists(product(newFolder)));
    // The same folder again: no question.
    asked.clear();
    page.OnChangeUserFolder();
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(UserFolderMove, CopyAsksAboutTheFavouritesAndSwitches)
{
    write(product(newFolder) + "/Fav.dat", "theirs");
    GeneralPreferences page(launch);
    page.show();
    QSignalSpy changed(&page, &GeneralPreferences::UserFolderPathChanged);
    // The choice is the product folder itself, so the setting must end up two levels higher, at
    // newFolder, and the files must not land in a nested product folder.
    chosen = product(newFolder);
    answer({"Copy", "Replace"});
    page.OnChangeUserFolder();
    EXPECT_EQ(userFolder(), newFolder);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(read(product(newFolder) + "/Fav.dat"), "favourites");
    EXPECT_EQ(read(product(newFolder) + "/presets/Look.r1o"), "look");
    // One box for the move and one for Fav.dat. Look.r1o has no counterpart in the new folder and
    // is copied without a question.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.at(1).contains("Favorites data file"));
    // The old content stays.
    EXPECT_EQ(read(product(oldFolder) + "/Fav.dat"), "favourites");
}

TEST_F(UserFolderMove, StopOnAConflictKeepsWhatWasCopiedAndSwitches)
{
    write(product(newFolder) + "/Fav.dat", "theirs");
    write(product(newFolder) + "/presets/Look.r1o", "their look");
    // This name sorts before Fav.dat, so one file is already copied when the first conflict comes
    // up.
    write(product(oldFolder) + "/AAA.r1o", "first");
    GeneralPreferences page(launch);
    page.show();
    QSignalSpy changed(&page, &GeneralPreferences::UserFolderPathChanged);
    chosen = newFolder;
    // Copied in name order: AAA.r1o, then Stop on Fav.dat, so presets/ is
    // never reached.
    answer({"Copy", "Stop"});
    page.OnChangeUserFolder();
    EXPECT_EQ(userFolder(), newFolder);
    EXPECT_EQ(page.userFolderEdit()->text(), newFolder);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(read(product(newFolder) + "/AAA.r1o"), "first");
    EXPECT_EQ(read(product(newFolder) + "/Fav.dat"), "theirs");
    EXPECT_EQ(read(product(newFolder) + "/presets/Look.r1o"), "their look");
    // Sorted because the order in which a box lists its buttons is not what is checked. Both
    // values come from the last box, which is the conflict question.
    lastButtons.sort();
    EXPECT_EQ(lastButtons, (QStringList{"Replace", "Replace All", "Skip", "Stop"}));
    EXPECT_TRUE(lastWindowModal);
}

TEST_F(UserFolderMove, FoldersThatCannotBeMadeRevertWithACloseButton)
{
    // A plain file cannot have folders below it, so creating anything under plainFile/inside has
    // to fail.
    write(root.filePath("plainFile"), "not a folder");
    GeneralPreferences page(launch);
    page.show();
    QSignalSpy changed(&page, &GeneralPreferences::UserFolderPathChanged);
    chosen = root.filePath("plainFile/inside");
    answer({"Copy", "Close"});
    page.OnChangeUserFolder();
    // The first box is the move question, the second the failure. Neither the setting nor the edit
    // may change and no signal may come.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.last().startsWith("Unable to create subfolders. No files copied.")) << asked.last().toStdString();
    EXPECT_EQ(lastButtons, QStringList{"Close"});
    EXPECT_EQ(userFolder(), oldFolder);
    EXPECT_EQ(page.userFolderEdit()->text(), oldFolder);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(UserFolderMove, AFailedCopySwitchesOnlyWhenTheUserAgrees)
{
    write(product(newFolder) + "/Fav.dat", "theirs");
    GeneralPreferences page(launch);
    page.show();
    QSignalSpy changed(&page, &GeneralPreferences::UserFolderPathChanged);
    chosen = newFolder;

    // The preset's temporary name is taken: that file cannot be copied.
    QDir().mkpath(product(newFolder) + "/presets/Look.r1o.copying/x");
    // Three different boxes are answered: the move question, the conflict on Fav.dat, and the
    // question after the preset failed.
    answer({"Copy", "Skip", "Keep the Old Location"});
    page.OnChangeUserFolder();
    EXPECT_EQ(userFolder(), oldFolder);
    EXPECT_TRUE(asked.last().contains("presets/Look.r1o")) << asked.last().toStdString();
    EXPECT_EQ(changed.count(), 0);

    // Nothing has changed since the first attempt: Fav.dat still conflicts and the temporary name
    // is still taken. The same boxes come up and only the last answer differs, so the count of 1
    // belongs to this second attempt.
    answer({"Copy", "Skip", "Use the New Location"});
    page.OnChangeUserFolder();
    EXPECT_EQ(userFolder(), newFolder);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(UserFolderMove, LearnMoreOpensTheHelpPageAndSaysSoWhenItCannot)
{
    QStringList opened;
    bool works = true;
    // Records the address and reports success or failure through works, which the test flips
    // between the two clicks.
    launch.openUrl = [&](const QString& address) {
        opened << address;
        return works;
    };
    GeneralPreferences page(launch);
    page.show();
    auto* learnMore = page.findChild<QPushButton*>("learnMoreButton");
    ASSERT_TRUE(learnMore);
    answer({ "OK" });
    QTest::mouseClick(learnMore, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{ GeneralPreferences::userFolderHelpAddress() });
    // The answerer is already in place for the first click, so an empty list means that a
    // successful opening raised no box.
    EXPECT_TRUE(asked.isEmpty());
    works = false;
    QTest::mouseClick(learnMore, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{ "Unable to open '" + GeneralPreferences::userFolderHelpAddress() + "'." });
}

} // namespace

// "Default" goes back to the environment's default user folder, which the
// setting also falls back to once it is the default again.
TEST_F(UserFolderMove, TheDefaultButtonGoesBackToTheDefaultUserFolder)
{
    const QString local = root.filePath("local");
    // The query belongs to a single shared object, so it is taken back at the end of the test.
    // Otherwise later tests would get a default inside a deleted temporary directory.
    AppEnvironment::instance().setUserSupportFolderQuery([local] { return local; });
    GeneralPreferences page(launch);
    page.show();
    answer({"Don't Copy"});
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("defaultButton")), Qt::LeftButton);
    EXPECT_EQ(page.userFolderEdit()->text(), local);
    EXPECT_EQ(userFolder(), local);
    // The test itself never creates this folder, so its existence comes from the switch.
    EXPECT_TRUE(QFileInfo(local).isDir());
    AppEnvironment::instance().setUserSupportFolderQuery(nullptr);
}
