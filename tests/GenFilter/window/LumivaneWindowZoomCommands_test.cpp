// The zoom commands of the assembled window over a real JPEG opened in the
// preview: the zoom bar's and the zoom keys' tool tips, and Shift+` going
// between the grid and the fitted preview, a preview at 1:1 being fitted
// rather than left.
#include "CenterGrid.h"
#include "ControlPanel.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "OneImageWindow.h"
#include "PreviewHooks.h"
#include "PreviewItem.h"
#include "SearchLineEdit.h"
#include "ShortcutManager.h"
#include "ThumbnailControlMaster.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGroupView.h"
#include "UiInput.h"

#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class LumivaneWindowZoomCommands : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_.folder.isValid());
        ASSERT_TRUE(s_.openJpeg(QStringLiteral("zoom.jpg"), QStringLiteral("gradient:white-black")));
        ASSERT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QApplication::setActiveWindow(&window_);
        QTest::keyClick(&window_, key, modifiers);
        QApplication::processEvents();
    }

    OneImageWindow s_;
    LumivaneWindow& window_ = s_.window;
};

} // namespace

TEST_F(LumivaneWindowZoomCommands, TheZoomButtonsAndKeysSayWhatTheyDo)
{
    QWidget* bar = window_.navigatorPanel() ? window_.navigatorPanel()->controlBarWidget() : nullptr;
    ASSERT_NE(bar, nullptr);
    const struct
    {
        const char* button;
        QString tip;
    } buttons[] = {
        { "fitButton", "Fit entire image in the preview area" },
        { "oneToOneButton", "Zoom to the actual pixels" },
    };
    for (const auto& b : buttons) {
        auto* button = bar->findChild<QToolButton*>(QLatin1String(b.button));
        ASSERT_NE(button, nullptr) << b.button;
        EXPECT_EQ(button->toolTip(), b.tip) << b.button;
    }
    // The key follows the text, as on every rebindable command.
    const struct
    {
        const char* identifier;
        QString tip;
        QKeySequence key;
    } keys[] = {
        { "zoomIn", "Zoom into the image by one zoom step", QKeySequence(Qt::CTRL | Qt::Key_Equal) },
        { "zoomOut", "Zoom out by one zoom step", QKeySequence(Qt::CTRL | Qt::Key_Minus) },
    };
    for (const auto& k : keys) {
        QAction* action = ShortcutManager::instance()->actionForIdentifier(QLatin1String(k.identifier));
        ASSERT_NE(action, nullptr) << k.identifier;
        EXPECT_EQ(action->toolTip(), k.tip + " (" + k.key.toString(QKeySequence::NativeText) + ")") << k.identifier;
    }
}

TEST_F(LumivaneWindowZoomCommands, ShiftBacktickLeavesAFittedPreviewForTheGridAndFitsAnyOtherZoom)
{
    ASSERT_TRUE(window_.isFit());
    press(Qt::Key_QuoteLeft, Qt::ShiftModifier);
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::GridPage));
    press(Qt::Key_QuoteLeft, Qt::ShiftModifier);
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));
    EXPECT_TRUE(window_.isFit());

    // At 1:1 the image is fitted, and the grid waits for the next press.
    window_.oneToOneAction()->trigger();
    ASSERT_TRUE(window_.oneToOneAction()->isChecked());
    press(Qt::Key_QuoteLeft, Qt::ShiftModifier);
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));
    EXPECT_TRUE(window_.isFit());
    EXPECT_FALSE(window_.oneToOneAction()->isChecked());

    // While the grid's own action is off, a fitted preview stays.
    window_.gridAction()->setEnabled(false);
    press(Qt::Key_QuoteLeft, Qt::ShiftModifier);
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));
    window_.gridAction()->setEnabled(true);
}

// Fitting from the grid grows the image out of the current thumbnail: the
// first step of the zoom puts it exactly over the thumbnail, and it ends
// fitted.
TEST_F(LumivaneWindowZoomCommands, FromTheGridTheImageGrowsOutOfTheCurrentThumbnail)
{
    press(Qt::Key_QuoteLeft, Qt::ShiftModifier);
    ASSERT_EQ(window_.centralPage(), int(FilterWindow::GridPage));
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_NE(grid, nullptr);
    QRect thumbnail;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            thumbnail = grid->currentThumbnailGlobalRect();
            return thumbnail.width() > 4 && thumbnail.height() > 4;
        },
        5000));
    MainScene* scene = window_.previewArea()->mainView()->scene();
    QRect firstStep;
    const QMetaObject::Connection watch = QObject::connect(scene, &MainScene::animationStepHappened, [&] {
        PreviewItem* image = scene->previewItem();
        if (!firstStep.isNull() || !image || scene->views().isEmpty())
            return;
        QGraphicsView* view = scene->views().first();
        const QRectF placed = image->sceneBoundingRect();
        firstStep = QRect(view->mapToGlobal(view->mapFromScene(placed.topLeft())), placed.size().toSize());
    });
    press(Qt::Key_QuoteLeft, Qt::ShiftModifier);
    QObject::disconnect(watch);
    ASSERT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));
    ASSERT_FALSE(firstStep.isNull());
    EXPECT_LE((firstStep.topLeft() - thumbnail.topLeft()).manhattanLength(), 4)
        << firstStep.x() << "," << firstStep.y() << " for " << thumbnail.x() << "," << thumbnail.y();
    EXPECT_NEAR(firstStep.width(), thumbnail.width(), 3);
    EXPECT_NEAR(firstStep.height(), thumbnail.height(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_.isFit() && PreviewHooks::isFit(); }, 3000));
}

TEST_F(LumivaneWindowZoomCommands, TheImageAsksTheWindowWhetherItIsFitted)
{
    // A click on the image fits it unless the window already is fitted.
    QWidget* bar = window_.navigatorPanel() ? window_.navigatorPanel()->controlBarWidget() : nullptr;
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(PreviewHooks::isFit());
    const struct
    {
        const char* button;
        bool fitted;
    } clicks[] = { { "oneToOneButton", false }, { "fitButton", true }, { "oneToOneButton", false } };
    for (const auto& c : clicks) {
        auto* button = bar->findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(window_.isFit(), c.fitted) << c.button;
        EXPECT_EQ(PreviewHooks::isFit(), c.fitted) << c.button;
    }
}

// The zoom keys step the preview's view; on the grid, where the preview
// shows nothing, they change nothing and nothing is reported missing.
TEST_F(LumivaneWindowZoomCommands, TheZoomKeysStepThePreviewAndLeaveTheGridAsItIs)
{
    MainScene* scene = window_.previewArea()->mainView()->scene();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->isShowing() && scene->previewItem(); }, 5000));
    const double fitted = scene->previewScale();
    const struct
    {
        Qt::Key key;
        double factor;
    } steps[] = { { Qt::Key_Equal, 2.0 }, { Qt::Key_Minus, 1.0 } };
    for (const auto& step : steps) {
        press(step.key, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(scene->previewScale() - fitted * step.factor) < 1e-6; }, 5000))
            << step.factor << ": " << scene->previewScale() << " over " << fitted;
    }

    // Zoomed, the first press fits and the second leaves for the grid.
    press(Qt::Key_QuoteLeft, Qt::ShiftModifier);
    press(Qt::Key_QuoteLeft, Qt::ShiftModifier);
    ASSERT_EQ(window_.centralPage(), int(FilterWindow::GridPage));
    for (const auto& step : steps)
        press(step.key, Qt::ControlModifier);
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::GridPage));
    EXPECT_FALSE(scene->isShowing());
    EXPECT_FALSE(window_.passedOverSteps().contains(QStringLiteral("MainWidget zoomIn")));
    EXPECT_FALSE(window_.passedOverSteps().contains(QStringLiteral("MainWidget zoomOut")));
}

// Enter from the secondary display goes to the window unless a search field
// holds the focus or a line edit was typed into a moment ago.
TEST_F(LumivaneWindowZoomCommands, EnterTogglesThePreviewZoomUnlessASearchOrTypingHoldsIt)
{
    MainScene* scene = window_.previewArea()->mainView()->scene();
    auto* plain = new QLineEdit(&window_);
    auto* search = new SearchLineEdit(&window_);
    plain->show();
    search->show();
    const struct
    {
        QLineEdit* focus;
        bool typed;
        bool toggles;
    } cases[] = { { plain, false, true }, { plain, true, false }, { search, false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus == search ? "search" : c.typed ? "typed" : "plain");
        window_.ZoomFit(false);
        ASSERT_TRUE(scene->isInZoomFitMode());
        QApplication::setActiveWindow(&window_);
        c.focus->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == c.focus; }, 5000));
        if (c.typed)
            QTest::keyClick(c.focus, Qt::Key_A);
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.isTyping(); }, 5000));
        window_.OnEnterKey();
        EXPECT_EQ(!scene->isInZoomFitMode(), c.toggles);
    }
    delete plain;
    delete search;
}

// Enter toggles the preview's zoom: fitted goes to 1:1 and 1:1 is fitted;
// on the grid, with "Fit" checked, the preview opens at 1:1.
TEST_F(LumivaneWindowZoomCommands, EnterOnTheGridOpensThePreviewAtTheZoomTheToggleGives)
{
    const struct
    {
        const char* name;
        bool fromGrid;
        bool fromFit;
        bool endsFit;
    } cases[] = {
        { "grid, fitted", true, true, false },
        { "preview, fitted", false, true, false },
        { "preview, 1:1", false, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fromFit)
            window_.ZoomFit(false);
        else
            window_.ZoomOneToOne();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window_.isFit() == c.fromFit; }, 5000));
        if (c.fromGrid) {
            ASSERT_TRUE(window_.switchToGrid());
            ASSERT_TRUE(window_.isFit());
        }
        window_.setFocus(Qt::OtherFocusReason);
        press(Qt::Key_Return);
        EXPECT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window_.isFit() == c.endsFit && window_.oneToOneAction()->isChecked() == !c.endsFit; },
            5000));
    }
}

// The image grows out of its thumbnail over a picture of the centre grid
// page, all it holds but the outer scroll bar: full width with the
// "Scrollbar" control off, the width less the bar with it on.
TEST_F(LumivaneWindowZoomCommands, FromTheGridTheImageGrowsOverThePageLessItsScrollBar)
{
    CenterGrid* page = window_.centerGrid();
    ASSERT_NE(page, nullptr);
    ThumbnailControlState* state = page->controlMaster()->controlState();
    ASSERT_NE(state, nullptr);
    auto* bar = page->findChild<QScrollBar*>(QStringLiteral("scrollBar"));
    ASSERT_NE(bar, nullptr);
    // Something the page holds beside the grid view shows in the picture.
    auto* marker = new QWidget(page);
    marker->setAutoFillBackground(true);
    QPalette red = marker->palette();
    red.setColor(QPalette::Window, Qt::red);
    marker->setPalette(red);
    marker->setGeometry(4, 4, 30, 30);
    MainScene* scene = window_.previewArea()->mainView()->scene();
    for (bool withBar : { true, false }) {
        SCOPED_TRACE(withBar ? "scroll bar shown" : "scroll bar hidden");
        if (state->isControlVisible(6) != withBar)
            state->actions().at(6)->trigger();
        press(Qt::Key_QuoteLeft, Qt::ShiftModifier);
        ASSERT_EQ(window_.centralPage(), int(FilterWindow::GridPage));
        ASSERT_EQ(bar->isVisible(), withBar);
        marker->show();
        marker->raise();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window_.gridView()->currentThumbnailGlobalRect().width() > 4; }, 5000));
        const int expectedWidth = page->width() - (withBar ? bar->width() : 0);
        QPixmap background;
        const QMetaObject::Connection watch = QObject::connect(scene, &MainScene::animationStepHappened, [&] {
            for (QGraphicsItem* shown : scene->items())
                if (auto* picture = qgraphicsitem_cast<QGraphicsPixmapItem*>(shown); picture && picture->zValue() == -1)
                    background = picture->pixmap();
        });
        press(Qt::Key_QuoteLeft, Qt::ShiftModifier);
        QObject::disconnect(watch);
        ASSERT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));
        ASSERT_FALSE(background.isNull());
        const qreal ratio = background.devicePixelRatio();
        EXPECT_EQ(qRound(background.width() / ratio), expectedWidth);
        EXPECT_EQ(qRound(background.height() / ratio), page->height());
        const QImage picture = background.toImage();
        EXPECT_EQ(QColor(picture.pixel(qRound(10 * ratio), qRound(10 * ratio))).name().toStdString(), "#ff0000");
        marker->hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_.isFit(); }, 3000));
    }
}

// Two zooms within the 150 ms of an animation: the first one's end still
// comes, so the image renders again and keeps inside the view, and the
// window reports the zoom the second one made.
TEST_F(LumivaneWindowZoomCommands, ASecondZoomDuringTheFirstLeavesTheImageRenderingAndBounded)
{
    MainScene* scene = window_.previewArea()->mainView()->scene();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->isShowing() && scene->previewItem(); }, 5000));
    QGraphicsView* view = scene->views().first();
    // The first zoom: 1:1 by Enter, 1:1 at the point of a click on the
    // image, or the fit that opens the preview from the grid.
    enum First { Enter, Click, FromGrid };
    const struct
    {
        const char* name;
        First first;
    } cases[] = { { "Enter", Enter }, { "a click on the image", Click }, { "from the grid", FromGrid } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_.ZoomFit(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window_.isFit(); }, 5000));
        if (c.first == FromGrid) {
            press(Qt::Key_QuoteLeft, Qt::ShiftModifier);
            ASSERT_EQ(window_.centralPage(), int(FilterWindow::GridPage));
        }
        QTest::qWait(300);  // any earlier animation is over
        // Ctrl+= as soon as the first animation has begun, once its own
        // handling is over.
        QElapsedTimer sinceFirst;
        qint64 secondAt = -1;
        QSignalSpy steps(scene, &MainScene::StepZoom);
        const QMetaObject::Connection started = QObject::connect(scene, &MainScene::animationStepHappened, [&] {
            if (sinceFirst.isValid())
                return;
            sinceFirst.start();
            QTimer::singleShot(0, &window_, [&] {
                secondAt = sinceFirst.elapsed();
                QApplication::setActiveWindow(&window_);
                QTest::keyClick(&window_, Qt::Key_Equal, Qt::ControlModifier);
            });
        });
        if (c.first == Click) {
            UiInput::click(view->viewport(), view->viewport()->rect().center());
        } else if (c.first == FromGrid) {
            press(Qt::Key_QuoteLeft, Qt::ShiftModifier);
        } else {
            window_.setFocus(Qt::OtherFocusReason);
            press(Qt::Key_Return);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return steps.count() > 0; }, 3000));
        QObject::disconnect(started);
        ASSERT_LT(secondAt, 150) << "the second zoom came after the first had ended";
        ASSERT_EQ(steps.count(), 1);
        const double zoomed = steps.first().first().toDouble();

        // Both ended: the window says neither "Fit" nor "1:1".
        QTest::qWait(400);
        EXPECT_DOUBLE_EQ(scene->previewScale(), zoomed);
        EXPECT_FALSE(window_.isFit());
        EXPECT_FALSE(window_.oneToOneAction()->isChecked());
        EXPECT_FALSE(scene->isInZoomFitMode());

        // A wheel notch still brings a render.
        PreviewItem* image = scene->previewItem();
        QSignalSpy renders(image, &PreviewItem::renderRequested);
        UiInput::turnAt(view->viewport(), view->viewport()->mapToGlobal(view->viewport()->rect().center()), 120);
        EXPECT_TRUE(QTest::qWaitFor([&] { return renders.count() > 0; }, 3000));

        // Dragged far to the right, the image stops with its left edge at 5%
        // of the view, or centred when narrower than the view.
        const QRect rect = scene->PreviewRect();
        const double w = rect.width();
        const QPoint middle = view->viewport()->rect().center();
        UiInput::drag(view->viewport(), middle, middle + QPoint(2000, 0), 8);
        QCoreApplication::processEvents();
        const QRectF placed = image->sceneBoundingRect();
        const double expectedLeft
            = w > placed.width() ? rect.left() + (w - placed.width()) * 0.5 : rect.left() + 0.05 * w;
        EXPECT_NEAR(placed.left(), expectedLeft, 1.0) << placed.width() << " in " << w;
    }
}
