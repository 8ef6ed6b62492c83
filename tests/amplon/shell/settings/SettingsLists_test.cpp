// The two settings lists on a real factory folder and the user's own:
// population, the shared selection, stepping, and the file work of save,
// edit, delete and drops, driven by real clicks and typing offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThreadPool>

#include <memory>

#include <unistd.h>

#include "EditSettingsDlg.h"
#include "GeneralFilter.h"
#include "HeldThreadPool.h"
#include "ModalAnswer.h"
#include "ParameterKeys.h"
#include "PlantedLinks.h"
#include "ParameterReaders.h"
#include "SettingFiles.h"
#include "SettingsFile.h"
#include "SettingsTreeWidget.h"
#include "ShellMessages.h"
#include "UiWait.h"
#include "WaitFor.h"

using namespace amplon;
using namespace amplon::test;

namespace {

QStringList TopTexts(QTreeWidget const& tree)
{
    QStringList texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        texts << tree.topLevelItem(i)->text(0);
    return texts;
}

class SettingsListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
        factoryFolder = system.filePath("Brackenfold/Amplon 3/Amplon");
        general.reset(createGeneralFilter(nullptr));
        userFolder = general->userSettingsFolder() + "/Amplon";
        QDir(userFolder).removeRecursively();
        Write(factoryFolder, "Zoom", "", 11, "Fills a wall");
        Write(factoryFolder, "Alpha", "Animals", 12);
        Write(factoryFolder, "Soft", "Portraits", 13);
        Write(factoryFolder, "One", "beta", 14);
        Write(factoryFolder, "Two", "Zeta", 15);
        // Another product's file in the folder is left out.
        QFile other(factoryFolder + "/other.r1o");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("<setting set=\"Other 1\" filter=\"Amplon\" bfxml_version=\"1\"><lang locale=\"en_US\" name=\"O\"/></setting>");
        other.close();
        Write(userFolder, "Mine", "Prints", 21);
        Write(userFolder, "Loose", "", 22);
        ShellMessages::setHandler([this](ShellMessages::Kind, QString const& text) {
            messages << text;
            return answerYes;
        });
        factory = std::make_unique<SettingsTreeWidget>(SettingsTreeWidget::Factory, false);
        custom = std::make_unique<SettingsTreeWidget>(SettingsTreeWidget::User, true);
        factory->setModeName("Amplon");
        custom->setModeName("Amplon");
        for (SettingsTreeWidget* list : {factory.get(), custom.get()})
        {
            list->resize(300, 400);
            list->show();
            list->expandAll();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(custom.get()));
        // Both folders are listed on the pool.
        ASSERT_TRUE(waitFor([this] { return !factory->isListing() && !custom->isListing(); }));
        for (SettingsTreeWidget* list : {factory.get(), custom.get()})
            list->expandAll();
    }
    void TearDown() override
    {
        ShellMessages::setHandler(nullptr);
        qunsetenv("XDG_DATA_DIRS");
    }

    static void Write(QString const& folder, QString const& name, QString const& category, int sharpen,
                      QString const& description = QString())
    {
        FilterParameters p = emptySettingParameters();
        p.insert(keys::SharpenAmount, sharpen);
        SettingFiles::setSettingTexts(p, name, category, description);
        QDir().mkpath(folder);
        ASSERT_TRUE(SettingsFile::writeSettingsFile(folder + "/" + SettingFiles::settingFileName(category, name), p, "Amplon"));
    }

    static void Click(SettingsTreeWidget& list, QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_TRUE(item);
        list.scrollToItem(item);
        QTest::mouseClick(list.viewport(), button, {}, list.visualItemRect(item).center());
    }

    // Types into the properties dialog when it opens, then presses OK.
    void AnswerProperties(QString const& name, std::function<void(EditSettingsDlg&)> more = {})
    {
        WhenModalOpens([name, more](QWidget* modal) {
            auto* dialog = qobject_cast<EditSettingsDlg*>(modal);
            ASSERT_TRUE(dialog);
            if (!name.isNull())
            {
                dialog->nameEdit->selectAll();
                QTest::keyClicks(dialog->nameEdit, name);
            }
            if (more)
                more(*dialog);
            QTest::mouseClick(dialog->okButton, Qt::LeftButton);
        });
    }

    int Sharpen() const { return general->currentParameters.value(keys::SharpenAmount).toInt(); }

    // Drops data below the user list's entries; whether the list took it.
    bool DropOnEmptySpace(QMimeData* data)
    {
        QPoint const empty(150, 390);
        // The application routes moves and drops to the widget that took
        // the enter.
        QDragEnterEvent enter(empty, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(custom->viewport(), &enter);
        QDragMoveEvent move(empty, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(custom->viewport(), &move);
        QDropEvent event(empty, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(custom->viewport(), &event);
        return move.isAccepted();
    }

    QTemporaryDir system;
    QString factoryFolder;
    QString userFolder;
    std::unique_ptr<GeneralFilter> general;
    std::unique_ptr<SettingsTreeWidget> factory;
    std::unique_ptr<SettingsTreeWidget> custom;
    QStringList messages;
    bool answerYes = true;
};

} // namespace

// Settings without a category first, then the categories by character code.
TEST_F(SettingsListsTest, SettingsWithoutCategoryFirstThenCategoriesByCharacterCode)
{
    EXPECT_EQ(TopTexts(*factory), (QStringList{"Zoom", "Animals", "Portraits", "Zeta", "beta"}));
    EXPECT_EQ(factory->topLevelItem(1)->child(0)->text(0), "Alpha");
    EXPECT_EQ(factory->topLevelItem(0)->toolTip(0), "Fills a wall");
    EXPECT_EQ(factory->topLevelItem(1)->child(0)->toolTip(0), "Alpha");
    EXPECT_EQ(TopTexts(*custom), (QStringList{"Loose", "Prints"}));
    EXPECT_TRUE(factory->hasSetting("", "Portraits"));
    EXPECT_TRUE(factory->hasSetting("Animals", "Alpha"));
    EXPECT_FALSE(factory->hasSetting("animals", "Alpha"));
}

// A refresh lists the folder on the pool: with the pool held it returns,
// the list empty meanwhile, and a selection asked for waits; of two
// refreshes the last is shown, with the files of then, and the waiting
// selection is made in it and loads the setting.
TEST_F(SettingsListsTest, ARefreshListsTheFolderOnThePoolWhileTheGuiThreadTurns)
{
    int const before = Sharpen();
    {
        HeldThreadPool held;
        Write(userFolder, "Extra", "", 23);
        EXPECT_TRUE(custom->PopulateList());
        EXPECT_TRUE(custom->isListing());
        EXPECT_EQ(custom->topLevelItemCount(), 0);
        custom->selectSetting("", "Extra", true, false, false);
        Write(userFolder, "Later", "Prints", 24);
        custom->PopulateList();
        EXPECT_EQ(Sharpen(), before);
    }
    ASSERT_TRUE(waitFor([this] { return !custom->isListing(); }));
    EXPECT_EQ(TopTexts(*custom), (QStringList{"Extra", "Loose", "Prints"}));
    EXPECT_TRUE(custom->hasSetting("Prints", "Later"));
    ASSERT_TRUE(custom->currentItem());
    EXPECT_EQ(custom->currentItem()->text(0), "Extra");
    EXPECT_EQ(Sharpen(), 23);
}

// A refresh answers whether the folder is there: false, the list empty,
// for none or a file in its place; true for a folder, whatever it holds,
// and one that cannot be read lists nothing.
TEST_F(SettingsListsTest, ARefreshAnswersWhetherTheFolderIsThere)
{
    struct Row
    {
        char const* what;
        std::function<void()> make;
        bool answer;
        QStringList listed;
        bool needsPermissions = false;
    };
    QString const folder = factoryFolder;
    auto remove = [folder] {
        QDir(folder).removeRecursively();
        QFile::remove(folder);
    };
    Row const rows[] = {
        {"missing", [] {}, false, {}},
        {"present and empty", [folder] { QDir().mkpath(folder); }, true, {}},
        {"present with settings", [folder] { Write(folder, "Zoom", "", 11); Write(folder, "Alpha", "Animals", 12); },
         true, {"Zoom", "Animals"}},
        {"a file in its place",
         [folder] {
             QFile file(folder);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         false, {}},
        {"unreadable",
         [folder] {
             Write(folder, "Zoom", "", 11);
             QFile::setPermissions(folder, QFile::WriteOwner | QFile::ExeOwner);
         },
         true, {}, true},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Permission bits do not bind the super-user.
        if (row.needsPermissions && geteuid() == 0)
            continue;
        remove();
        row.make();
        EXPECT_EQ(factory->PopulateList(), row.answer);
        ASSERT_TRUE(waitFor([this] { return !factory->isListing(); }));
        EXPECT_EQ(TopTexts(*factory), row.listed);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A folder gone while its listing ran: the refresh then answers false at
// once, the listing read before does not fill the list, and a selection
// and a call waiting for the entries are let go.
TEST_F(SettingsListsTest, AFolderGoneWhileListedLeavesTheListEmpty)
{
    int const before = Sharpen();
    bool called = false;
    {
        HeldThreadPool held;
        ASSERT_TRUE(factory->PopulateList());
        factory->selectSetting("", "Zoom", true, false, false);
        factory->whenListed(factory.get(), [&called] { called = true; });
    }
    // The pool has read the folder; the list has not heard yet.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(QDir(factoryFolder).removeRecursively());
    EXPECT_FALSE(factory->PopulateList());
    EXPECT_FALSE(factory->isListing());
    EXPECT_TRUE(called);
    QApplication::processEvents();
    EXPECT_EQ(factory->topLevelItemCount(), 0);
    EXPECT_EQ(factory->currentItem(), nullptr);
    EXPECT_EQ(Sharpen(), before);
}

// An entry added while a listing runs, after the pool has read the folder
// but before the list took the entries: the folder is listed again, so
// the entry stays.
TEST_F(SettingsListsTest, AnEntryAddedWhileListingIsKept)
{
    {
        HeldThreadPool held;
        custom->PopulateList();
    }
    // The listing has ended on the pool; the list has not heard yet.
    QThreadPool::globalInstance()->waitForDone();
    Write(userFolder, "Added", "", 25);
    custom->addSettingItem("Added", "", userFolder + "/Added.r1o", "");
    ASSERT_TRUE(waitFor([this] { return !custom->isListing(); }));
    EXPECT_EQ(TopTexts(*custom), (QStringList{"Added", "Loose", "Prints"}));
}

// A click loads the setting; the two lists keep one selection between them;
// a right click selects nothing.
TEST_F(SettingsListsTest, ClicksLoadAndTheListsShareOneSelection)
{
    QSignalSpy undo(factory.get(), &SettingsTreeWidget::AddUndoStep);
    QSignalSpy loaded(general.get(), &GeneralFilter::newSettingLoaded);
    Click(*factory, factory->findSettingItem("Soft", "Portraits"));
    EXPECT_EQ(Sharpen(), 13);
    EXPECT_EQ(general->currentParameters.value(keys::SettingUserMade), QVariant(false));
    // Once on the selection change and once more on the click.
    EXPECT_EQ(undo.count(), 2);
    EXPECT_EQ(loaded.count(), 2);

    Click(*custom, custom->findSettingItem("Mine", "Prints"));
    EXPECT_EQ(Sharpen(), 21);
    EXPECT_EQ(general->currentParameters.value(keys::SettingUserMade), QVariant(true));
    EXPECT_EQ(factory->currentItem(), nullptr);
    EXPECT_TRUE(factory->selectedItems().isEmpty());

    Click(*custom, custom->findSettingItem("Loose", ""), Qt::RightButton);
    EXPECT_EQ(custom->currentItem(), custom->findSettingItem("Mine", "Prints"));

    // A category becomes the last selected entry and loads nothing.
    Click(*factory, factory->topLevelItem(1));
    EXPECT_EQ(factory->lastSelected(), factory->topLevelItem(1));
    EXPECT_EQ(Sharpen(), 21);
}

// From the keyboard: the entry the focus lands on is current but not
// picked; Return picks and loads it, as a click does.
TEST_F(SettingsListsTest, ReturnPicksTheCurrentEntry)
{
    custom->show();
    custom->setFocus();
    custom->setCurrentItem(custom->findSettingItem("Mine", "Prints"), 0, QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(custom->selectedItems().isEmpty());
    int const before = Sharpen();
    QTest::keyClick(custom->viewport(), Qt::Key_Return);
    EXPECT_EQ(Sharpen(), 21);
    EXPECT_NE(before, 21);
    EXPECT_EQ(custom->selectedItems().size(), 1);
}

// Next and previous walk through the categories' settings and stop at the
// ends.
TEST_F(SettingsListsTest, StepsWalkThroughCategoriesAndStopAtTheEnds)
{
    Click(*factory, factory->findSettingItem("Zoom", ""));
    QStringList walked;
    for (int i = 0; i < 5; ++i)
    {
        factory->movetoNextSetting();
        walked << factory->currentItem()->text(0);
    }
    EXPECT_EQ(walked, (QStringList{"Alpha", "Soft", "Two", "One", "One"}));
    EXPECT_EQ(Sharpen(), 14);
    for (int i = 0; i < 5; ++i)
        factory->movetoPreviousSetting();
    EXPECT_EQ(factory->currentItem()->text(0), "Zoom");
    EXPECT_EQ(Sharpen(), 11);
}

// Saving over the built-in default proposes "New Setting"; the typed name
// and a new category make a file, selected without loading again; saving
// under that name again asks, and No changes nothing.
TEST_F(SettingsListsTest, SaveWritesTheFileAndAsksBeforeReplacing)
{
    general->currentParameters.insert(keys::SettingName, "Factory Default");
    general->currentParameters.insert(keys::SharpenAmount, 42);
    general->currentParameters.insert(keys::AutoRotate, false);
    QString proposed;
    bool autoRotateStart = false;
    AnswerProperties("Poster", [&](EditSettingsDlg& d) {
        proposed = "";
        autoRotateStart = d.autoRotateBox && d.autoRotateBox->isChecked();
        QTest::mouseClick(d.newButton, Qt::LeftButton, {}, QPoint(6, d.newButton->height() / 2));
        QTest::keyClicks(d.newCategoryEdit, "Walls");
        QTest::keyClicks(d.descriptionEdit, "  big  ");
    });
    WhenModalOpens([&](QWidget* modal) { proposed = qobject_cast<EditSettingsDlg*>(modal)->nameEdit->text(); });
    custom->onSaveCurrentSetting();
    EXPECT_TRUE(autoRotateStart);
    QString const path = userFolder + "/Walls__Poster.r1o";
    FilterParameters back = emptySettingParameters();
    ASSERT_TRUE(SettingsFile::readSettingsFileParameters(path, back));
    EXPECT_EQ(back.value(keys::SharpenAmount), QVariant(42));
    EXPECT_EQ(back.value(keys::SettingDescription).toString(), "big");
    EXPECT_EQ(back.value(keys::AutoRotate), QVariant(true));
    EXPECT_EQ(custom->currentItem(), custom->findSettingItem("Poster", "Walls"));
    EXPECT_EQ(general->currentParameters.value(keys::SettingName).toString(), "Poster");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    QByteArray const before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    general->currentParameters.insert(keys::SharpenAmount, 7);
    answerYes = false;
    AnswerProperties(QString());
    custom->onSaveCurrentSetting();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("'Poster' already exists")) << messages.first().toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// The proposal over the built-in default is "New Setting".
TEST_F(SettingsListsTest, SavingTheFactoryDefaultProposesNewSetting)
{
    // The neutral setting, or one without any name, as a first run has it.
    for (char const* name : {"Factory Default", ""})
    {
        general->currentParameters.insert(keys::SettingName, QString::fromLatin1(name));
        QString proposed;
        WhenModalOpens([&](QWidget* modal) {
            auto* d = qobject_cast<EditSettingsDlg*>(modal);
            proposed = d->nameEdit->text();
            QTest::mouseClick(d->cancelButton, Qt::LeftButton);
        });
        custom->onSaveCurrentSetting();
        EXPECT_EQ(proposed, "New Setting") << name;
        EXPECT_EQ(QDir(userFolder).entryList(QDir::Files).size(), 2);
    }
}

// A write that fails (a folder stands where the file goes, which holds even
// for root) says so and leaves the old file and its entry.
TEST_F(SettingsListsTest, FailedWritesSaySoAndKeepTheOldFile)
{
    ASSERT_TRUE(QDir().mkpath(userFolder + "/Blocked.r1o"));
    AnswerProperties("Blocked");
    custom->onSaveCurrentSetting();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), "The file could not be written.");
    EXPECT_TRUE(QFileInfo(userFolder + "/Blocked.r1o").isDir());

    // Renaming "Loose" to that name: the old file and entry stay.
    messages.clear();
    QString const old = userFolder + "/Loose.r1o";
    QTreeWidgetItem* item = custom->findSettingItem("Loose", "");
    WhenModalOpens([&](QWidget* menu) {
        // The context menu: its third entry, past the separator.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        AnswerProperties("Blocked", {});
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, custom->visualItemRect(item).center(),
                                custom->viewport()->mapToGlobal(custom->visualItemRect(item).center()));
    QApplication::sendEvent(custom->viewport(), &menuEvent);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), "The file could not be written.");
    EXPECT_TRUE(QFile::exists(old));
    EXPECT_TRUE(custom->findSettingItem("Loose", ""));
}

// A drop whose write fails says so too: a built-in setting copied stays
// where it was, and a user setting moved keeps its file and its entry.
TEST_F(SettingsListsTest, FailedDropWritesSaySoAndKeepTheSource)
{
    struct Case
    {
        SettingsTreeWidget* from;
        char const* name;
        char const* category;
        char const* blocked;
        char const* source;
    } const cases[] = {{factory.get(), "Soft", "Portraits", "Portraits__Soft.r1o", nullptr},
                       {custom.get(), "Mine", "Prints", "Mine.r1o", "Prints__Mine.r1o"}};
    for (auto const& c : cases)
    {
        messages.clear();
        ASSERT_TRUE(QDir().mkpath(userFolder + "/" + c.blocked));
        std::unique_ptr<QMimeData> data(c.from->createDragData(c.from->findSettingItem(c.name, c.category)));
        ASSERT_TRUE(data) << c.name;
        EXPECT_TRUE(DropOnEmptySpace(data.get())) << c.name;
        ASSERT_FALSE(messages.isEmpty()) << c.name;
        EXPECT_EQ(messages.last(), "The file could not be written.") << c.name;
        EXPECT_TRUE(QFileInfo(userFolder + "/" + c.blocked).isDir()) << c.name;
        if (c.source)
        {
            EXPECT_TRUE(QFile::exists(userFolder + "/" + c.source)) << c.name;
            EXPECT_TRUE(custom->hasSetting(c.category, c.name)) << c.name;
        }
        EXPECT_TRUE(QFile::exists(factoryFolder + "/Portraits__Soft.r1o"));
    }
    EXPECT_FALSE(custom->hasSetting("Portraits", "Soft"));
    EXPECT_FALSE(custom->hasSetting("", "Mine"));
}

// Editing through the context menu: a new name writes the new file before
// the old one goes, and the setting is selected and loaded.
TEST_F(SettingsListsTest, EditMovesTheSettingAndLoadsIt)
{
    QTreeWidgetItem* item = custom->findSettingItem("Mine", "Prints");
    custom->setCurrentItem(nullptr);
    WhenModalOpens([&](QWidget* menu) {
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        AnswerProperties("Ours", [](EditSettingsDlg& d) {
            QTest::mouseClick(d.noneButton, Qt::LeftButton, {}, QPoint(6, d.noneButton->height() / 2));
        });
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, custom->visualItemRect(item).center(),
                                custom->viewport()->mapToGlobal(custom->visualItemRect(item).center()));
    QApplication::sendEvent(custom->viewport(), &menuEvent);
    EXPECT_FALSE(QFile::exists(userFolder + "/Prints__Mine.r1o"));
    EXPECT_TRUE(QFile::exists(userFolder + "/Ours.r1o"));
    EXPECT_EQ(TopTexts(*custom), (QStringList{"Loose", "Ours"}));
    EXPECT_EQ(Sharpen(), 21);
    EXPECT_EQ(general->currentParameters.value(keys::SettingName).toString(), "Ours");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Deleting the last setting of a category takes the category away too.
TEST_F(SettingsListsTest, DeletingTheLastOfACategoryRemovesTheCategory)
{
    QTreeWidgetItem* item = custom->findSettingItem("Mine", "Prints");
    WhenModalOpens([&](QWidget* menu) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, custom->visualItemRect(item).center(),
                                custom->viewport()->mapToGlobal(custom->visualItemRect(item).center()));
    QApplication::sendEvent(custom->viewport(), &menuEvent);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), "Are you sure you want to delete 'Mine'? This operation cannot be undone.");
    EXPECT_FALSE(QFile::exists(userFolder + "/Prints__Mine.r1o"));
    EXPECT_EQ(TopTexts(*custom), QStringList{"Loose"});
}

// An export is written in a fresh file beside the destination and renamed
// into place: a link kept under a fixed temporary name there, or one put in
// place of each new hidden file, is never written through nor put in place.
TEST_F(SettingsListsTest, AnExportNeverWritesThroughALinkBesideTheDestination)
{
    struct Case
    {
        char const* name;
        bool swapNewFiles;
    } const cases[] = {
        {"a link at the fixed temporary name", false},
        {"each new hidden file swapped for a link", true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        QTemporaryDir top;
        QString const exports = top.filePath("exports");
        ASSERT_TRUE(QDir().mkpath(exports));
        QString const victim = top.filePath("victim");
        {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("victim's");
        }
        QString const destination = exports + "/Prints__Mine.r1o";
        PlantedLinks attacker(victim);
        attacker.keepLinkAt(destination + ".part");
        if (c.swapNewFiles)
            attacker.swapNewFilesIn(exports);
        attacker.start();
        SettingsTreeWidget::setFolderChooser([&](QWidget*, QString const&) { return exports; });
        QTreeWidgetItem* item = custom->findSettingItem("Mine", "Prints");
        WhenModalOpens([&](QWidget* menu) {
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        messages.clear();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, custom->visualItemRect(item).center(),
                                    custom->viewport()->mapToGlobal(custom->visualItemRect(item).center()));
        QApplication::sendEvent(custom->viewport(), &menuEvent);
        attacker.stop();
        SettingsTreeWidget::setFolderChooser(nullptr);

        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("victim's"));
        EXPECT_FALSE(PlantedLinks::isLink(destination));
        ASSERT_EQ(messages.size(), 1);
        // A swap that won the race fails the export; the destination is then
        // left as it was.
        if (c.swapNewFiles && messages.first() == "The setting file could not be exported.")
        {
            EXPECT_FALSE(QFileInfo::exists(destination));
            continue;
        }
        EXPECT_EQ(messages.first(), "The setting file was exported successfully.");
        QFile exported(destination);
        QFile original(userFolder + "/Prints__Mine.r1o");
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        EXPECT_EQ(exported.readAll(), original.readAll());
    }
}

// Drops: a built-in setting onto empty space is copied into its category; a
// user setting onto empty space moves out of its category; data this
// program did not make, or a path outside the folders, changes nothing.
TEST_F(SettingsListsTest, DropsCopyOrMoveOnlyWhatThisProgramOffers)
{
    auto drop = [this](QMimeData* data) { return DropOnEmptySpace(data); };
    std::unique_ptr<QMimeData> copy(factory->createDragData(factory->findSettingItem("Soft", "Portraits")));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(drop(copy.get()));
    EXPECT_TRUE(QFile::exists(userFolder + "/Portraits__Soft.r1o"));
    EXPECT_TRUE(QFile::exists(factoryFolder + "/Portraits__Soft.r1o"));
    ASSERT_TRUE(UiWait([&] { return custom->currentItem() == custom->findSettingItem("Soft", "Portraits"); }, 5000));
    EXPECT_EQ(Sharpen(), 13);

    std::unique_ptr<QMimeData> move(custom->createDragData(custom->findSettingItem("Mine", "Prints")));
    EXPECT_TRUE(drop(move.get()));
    EXPECT_FALSE(QFile::exists(userFolder + "/Prints__Mine.r1o"));
    EXPECT_TRUE(QFile::exists(userFolder + "/Mine.r1o"));
    EXPECT_FALSE(custom->hasSetting("Prints", "Mine"));

    // The same bytes offered by anyone else are refused, and so is a file
    // outside the settings folders named by data made here.
    QString const outside = system.filePath("keep.r1o");
    Write(system.path(), "keep", "", 1);
    auto* forged = new QMimeData;
    forged->setData("application/x-brackenfold-setting", QStringLiteral("User*!* *!*keep*!*%1").arg(outside).toUtf8());
    std::unique_ptr<QMimeData> foreign(forged);
    EXPECT_FALSE(drop(foreign.get()));
    std::unique_ptr<QMimeData> own(custom->createDragData(custom->findSettingItem("Loose", "")));
    own->setData("application/x-brackenfold-setting", QStringLiteral("User*!* *!*keep*!*%1").arg(outside).toUtf8());
    EXPECT_FALSE(drop(own.get()));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(userFolder + "/keep.r1o"));
}

// The properties dialog's category choice and its one check.
TEST(EditSettingsDialog, CategoryChoiceAndEmptyName)
{
    EditSettingsDlg existing(nullptr, "n", "Portraits", {"Landscapes", "Portraits"}, "", true, false);
    EXPECT_TRUE(existing.existingButton->isChecked());
    EXPECT_EQ(existing.category(), "Portraits");
    EXPECT_EQ(existing.autoRotateBox, nullptr);
    EditSettingsDlg lower(nullptr, "n", "Portraits", {"portraits"}, "  two  ", true, true);
    EXPECT_TRUE(lower.newButton->isChecked());
    EXPECT_EQ(lower.newCategoryEdit->text(), "Portraits");
    EXPECT_EQ(lower.description(), "two");
    EditSettingsDlg none(nullptr, "", "", {}, "", true, false);
    EXPECT_FALSE(none.existingButton->isEnabled());
    EXPECT_FALSE(none.existingCombo->isEnabled());
    QStringList messages;
    ShellMessages::setHandler([&](ShellMessages::Kind, QString const& text) {
        messages << text;
        return true;
    });
    none.show();
    QTest::mouseClick(none.okButton, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"The Name cannot be empty"});
    EXPECT_TRUE(none.isVisible());
    QTest::mouseClick(none.newButton, Qt::LeftButton, {}, QPoint(6, none.newButton->height() / 2));
    EXPECT_EQ(none.category(), QString());
    ShellMessages::setHandler(nullptr);
}
