// File > Open Folder... in the catalog program with its real catalog and
// scanner, chosen with clicks on the menu bar and with its key: the chooser
// is the program's own and opens without holding up the window; the folder
// typed into it is bookmarked and its photographs fill the grid, and chosen
// again it is shown, not bookmarked twice. A program of its own, since a
// process makes its pool once.
#include "ActionCatalogue.h"
#include "CatalogWindowSession.h"
#include "FolderItemsModel.h"
#include "FolderOpener.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "TestGraphicsApplication.h"
#include "UiGrab.h"
#include "VolumeManager.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QAction* entryOf(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions)
        if (action->text() == text)
            return action;
    return nullptr;
}

// Clicks the bar's menu open and its entry, as a user does; false when
// either is missing or the menu does not open.
bool clickMenuEntry(QMenuBar* bar, const QString& title, const QString& text)
{
    QAction* top = entryOf(bar->actions(), title);
    if (!top || !top->menu())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000))
        return false;
    QAction* entry = entryOf(menu->actions(), text);
    if (!entry || !entry->isEnabled())
        return false;
    const QPoint at = menu->actionGeometry(entry).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

class LumivaneWindowOpenFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = QDir(shots_.path()).canonicalPath();
        QImage picture(120, 80, QImage::Format_RGB32);
        for (const char* name : { "harbour.jpg", "lighthouse.jpg" }) {
            picture.fill(QColor(60, 110, 170));
            ASSERT_TRUE(picture.save(folder_ + QLatin1Char('/') + QLatin1String(name), "JPEG"));
        }
        session_ = std::make_unique<CatalogWindowSession>();
        window_ = session_->start("7.0.test");
        ASSERT_TRUE(window_);
        window_->resize(1400, 900);
        window_->show();
        QApplication::setActiveWindow(window_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    }

    void TearDown() override
    {
        if (session_) {
            EXPECT_TRUE(session_->end()) << session_->endFailure().toStdString();
        }
        session_.reset();
    }

    // The chooser once it shows; null when it did not.
    QFileDialog* shownChooser() const
    {
        QFileDialog* dialog = nullptr;
        waitFor([&] {
            dialog = window_->folderOpener() ? window_->folderOpener()->dialog() : nullptr;
            return dialog && dialog->isVisible();
        });
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    // Types the folder into the chooser's name line and presses Return.
    void chooseTyped(QFileDialog* dialog, const QString& folder) const
    {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->clear();
        QTest::keyClicks(name, folder);
        QTest::keyClick(name, Qt::Key_Return);
    }

    QStringList bookmarks() const
    {
        VolumeManager* volumes = window_->volumeManager();
        return volumes ? volumes->rootFolders() : QStringList();
    }

    QTemporaryDir shots_{ TestGraphicsApplication::testHome() + QStringLiteral("/open-folder-XXXXXX") };
    QString folder_;
    std::unique_ptr<CatalogWindowSession> session_;
    QPointer<LumivaneWindow> window_;
};

TEST_F(LumivaneWindowOpenFolder, TheMenuAndItsKeyAskWithoutWaitingAndBookmarkOrShowTheFolder)
{
    QAction* open = window_->actions()->action(QStringLiteral("openFolder"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    ASSERT_FALSE(bookmarks().contains(folder_));

    // The click returns while the chooser shows: it runs no loop of its own.
    ASSERT_TRUE(clickMenuEntry(window_->menuBar(), QStringLiteral("File"), QStringLiteral("Open Folder...")));
    QPointer<QFileDialog> chooser = shownChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    UiGrab::of(*chooser, "open-folder-chooser");
    chooseTyped(chooser, folder_);
    ASSERT_TRUE(waitFor([&] { return bookmarks().contains(folder_); }, 30000)) << bookmarks().join(", ").toStdString();
    EXPECT_TRUE(waitFor([&] { return session_->filledItems() == 2; }, 60000)) << session_->filledItems();
    FolderView* view = window_->foldersPanel()->folderView();
    EXPECT_TRUE(waitFor([&] { return view->currentIndex().data(FolderItemsModel::FolderPathRole).toString() == folder_; }));

    // The key asks again; the folder, bookmarked already, is shown, once.
    QApplication::setActiveWindow(window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    QTest::keyClick(window_, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    chooser = shownChooser();
    ASSERT_NE(chooser, nullptr);
    chooseTyped(chooser, folder_);
    EXPECT_TRUE(waitFor([&] { return !chooser || !chooser->isVisible(); }));
    QTest::qWait(500);
    EXPECT_EQ(bookmarks().count(folder_), 1) << bookmarks().join(", ").toStdString();
    EXPECT_EQ(session_->filledItems(), 2);
    UiGrab::of(*window_, "open-folder-window");
}

} // namespace
