// The destination editor: the choices it writes into its settings, the
// card-copy layout and the checks before a card copy.
#include "DestinationSettings.h"
#include "DestinationWidget.h"
#include "LvMessageBox.h"
#include "OtherUsersLinks.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The widget edits the settings through a pointer. The settings are declared first and so
// destroyed last, and TearDown detaches them as well.
class DestinationWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stands in for the user at every message box: the title and text are recorded first, then
        // a button is clicked so that the box closes without anyone there.
        previous = LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            asked << box.windowTitle() + ": " + box.text();
            // button() gives null when the box has no such button. A box with Yes gets Yes or No
            // according to answer, and a box without Yes, such as a plain notice, gets Ok.
            QAbstractButton* yes = box.button(QMessageBox::Yes);
            box.button(yes && answer ? QMessageBox::Yes : yes ? QMessageBox::No : QMessageBox::Ok)->click();
        });
        settings.setBaseLocation(DestinationSettings::DestinationStandardLocation);
        widget.setDestinationSettings(&settings);
    }
    void TearDown() override
    {
        widget.setDestinationSettings(nullptr);
        // The answerer captures this fixture, so it must not stay installed once the fixture is
        // gone.
        LvMessageBox::setAnswerer(previous);
    }
    template <typename T>
    T* child(const char* name) const
    {
        return widget.findChild<T*>(name);
    }

    DestinationSettings settings;
    DestinationWidget widget;
    QStringList asked;
    // Questions are declined until a test sets this to true.
    bool answer = false;
    LvMessageBox::Answerer previous;
};

TEST_F(DestinationWidgetTest, TheChoicesWriteTheBaseLocation)
{
    EXPECT_TRUE(child<QRadioButton>("standardLocationRadioButton")->isChecked());
    // The other folder starts as the standard location's folder, as listed.
    child<QRadioButton>("newFolderRadioButton")->click();
    EXPECT_EQ(settings.baseLocation(), DestinationSettings::DestinationOtherLocation);
    // value(0) gives an empty string when the platform lists no folder, where first() would not be
    // valid.
    EXPECT_EQ(settings.destinationPath(), QStandardPaths::standardLocations(settings.standardLocation()).value(0));
    child<QRadioButton>("sameFolderRadioButton")->click();
    EXPECT_EQ(settings.baseLocation(), DestinationSettings::DestinationOriginalLocation);
    // Going back to the original folder also clears the path that the other folder had filled in.
    EXPECT_TRUE(settings.destinationPath().isEmpty());

    // The settings drive the buttons back.
    settings.setBaseLocation(DestinationSettings::DestinationPromptedLocation);
    EXPECT_TRUE(child<QRadioButton>("askLaterRadioButton")->isChecked());
}

TEST_F(DestinationWidgetTest, TheCardCopyLayoutChecksBackupsAndTheConverter)
{
    // Starts from the one choice the card-copy layout does not offer, so that entering copy mode
    // has something to replace.
    settings.setBaseLocation(DestinationSettings::DestinationOriginalLocation);
    widget.setCopyMode(true);
    // A card's own folder is no destination for its copies.
    EXPECT_EQ(settings.baseLocation(), DestinationSettings::DestinationStandardLocation);
    EXPECT_TRUE(child<QWidget>("sameFolderWidget")->isHidden());
    EXPECT_FALSE(child<QWidget>("backupWidget")->isHidden());

    QTemporaryDir dir;
    // Two levels are missing, backups and cards below it. The later check on backups shows that
    // declining creates not even the upper one.
    const QString backup = dir.path() + "/backups/cards";
    settings.setBackupCopies(true);
    settings.setBackupDirectory(backup);
    // answer is still false, so the question gets No and validation fails with nothing made.
    EXPECT_FALSE(widget.validate(QString(), nullptr));
    EXPECT_EQ(asked, QStringList{"Create Directory: The backup directory does not exist. Would you like to create it?"});
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/backups"));

    asked.clear();
    answer = true;
    // Sets up a failure that comes after the backup check: the folder can now be made, but the
    // converter is missing.
    settings.setConvertToDng(true);
    widget.setDNGConverterFound(false);
    EXPECT_FALSE(child<QWidget>("dngConverterWarningWidget")->isHidden());
    EXPECT_FALSE(widget.validate(QString(), nullptr));
    // The folder is made although validate() returned false, because the backup check runs before
    // the converter check and is not undone by it.
    EXPECT_TRUE(QFileInfo(backup).isDir());
    EXPECT_EQ(asked.last(), "Convert to DNG: DNG Converter not found. Configure it or turn off conversion.");

    settings.setConvertToDng(false);
    EXPECT_TRUE(child<QWidget>("dngConverterWarningWidget")->isHidden());
    // The backup folder exists from the previous call and conversion is off, so neither check has
    // anything left to object to.
    EXPECT_TRUE(widget.validate(QString(), nullptr));
}

TEST_F(DestinationWidgetTest, ARelativeBackupFolderIsNotCreated)
{
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    // A relative path resolves against the working folder. Moving into an empty temporary one
    // means a folder made by mistake would show up there and nowhere else.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    widget.setCopyMode(true);
    settings.setBackupCopies(true);
    settings.setBackupDirectory("cards/backup");
    answer = true;
    EXPECT_FALSE(widget.validate(QString(), nullptr));
    // The working folder belongs to the whole process, so it is put back before the temporary
    // folder is removed and before other tests run.
    QDir::setCurrent(before);
    // Compares the last message alone, so a question asked before the refusal does not matter.
    EXPECT_EQ(asked.last(), "Backup Directory: The backup directory could not be created.");
    EXPECT_TRUE(QDir(work.path()).isEmpty());
}

} // namespace

#include "ChooseApplication.h"
#include "DestinationPresetManager.h"
#include "ExternalEditorModel.h"
#include "Picklist.h"
#include "SubdirectoryWidget.h"
#include "UiGrab.h"
#include "WhenModal.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TEST_F(DestinationWidgetTest, ACancelledBrowseStillChoosesTheOtherFolder)
{
    const QString start = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).value(0);
    struct Case {
        QString path;
        QString stored;
    };
    // With no folder yet the start folder is taken; a folder already set stays.
    const Case cases[] = {{QString(), start + "/"}, {"/photos/out/", "/photos/out/"}};
    for (const Case& c : cases) {
        // The previous pass leaves the other folder chosen, so each pass goes back to the standard
        // location. Otherwise the second pass could not show that browsing changes the choice.
        settings.setBaseLocation(DestinationSettings::DestinationStandardLocation);
        settings.setStandardLocation(QStandardPaths::PicturesLocation);
        settings.setDestinationPath(c.path);
        // Set up before the click, since the click opens a modal dialog and may not return until
        // that is closed.
        whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        QTest::mouseClick(child<QPushButton>("browseButton"), Qt::LeftButton);
        EXPECT_EQ(settings.baseLocation(), DestinationSettings::DestinationOtherLocation) << c.path.toStdString();
        EXPECT_EQ(settings.destinationPath(), c.stored) << c.path.toStdString();
        EXPECT_TRUE(child<QRadioButton>("newFolderRadioButton")->isChecked());
    }
}

TEST_F(DestinationWidgetTest, AFolderInsideHomeReadsRelativeToIt)
{
    const QString home = QDir::homePath();
    struct Case {
        QString path;
        QString shown;
    };
    // With /home/u as home, /home/u/backup/home/u/x/ reads backup/home/u/x, so only the leading
    // home folder is removed. A home folder further inside, as below /elsewhere, is left alone.
    // Home itself is cleaned to /home/u, no longer starts with "/home/u/" and is therefore shown
    // whole.
    const Case cases[] = {
        {home + "/Exports/", "Exports"},
        {home + "/Exports/2026/", "Exports/2026"},
        // A later part that spells the home folder again is a real name.
        {home + "/backup" + home + "/x/", "backup" + home + "/x"},
        {"/elsewhere" + home + "/Exports/", "/elsewhere" + home + "/Exports"},
        // Cleaning drops the "/" that the removal needs.
        {home + "/", home},
    };
    settings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    // The location is chosen once and just the path changes here, so the checks also show that a
    // new path alone refreshes the field.
    for (const Case& c : cases) {
        settings.setDestinationPath(c.path);
        EXPECT_EQ(child<QLineEdit>("folderLineEdit")->text(), QDir::toNativeSeparators(c.shown)) << c.path.toStdString();
    }
}

TEST_F(DestinationWidgetTest, GenerateSubfoldersAddsLevelsToTheSettings)
{
    widget.show();
    auto* label = child<QLabel>("label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Generate Subfolders");
    auto* subfolders = child<SubdirectoryWidget>("subdirectoryWidget");
    ASSERT_TRUE(subfolders);
    // The subfolder editor works on the same settings object as the widget, which is why its
    // clicks can be checked in settings directly.
    EXPECT_EQ(subfolders->destinationSettings(), &settings);
    QTest::mouseClick(subfolders->addButton(), Qt::LeftButton);
    QTest::mouseClick(subfolders->addButton(), Qt::LeftButton);
    EXPECT_EQ(settings.subdirectories().size(), 2);
    EXPECT_EQ(subfolders->rowsLayout()->count(), 2);
    // Detaching clears the rows but not the levels stored in the settings: attaching the same
    // object again brings both rows back.
    widget.setDestinationSettings(nullptr);
    EXPECT_EQ(subfolders->destinationSettings(), nullptr);
    EXPECT_EQ(subfolders->rowsLayout()->count(), 0);
    widget.setDestinationSettings(&settings);
    EXPECT_EQ(subfolders->rowsLayout()->count(), 2);
}

// The menu of a picklist, opened by a click; each step's keys go to the
// menu open at that moment (a sub-menu once Right opened it).
void pickFromMenu(QWidget* picklist, const QList<QList<Qt::Key>>& steps)
{
    // The timer is started before the click because an open menu can run its own event loop, and
    // code after the click would then wait for the menu to close. The steps are captured by value,
    // so the lambda does not rely on the caller's list.
    QTimer::singleShot(50, [steps] {
        for (const QList<Qt::Key>& keys : steps) {
            // Looked up anew for each step, since a sub-menu opened by the step before is now the
            // active popup.
            QWidget* popup = QApplication::activePopupWidget();
            // A failed ASSERT leaves just this lambda. The test itself goes on and is reported as
            // failed.
            ASSERT_NE(popup, nullptr);
            for (Qt::Key key : keys)
                QTest::keyClick(popup, key);
            // Lets pending events run, so that a sub-menu is open before the next step looks for
            // it.
            QTest::qWait(20);
        }
    });
    QTest::mouseClick(picklist, Qt::LeftButton);
    // Gives events left over from closing the menu time to run before the caller checks the
    // result.
    QTest::qWait(30);
}

// Marks an entry that opens a sub-menu with ">" after its title, so one list of strings checks
// both the order of the entries and which of them have a sub-menu.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->menu() ? action->menu()->title() + ">" : action->text());
    return texts;
}

TEST_F(DestinationWidgetTest, AfterCompletionOffersTheActionsAndTheExternalEditors)
{
    ExternalEditorModel editors;
    // Removing row 0 until none is left empties the model whatever it started with. The first half
    // needs that, because the external editor entry is expected to be absent without editors.
    while (editors.rowCount() > 0)
        editors.removeEditor(0);
    DestinationPresetManager plain(nullptr, &editors);
    {
        // The scope ends this widget before the manager it points to. It has no settings, and its
        // picklist still reads "No Action".
        DestinationWidget bare;
        bare.setPresetManager(&plain);
        auto* picklist = bare.findChild<Picklist*>("completionActionPicklist");
        ASSERT_TRUE(picklist && picklist->menu());
        EXPECT_EQ(menuTexts(picklist->menu()),
                  QStringList({"No Action", "Reveal In File Manager", "Open With Application...", "Open URL..."}));
        EXPECT_EQ(picklist->text(), "No Action");
    }
    ExternalEditorDefinition gimp;
    gimp.name = "GIMP";
    gimp.path = "/usr/bin/gimp";
    editors.addEditor(gimp);
    DestinationPresetManager presets(nullptr, &editors);
    widget.setDestinationSettings(nullptr);
    widget.setPresetManager(&presets);
    widget.setDestinationSettings(&settings);
    widget.show();
    widget.activateWindow();
    // A widget has keyboard focus only in the active window, so the hasFocus() check further down
    // depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    auto* picklist = child<Picklist>("completionActionPicklist");
    EXPECT_EQ(menuTexts(picklist->menu()), QStringList({"No Action", "Reveal In File Manager",
                                                        "Open With Application...", "Open With External Editor>",
                                                        "Open URL..."}));
    auto* stack = child<QStackedWidget>("completionActionStack");

    // "Open URL..." puts the focus in the address field; typing goes to the
    // settings on every key.
    pickFromMenu(picklist, {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}});
    // The first Down lands on the first entry, so five of them reach the fifth, "Open URL...". The
    // external editor entry counts as one of the five.
    EXPECT_EQ(settings.completionAction(), DestinationSettings::DestinationOpenURLAction);
    EXPECT_EQ(stack->currentWidget()->objectName(), "openURLPage");
    EXPECT_EQ(picklist->text(), "Open URL...");
    auto* url = child<QLineEdit>("completionURLLineEdit");
    EXPECT_TRUE(url->hasFocus());
    QTest::keyClicks(url, "https://example.com/done");
    EXPECT_EQ(settings.completionURL(), "https://example.com/done");
    EXPECT_EQ(url->cursorPosition(), url->text().size());

    // The external editor sets the application and shows its file name.
    pickFromMenu(picklist, {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right},
                            {Qt::Key_Return}});
    // Four Downs and Right open the sub-menu, and Return takes its first entry. An external editor
    // is stored as the ordinary open-with action plus its path, so the picklist reads "Open With
    // Application..." and the field shows gimp for /usr/bin/gimp.
    EXPECT_EQ(settings.completionAction(), DestinationSettings::DestinationOpenWithAction);
    EXPECT_EQ(settings.completionApp(), "/usr/bin/gimp");
    EXPECT_EQ(stack->currentWidget()->objectName(), "openWithPage");
    EXPECT_EQ(picklist->text(), "Open With Application...");
    EXPECT_EQ(child<QLineEdit>("completionAppLineEdit")->text(), "gimp");
    UiGrab::of(widget, QStringLiteral("destination-open-with"));

    // A click anywhere on the page chooses another application.
    setApplicationChooser([] { return QStringLiteral("/opt/viewer/bin/viewer"); });
    QWidget* page = child<QWidget>("openWithPage");
    // The click is sent to the page, not to the line edit, at the point where the field lies. It
    // shows that the page reacts there too.
    QTest::mouseClick(page, Qt::LeftButton, {}, child<QLineEdit>("completionAppLineEdit")->geometry().center());
    // The chooser is set through a free function and would outlast this test, so it is cleared
    // once the click has used it.
    setApplicationChooser({});
    EXPECT_EQ(settings.completionApp(), "/opt/viewer/bin/viewer");
    EXPECT_EQ(child<QLineEdit>("completionAppLineEdit")->text(), "viewer");

    // The settings drive the row back.
    settings.setCompletionAction(DestinationSettings::DestinationShowAction);
    EXPECT_EQ(stack->currentWidget()->objectName(), "showPage");
    EXPECT_EQ(picklist->text(), "Reveal In File Manager");

    widget.setCompletionActionVisible(false);
    EXPECT_TRUE(child<QWidget>("completionActionWidget")->isHidden());
    widget.setCompletionActionVisible(true);
    EXPECT_FALSE(child<QWidget>("completionActionWidget")->isHidden());
    widget.setDestinationSettings(nullptr);
    // The widget belongs to the fixture and outlives the local manager, so it has to let go of the
    // manager before this function returns.
    widget.setPresetManager(nullptr);
}

TEST_F(DestinationWidgetTest, OnlyAWholePathFromTheRootIsTakenForTheBackupFolder)
{
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // "W" stands for the working folder. Qt takes a name opening with ":"
    // for one of its resources, and ":/" is always one of its folders.
    struct Case {
        QString backup;
        bool accepted;
        QString made;   // what is on disk afterwards, below W
    };
    // The one accepted case stands last because its folder stays on disk and would show up in the
    // listing of any case after it. ":/" is the telling refusal: it exists already, so a check for
    // existence alone would let it through.
    const Case cases[] = {
        {":cards", false, ""},
        {":/", false, ""},
        {":/cards", false, ""},
        {"cards", false, ""},
        {"//W/doubled", false, ""},
        {"W/made", true, "made"},
    };
    widget.setCopyMode(true);
    settings.setBackupCopies(true);
    // Every question is answered with Yes, so a refusal below comes from the path and not from the
    // user.
    answer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backup.toStdString());
        // The working path itself begins with "/", so "//W/doubled" turns into a path with three
        // leading slashes. Every "W" in a case is replaced, so the letter cannot be used in a
        // folder name there.
        settings.setBackupDirectory(QString(c.backup).replace("W", work.path()));
        // Emptied for each case, so a message from an earlier one cannot satisfy the check.
        asked.clear();
        EXPECT_EQ(widget.validate(QString(), nullptr), c.accepted);
        if (!c.accepted) {
            // With nothing asked the index is -1 and value() gives an empty string, so the check
            // fails cleanly where last() would not be valid.
            EXPECT_EQ(asked.value(asked.size() - 1), "Backup Directory: The backup directory could not be created.");
        }
        // An empty listing joins to an empty string, so one comparison covers both "nothing made"
        // and "just this folder made".
        EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(','), c.made);
    }
    QDir::setCurrent(before);
}

// A backup folder to be made in a shared folder (sticky, as /tmp is)
// through another user's link (root only) is not made, and the link named.
TEST_F(DestinationWidgetTest, ABackupFolderIsNotMadeThroughAnotherUsersLink)
{
    // Skipping returns from the test at once, before any folder or link is made.
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/shared") && QDir().mkpath(dir.path() + "/private"));
    ASSERT_TRUE(OtherUsersLinks::share(dir.path() + "/shared"));
    // The link is shared/backups and it leads to private. Followed, the request below for
    // shared/backups/cards would create private/cards, which is why private is checked to be empty
    // at the end.
    ASSERT_TRUE(OtherUsersLinks::plant(dir.path() + "/shared/backups", dir.path() + "/private"));
    widget.setCopyMode(true);
    settings.setBackupCopies(true);
    settings.setBackupDirectory(dir.path() + "/shared/backups/cards");
    answer = true;
    EXPECT_FALSE(widget.validate(QString(), nullptr));
    // The message names the link at shared/backups, not the longer path that was asked for, so the
    // user can see which part stopped it.
    EXPECT_EQ(asked.last(), "Backup Directory: The backup directory could not be created: " + dir.path() +
                                "/shared/backups is a link another user made in a folder others may write in; it "
                                "is not followed");
    EXPECT_TRUE(QDir(dir.path() + "/private").isEmpty());
}

} // namespace
