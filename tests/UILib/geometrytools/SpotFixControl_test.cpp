// The spot tool watches the preview it draws on: a stroke ends when the
// view loses focus, Alt and Ctrl held anywhere in the window show the
// source mark and the opacity, and the outlines follow the pointer in and
// out of the view, kept while a popup menu is open over it.
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "SceneViewInput.h"
#include "SimpleMediaItemsModel.h"
#include "SpotFixControl.h"
#include "SpotFixInfoList.h"
#include "SpotPinManager.h"

#include <QCursor>
#include <QDir>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A 640x480 image shown at (80, 60) of an 800x600 view, beside a text field
// that can take the focus, in one window.
class SpotFixOnPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerEditParameters();
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(640, 480));
        item->setFilled(true);
        model.appendMediaItem(item);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        control = std::make_unique<SpotFixControl>(&model);
        view = new QGraphicsView(&window);
        field = new QLineEdit(&window);
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        layout->addWidget(field);
        scene.addItem(control.get());
        control->setImageRect(QRectF(80, 60, 640, 480));
        showScene(*view, scene, QSize(800, 600));
        window.move(0, 0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        view->setFocus();
    }
    void TearDown() override
    {
        scene.removeItem(control.get());
        pointer(false);
    }

    QPoint at(const QPointF& scenePoint) const { return view->mapFromScene(scenePoint); }
    void send(QObject* to, QEvent::Type type)
    {
        QEvent event(type);
        QApplication::sendEvent(to, &event);
    }
    // The real pointer, inside the view or well outside the window.
    void pointer(bool inside) const
    {
        QCursor::setPos(inside ? view->viewport()->mapToGlobal(at(QPointF(400, 300))) : QPoint(3000, 3000));
    }

    SimpleMediaItemsModel model;
    MainScene scene{QStringLiteral("spot-watch")};
    std::unique_ptr<SpotFixControl> control;
    QWidget window;
    QGraphicsView* view = nullptr;
    QLineEdit* field = nullptr;
};

} // namespace

TEST_F(SpotFixOnPreview, AStrokeEndsWithoutASpotWhenThePreviewLosesFocusOrTheEditChanges)
{
    // Armed source, stroke begun, then the focus goes to the text field.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, at(QPointF(240, 180)));
    ASSERT_TRUE(control->isSourceArmed());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
    ASSERT_TRUE(control->isDrawing());
    dragMove(*view, QPointF(440, 300));
    field->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(control->isDrawing());
    EXPECT_FALSE(control->isSourceArmed());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(QPointF(440, 300)));
    EXPECT_TRUE(control->spots().isEmpty());
    EXPECT_EQ(control->pendingSearches(), 0);

    // A new spot list arriving mid-stroke drops the stroke too.
    view->setFocus();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
    ASSERT_TRUE(control->isDrawing());
    control->SetValueWithKey(EditKey::SpotHeal, QVariant::fromValue(SpotFixInfoList()));
    EXPECT_FALSE(control->isDrawing());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
    EXPECT_EQ(control->pendingSearches(), 0);

    // An undisturbed stroke still becomes a spot (waiting for its source).
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(QPointF(400, 300)));
    EXPECT_FALSE(control->isDrawing());
}

TEST_F(SpotFixOnPreview, AltAndCtrlHeldInTheWindowShowTheSourceMarkAndTheOpacity)
{
    const auto key = [](QWidget* to, QEvent::Type type, int which, bool repeat) {
        QKeyEvent event(type, which, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(to, &event);
    };
    // At the preview, and at the window when the focus is elsewhere.
    for (QWidget* to : {static_cast<QWidget*>(view), &window}) {
        key(to, QEvent::KeyPress, Qt::Key_Alt, false);
        EXPECT_TRUE(control->isSourceMarkShown());
        // A repeating key is still held.
        key(to, QEvent::KeyRelease, Qt::Key_Alt, true);
        EXPECT_TRUE(control->isSourceMarkShown());
        key(to, QEvent::KeyRelease, Qt::Key_Alt, false);
        EXPECT_FALSE(control->isSourceMarkShown());
        key(to, QEvent::KeyPress, Qt::Key_Control, false);
        EXPECT_TRUE(control->isPressureShown());
        key(to, QEvent::KeyRelease, Qt::Key_Control, false);
        EXPECT_FALSE(control->isPressureShown());
    }
    // The pointer over the image after Alt went down keeps the mark.
    QTest::keyPress(view, Qt::Key_Alt);
    QTest::mouseMove(view->viewport(), at(QPointF(300, 300)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(control->isSourceMarkShown());
    key(view, QEvent::KeyPress, Qt::Key_Control, false);
    view->setBackgroundBrush(QColor(60, 60, 60));
    view->grab().save(QDir::temp().filePath(QStringLiteral("spot-fix-alt-ctrl.png")));
    // Released in another window: the release never comes, the switch clears.
    key(&window, QEvent::KeyPress, Qt::Key_Control, false);
    send(&window, QEvent::WindowDeactivate);
    EXPECT_FALSE(control->isSourceMarkShown());
    EXPECT_FALSE(control->isPressureShown());
}

TEST_F(SpotFixOnPreview, APopupMenuOverThePreviewKeepsTheOutlinesUntilItCloses)
{
    SpotPinManager* pins = control->pinManager();
    pointer(true);
    send(view, QEvent::Enter);
    ASSERT_TRUE(pins->autoShow());

    struct Case
    {
        bool insideWhenClosed;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        pointer(true);
        send(view, QEvent::Enter);
        QMenu menu;
        menu.addAction(QStringLiteral("Zoom to Fit"));
        menu.popup(view->viewport()->mapToGlobal(at(QPointF(400, 300))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }));
        // The popup takes the pointer: the view is left, the outlines stay.
        send(view, QEvent::Leave);
        EXPECT_TRUE(pins->autoShow());
        pointer(c.insideWhenClosed);
        menu.hide();
        EXPECT_EQ(pins->autoShow(), c.insideWhenClosed) << c.insideWhenClosed;
    }

    // Without a menu, leaving hides them and entering shows them.
    send(view, QEvent::Leave);
    EXPECT_FALSE(pins->autoShow());
    send(view, QEvent::Enter);
    EXPECT_TRUE(pins->autoShow());
}

TEST_F(SpotFixOnPreview, ActivationShowsTheBrushAndOutlinesWhereThePointerIs)
{
    SpotPinManager* pins = control->pinManager();
    for (const bool inside : {true, false, true}) {
        pointer(inside);
        send(&window, QEvent::WindowActivate);
        EXPECT_EQ(pins->autoShow(), inside) << inside;
        EXPECT_EQ(control->isBrushCursorShown(), inside) << inside;
    }
    EXPECT_EQ(control->QGraphicsItem::cursor().shape(), Qt::BlankCursor);
    // Closed and opened again, the tool asks where the pointer is.
    control->QGraphicsItem::setVisible(false);
    EXPECT_FALSE(control->isBrushCursorShown());
    control->QGraphicsItem::setVisible(true);
    EXPECT_TRUE(control->isBrushCursorShown());
}
