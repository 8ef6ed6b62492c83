// The texture popup's own textures: a user texture's menu edits, deletes or
// updates it, Import brings a new picture in and chooses it; factory
// textures have no menu.
#include "TextureSwitchPopup.h"

#include "AppEnvironment.h"
#include "EditParameterTable.h"
#include "FactoryTextureSet.h"
#include "FourCharCode.h"
#include "ImportOverlays.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "OverlayTextureFiles.h"
#include "TextureLibrary.h"
#include "TextureSwitchControl.h"
#include "UiGrab.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Used throughout with the kind name "DustScratch", for the textures added as well as for the
// control, so that the control lists them.
const int kTexture = fourCharCode("TDLy");

// Gives each test a factory set, two user textures, "Scuffs" and "Specks", and a loaded control
// whose popup is under test. Message boxes are answered by code, so no test blocks on one.
class TextureSwitchPopupFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        // The factory set in a data folder of its own.
        previousData_ = AppEnvironment::instance().systemApplicationSupportPath();
        AppEnvironment::instance().setSystemApplicationSupportPath(data_.path());
        // Must be written before the control is created, which loads its textures from the folders
        // as they are then.
        ASSERT_TRUE(FactoryTextureSet::write(data_.path() + QStringLiteral("/Lumivane Software/Lumivane X7/Textures")));
        ASSERT_FALSE(factoryTextureFolder().isEmpty());
        // The path ends with a slash, so file names are appended to it directly.
        user_ = texturesFolder();
        ASSERT_TRUE(addUserTexture(QStringLiteral("Scuffs"), QStringLiteral("Scuffs"), QStringLiteral("Grunge"),
                                   kTexture, QStringLiteral("DustScratch")));
        ASSERT_TRUE(addUserTexture(QStringLiteral("Specks"), QStringLiteral("Specks"), QStringLiteral("Grunge"),
                                   kTexture, QStringLiteral("DustScratch")));
        // Only Scuffs gets an alpha file; the test for deleting checks that it survives.
        QImage alpha(64, 48, QImage::Format_Grayscale8);
        alpha.fill(200);
        ASSERT_TRUE(alpha.save(user_ + QStringLiteral("Scuffs_alpha.jpg")));
        // The button is looked up when a box appears, so a test can change answer_ between two
        // actions. The box must have that button, since the result is clicked without a check.
        previousAnswer_ = LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            boxes_ << box.windowTitle();
            box.button(answer_)->click();
        });
        chooser_ = std::make_unique<TextureSwitchControl>(kTexture, QString(), QStringLiteral("DustScratch"));
        chooser_->resize(140, 140);
        chooser_->show();
        chooser_->init();
        // Loading goes on after init() returns. The popup is fetched only once it has finished, so
        // tests start with a filled list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return chooser_->isLoaded(); }, 10000));
        popup_ = chooser_->popup();
    }

    void TearDown() override
    {
        // The control goes first, while the answerer and the data folder it was set up with are
        // still in place. popup_ belongs to it and must not be used after this.
        chooser_.reset();
        LvMessageBox::setAnswerer(previousAnswer_);
        AppEnvironment::instance().setSystemApplicationSupportPath(previousData_);
        clearUserTextures();
    }

    // Gives null for an unknown name, which the tests also use to show that a texture has gone.
    TextureDef* named(const QString& name) const
    {
        for (TextureDef* texture : popup_->textures())
            if (texture->name == name)
                return texture;
        return nullptr;
    }
    QListWidgetItem* itemOf(const QString& name) const
    {
        // Matches the whole text, so looking for "Specks" does not find "Fine Specks".
        const QList<QListWidgetItem*> found = popup_->iconList()->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    void open(const QString& config = QString())
    {
        // The configuration given here is the one that "Update Current Settings" later writes to
        // the settings file.
        popup_->popupAt(QPoint(20, 20), QPoint(160, 160), config);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup_->isVisible(); }, 2000));
    }
    // A right click on the named icon: the menu's entries, none when no
    // menu came.
    QStringList menuOf(const QString& name)
    {
        QListWidgetItem* item = itemOf(name);
        // A marker instead of an empty list, so that a missing icon is not mistaken for an icon
        // without a menu.
        if (!item)
            return {QStringLiteral("no icon")};
        QWidget* viewport = popup_->iconList()->viewport();
        // visualItemRect() is in viewport coordinates, so the event goes to the viewport and not
        // to the list widget.
        const QPoint at = popup_->iconList()->visualItemRect(item).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        // sendEvent() returns after the event has been handled, so the menu can be checked at once
        // without waiting.
        QCoreApplication::sendEvent(viewport, &event);
        QStringList entries;
        if (popup_->contextMenu()->isVisible())
            for (QAction* action : popup_->contextMenu()->actions())
                entries << action->text();
        // Hiding leaves the actions in the menu, so menuEntry() can still find and trigger them
        // after this returns.
        popup_->contextMenu()->hide();
        return entries;
    }
    // Looks among the entries of the last menu shown, so call menuOf() for the wanted icon first.
    QAction* menuEntry(const QString& text) const
    {
        for (QAction* action : popup_->contextMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    QTemporaryDir data_;
    QString previousData_;
    QString user_;
    LvMessageBox::Answerer previousAnswer_;
    // Read each time a box appears. Ok unless a test sets another button.
    QMessageBox::StandardButton answer_ = QMessageBox::Ok;
    // Titles of the boxes answered so far, oldest first.
    QStringList boxes_;
    std::unique_ptr<TextureSwitchControl> chooser_;
    // Not owned: it lives and dies with chooser_.
    TextureSwitchPopup* popup_ = nullptr;
};

TEST_F(TextureSwitchPopupFiles, OnlyTheUsersOwnTexturesHaveAMenuAndUpdateOnlyForTheOneChosen)
{
    ASSERT_TRUE(named(QStringLiteral("Dust 6")));
    // Makes Scuffs the chosen texture, which alone gets the third entry in its menu.
    popup_->selectTexture(named(QStringLiteral("Scuffs")));
    open();
    ASSERT_TRUE(popup_->importButton());
    EXPECT_TRUE(popup_->importButton()->isVisible());
    UiGrab::of(*popup_, QStringLiteral("with-import"));
    // An empty list means that no menu came up. Were the icon itself missing, menuOf() would
    // return its marker and the comparison would fail.
    const struct {
        const char* name;
        QStringList entries;
    } cases[] = {
        {"Dust 6", {}},
        {"Specks", {"Edit", "Delete"}},
        {"Scuffs", {"Edit", "Delete", "Update Current Settings"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(menuOf(QLatin1String(c.name)), c.entries) << c.name;
}

// An icon's menu does not stay behind when the popup goes.
TEST_F(TextureSwitchPopupFiles, AnIconsMenuClosesWithThePopup)
{
    open();
    QListWidgetItem* item = itemOf(QStringLiteral("Specks"));
    ASSERT_TRUE(item);
    QWidget* viewport = popup_->iconList()->viewport();
    const QPoint at = popup_->iconList()->visualItemRect(item).center();
    // Sent by hand because menuOf() hides the menu before it returns, and here it has to stay open
    // until the popup goes.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &event);
    ASSERT_TRUE(popup_->contextMenu()->isVisible());
    popup_->hide();
    EXPECT_FALSE(popup_->contextMenu()->isVisible());
}

TEST_F(TextureSwitchPopupFiles, DeletingAsksThenRemovesImageThumbnailAndSettingsButNotTheAlpha)
{
    open();
    const QStringList files{QStringLiteral("Scuffs.png"), QStringLiteral("Scuffs_thumb.png"),
                            QStringLiteral("Scuffs.r1o")};
    // Cancel comes first: everything must survive that round so that Ok has something left to
    // delete.
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        answer_ = answer;
        boxes_.clear();
        // value() gives an empty string when the menu has fewer entries, so a missing one fails
        // the check instead of reading past the end.
        ASSERT_EQ(menuOf(QStringLiteral("Scuffs")).value(1), QStringLiteral("Delete"));
        // The box is shown and answered inside trigger(), so its effects can be checked straight
        // after.
        menuEntry(QStringLiteral("Delete"))->trigger();
        EXPECT_EQ(boxes_, QStringList{QStringLiteral("Delete Texture")});
        const bool gone = answer == QMessageBox::Ok;
        for (const QString& file : files)
            EXPECT_EQ(QFileInfo::exists(user_ + file), !gone) << file.toStdString();
        // Holds in both rounds: the alpha file stays even when the texture is deleted.
        EXPECT_TRUE(QFileInfo::exists(user_ + QStringLiteral("Scuffs_alpha.jpg")));
        // The popup's own list and its icons must follow the files, without a reload by the test.
        EXPECT_EQ(named(QStringLiteral("Scuffs")) == nullptr, gone);
        EXPECT_EQ(itemOf(QStringLiteral("Scuffs")) == nullptr, gone);
    }
    // The others stay listed.
    EXPECT_TRUE(itemOf(QStringLiteral("Specks")));
    EXPECT_TRUE(itemOf(QStringLiteral("Dust 6")));
}

TEST_F(TextureSwitchPopupFiles, UpdateWritesTheConfigurationTheOverlayHadWhenThePopupOpened)
{
    const QString config = QStringLiteral("Scuffs.png*^*2*^*0*^*0.7*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0.5"
                                          "*^*0*^*0*^*0*^*0*^*0*^*0");
    // Chosen before opening, because the update entry is offered only for the chosen texture.
    popup_->selectTexture(named(QStringLiteral("Scuffs")));
    open(config);
    // Created after the popup is open, so it counts only the closing that the update causes.
    QSignalSpy closed(popup_, &TextureSwitchPopup::popupClosed);
    ASSERT_EQ(menuOf(QStringLiteral("Scuffs")).value(2), QStringLiteral("Update Current Settings"));
    menuEntry(QStringLiteral("Update Current Settings"))->trigger();
    // A fresh entry read from the file, so the checks see what was written and not what the popup
    // holds in memory.
    TextureDef reread(QString(), QString(), user_ + QStringLiteral("Scuffs.r1o"), QString());
    reread.loadSettings();
    EXPECT_EQ(reread.settings.value(kTexture).toString(), config);
    EXPECT_EQ(reread.name, QStringLiteral("Scuffs"));
    ASSERT_EQ(closed.count(), 1);
    // The update closes the popup with false; picking a texture by a click closes it with true.
    EXPECT_FALSE(closed.at(0).at(0).toBool());
    EXPECT_FALSE(popup_->isVisible());
}

TEST_F(TextureSwitchPopupFiles, ImportAddsThePictureAndChoosesItAndAnUnreadableOneChangesNothing)
{
    QTemporaryDir sources;
    const QString picture = sources.filePath(QStringLiteral("Rust Streaks.png"));
    QImage image(320, 200, QImage::Format_ARGB32);
    image.fill(QColor(150, 80, 30, 180));
    ASSERT_TRUE(image.save(picture));
    const QString broken = sources.filePath(QStringLiteral("Broken.png"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file starts with the PNG signature but has no picture data, so neither its name nor
        // its first bytes give it away: it fails only when decoded.
        file.write("\x89PNG\r\n\x1a\n not a picture");
    }
    open();
    QList<QPair<TextureDef*, bool>> chosen;
    QObject::connect(popup_, &TextureSwitchPopup::TextureSelected,
            [&](TextureDef* texture, bool addUndo) { chosen.append({texture, addUndo}); });
    QSignalSpy restored(popup_, &TextureSwitchPopup::restoreConfig);

    // An unreadable file is refused and nothing is written.
    const QStringList before = QDir(user_).entryList(QDir::Files);
    // Stands in for running the dialog. The popup calls it during the click on Import, so the
    // steps in here play the user's part.
    popup_->runDialog = [&](ImportOverlays& dialog) {
        dialog.setChoosesFilesOnShow(false);
        // The spy exists before the files are added and is checked before waiting. If the signal
        // came during addFiles(), wait() would look for a second one and run into its timeout.
        QSignalSpy loaded(&dialog, &ImportOverlays::filesLoaded);
        dialog.addFiles({broken});
        if (loaded.isEmpty())
            loaded.wait(10000);
        // A file that cannot be read is not kept in the dialog's list.
        EXPECT_EQ(dialog.fileCount(), 0);
    };
    QTest::mouseClick(popup_->importButton(), Qt::LeftButton);
    EXPECT_FALSE(boxes_.isEmpty());
    EXPECT_EQ(QDir(user_).entryList(QDir::Files), before);
    // Without an import the popup asks once for the earlier configuration to be restored, and no
    // texture is chosen.
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(chosen.count(), 0);

    // A good one is written to the user's folder, listed and chosen.
    popup_->runDialog = [&](ImportOverlays& dialog) {
        dialog.setChoosesFilesOnShow(false);
        QSignalSpy loaded(&dialog, &ImportOverlays::filesLoaded);
        dialog.addFiles({picture});
        if (loaded.isEmpty()) {
            ASSERT_TRUE(loaded.wait(10000));
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("importButton")), Qt::LeftButton);
        // Importing continues after the click, so the dialog is kept until it has finished; the
        // popup looks for the new texture only after this returns.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isImporting(); }, 10000));
    };
    // The refused import may or may not have left the popup open; the second one needs it visible
    // for the click.
    if (!popup_->isVisible())
        open();
    QTest::mouseClick(popup_->importButton(), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    TextureDef* texture = chosen.at(0).first;
    ASSERT_TRUE(texture);
    // An import is a real choice and asks for an undo step, unlike the preview while editing.
    EXPECT_TRUE(chosen.at(0).second);
    EXPECT_TRUE(texture->isUser);
    // absolutePath() has no trailing slash but user_ has one, so it is added before comparing.
    EXPECT_EQ(QFileInfo(texture->imagePath).absolutePath() + QLatin1Char('/'), user_);
    // The import adds something of its own after the underscore, so only the start of the name can
    // be compared.
    EXPECT_TRUE(QFileInfo(texture->imagePath).fileName().startsWith(QStringLiteral("Rust Streaks_")));
    EXPECT_TRUE(QFileInfo::exists(texture->settingsPath));
    EXPECT_TRUE(itemOf(texture->name));
    // Still the one from the refused import: a successful one restores nothing.
    EXPECT_EQ(restored.count(), 1);
}

TEST_F(TextureSwitchPopupFiles, EditingRenamesTheTextureAndPreviewsIt)
{
    open();
    QList<QPair<TextureDef*, bool>> chosen;
    QObject::connect(popup_, &TextureSwitchPopup::TextureSelected,
            [&](TextureDef* texture, bool addUndo) { chosen.append({texture, addUndo}); });
    // Editing goes through the same hook as importing, with a name field and a save button instead
    // of a file list.
    popup_->runDialog = [](ImportOverlays& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("nameLineEdit"));
        ASSERT_TRUE(name);
        name->setText(QStringLiteral("Fine Specks"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    ASSERT_EQ(menuOf(QStringLiteral("Specks")).value(0), QStringLiteral("Edit"));
    menuEntry(QStringLiteral("Edit"))->trigger();
    EXPECT_TRUE(itemOf(QStringLiteral("Fine Specks")));
    EXPECT_FALSE(itemOf(QStringLiteral("Specks")));
    // Only the display name changes; the files keep their old base name, so the new name is read
    // back from Specks.r1o.
    TextureDef reread(QString(), QString(), user_ + QStringLiteral("Specks.r1o"), QString());
    reread.loadSettings();
    EXPECT_EQ(reread.name, QStringLiteral("Fine Specks"));
    // Shown in the picture meanwhile, without an undo step.
    ASSERT_FALSE(chosen.isEmpty());
    // There may be several previews while editing, so only the last one is checked.
    EXPECT_EQ(chosen.last().first->name, QStringLiteral("Fine Specks"));
    EXPECT_FALSE(chosen.last().second);
}

}  // namespace

TEST_F(TextureSwitchPopupFiles, AFactoryTexturePlacedByHandShowsAHandInItsIconsCorner)
{
    // Three textures separate the two conditions for the hand: Drift is a factory texture placed
    // by hand, Fixed is a factory texture that is not, and Roam is placed by hand but belongs to
    // the user. Only Drift gets it.
    const QString factory = factoryTextureFolder();
    ASSERT_TRUE(addTextureIn(factory, QStringLiteral("Drift"), QStringLiteral("Drift"), QStringLiteral("Grunge"),
                             kTexture, QStringLiteral("DustScratch"), true));
    ASSERT_TRUE(addTextureIn(factory, QStringLiteral("Fixed"), QStringLiteral("Fixed"), QStringLiteral("Grunge"),
                             kTexture, QStringLiteral("DustScratch"), false));
    ASSERT_TRUE(addUserTexture(QStringLiteral("Roam"), QStringLiteral("Roam"), QStringLiteral("Grunge"), kTexture,
                               QStringLiteral("DustScratch"), true));
    // The control had already loaded its list in SetUp, so textures added since then appear only
    // after a reload.
    popup_->reloadAndRestore();
    open();
    UiGrab::of(*popup_, QStringLiteral("texture-popup-hand"));
    // The 100 x 75 thumbnails stand centred in 100 x 100 icons: below them
    // the corner is clear unless the hand is drawn there, light on dark.
    const struct {
        const char* name;
        bool hand;
    } cases[] = { { "Drift", true }, { "Fixed", false }, { "Roam", false } };
    for (const auto& c : cases) {
        QListWidgetItem* item = itemOf(QLatin1String(c.name));
        ASSERT_TRUE(item) << c.name;
        const QImage icon = item->icon().pixmap(100, 100).toImage();
        ASSERT_EQ(icon.size(), QSize(100, 100));
        // A 75 high thumbnail centred in 100 covers rows 12 to 87 or so; row 92 lies below it,
        // where only the hand can have drawn.
        const QColor palm = icon.pixelColor(90, 92);
        const QColor outline = icon.pixelColor(99, 99);
        // Opaque and nearly white counts as the hand. The alpha has to be tested as well, because
        // the colour of a clear pixel says nothing.
        EXPECT_EQ(palm.alpha() > 200 && qGray(palm.rgb()) > 220, c.hand) << c.name;
        // The outermost pixel stays clear in all three cases, with or without a hand.
        EXPECT_EQ(outline.alpha(), 0) << c.name;
        // The thumbnail itself is untouched above the corner.
        EXPECT_EQ(icon.pixelColor(50, 50).alpha(), 255) << c.name;
    }
}

TEST_F(TextureSwitchPopupFiles, ThePopupIsDraggedByItsMarginWithTheListsOutOfTheWayMeanwhile)
{
    open();
    // A press in the margin, left of the category list.
    const QPoint margin(4, popup_->height() / 2);
    const QPoint start = popup_->pos();
    // Taken before the popup moves. Mapping the same point again later would already include the
    // shift.
    const QPoint grabbed = popup_->mapToGlobal(margin);
    QMouseEvent press(QEvent::MouseButtonPress, margin, grabbed, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(popup_, &press);
    // While the drag lasts the lists let mouse events through, so moving over them does not
    // interrupt it.
    EXPECT_TRUE(popup_->iconList()->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QPoint by(30, 25);
    // A move event names no button of its own; the held left button appears only in the set of
    // buttons, the argument after it.
    QMouseEvent move(QEvent::MouseMove, margin + by, grabbed + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(popup_, &move);
    EXPECT_EQ(popup_->pos(), start + by);
    QMouseEvent release(QEvent::MouseButtonRelease, margin + by, grabbed + by, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(popup_, &release);
    EXPECT_FALSE(popup_->iconList()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A move without the button held after the release leaves it where it is.
    QMouseEvent loose(QEvent::MouseMove, margin + by * 2, grabbed + by * 2, Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    // A drag still going on would put the popup at start + (60, 50); it must stay at start + (30,
    // 25).
    QCoreApplication::sendEvent(popup_, &loose);
    EXPECT_EQ(popup_->pos(), start + by);
    popup_->reject();
}

TEST_F(TextureSwitchPopupFiles, OpeningScrollsTheTextureInUseIntoTheMiddleOfTheGrid)
{
    // More textures than the grid shows at once (two columns of four).
    for (int i = 0; i < 14; ++i) {
        // Padded to two digits, "Wear 00" to "Wear 13", so that sorting by code units keeps them
        // in numeric order and "Wear 13" comes last of them.
        const QString name = QStringLiteral("Wear %1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(addUserTexture(name, name, QStringLiteral("Grunge"), kTexture, QStringLiteral("DustScratch")));
    }
    popup_->reloadAndRestore();
    TextureDef* last = named(QStringLiteral("Wear 13"));
    ASSERT_NE(last, nullptr);
    popup_->selectTexture(last);
    // Choosing the texture may already have scrolled the list. Going back to the top leaves it to
    // the opening to bring the icon into view.
    popup_->iconList()->scrollToTop();
    open();
    QListWidgetItem* item = itemOf(QStringLiteral("Wear 13"));
    ASSERT_NE(item, nullptr);
    const QRect shown = popup_->iconList()->viewport()->rect();
    // Only the centre of the icon has to be inside the visible area, so its edges may be cut off.
    EXPECT_TRUE(shown.contains(popup_->iconList()->visualItemRect(item).center()));
    EXPECT_EQ(popup_->selectedTexture(), last);
    popup_->reject();
}

// The popup fades in as it opens; a choice is reported at once and the
// popup fades out, hiding only at the end of the fade.
TEST_F(TextureSwitchPopupFiles, ThePopupFadesInAndAChoiceFadesItOut)
{
    QSignalSpy closed(popup_, &TextureSwitchPopup::popupClosed);
    open();
    // open() waits only until the popup is visible, which it is from the start of the fade, so the
    // opacity is still low here.
    EXPECT_LT(popup_->windowOpacity(), 0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup_->windowOpacity() > 0.99; }, 10000));
    QListWidgetItem* item = itemOf(QStringLiteral("Specks"));
    ASSERT_NE(item, nullptr);
    QListWidget* icons = popup_->iconList();
    QTest::mouseClick(icons->viewport(), Qt::LeftButton, Qt::NoModifier, icons->visualItemRect(item).center());
    // No waiting in between: the choice is reported as the fade begins, while the popup is still
    // on screen.
    ASSERT_EQ(closed.count(), 1);
    EXPECT_TRUE(closed.at(0).at(0).toBool());
    EXPECT_TRUE(popup_->isVisible());
    // A second click during the fade chooses nothing more.
    QSignalSpy chosen(popup_, &TextureSwitchPopup::TextureSelected);
    // The spy above was created after the first click, so a count of 0 speaks for this click
    // alone.
    QTest::mouseClick(icons->viewport(), Qt::LeftButton, Qt::NoModifier, icons->visualItemRect(item).center());
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup_->isVisible(); }, 10000));
    // The opacity is left where the fade ended and is not set back to full on hiding.
    EXPECT_LT(popup_->windowOpacity(), 0.05);
    // Hiding at the end of the fade does not report the closing a second time.
    EXPECT_EQ(closed.count(), 1);
}
