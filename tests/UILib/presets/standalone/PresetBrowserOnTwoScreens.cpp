// The preset browser on a real X server of two screens side by side: the
// tiles take the colour profile of the screen the panel is on, published on
// the root window, and render again when it moves; bytes that are no
// profile, set with xprop, leave sRGB; a tile
// dragged with the real pointer (XTest) reaches another window through
// QDrag::exec and XDND carrying only the preset's id. A program of its own:
// the X server must exist before the application does.
#include "SharedSettings.h"
#include "PresetCategoryClicks.h"
#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "DisplayIccProfile.h"
#include "EditParameterTable.h"
#include "FakeRequestServer.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "PresetDragData.h"
#include "SettingThumbnail.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "XvfbServer.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

XvfbServer& xServer()
{
    static XvfbServer two(XvfbServer::twoScreens());
    return two;
}

// Set before the test environment makes the application on that display.
const bool onTwoScreens = xServer().becomeTheDisplay();

// What a window of another program would do with a dropped preset.
class DropTarget : public QWidget
{
public:
    DropTarget() { setAcceptDrops(true); }
    QStringList formats;
    QByteArray json;
    Qt::DropActions offered;
    bool dropped = false;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        formats = event->mimeData()->formats();
        json = event->mimeData()->data(QStringLiteral("application/json"));
        offered = event->possibleActions();
        dropped = true;
        event->acceptProposedAction();
    }
};

class PresetBrowserOnTwoScreens : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        LV_REQUIRE_XVFB(xServer());
        ASSERT_TRUE(onTwoScreens);
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        QSettings().remove(QStringLiteral("SettingsScene"));
        SharedSettings().remove(QStringLiteral("SettingsScene"));
        QSettings().remove(QStringLiteral("FilterDialog"));
        const QString factory = root_.path() + QStringLiteral("/factory/Lumivane");
        QDir().mkpath(factory);
        QDir().mkpath(root_.path() + QStringLiteral("/user/Lumivane"));
        for (const char* name : {"Amber", "Cold"}) {
            MediaParams edit;
            edit.setValue(fourCharCode("EXva"), 30);
            edit.setSettingInfo(QLatin1String(name), QStringLiteral("Looks"), QString());
            ASSERT_TRUE(edit.saveToFile(factory + QStringLiteral("/Looks__%1.r1o").arg(QLatin1String(name)),
                                        QStringLiteral("Lumivane")));
        }
        library_ = std::make_unique<SettingsManager>(factory, root_.path() + QStringLiteral("/user/Lumivane"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !library_->isVerifying(); }, 10000));
        panel_ = std::make_unique<SettingsWidget>(library_.get(), nullptr);
        panel_->scene()->setRequestServer(&cache_);
        panel_->setGeometry(100, 100, 360, 500);
        panel_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
        ASSERT_TRUE(openCategoryOf(panel_.get(), QStringLiteral(">/Looks__Amber.r1o")));
    }
    void TearDown() override { panel_.reset(); }

    bool movedTo(QWidget& widget, const QPoint& where)
    {
        widget.move(where);
        return QTest::qWaitFor([&] { return widget.pos() == where || widget.frameGeometry().topLeft() == where; },
                               3000);
    }

    QTemporaryDir root_;
    FakeRequestServer cache_;
    std::unique_ptr<SettingsManager> library_;
    std::unique_ptr<SettingsWidget> panel_;
};

// Set as a user's colour tool would, with xprop; xprop takes at most 64
// values, so these are bytes that are no profile.
bool setWithXprop(const QString& atom, const QByteArray& bytes)
{
    QStringList values;
    for (char byte : bytes)
        values << QString::number(static_cast<unsigned char>(byte));
    return QProcess::execute(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-f"), atom,
                                                       QStringLiteral("8c"), QStringLiteral("-set"), atom,
                                                       values.join(QLatin1Char(','))})
        == 0;
}

TEST_F(PresetBrowserOnTwoScreens, TilesTakeTheProfileOfTheScreenThePanelIsOnAndRenderAgainWhenItMoves)
{
    SettingsScene* scene = panel_->scene();
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(400, 300));
    item->setFolder(QStringLiteral("/photos"));
    item->setFileName(QStringLiteral("IMG_0001.JPG"));
    scene->setCurrentItem(item);
    // The first screen publishes none: sRGB.
    EXPECT_EQ(scene->thumbnailColorProfile(), ColorManager::sRGBProfile());
    QTest::qWait(700);

    // Garbage on the second screen: the tiles render again, still for sRGB.
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        ADD_FAILURE() << "xprop is missing";
    } else {
        ASSERT_TRUE(setWithXprop(QStringLiteral("_ICC_PROFILE_1"), QByteArray(32, 'A')));
        const int before = cache_.submitted.size();
        ASSERT_TRUE(movedTo(*panel_, QPoint(1400, 100)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return cache_.submitted.size() > before; }, 3000));
        EXPECT_EQ(scene->thumbnailColorProfile(), ColorManager::sRGBProfile());
        ASSERT_TRUE(movedTo(*panel_, QPoint(100, 100)));
        QTest::qWait(300);
    }

    const std::vector<unsigned char> adobe = *ColorManager::profileToIccData(ColorManager::createAdobeRGBProfile());
    ASSERT_TRUE(DisplayIccProfile::publish(1, adobe));
    const int before = cache_.submitted.size();
    ASSERT_TRUE(movedTo(*panel_, QPoint(1400, 100)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->thumbnailColorProfile() != ColorManager::sRGBProfile(); }, 3000));
    const ColorManager::ColorProfilePtr profile = scene->thumbnailColorProfile();
    ASSERT_TRUE(profile && profile->hasProfile());
    EXPECT_EQ(ColorManager::colorSpaceName(PixelOrganization::kColorSpaceEmbeddedProfile,
                                           ColorManager::profileToIccData(profile)),
              QLatin1String("Adobe RGB (1998)"));
    // Every tile asks again, for the new screen's profile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache_.submitted.size() > before; }, 3000));
    EXPECT_EQ(cache_.submitted.last().request.displayProfile, profile);

    ASSERT_TRUE(movedTo(*panel_, QPoint(100, 100)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene->thumbnailColorProfile() == ColorManager::sRGBProfile(); }, 3000));
}

TEST_F(PresetBrowserOnTwoScreens, ATileDraggedWithThePointerReachesAWindowOnTheOtherScreenAsItsIdOnly)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is needed to move the real pointer";
    DropTarget target;
    target.setGeometry(1400, 100, 300, 300);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    const QString amber = QStringLiteral(">/Looks__Amber.r1o");
    // An image to apply presets to, so that a click would have done so.
    auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(400, 300));
    image->setFolder(QStringLiteral("/photos"));
    image->setFileName(QStringLiteral("IMG_0001.JPG"));
    panel_->scene()->setCurrentItem(image);
    SettingThumbnail* tile = panel_->scene()->thumbnail(amber);
    ASSERT_TRUE(tile);
    QGraphicsView* view = panel_->view();
    const QPoint from = view->viewport()->mapToGlobal(view->mapFromScene(tile->sceneBoundingRect().center()));
    const QPoint to = target.mapToGlobal(target.rect().center());
    // The pointer goes down on the tile, moves in steps (the drag starts on
    // the first, inside QDrag::exec the others carry it over XDND) and is
    // let go over the other window.
    QStringList steps{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                      QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= 6; ++i) {
        const QPoint at = from + (to - from) * i / 6;
        steps << QStringLiteral("sleep") << QStringLiteral("0.15") << QStringLiteral("mousemove")
              << QString::number(at.x()) << QString::number(at.y());
    }
    steps << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess pointer;
    pointer.start(QStringLiteral("xdotool"), steps);
    ASSERT_TRUE(pointer.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.dropped; }, 10000));
    pointer.waitForFinished(5000);
    EXPECT_TRUE(target.formats.contains(QStringLiteral("application/json")));
    EXPECT_EQ(target.json, QByteArray(R"({"dragType":"preset","settingId":">/Looks__Amber.r1o"})"));
    const auto known = [this](const QString& id) { return panel_->scene()->thumbnail(id) != nullptr; };
    EXPECT_EQ(PresetDragData::decode(target.json, known), amber);
    // The preset is moved to where it is dropped.
    EXPECT_EQ(target.offered, Qt::DropActions(Qt::MoveAction));
    // A click would have applied it; a drag leaves the selection alone.
    EXPECT_TRUE(panel_->scene()->selectedKey().isEmpty());
}

} // namespace
