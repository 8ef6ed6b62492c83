// The pixmaps all thumbnail frames share, and every image the panels and
// widgets of this part name.
#include "ClickableGraphicsWidget.h"
#include "ColorLabelPickerGraphicsWidget.h"
#include "FlagPickerGraphicsWidget.h"
#include <QGraphicsPixmapItem>
#include "GraphicsSpacerItem.h"
#include "MediaItem.h"
#include "StarRatingGraphicsWidget.h"
#include "ThumbnailControlFrame.h"
#include "ThumbnailControlState.h"
#include "ThumbnailFrameHost.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>

namespace {

// The pixmaps are one set shared by the whole process, filled when the first frame is built; later
// frames and further calls of loadPixmaps must leave it as it is.
TEST(ThumbnailControlFrame, LoadsOnceAndComposesOpaqueDogEarsOnEachBackground)
{
    ThumbnailControlFrame first;
    const QPixmap* rotate = ThumbnailControlFrame::pixmap(1);
    ASSERT_NE(rotate, nullptr);
    // The cache key names the pixmap's contents. Loading the image again would give a new key, so
    // an equal key proves that nothing was reloaded.
    const qint64 key = rotate->cacheKey();
    ThumbnailControlFrame second;
    ThumbnailControlFrame::loadPixmaps();
    EXPECT_EQ(ThumbnailControlFrame::pixmap(1)->cacheKey(), key);
    for (int entry = 1; entry <= 36; ++entry)
        ASSERT_FALSE(ThumbnailControlFrame::pixmap(entry)->isNull()) << entry;
    // The three flags pick a variant of the button's picture, the last one the small size. With
    // all three set, FlipVertical uses entry 32 of the set.
    EXPECT_EQ(ThumbnailControlFrame::buttonPixmap(ThumbnailControlFrame::FlipVertical, true, true, true),
              ThumbnailControlFrame::pixmap(32));
    // In logical pixels, from the "@2x" twins on a screen of ratio 2.
    const qreal ratio = qApp->devicePixelRatio();
    // Divides the stored pixels by the pixmap's ratio: 40 pixels at ratio 2 are 20 logical ones,
    // so the same sizes hold on either kind of screen.
    const auto logical = [](const QPixmap* p) { return (QSizeF(p->size()) / p->devicePixelRatio()).toSize(); };
    const QPixmap* rotateLeft = ThumbnailControlFrame::buttonPixmap(ThumbnailControlFrame::RotateLeft, false, false, false);
    EXPECT_EQ(logical(rotateLeft), QSize(20, 20));
    EXPECT_EQ(rotateLeft->devicePixelRatio(), ratio);
    EXPECT_EQ(logical(ThumbnailControlFrame::buttonPixmap(ThumbnailControlFrame::RotateRight, false, false, true)),
              QSize(12, 12));

    // Where the folded corner is clear, the background shows exactly; no
    // pixel is transparent.
    const char* const backgrounds[3] = { "#1d1d1d", "#777777", "#d8d8d8" };
    // Entries 34, 35 and 36 are the folded corner over the background of a plain, a selected and a
    // current thumbnail, in the order of the colours above.
    for (int i = 0; i < 3; ++i) {
        const QPixmap* ear = ThumbnailControlFrame::pixmap(34 + i);
        EXPECT_EQ(logical(ear), QSize(12, 12));
        EXPECT_EQ(ear->devicePixelRatio(), ratio);
        const QImage dogEar = ear->toImage();
        // The bottom left pixel lies where the picture is clear, so the background colour must
        // come through there unmixed.
        EXPECT_EQ(dogEar.pixelColor(0, dogEar.height() - 1), QColor(backgrounds[i])) << i;
        for (int y = 0; y < dogEar.height(); ++y)
            for (int x = 0; x < dogEar.width(); ++x)
                ASSERT_EQ(dogEar.pixelColor(x, y).alpha(), 255) << i << " " << x << "," << y;
    }
    second.setSelected(true);
    EXPECT_EQ(second.virtualCopyPixmap(), ThumbnailControlFrame::pixmap(35));
    second.setCurrent(true);
    // The frame is still selected here, so current outranks selected when the folded corner is
    // chosen.
    EXPECT_EQ(second.virtualCopyPixmap(), ThumbnailControlFrame::pixmap(36));
}

// A style folder's image takes the place of the shipped one. The set loads
// once a process, so the case runs in a process of its own.
TEST(ThumbnailControlFrame, AStyleFoldersImageTakesThePlaceOfTheShippedOne)
{
    // The variable tells the two roles apart: without it the test starts the program again and
    // judges the result, with it the test does the real work.
    if (qEnvironmentVariableIsEmpty("LV_STYLED_FRAME_CHILD")) {
        QProcess self;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LV_STYLED_FRAME_CHILD"), QStringLiteral("1"));
        self.setProcessEnvironment(environment);
        // The filter must spell this test's own name exactly, so the child runs nothing that could
        // load the set first.
        self.start(QCoreApplication::applicationFilePath(),
                   { QStringLiteral("--gtest_filter=ThumbnailControlFrame.AStyleFoldersImageTakesThePlaceOfTheShippedOne") });
        ASSERT_TRUE(self.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(self.readAllStandardOutput());
        EXPECT_EQ(self.exitCode(), 0) << output.toStdString();
        // Exit code 0 alone would not do, since a filter that matches no test also ends with 0.
        // The output has to say that one test passed.
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    // Nothing may have loaded the set yet, or the images written below would come too late.
    ASSERT_EQ(ThumbnailControlFrame::pixmap(1), nullptr);
    const QString folder = UiTestApplication::testHome() + QStringLiteral("/resources");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Both the plain image of 12 pixels and its twin of 24 are written, so the red one is found
    // whatever the screen's ratio.
    for (int side : { 12, 24 }) {
        QImage red(side, side, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(folder + (side == 12 ? QStringLiteral("/modified.png") : QStringLiteral("/modified@2x.png"))));
    }
    ThumbnailControlFrame frame;
    // Entry 33 is the badge for modified images. Its middle is compared, and any loaded size has
    // one.
    const QImage modified = ThumbnailControlFrame::pixmap(33)->toImage();
    EXPECT_EQ(modified.pixelColor(modified.width() / 2, modified.height() / 2), QColor(Qt::red));
    // The others stay the shipped ones.
    EXPECT_NE(ThumbnailControlFrame::pixmap(1)->toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(ThumbnailControlFrame::pixmap(1)->isNull());
}

TEST(Resources, EveryImageThePanelsNameShipsWithItsDoubleTwin)
{
    const char* const names[] = {
        "toggle-on", "toggle-off", "FilterReset_Active", "FilterReset_Normal", "FilterReset_Disabled",
        "eyedropper-white-normal", "manage_preset", "manage_preset_active", "manage_preset_disabled", "help-normal",
        "help-active", "clear", "vignette-center", "vignette-hover", "vignette-disabled", "vignette-reset",
        "vignette-placement", "quadHandle", "arrow_head_16_cursor", "pan_16_cursor", "modified", "dog_ear",
    };
    for (const char* name : names)
        for (const char* twin : { "", "@2x" })
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/%1%2.png").arg(QLatin1String(name), QLatin1String(twin))))
                << name << twin;
    // The arrows are checked in their single size only, without the "@2x" twin.
    for (const char* arrow : { "L-Arrow-Side-Passive", "L-Arrow-Side-Disabled", "L-Arrow-Side-Hover",
                               "R-Arrow-Side-Passive", "R-Arrow-Side-Disabled", "R-Arrow-Side-Hover" })
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/%1.png").arg(QLatin1String(arrow)))) << arrow;
}


// A master's answers, with a real rating item.
class FrameHost : public ThumbnailFrameHost
{
public:
    ThumbnailControlState state{QStringLiteral("FrameTest"), true};
    bool standalone = false;
    int menus = 0;
    QPoint menuAt;

    // The interface hands out a changeable state from a const method, and the state is a plain
    // member here, hence the cast.
    ThumbnailControlState* controlState() const override { return const_cast<ThumbnailControlState*>(&state); }
    bool isStandalone() const override { return standalone; }
    bool fileOperationInProgress() const override { return false; }
    void showContextMenu(QWidget*, const QPoint& globalPos, const QPersistentModelIndex&,
                         ThumbnailControlFrame*) override
    {
        ++menus;
        menuAt = globalPos;
    }
    QGraphicsWidget* createRatingPicker(QGraphicsItem* parent) override
    {
        return new StarRatingGraphicsWidget(parent);
    }
    void setRatingPickerSmall(QGraphicsWidget* picker, bool small) override
    {
        // The cast needs no check, because createRatingPicker above makes every picker of this
        // host a StarRatingGraphicsWidget.
        static_cast<StarRatingGraphicsWidget*>(picker)->setSmall(small);
    }
};

// The scene owns the frame once it is added. As the scene is declared after the host and the
// model, it goes first and takes the frame with it while both still exist.
class ThumbnailFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Media items travel through the model inside a QVariant, so their type is registered
        // before any test stores one.
        MediaItem::registerMetaType();
        auto* row = new QStandardItem(QStringLiteral("IMG_0001.JPG"));
        // Role 278 holds the rating, 279 the name of the colour label and 280 the flag. Row 0
        // starts with all three unset, so its pickers have nothing to show without hover.
        row->setData(0, 278);
        row->setData(QString(), 279);
        row->setData(0, 280);
        model.appendRow(row);
        model.appendRow(new QStandardItem(QStringLiteral("IMG_0002.JPG")));
        scene.addItem(frame);
        frame->setModel(&model);
    }

    // Writes a role without the model's own announcement, so that each
    // test names the roles it reports.
    void quietly(int row, int role, const QVariant& value)
    {
        // The block ends with the function, so the model announces later changes as usual.
        QSignalBlocker blocker(&model);
        model.setData(model.index(row, 0), value, role);
    }
    void hover(bool on)
    {
        QGraphicsSceneHoverEvent event(on ? QEvent::GraphicsSceneHoverEnter : QEvent::GraphicsSceneHoverLeave);
        // Sent straight to the frame, so no view and no real pointer are needed for the hover.
        scene.sendEvent(frame, &event);
    }
    // Visibility is judged relative to the frame, so a hidden parent in between counts but a
    // missing view does not. A null item counts as not shown.
    bool shown(QGraphicsItem* item) const { return item && item->isVisibleTo(frame); }

    FrameHost host;
    QStandardItemModel model;
    QGraphicsScene scene;
    ThumbnailControlFrame* frame = new ThumbnailControlFrame(&host);
};

// In Auto a cell up to 180 high gets the small controls and a higher one the regular ones. Small
// controls need a height of at least 90 and regular ones at least 160; below that the row of
// controls is not shown at all.
TEST_F(ThumbnailFrameTest, TheCellHeightChoosesMiniOrRegularControlsAndWhetherAnyFit)
{
    struct Case
    {
        ThumbnailControlState::ControlSizeMode mode;
        qreal height;
        bool small;
        bool fit;
    };
    const Case cases[] = {
        {ThumbnailControlState::Auto, 180, true, true},      {ThumbnailControlState::Auto, 181, false, true},
        {ThumbnailControlState::Auto, 179.9, true, true},    {ThumbnailControlState::Auto, 90, true, true},
        {ThumbnailControlState::Auto, 89, true, false},      {ThumbnailControlState::Regular, 159, false, false},
        {ThumbnailControlState::Regular, 160, false, true},  {ThumbnailControlState::Mini, 89, true, false},
        {ThumbnailControlState::Mini, 90, true, true},       {ThumbnailControlState::Mini, 400, true, true},
    };
    frame->setIndex(QPersistentModelIndex(model.index(0, 0)));
    for (const Case& c : cases) {
        // The mode and the height both have a say, so the answer is read only after both are set.
        host.state.setControlSizeMode(c.mode);
        frame->setFixedSize(QSizeF(200, c.height));
        EXPECT_EQ(frame->usesSmallControls(), c.small) << c.mode << " " << c.height;
        EXPECT_EQ(frame->isMetadataVisible(), c.fit) << c.mode << " " << c.height;
        const qreal gap = frame->rotateGap()->minimumWidth();
        EXPECT_EQ(gap, c.small ? 4 : 8);
        EXPECT_EQ(frame->flipGap()->minimumWidth(), c.small ? 2 : 4);
        const QPixmap icon = frame->button(ThumbnailControlFrame::RotateLeft)->pixmapItem()->pixmap();
        // The height is turned into logical pixels, because on a screen of ratio 2 the picture
        // itself has 24 or 40.
        EXPECT_EQ(icon.height() / icon.devicePixelRatio(), c.small ? 12 : 20);
        // Five square stars in a row make 60 by 12 in the small size and 100 by 20 in the regular
        // one.
        EXPECT_EQ(frame->ratingPicker()->size(), QSizeF(5, 1) * (c.small ? 12 : 20));
        const QSizeF tag = QSizeF(1, 1) * (c.small ? 12 : 20);
        EXPECT_EQ(frame->flagPicker()->size(), tag);
        EXPECT_EQ(frame->colorLabelPicker()->size(), tag);
    }
    // A resize that keeps the answer applies nothing again.
    host.state.setControlSizeMode(ThumbnailControlState::Auto);
    frame->setFixedSize(QSizeF(200, 300));
    // The count is taken at a height of 300, where Auto already means regular controls. Neither
    // the slightly larger cell nor the switch to Regular alters that answer, so the count must
    // stand still.
    const int applied = frame->sizeModeApplications();
    frame->setFixedSize(QSizeF(220, 310));
    host.state.setControlSizeMode(ThumbnailControlState::Regular);
    EXPECT_EQ(frame->sizeModeApplications(), applied);
}

TEST_F(ThumbnailFrameTest, PickersShowOnHoverOrWhileTheyHoldAValueAndARatingClickIsReported)
{
    // Regular controls need a height of 160, so the cell of 200 below has room and only hover and
    // values decide what is shown.
    host.state.setControlSizeMode(ThumbnailControlState::Regular);
    frame->setFixedSize(QSizeF(240, 200));
    frame->setIndex(QPersistentModelIndex(model.index(0, 0)));
    EXPECT_FALSE(shown(frame->flagPicker()));
    EXPECT_FALSE(shown(frame->ratingPicker()));
    EXPECT_FALSE(shown(frame->colorLabelPicker()));
    EXPECT_FALSE(shown(frame->button(ThumbnailControlFrame::FlipVertical)));

    hover(true);
    EXPECT_TRUE(shown(frame->flagPicker()));
    EXPECT_TRUE(shown(frame->ratingPicker()));
    EXPECT_TRUE(shown(frame->colorLabelPicker()));
    EXPECT_TRUE(shown(frame->button(ThumbnailControlFrame::FlipVertical)));
    // The flag at the left, the label at the right edge, the rating between.
    frame->layout()->activate();
    EXPECT_LT(frame->flagPicker()->scenePos().x(), frame->ratingPicker()->scenePos().x());
    EXPECT_LT(frame->ratingPicker()->scenePos().x(), frame->colorLabelPicker()->scenePos().x());

    QSignalSpy rated(frame, &ThumbnailControlFrame::setRating);
    auto* stars = qobject_cast<StarRatingGraphicsWidget*>(frame->ratingPicker());
    ASSERT_NE(stars, nullptr);
    // The pointer over the fourth star of five, and a click, through a real view.
    QGraphicsView view(&scene);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.resize(300, 260);
    view.show();
    // Mouse events go through the window, so it has to be on screen before the pointer moves.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // At 0.7 of the width the point lies at 70 of 100. With stars of 20 each, that is inside the
    // fourth, which spans 60 to 80.
    const QPoint fourth = view.mapFromScene(
        stars->mapToScene(QPointF(stars->size().width() * 0.7, stars->size().height() / 2)));
    QTest::mouseMove(view.viewport(), fourth);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, fourth);
    ASSERT_EQ(rated.count(), 1);
    EXPECT_EQ(rated.first().at(0).toInt(), 4);

    QSignalSpy flagged(frame, &ThumbnailControlFrame::setFlag);
    // Maps an item's middle through the scene to the viewport, which is where the simulated clicks
    // are aimed.
    const auto centreOf = [&](QGraphicsWidget* item) {
        return view.mapFromScene(item->mapToScene(item->boundingRect().center()));
    };
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(frame->flagPicker()));
    ASSERT_EQ(flagged.count(), 1);
    // The flag was unset, and a plain click moves it one state on, to Pick.
    EXPECT_EQ(flagged.first().at(0).value<FlagPicker::FlagState>(), FlagPicker::FlagPick);

    // A flag held in the model keeps its picker without hover; unset hides it.
    hover(false);
    quietly(0, 280, 1);
    // Only the flag's role is named, so the frame does not read the rating again and keeps the
    // four stars just clicked, although the model still holds 0.
    frame->onDataChanged(model.index(0, 0), model.index(0, 0), {280});
    EXPECT_TRUE(shown(frame->flagPicker()));
    EXPECT_TRUE(shown(frame->ratingPicker())) << "it holds the clicked rating";
    EXPECT_FALSE(shown(frame->colorLabelPicker()));
    quietly(0, 280, 0);
    frame->onDataChanged(model.index(0, 0), model.index(0, 0), {280});
    EXPECT_FALSE(shown(frame->flagPicker()));
}

// The model gets new values for everything at each step, but only some roles are announced. A
// control that takes over a value without being told shows up as a wrong one.
TEST_F(ThumbnailFrameTest, EachRoleUpdatesOnlyItsControls)
{
    frame->setFixedSize(QSizeF(240, 240));
    frame->setIndex(QPersistentModelIndex(model.index(0, 0)));
    // The modified badge is placed on the image, so the frame needs an image rectangle before the
    // badge can show.
    frame->setImageRect(QRectF(10, 30, 200, 150));
    struct Case
    {
        QVector<int> roles;
        bool rating, label, flag, badge;
    };
    // Role 278 concerns the rating alone and 288 the badge alone. An empty list is Qt's way of
    // saying that any role may have changed, 320 refreshes everything as well, and 300 touches
    // none of these controls.
    const Case cases[] = {
        {{278}, true, false, false, false}, {{288}, false, false, false, true},
        {{}, true, true, true, true},       {{320}, true, true, true, true},
        {{300}, false, false, false, false},
    };
    int step = 0;
    for (const Case& c : cases) {
        ++step;
        // The values move on with the step: step 1 writes rating 2 and flag 2, step 2 writes
        // rating 3 and flag 1. The new rating therefore always differs from the one written
        // before.
        quietly(0, 278, step % 5 + 1);
        quietly(0, 279, ColorLabelPicker::colorLabelName(step % 5 + 1));
        quietly(0, 280, step % 2 + 1);
        quietly(0, 297, step % 2 == 1);
        // Taken before the announcement: a control that is not concerned must still show exactly
        // this afterwards.
        const int ratingBefore = frame->starRating();
        const int labelBefore = frame->colorLabel();
        const int flagBefore = frame->flagState();
        const bool badgeBefore = shown(frame->modifiedBadge());
        frame->onDataChanged(model.index(0, 0), model.index(0, 0), c.roles);
        EXPECT_EQ(frame->starRating(), c.rating ? step % 5 + 1 : ratingBefore) << step;
        EXPECT_EQ(frame->colorLabel(), c.label ? step % 5 + 1 : labelBefore) << step;
        EXPECT_EQ(frame->flagState(), c.flag ? step % 2 + 1 : flagBefore) << step;
        EXPECT_EQ(shown(frame->modifiedBadge()), c.badge ? step % 2 == 1 : badgeBefore) << step;
    }
    // Other rows and other parents change nothing.
    quietly(0, 278, 2);
    frame->onDataChanged(model.index(1, 0), model.index(1, 0), {278});
    auto* child = new QStandardItem(QStringLiteral("child"));
    model.item(1)->appendRow(child);
    // The child is also row 0, column 0, but under the second item. Comparing row numbers alone
    // would take it for the frame's own index.
    frame->onDataChanged(child->index(), child->index(), {278});
    EXPECT_NE(frame->starRating(), 2);
    // The range runs from row 0 to row 1 and so covers the frame's row, which makes the rating of
    // 2 arrive at last.
    frame->onDataChanged(model.index(0, 0), model.index(1, 0), {278});
    EXPECT_EQ(frame->starRating(), 2);
}

// Right-clicks a tagging picker through a real view; answers with the texts
// of the menu that opened, after choosing the item it checks.
QStringList chooseShownFromMenu(QGraphicsView& view, QGraphicsWidget* picker)
{
    QStringList offered;
    // Queued before the menu is asked for, so that it runs in the menu's own event loop. It has to
    // finish before this function returns, as it writes to the local list.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a menu the list stays empty, and the caller's comparison fails.
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            offered << action->text();
            // Triggering the checked item chooses the state that is already shown, which is the
            // case the callers are after.
            if (action->isChecked())
                action->trigger();
        }
        menu->close();
    });
    const QPoint at = view.mapFromScene(picker->mapToScene(picker->boundingRect().center()));
    // The event carries the same point twice, once in viewport and once in screen coordinates,
    // since a menu opens at the latter.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    return offered;
}

TEST_F(ThumbnailFrameTest, TaggingMenusOfferEveryStateAndReChoosingTheShownOneIsReported)
{
    host.state.setControlSizeMode(ThumbnailControlState::Regular);
    // Written before the index is set, so the frame picks the values up when it first reads the
    // item and needs no announcement.
    quietly(0, 280, 1);
    quietly(0, 279, QStringLiteral("Blue"));
    frame->setFixedSize(QSizeF(240, 200));
    frame->setIndex(QPersistentModelIndex(model.index(0, 0)));
    QGraphicsView view(&scene);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.resize(300, 260);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(shown(frame->flagPicker()));
    ASSERT_TRUE(shown(frame->colorLabelPicker()));
    // Unhovered, the two set values show their pictures at the row's ends.
    scene.setBackgroundBrush(QColor(0x1d, 0x1d, 0x1d));
    // The picture is taken without hover, so what appears at the two pickers comes from their
    // values alone.
    const UiGrab grab = UiGrab::of(view, QStringLiteral("pick-and-blue"));
    const qreal ratio = view.devicePixelRatioF();
    for (QGraphicsWidget* picker : {static_cast<QGraphicsWidget*>(frame->flagPicker()),
                                    static_cast<QGraphicsWidget*>(frame->colorLabelPicker())}) {
        // The picker's area is in view coordinates, while the grabbed image counts device pixels,
        // hence the factor below.
        const QRect area = view.mapFromScene(picker->sceneBoundingRect()).boundingRect();
        // An area all in the background colour, give or take 8, would mean that the picker drew
        // nothing.
        EXPECT_FALSE(grab.isUniform(QRect(area.topLeft() * ratio, area.size() * ratio), QColor(0x1d, 0x1d, 0x1d), 8));
    }

    QSignalSpy flagged(frame, &ThumbnailControlFrame::setFlag);
    QSignalSpy labelled(frame, &ThumbnailControlFrame::setColorLabel);
    EXPECT_EQ(chooseShownFromMenu(view, frame->flagPicker()),
              QStringList({QStringLiteral("Unset"), QStringLiteral("Pick"), QStringLiteral("Reject")}));
    ASSERT_EQ(flagged.count(), 1) << "Pick chosen while Pick is shown";
    EXPECT_EQ(flagged.first().at(0).value<FlagPicker::FlagState>(), FlagPicker::FlagPick);
    // The label menu offers six entries: unset and the five colours.
    EXPECT_EQ(chooseShownFromMenu(view, frame->colorLabelPicker()).size(), 6);
    ASSERT_EQ(labelled.count(), 1) << "Blue chosen while Blue is shown";
    EXPECT_EQ(labelled.first().at(0).value<ColorLabelPicker::ColorLabel>(), ColorLabelPicker::ColorLabelBlue);
    EXPECT_EQ(host.menus, 0) << "the pickers' menus, not the thumbnail's";

    // A refused change: the model still holds the old values.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      view.mapFromScene(frame->flagPicker()->mapToScene(frame->flagPicker()->boundingRect().center())));
    // A click on Pick steps to Reject. The frame shows that at once and only reports it; the model
    // is not written here.
    EXPECT_EQ(frame->flagState(), FlagPicker::FlagReject);
    // Reads the tags from the model again, which still holds flag 1 and "Blue", so the Reject that
    // was shown in advance is taken back.
    frame->refreshTagging();
    EXPECT_EQ(frame->flagState(), FlagPicker::FlagPick);
    EXPECT_EQ(frame->colorLabel(), ColorLabelPicker::ColorLabelBlue);
}

TEST_F(ThumbnailFrameTest, HoveredPickersLightUpAndMoreSoOnTheCurrentItem)
{
    frame->setFixedSize(QSizeF(240, 200));
    frame->setIndex(QPersistentModelIndex(model.index(0, 0)));
    hover(true);
    // Both pickers share a base class and with it the highlight, so one loop covers them.
    const QList<RotatorGraphicsWidget*> pickers = {frame->flagPicker(), frame->colorLabelPicker()};
    for (RotatorGraphicsWidget* picker : pickers) {
        // The corner of the picture, painted over black, hovered or not.
        const auto corner = [&](bool hovered) {
            // Sent to the picker itself, not to the frame, because the highlight follows the hover
            // of the single control.
            QGraphicsSceneHoverEvent event(hovered ? QEvent::GraphicsSceneHoverEnter
                                                   : QEvent::GraphicsSceneHoverLeave);
            scene.sendEvent(picker, &event);
            QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter painter(&image);
            // Painted directly into an image, without a view, so nothing but the picker's own
            // drawing reaches the pixel.
            picker->paint(&painter, nullptr, nullptr);
            painter.end();
            // One channel is enough, as a white highlight raises red like the others.
            return qRed(image.pixel(0, 0));
        };
        const int plain = corner(false);
        // White at 51 and at 102 of 255 over what the picture shows there.
        EXPECT_NEAR(corner(true), plain + (255 - plain) * 51 / 255, 2);
        frame->setCurrent(true);
        // A channel that is 100 without hover becomes 100 + 155 * 102 / 255 = 162. The tolerance
        // of 2 allows for rounding when the colours are mixed.
        EXPECT_NEAR(corner(true), plain + (255 - plain) * 102 / 255, 2);
        // Being current only strengthens the highlight; without hover the picker looks as before.
        EXPECT_EQ(corner(false), plain);
        // Set back, so the next picker starts on a frame that is not current.
        frame->setCurrent(false);
    }
}

TEST_F(ThumbnailFrameTest, BadgesCoverTheImageCornersAndFollowTheirOwnRules)
{
    // Role 296 marks a virtual copy and 297 a modified image; with both set, either badge could
    // show.
    quietly(0, 296, true);
    quietly(0, 297, true);
    const qreal badge = frame->modifiedBadge()->preferredSize().height();
    // The frame has to be more than twice as high as a badge. Exactly twice is the last height at
    // which both stay hidden, and one more is enough.
    frame->setFixedSize(QSizeF(200, 2 * badge));
    frame->setIndex(QPersistentModelIndex(model.index(0, 0)));
    frame->setImageRect(QRectF(10, 20, 100, 80));
    EXPECT_FALSE(shown(frame->modifiedBadge())) << "a frame exactly twice a badge high";
    EXPECT_FALSE(shown(frame->virtualCopyBadge()));
    frame->setFixedSize(QSizeF(200, 2 * badge + 1));
    frame->setImageRect(QRectF(10, 20, 100, 80));
    ASSERT_TRUE(shown(frame->modifiedBadge()));
    ASSERT_TRUE(shown(frame->virtualCopyBadge()));
    const QSizeF m = frame->modifiedBadge()->preferredSize();
    // The image ends at x 110 and y 100, and the badges reach one unit past its edges. A badge of
    // 12 by 12 therefore starts at (99, 89), and the virtual copy's badge at x 9.
    EXPECT_EQ(frame->modifiedBadge()->pos(), QPointF(111 - m.width(), 101 - m.height()));
    EXPECT_EQ(frame->virtualCopyBadge()->pos(), QPointF(9, 101 - frame->virtualCopyBadge()->preferredSize().height()));
    // A badge that accepts no buttons lets clicks through to what lies beneath it.
    EXPECT_FALSE(frame->modifiedBadge()->acceptedMouseButtons());

    // The "Modified Indicator" switch hides only the modified badge.
    host.state.actions().at(ThumbnailControlFrame::ModifiedControl)->trigger();
    EXPECT_FALSE(shown(frame->modifiedBadge()));
    EXPECT_TRUE(shown(frame->virtualCopyBadge()));
}

TEST_F(ThumbnailFrameTest, AnInvalidIndexLeavesTheFrameIdleButSelected)
{
    // Every tag gets a value first, so the checks after the reset show that the frame cleared them
    // and that they were not empty from the start.
    quietly(0, 280, 2);
    quietly(0, 278, 5);
    quietly(0, 279, QStringLiteral("Purple"));
    quietly(0, 296, true);
    frame->setFixedSize(QSizeF(200, 200));
    frame->setIndex(QPersistentModelIndex(model.index(0, 0)));
    frame->setImageRect(QRectF(0, 0, 150, 150));
    frame->setSelected(true);
    frame->setCurrent(true);
    frame->setToolTip(QStringLiteral("tip"));
    hover(true);
    // The frame is selected and current at this point, which the next step has to tell apart:
    // current goes, selected stays.
    EXPECT_EQ(frame->virtualCopyPixmap(), ThumbnailControlFrame::pixmap(36));

    // Without an item the tags, hover, tooltip, image rectangle and current mark are cleared.
    // Selection alone is kept.
    frame->setIndex(QPersistentModelIndex());
    EXPECT_EQ(frame->flagState(), FlagPicker::FlagUnset);
    EXPECT_EQ(frame->starRating(), 0);
    EXPECT_EQ(frame->colorLabel(), ColorLabelPicker::ColorLabelUnset);
    EXPECT_FALSE(frame->isCurrent());
    EXPECT_FALSE(frame->isHovered());
    EXPECT_TRUE(frame->isSelected());
    EXPECT_FALSE(shown(frame->virtualCopyBadge()));
    EXPECT_TRUE(frame->toolTip().isEmpty());
    EXPECT_EQ(frame->imageRect(), QRectF(0, 0, 0, 0));
    // Asked after the item went: nothing to read.
    frame->refreshTagging();
    EXPECT_EQ(frame->starRating(), 0);
}

TEST_F(ThumbnailFrameTest, ARawFileThatFailedToReadOffersConversionOnlyInTheStandaloneProgram)
{
    // The item is shared: the model's variant and this pointer refer to the same object, so the
    // later change of validity reaches the frame's item without a write to the model.
    auto item = std::make_shared<MediaItem>();
    item->setFilePath(FilePathString(QStringLiteral("/photos"), QStringLiteral("IMG_0001.CR2")));
    item->mediaFile().setValidity(2);
    // Role 257 holds the media item itself, which the frame asks whether its file could be read.
    quietly(0, 257, QVariant::fromValue(MediaItemPtr(item)));
    frame->setFixedSize(QSizeF(240, 200));
    // Regular controls fit into the height of 200, so a hidden picker below is hidden because of
    // the conversion and not for lack of room.
    host.state.setControlSizeMode(ThumbnailControlState::Regular);
    for (const bool standalone : {false, true}) {
        // Set before the index and the hover, so the controls are chosen with the new answer.
        host.standalone = standalone;
        frame->setIndex(QPersistentModelIndex(model.index(0, 0)));
        hover(true);
        EXPECT_TRUE(frame->isConvertible());
        // The file counts as convertible in both cases, but only the standalone program shows the
        // button. It then takes the place of the flag and rating pickers.
        EXPECT_EQ(shown(frame->convertButton()), standalone);
        EXPECT_EQ(shown(frame->flagPicker()), !standalone);
        EXPECT_EQ(shown(frame->ratingPicker()), !standalone);
        hover(false);
    }
    item->mediaFile().setValidity(0);
    // The item was changed behind the model's back, so role 320 has to be announced for the frame
    // to look at its validity again.
    frame->onDataChanged(model.index(0, 0), model.index(0, 0), {320});
    EXPECT_FALSE(frame->isConvertible());
}

} // namespace

