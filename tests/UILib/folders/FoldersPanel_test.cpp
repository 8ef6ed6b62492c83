// The Folders panel and its row painter: rows painted into images, the
// filter field driving the tree, and the notices.
#include "BookmarkFolder.h"
#include "Dock.h"
#include "DockMaster.h"
#include "DockTypes.h"
#include "ElidedLabel.h"
#include "FolderItemDelegate.h"
#include "VolumeInfo.h"
#include "VolumeInfoWidget.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FolderTreeNode.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "SearchLineEdit.h"
#include "OneVolume.h"
#include "PanelDock.h"
#include "PanelGroup.h"
#include "PanelGroupSplitter.h"
#include "UiTestApplication.h"
#include "WaitFor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDragMoveEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QAction>
#include <QTimer>
#include <QMenu>
#include <QToolButton>
#include <QHelpEvent>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

class FoldersPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().clear();
        root = QDir::cleanPath(dir.path());
        for (const char* folder : { "Pictures 2026/Iceland/day1", "Pictures 2026/Iceland/day2",
                                    "Pictures 2026/A folder with a rather long name indeed", "Scans" })
            ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder)));
        source = std::make_unique<OneVolume>(root);
        FolderView::Services services;
        services.volumeSource = source.get();
        services.warn = [](const QString&, const QString&) {};
        services.prompts.warn = services.warn;
        services.prompts.confirmDelete = [](const FolderPrompts::DeleteQuestion&) { return FolderPrompts::Cancel; };
        services.chooseFolder = [this](QWidget*, const QString&) {
            ++folderChoices;
            return QString();
        };
        panel = std::make_unique<FoldersPanel>();
        panel->initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, services);
        panel->resize(260, 420);
        panel->setShown(true);
        panel->show();
        view = panel->folderView();
        ASSERT_TRUE(bookmarkFolder(*view, root + QStringLiteral("/Pictures 2026")).isValid());
        ASSERT_TRUE(bookmarkFolder(*view, root + QStringLiteral("/Scans")).isValid());
    }

    void TearDown() override
    {
        panel.reset();
        QSettings().clear();
    }

    QModelIndex nodeFor(const QString& name)
    {
        const QString folder = root + QLatin1Char('/') + name;
        QModelIndex found;
        waitFor([&] {
            const QModelIndex source = view->folderModel()->indexForPath(folder, 0);
            if (source.isValid() && source.data(FolderItemsModel::FolderPathRole).toString() == folder)
                found = view->proxyModel()->mapFromSource(source);
            else if (source.isValid())
                view->folderModel()->fetchMore(source);
            return found.isValid();
        });
        for (QModelIndex up = found.parent(); up.isValid(); up = up.parent())
            view->expand(up);
        QApplication::processEvents();
        return found;
    }

    // One row painted alone, on black.
    QImage paintRow(const QModelIndex& index, int width = 240, int height = 22)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = QRect(0, 0, width, height);
        option.state |= QStyle::State_Enabled;
        // A row as drawn whether or not the tree has the keyboard focus.
        option.state &= ~QStyle::State_HasFocus;
        view->itemDelegate()->paint(&painter, option, index);
        painter.end();
        return image;
    }

    QTemporaryDir dir { UiTestApplication::testHome() + QStringLiteral("/panel-XXXXXX") };
    QString root;
    std::unique_ptr<OneVolume> source;
    std::unique_ptr<FoldersPanel> panel;
    FolderView* view = nullptr;
    int folderChoices = 0;
};

} // namespace

TEST_F(FoldersPanelTest, AFolderBeingDeletedIsStruckThroughNeverReachingTheRightEdge)
{
    const QModelIndex longName = nodeFor(QStringLiteral("Pictures 2026/A folder with a rather long name indeed"));
    ASSERT_TRUE(longName.isValid());
    FolderTreeNode* node = view->folderModel()->nodeForIndex(view->proxyModel()->mapToSource(longName));
    ASSERT_TRUE(node);
    const QImage plain = paintRow(longName, 160);
    node->setPendingDelete(true);
    const QImage struck = paintRow(longName, 160);
    node->setPendingDelete(false);
    const int y = 11;
    const bool decorated = longName.data(Qt::DecorationRole).isValid();
    const int start = decorated ? 31 : 5;
    // The line runs from its start to 5 px short of the right edge (the
    // name is longer than the row), over whatever the text drew there.
    for (int x = start; x <= 159 - 5; ++x)
        EXPECT_NE(struck.pixel(x, y), plain.pixel(x, y)) << "x " << x;
    for (int x = 159 - 4; x < 160; ++x)
        EXPECT_EQ(struck.pixel(x, y), plain.pixel(x, y)) << "x " << x;
    EXPECT_EQ(FolderItemDelegate::strikeThroughLine(QRect(0, 0, 160, 22), true, 500), QLine(31, 11, 154, 11));
    EXPECT_EQ(FolderItemDelegate::strikeThroughLine(QRect(0, 0, 160, 22), false, 20), QLine(5, 11, 27, 11));
}

TEST_F(FoldersPanelTest, TheDropTargetIsOutlinedAndVolumesAreStamped)
{
    const QModelIndex day1 = nodeFor(QStringLiteral("Pictures 2026/Iceland/day1"));
    ASSERT_TRUE(day1.isValid());
    const QImage before = paintRow(day1);
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(root + QStringLiteral("/Scans")) });
    QDragEnterEvent enter(view->visualRect(day1).center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(view->visualRect(day1).center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    ASSERT_EQ(QModelIndex(view->contextIndex()), day1);
    const QImage outlined = paintRow(day1);
    // The outline's corners and edges; the middle of the row as before.
    for (const QPoint& p : { QPoint(0, 0), QPoint(239, 0), QPoint(0, 21), QPoint(239, 21), QPoint(120, 0) })
        EXPECT_NE(outlined.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
    EXPECT_EQ(before.pixelColor(0, 0), QColor(Qt::black));
    QDragLeaveEvent leave;
    QApplication::sendEvent(view->viewport(), &leave);
    EXPECT_FALSE(view->contextIndex().isValid());

    // The volume row is its stamp, filled with the volume and rendered at
    // the row's size; the row is as tall as the stamp wants.
    const QModelIndex volume = day1.parent().parent().parent();
    ASSERT_EQ(view->kindOf(volume), 1);
    auto* delegate = qobject_cast<FolderItemDelegate*>(view->itemDelegate());
    ASSERT_TRUE(delegate);
    const QImage band = paintRow(volume, 240, 36);
    EXPECT_EQ(delegate->stamp()->size(), QSize(240, 36));
    auto* name = delegate->stamp()->findChild<QLabel*>(QStringLiteral("volumeLabel"));
    ASSERT_TRUE(name);
    const VolumeInfo* info = view->sourceItem(volume)->volume();
    ASSERT_TRUE(info);
    EXPECT_EQ(name->text(), QDir::toNativeSeparators(info->name()));
    int drawn = 0;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            drawn += band.pixelColor(x, y) != QColor(Qt::black);
    EXPECT_GT(drawn, band.width() * band.height() / 2);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 240, 22);
    EXPECT_EQ(view->itemDelegate()->sizeHint(option, volume), delegate->stamp()->sizeHint());
    EXPECT_GE(delegate->stamp()->sizeHint().height(), 36);
}

TEST_F(FoldersPanelTest, AVolumeRowsToolTipGivesItsFoldersAndSpaceAndAnEmptySpotHidesTheTip)
{
    const QModelIndex day1 = nodeFor(QStringLiteral("Pictures 2026/Iceland/day1"));
    ASSERT_TRUE(day1.isValid());
    const QModelIndex volume = day1.parent().parent().parent();
    ASSERT_EQ(view->kindOf(volume), 1);
    view->resize(300, 600);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    const QPoint at = view->visualRect(volume).center();
    QHelpEvent tip(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &tip);
    ASSERT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
    const VolumeInfo* info = view->sourceItem(volume)->volume();
    ASSERT_TRUE(info);
    EXPECT_TRUE(QToolTip::text().startsWith(QDir::toNativeSeparators(info->rootPath()))) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Free:"))) << QToolTip::text().toStdString();

    // A folder row shows its full path, the model's own tip.
    const QPoint folderAt = view->visualRect(day1).center();
    QHelpEvent folderTip(QEvent::ToolTip, folderAt, view->viewport()->mapToGlobal(folderAt));
    QApplication::sendEvent(view->viewport(), &folderTip);
    EXPECT_TRUE(waitFor([&] { return QToolTip::text().contains(QStringLiteral("day1")); }))
        << QToolTip::text().toStdString();

    // Below the last row there is no node: the tip goes.
    const QPoint empty(10, view->viewport()->height() - 2);
    ASSERT_FALSE(view->indexAt(empty).isValid());
    auto* delegate = view->itemDelegate();
    QHelpEvent none(QEvent::ToolTip, empty, view->viewport()->mapToGlobal(empty));
    QStyleOptionViewItem option;
    EXPECT_TRUE(delegate->helpEvent(&none, view, option, QModelIndex()));
    EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }));
}

TEST_F(FoldersPanelTest, TypingInTheFilterFieldFiltersTheTreeAndTheNoticesFollowTheirSlots)
{
    ASSERT_TRUE(nodeFor(QStringLiteral("Pictures 2026/Iceland/day2")).isValid());
    // A search field with the tree's short pauses: the filter waits for the
    // typing to stop, 100 ms after one character and 50 ms after more.
    auto* field = qobject_cast<SearchLineEdit*>(panel->filterField());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->singleCharacterDelay(), 100);
    EXPECT_EQ(field->delay(), 50);
    QTest::keyClicks(panel->filterField(), QStringLiteral("scan"));
    EXPECT_TRUE(view->filterText().isEmpty());
    ASSERT_TRUE(waitFor([&] { return view->filterText() == QStringLiteral("scan"); }));
    EXPECT_FALSE(view->proxyModel()->mapFromSource(view->folderModel()->indexForPath(root + "/Pictures 2026", 0)).isValid());
    EXPECT_TRUE(view->proxyModel()->mapFromSource(view->folderModel()->indexForPath(root + "/Scans", 0)).isValid());
    // The tree's own change reaches the field.
    view->setFilterText(QString());
    EXPECT_TRUE(panel->filterField()->text().isEmpty());

    EXPECT_FALSE(panel->unreadableNotice()->isVisibleTo(panel.get()));
    panel->readabilityChanged(false);
    EXPECT_TRUE(panel->unreadableNotice()->isVisibleTo(panel.get()));
    panel->readabilityChanged(true);
    EXPECT_FALSE(panel->unreadableNotice()->isVisibleTo(panel.get()));
    panel->setInitialOverdrive(true);
    EXPECT_TRUE(panel->initialScanNotice()->isVisibleTo(panel.get()));
    panel->virginScanChanged(true);
    EXPECT_TRUE(panel->metadataCacheNotice()->isVisibleTo(panel.get()));

    // Collapsed, the bar names the current folder instead of its buttons.
    view->setCurrentIndex(nodeFor(QStringLiteral("Pictures 2026/Iceland/day2")));
    panel->setExpanded(false, false);
    EXPECT_TRUE(view->currentNameLabel()->isVisibleTo(view->headerBar()));
    EXPECT_EQ(view->currentNameLabel()->text(), QStringLiteral("day2"));
    panel->setExpanded(true, false);
    EXPECT_FALSE(view->currentNameLabel()->isVisibleTo(view->headerBar()));

    // A look at the whole panel, for the eye.
    panel->virginScanChanged(false);
    panel->setInitialOverdrive(false);
    view->setCurrentIndex(nodeFor(QStringLiteral("Pictures 2026/Iceland/day2")));
    QApplication::processEvents();
    const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        panel->grab().save(shots + QStringLiteral("/folders-panel.png"));
}

// The tree shows all its rows and the panel scrolls it: a drag that rests
// near an edge of the part the panel shows scrolls the panel after a second,
// then every 250 ms, until it leaves the edge, leaves the tree or drops.
TEST_F(FoldersPanelTest, ADragRestingNearAnEdgeOfTheTreeScrollsThePanel)
{
    ASSERT_TRUE(nodeFor(QStringLiteral("Pictures 2026/Iceland/day2")).isValid());
    QSignalSpy up(panel.get(), &ControlPanel::scrollUp);
    QSignalSpy down(panel.get(), &ControlPanel::scrollDown);
    const QRect shown = view->viewport()->visibleRegion().boundingRect();
    ASSERT_GT(shown.height(), 60);
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(root + QStringLiteral("/Scans")) });
    auto dragTo = [&](const QPoint& at) {
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    };
    QDragEnterEvent enter(shown.center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);

    dragTo(QPoint(shown.center().x(), shown.bottom() - 5));
    QTest::qWait(900);
    EXPECT_EQ(down.count(), 0);  // still waiting
    ASSERT_TRUE(waitFor([&] { return down.count() >= 2; }));
    EXPECT_EQ(up.count(), 0);

    dragTo(shown.center());  // away from the edges: it stops at once
    const int downs = down.count();
    QTest::qWait(1400);
    EXPECT_EQ(down.count(), downs);

    dragTo(QPoint(shown.center().x(), shown.top() + 5));
    ASSERT_TRUE(waitFor([&] { return up.count() >= 1; }));
    QDragLeaveEvent leave;
    QApplication::sendEvent(view->viewport(), &leave);
    const int ups = up.count();
    QTest::qWait(600);
    EXPECT_EQ(up.count(), ups);
    EXPECT_EQ(down.count(), downs);
}

TEST_F(FoldersPanelTest, TheUnreadableFolderWarningShowsTheProgramsWarningIcon)
{
    const QImage expected = QPixmap(QStringLiteral("res:warning.png")).toImage();
    ASSERT_FALSE(expected.isNull());
    QLabel* icon = nullptr;
    for (QLabel* label : panel->unreadableNotice()->findChildren<QLabel*>())
        if (label->text().isEmpty())
            icon = label;
    ASSERT_NE(icon, nullptr);
    ASSERT_FALSE(icon->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(icon->size(), QSize(20, 20));
    EXPECT_TRUE(icon->hasScaledContents());
    EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).toImage(), expected);
}

// The buttons in the panel's header, left to right, with their words and
// keys; the add button is a menu of the four ways to add, filled as it opens.
TEST_F(FoldersPanelTest, TheHeaderBarOffersItsButtonsInOrderAndTheAddButtonIsAMenu)
{
    QWidget* bar = view->headerBar();
    QStringList order;
    for (QObject* child : bar->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            order << (widget->objectName().isEmpty() ? QStringLiteral("spacer") : widget->objectName());
    EXPECT_EQ(order, QStringList({ "folderMonitorButton", "includeSubfoldersButton", "spacer", "removeFolderButton",
                                   "addButton", "currentNameLabel" }));
    auto* include = bar->findChild<QToolButton*>(QStringLiteral("includeSubfoldersButton"));
    auto* remove = bar->findChild<QToolButton*>(QStringLiteral("removeFolderButton"));
    auto* add = bar->findChild<QToolButton*>(QStringLiteral("addButton"));
    ASSERT_TRUE(include && remove && add);
    // 22 pixels wide; the style sheet may make them taller.
    for (QToolButton* button : { include, remove, add, view->folderMonitorButton() })
        EXPECT_EQ(button->width(), 22) << button->objectName().toStdString();
    // The default actions give their buttons their tips.
    EXPECT_EQ(include->toolTip(), QStringLiteral("Toggle Include Subfolders"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove Selected Bookmark or Collection"));
    EXPECT_EQ(add->toolTip(),
              QStringLiteral("Bookmark a folder or drive to add it to the Folders panel, or create a collection"));

    struct Shortcut { const char* name; const char* text; QKeySequence key; };
    const Shortcut shortcuts[] = {
        { "includeSubfolders", "Toggle Include Subfolders", QKeySequence() },
        { "removeBookmark", "Remove Selected Bookmark or Collection", QKeySequence(QStringLiteral("Ctrl+Shift+B")) },
        { "addBookmark", "Bookmark a Folder/Drive", QKeySequence(QStringLiteral("Ctrl+B")) },
        { "selectQuickCollection", "Select Quick Collection", QKeySequence(QStringLiteral("Shift+L")) },
        { "renameQuickCollection", "Rename Quick Collection", QKeySequence() },
    };
    for (const Shortcut& c : shortcuts) {
        auto* action = view->findChild<QAction*>(QLatin1String(c.name));
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->text(), QLatin1String(c.text)) << c.name;
        EXPECT_EQ(action->shortcut(), c.key) << c.name;
    }

    ASSERT_NE(add->menu(), nullptr);
    EXPECT_TRUE(add->menu()->actions().isEmpty());
    QStringList offered;
    QTimer::singleShot(100, [&] {
        for (QAction* action : add->menu()->actions())
            offered << action->text();
        add->menu()->close();
    });
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(offered, QStringList({ "Bookmark a Folder/Drive", "New Collection...", "New Smart Collection...",
                                     "New Smart Collection From File List..." }));
    ASSERT_TRUE(waitFor([&] { return add->menu()->actions().isEmpty(); }));

    // Collapsed, only the monitoring mark and the current name stay.
    panel->setExpanded(false, false);
    for (QWidget* widget : { static_cast<QWidget*>(include), static_cast<QWidget*>(remove), static_cast<QWidget*>(add) })
        EXPECT_FALSE(widget->isVisibleTo(bar));
    EXPECT_EQ(bar->sizePolicy().horizontalStretch(), 1);
    panel->setExpanded(true, false);
    EXPECT_EQ(bar->sizePolicy().horizontalStretch(), 0);
}

// Each header button shows the program's own picture in each of its modes.
TEST_F(FoldersPanelTest, TheHeaderButtonsShowTheProgramsPicturesInEachMode)
{
    struct Case { const char* button; QIcon::Mode mode; QIcon::State state; const char* file; };
    const Case cases[] = {
        { "removeFolderButton", QIcon::Normal, QIcon::Off, "res:minus_normal.png" },
        { "removeFolderButton", QIcon::Active, QIcon::Off, "res:minus_active.png" },
        { "removeFolderButton", QIcon::Disabled, QIcon::Off, "res:minus_disabled.png" },
        { "addButton", QIcon::Normal, QIcon::Off, "res:plus_normal.png" },
        { "addButton", QIcon::Active, QIcon::Off, "res:plus_active.png" },
        { "addButton", QIcon::Disabled, QIcon::Off, "res:plus_disabled.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto* button = view->headerBar()->findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr);
        const QImage expected = QImage(QLatin1String(c.file)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(expected.isNull());
        const QImage shown =
            button->icon().pixmap(expected.size(), c.mode, c.state).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, expected);
    }
}

// The button under the filter says what it does in the panel's words and
// bookmarks a folder when clicked: it asks which one.
TEST_F(FoldersPanelTest, TheAddButtonAsksForAFolderToBookmark)
{
    QToolButton* button = panel->addButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("addButton"));
    EXPECT_EQ(button->text(), QStringLiteral("Add a Folder/Drive"));
    EXPECT_EQ(button->defaultAction(), view->addBookmarkAction());
    EXPECT_EQ(button->toolTip(), view->addBookmarkAction()->toolTip());
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(folderChoices, 1);
}

namespace {

// The panel in the window's left dock, the dock shorter than the tree.
class FoldersPanelInADockTest : public FoldersPanelTest
{
protected:
    void SetUp() override
    {
        FoldersPanelTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int roll = 1; roll <= 14; ++roll) {
            ASSERT_TRUE(QDir().mkpath(rollPath(roll)));
            ASSERT_TRUE(bookmarkFolder(*view, rollPath(roll)).isValid());
        }
        window = std::make_unique<QMainWindow>();
        auto* docks = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), window.get());
        docks->setCenterWidget(new QLabel(QStringLiteral("grid")));
        auto* dock =
            new PanelDock(QStringLiteral("MainWindowLeft"), QStringLiteral("Left"), docks->dock(DockSide::DockLeft));
        group = dock->splitter()->topGroup();
        panel->setParent(group->contentsWidget());
        ASSERT_TRUE(group->addPanel(panel.get()));
        docks->setDockWidget(DockSide::DockLeft, dock);
        docks->setDockVisible(DockSide::DockLeft, true);
        window->resize(900, 360);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        group->fitPendingContents();
        // Each bookmark made became the current folder, which the dock
        // follows: the tests start from the first one, with the dock at its
        // top, once the dock and the tree are laid out, which a loaded
        // machine may take more than one pass of the event loop for.
        const QModelIndex first = nodeFor(QStringLiteral("Pictures 2026"));
        ASSERT_TRUE(first.isValid());
        view->selectPath(root + QStringLiteral("/Pictures 2026"));
        ASSERT_TRUE(settled(first)) << "the dock did not settle on the first bookmark";
        group->scrollArea()->verticalScrollBar()->setValue(0);
        ASSERT_TRUE(settled(first)) << "the dock did not settle at its top";
    }

    // Whether the row of index in the dock, the dock's viewport and its
    // scroll hold still for a few passes of the event loop, with index the
    // current folder, within a deadline.
    bool settled(const QModelIndex& index)
    {
        QScrollArea* dock = group->scrollArea();
        QRect row;
        QSize viewport;
        int scrolled = -1;
        int stillFor = 0;
        QDeadlineTimer deadline(20000);
        while (stillFor < 5 && !deadline.hasExpired()) {
            QTest::qWait(20);
            const QRect nowRow = rowInDock(index);
            const bool still = nowRow == row && dock->viewport()->size() == viewport
                               && dock->verticalScrollBar()->value() == scrolled;
            stillFor = still && view->currentIndex() == index && !nowRow.isEmpty() ? stillFor + 1 : 0;
            row = nowRow;
            viewport = dock->viewport()->size();
            scrolled = dock->verticalScrollBar()->value();
        }
        return stillFor >= 5;
    }

    void TearDown() override
    {
        // The panel goes first: the window would delete it as its child.
        panel.reset();
        window.reset();
        FoldersPanelTest::TearDown();
    }

    QString rollPath(int roll) const { return root + QStringLiteral("/Roll %1").arg(roll, 2, 10, QLatin1Char('0')); }

    // The row of a node in the dock's scroll area.
    QRect rowInDock(const QModelIndex& index) const
    {
        const QRect row = view->visualRect(index);
        return QRect(view->viewport()->mapTo(group->scrollArea()->viewport(), row.topLeft()), row.size());
    }

    std::unique_ptr<QMainWindow> window;
    PanelGroup* group = nullptr;
};

} // namespace

// A folder selected below the part of the tree in view is scrolled fully
// into view, with the panel's header above the tree counted: not a few
// pixels short of it.
TEST_F(FoldersPanelInADockTest, AFolderSelectedNearTheBottomIsScrolledFullyIntoView)
{
    const QModelIndex last = nodeFor(QStringLiteral("Roll 14"));
    ASSERT_TRUE(last.isValid());
    QWidget* viewport = group->scrollArea()->viewport();
    ASSERT_LT(viewport->height(), view->height());
    ASSERT_GT(rowInDock(last).top(), viewport->height());

    // The dock scrolls once the view has laid the selection out, which a
    // loaded machine may take more than one pass of the event loop for.
    view->selectPath(rollPath(14));
    EXPECT_TRUE(waitFor([&] { return view->currentIndex() == last && viewport->rect().contains(rowInDock(last)); }))
        << "row " << rowInDock(last).top() << ".." << rowInDock(last).bottom() << " in a viewport of "
        << viewport->height();

    // And back up to the first bookmark, from the bottom of the dock.
    const QModelIndex first = nodeFor(QStringLiteral("Pictures 2026"));
    view->selectPath(root + QStringLiteral("/Pictures 2026"));
    EXPECT_TRUE(waitFor([&] { return viewport->rect().contains(rowInDock(first)); }));
}
