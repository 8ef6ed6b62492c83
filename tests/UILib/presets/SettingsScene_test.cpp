// The preset browser over a real settings library in temporary folders:
// category order, the tile layout, a click applying one preset with one
// undo step, unreadable presets, the 700 ms hover gate, the hover frames
// across clear(), late renders, the tiles' renders on the current image
// and the drop payload.
#include "Analytics.h"
#include "CategoryObject.h"
#include "ColorManager.h"
#include "EditParameterTable.h"
#include "EditWindowServices.h"
#include "FakeRequestServer.h"
#include "ImageMediaItem.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "PresetDragData.h"
#include "PresetStyleRotator.h"
#include "SettingThumbnail.h"
#include "SettingsManager.h"
#include "SettingsPrompter.h"
#include "SharedSettings.h"
#include "StrokeList.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "ShortcutManager.h"
#include "AppEnvironment.h"
#include "ContextGrabber.h"
#include "ContextGrabberTable.h"
#include "UiTestApplication.h"

#include "StyleManager.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QMimeData>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QtMath>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QToolButton>

namespace {

constexpr int kAmount = fourCharCode("EXva");

class Window : public EditWindowServices
{
public:
    void registerParameterControl(ParameterControl*, bool) override {}
    void beginParameterPreview() override { calls << QStringLiteral("begin"); }
    void endParameterPreview() override { calls << QStringLiteral("end"); }
    void acceptParameterPreview() override {}
    MediaParams currentParameters() const override { return MediaParams(); }
    void showUIActionNotification(const QString&, int) override {}
    QStringList calls;
};

std::shared_ptr<ImageMediaItem> anImage()
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(400, 300));
    item->setFolder(QStringLiteral("/photos"));
    item->setFileName(QStringLiteral("IMG_0001.JPG"));
    return item;
}

QImage filled(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Says yes to every question and keeps them.
class YesPrompter : public SettingsPrompter
{
public:
    bool editSettingInfo(QString&, QString&, QString&, MediaParams&, bool) override { return false; }
    bool confirmReplace(const QString&, const QString&) override { return false; }
    bool confirm(const QString& question) override
    {
        asked << question;
        return true;
    }
    void critical(const QString& message) override { asked << message; }
    void warning(const QString& message) override { asked << message; }
    void information(const QString&) override {}
    QString chooseFolder(const QString&) override { return QString(); }
    QStringList asked;
};

class SettingsSceneTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        factory_ = root_.path() + QStringLiteral("/factory/Lumivane");
        user_ = root_.path() + QStringLiteral("/user/Lumivane");
        QDir().mkpath(factory_);
        QDir().mkpath(user_);
        QSettings().remove(QStringLiteral("SettingsScene"));
        SharedSettings().remove(QStringLiteral("SettingsScene"));
        // The panel keeps its tab and search text between runs.
        QSettings().remove(QStringLiteral("FilterDialog"));
        removeStoredChoices();
        // The tests lay the tiles out in three columns.
        SharedSettings().setValue(QStringLiteral("FilterDialog/PresetNumberColumns"), 3);
    }
    static void removeStoredChoices()
    {
        SharedSettings shared;
        for (const char* key : {"PresetNumberColumns", "SettingsLastTabUsed", "SettingsFilterModeFilter",
                                "SettingsLastFilterText"})
            shared.remove(QStringLiteral("FilterDialog/") + QLatin1String(key));
    }
    void TearDown() override
    {
        panel_.reset();
        QSettings().remove(QStringLiteral("SettingsScene"));
        SharedSettings().remove(QStringLiteral("SettingsScene"));
        QSettings().remove(QStringLiteral("FilterDialog"));
        removeStoredChoices();
    }

    void writePreset(const QString& path, const QString& category, const QString& name, int amount)
    {
        QDir().mkpath(QFileInfo(path).path());
        MediaParams edit;
        edit.setValue(kAmount, amount);
        edit.setSettingInfo(name, category, QString());
        ASSERT_TRUE(edit.saveToFile(path, QStringLiteral("Lumivane")));
    }

    // Factory presets of the category Looks, one file each.
    void writeLooks(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            writePreset(factory_ + "/Looks__" + name + ".r1o", "Looks", name, 30);
    }

    // Categories start closed; most tests look at their tiles, so they
    // open them all.
    void start(bool openCategories = true)
    {
        library_ = std::make_unique<SettingsManager>(factory_, user_);
        ASSERT_TRUE(UiTestApplication::waitUntil([this] { return !library_->isVerifying(); }, 10000));
        panel_ = std::make_unique<SettingsWidget>(library_.get(), &window_);
        panel_->resize(350 + panel_->view()->frameWidth() * 2, 500);
        panel_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
        scene_ = panel_->scene();
        scene_->setViewWidth(350);
        scene_->setImageSize(QSize(400, 300));
        // Presets are chosen and previewed on the image the window shows.
        scene_->setRequestServer(&cache_);
        scene_->setCurrentItem(anImage());
        if (openCategories)
            openEveryCategory(scene_);
    }

    static void openEveryCategory(SettingsScene* scene)
    {
        for (const QString& name : scene->categoryNames())
            scene->setCategoryExpanded(name, true);
    }

    // Twelve factory presets P00 .. P11 in a panel inside a scroll area that
    // shows its top 200 pixels.
    void startInScrollArea(QScrollArea& area, SettingsWidget*& panel)
    {
        for (int i = 0; i < 12; ++i)
            writePreset(factory_ + QStringLiteral("/Looks__P%1.r1o").arg(i, 2, 10, QLatin1Char('0')), "Looks",
                        QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData(), i);
        library_ = std::make_unique<SettingsManager>(factory_, user_);
        ASSERT_TRUE(UiTestApplication::waitUntil([this] { return !library_->isVerifying(); }, 10000));
        panel = new SettingsWidget(library_.get(), &window_);
        panel->scene()->setRequestServer(&cache_);
        panel->scene()->setCurrentItem(anImage());
        openEveryCategory(panel->scene());
        area.setWidget(panel);
        area.setWidgetResizable(true);
        area.resize(380, 200);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }

    QPoint viewPoint(SettingThumbnail* thumb)
    {
        return panel_->view()->mapFromScene(thumb->sceneBoundingRect().center());
    }

    QTemporaryDir root_;
    QString factory_, user_;
    Window window_;
    FakeRequestServer cache_;
    std::unique_ptr<SettingsManager> library_;
    std::unique_ptr<SettingsWidget> panel_;
    SettingsScene* scene_ = nullptr;
};

TEST_F(SettingsSceneTest, CategoriesSortWithoutCaseAndTilesFollowTheStyle)
{
    writePreset(factory_ + "/a.r1o", "alpha", "One", 1);
    writePreset(factory_ + "/b.r1o", "Beta", "Two", 2);
    writePreset(user_ + "/c1.r1o", "ALPHA", "Three", 3);
    writePreset(user_ + "/c2.r1o", "ALPHA", "Four", 4);
    writePreset(user_ + "/c3.r1o", "ALPHA", "Five", 5);
    writePreset(user_ + "/c4.r1o", "ALPHA", "Six", 6);
    start();
    EXPECT_EQ(scene_->categoryNames(), (QStringList{"ALPHA", "alpha", "Beta"}));

    // Three columns of 100 x 75 at a width of 350: x = 20, 130, 240, rows 105
    // apart from y = 10, in the grid that sits at (-1, 21) under its header.
    EXPECT_EQ(scene_->thumbnailSize(), QSize(100, 75));
    const QPointF grid = scene_->category(QStringLiteral("ALPHA"))->pos() + QPointF(-1, 21);
    QList<QPointF> at;
    for (const QString& key : scene_->settingKeys().mid(0, 4))
        at << scene_->thumbnail(key)->pos() - grid;
    EXPECT_EQ(at.at(0), QPointF(20, 10));
    EXPECT_EQ(at.at(1), QPointF(130, 10));
    EXPECT_EQ(at.at(2), QPointF(240, 10));
    EXPECT_EQ(at.at(3), QPointF(20, 115));
    // Four tiles make a grid of two rows, 2 x 105 + 10 = 220 high; the next
    // category follows 5 below the open grid.
    CategoryObject* lower = scene_->category(QStringLiteral("alpha"));
    EXPECT_EQ(lower->pos().y(),
              scene_->category(QStringLiteral("ALPHA"))->pos().y()
                  + scene_->category(QStringLiteral("ALPHA"))->headerHeight() + 220 + 5);
    const struct
    {
        int width, columns;
        QSize image, expected;
    } sizes[] = {{300, 3, {4, 3}, {83, 62}},       {300, 1, {6000, 100}, {270, 4}}, {350, 3, {400, 300}, {100, 75}},
                 {300, 1, {100, 6000}, {100, 1000}}, {300, 3, {10, 100}, {10, 100}},  {300, 1, {110, 10}, {270, 10}},
                 // Two columns share 265 pixels: 132.5 rounds to 133, and 99.75 to 100.
                 {305, 2, {4, 3}, {133, 100}}};
    for (const auto& s : sizes)
        EXPECT_EQ(SettingsScene::computeThumbnailSize(s.width, s.columns, s.image), s.expected) << s.width;

    // Names only: rows from the category's edge, 19 apart.
    scene_->setPresetStyle(SettingsScene::NamesOnly);
    const QStringList keys = scene_->settingKeys();
    EXPECT_EQ(scene_->thumbnail(keys.at(1))->pos().y() - scene_->thumbnail(keys.at(0))->pos().y(), 19);
    EXPECT_EQ(scene_->thumbnail(keys.at(0))->pos().x(), -1);
    EXPECT_EQ(scene_->thumbnail(keys.at(0))->boundingRect().width(), 349);

    // A click on a header collapses its category; the choice is kept.
    scene_->setPresetStyle(SettingsScene::ThreeColumns);
    CategoryObject* alpha = scene_->category(QStringLiteral("ALPHA"));
    QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {},
                      panel_->view()->mapFromScene(alpha->sceneBoundingRect().center()));
    EXPECT_FALSE(alpha->isExpanded());
    // The tiles shrink into the header over 200 ms, then hide.
    EXPECT_EQ(alpha->direction(), -1);
    EXPECT_TRUE(scene_->thumbnail(keys.at(0))->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([alpha] { return alpha->direction() == 0; }, 2000));
    EXPECT_EQ(alpha->tileScale(), CategoryObject::kCollapsedScale);
    EXPECT_FALSE(scene_->thumbnail(keys.at(0))->isVisible());
    EXPECT_LT(scene_->category(QStringLiteral("alpha"))->pos().y(), 40);
    QImage shot = panel_->grab().toImage();
    shot.save(QDir::temp().filePath(QStringLiteral("settings-browser-collapsed.png")));
    EXPECT_EQ(SharedSettings().value(QStringLiteral("SettingsScene/expandedCategories")).toStringList(),
              (QStringList{"alpha", "Beta"}));
    scene_->setCategoryExpanded(QStringLiteral("ALPHA"), true);
    SharedSettings().setValue(QStringLiteral("SettingsScene/expandedCategories"), QStringList{"Beta"});
    scene_->restoreExpandedCategories();
    EXPECT_EQ(scene_->category(QStringLiteral("ALPHA"))->isExpanded(), false);
    EXPECT_EQ(scene_->category(QStringLiteral("Beta"))->isExpanded(), true);
}

TEST_F(SettingsSceneTest, AClickAppliesThePresetWithOneUndoStepAndAnUnreadableOneIsGreyedAndKept)
{
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
    writePreset(factory_ + "/Looks__Broken.r1o", "Looks", "Broken", 10);
    start();
    // Damaged after the library listed it.
    QFile junk(factory_ + "/Looks__Broken.r1o");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("no preset");
    junk.close();
    scene_->refresh(true);
    QSignalSpy undo(scene_, &SettingsScene::AddUndoStep);
    QSignalSpy sent(library_.get(), &SettingsManager::newParametersFromSettingsManager);
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    ASSERT_TRUE(scene_->thumbnail(warm));

    QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {}, viewPoint(scene_->thumbnail(warm)));
    ASSERT_EQ(undo.size(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Warm"));
    EXPECT_TRUE(undo.at(0).at(1).toBool());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).at(0).value<MediaParamsPtr>()->value(kAmount).toInt(), 30);
    EXPECT_EQ(scene_->selectedKey(), warm);

    const QString broken = QStringLiteral(">/Looks__Broken.r1o");
    SettingThumbnail* thumb = scene_->thumbnail(broken);
    ASSERT_TRUE(thumb);
    ASSERT_TRUE(UiTestApplication::waitUntil([thumb] { return thumb->isUnreadable(); }));
    QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {}, viewPoint(thumb));
    EXPECT_EQ(undo.size(), 1);
    panel_->grab().save(QDir::temp().filePath(QStringLiteral("settings-browser.png")));
    QFile again(factory_ + "/Looks__Broken.r1o");
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("no preset"));
}

// With no image the presets could be shown on, a click on a tile and a
// rest on it change nothing; the same gestures work once there is one.
TEST_F(SettingsSceneTest, WithoutAnImageToShowAClickOrARestOnATileDoesNothing)
{
    writeLooks({"Warm"});
    start();
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    auto damaged = anImage();
    damaged->setMediaFileValidity(1);
    const struct
    {
        const char* what;
        std::shared_ptr<ImageMediaItem> image;
        bool applies;
    } cases[] = {
        {"image", anImage(), true},
        {"no image", nullptr, false},
        {"image that cannot be rendered", damaged, false},
    };
    for (const auto& c : cases) {
        scene_->setCurrentItem(c.image);
        scene_->clearSelection();
        QTest::mouseMove(panel_->view()->viewport(), QPoint(2, panel_->view()->viewport()->height() - 2));
        scene_->endHoverPreview();
        window_.calls.clear();
        QSignalSpy undo(scene_, &SettingsScene::AddUndoStep);
        QSignalSpy sent(library_.get(), &SettingsManager::newParametersFromSettingsManager);
        const QPoint onTile = viewPoint(scene_->thumbnail(warm));

        QTest::mouseMove(panel_->view()->viewport(), onTile);
        QTest::qWait(900);
        EXPECT_EQ(scene_->isHoverPreviewing(), c.applies) << c.what;
        EXPECT_EQ(window_.calls, c.applies ? QStringList{"begin"} : QStringList()) << c.what;
        EXPECT_EQ(sent.size(), c.applies ? 1 : 0) << c.what;

        QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {}, onTile);
        EXPECT_EQ(undo.size(), c.applies ? 1 : 0) << c.what;
        EXPECT_EQ(sent.size(), c.applies ? 2 : 0) << c.what;
        EXPECT_EQ(scene_->selectedKey(), c.applies ? warm : QString()) << c.what;
    }
}

// Files dragged over a category's header, a tile's picture or its caption
// are taken to be linked and handed to the import, only when the program
// runs on its own; a preset dragged over the browser is not taken.
TEST_F(SettingsSceneTest, FilesDroppedOnACategoryOrATileAreImportedOnlyOnItsOwn)
{
    writeLooks({"Warm"});
    start();
    QList<QUrl> imported;
    int imports = 0;
    scene_->setFileImport([](const QMimeData* data) { return !data->hasFormat(QStringLiteral("x-lumivane/type")); },
                          [&](const QList<QUrl>& urls) {
                              imported = urls;
                              ++imports;
                              return true;
                          });
    SettingThumbnail* tile = scene_->thumbnail(QStringLiteral(">/Looks__Warm.r1o"));
    ASSERT_TRUE(tile);
    QGraphicsView* view = panel_->view();
    const QRectF picture = tile->mapRectToScene(QRectF(QPointF(0, 0), QSizeF(tile->tileSize())));
    const QPoint onPicture = view->mapFromScene(picture.center());
    const QPoint onCaption = view->mapFromScene(QPointF(picture.center().x(), tile->sceneBoundingRect().bottom() - 2));
    const QPoint onHeader = view->mapFromScene(scene_->category(QStringLiteral("Looks"))->sceneBoundingRect().center());
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/photos/a.jpg")),
                            QUrl::fromLocalFile(QStringLiteral("/photos/b.cr2"))};
    enum Payload { Files, OwnItems, Preset };
    const struct
    {
        const char* what;
        bool standalone;
        Payload payload;
        QPoint at;
        bool taken;
    } cases[] = {
        {"files on the header", true, Files, onHeader, true},
        {"files on the picture", true, Files, onPicture, true},
        {"files on the caption", true, Files, onCaption, true},
        {"files in a host", false, Files, onPicture, false},
        {"the program's own items", true, OwnItems, onPicture, false},
        {"a preset", true, Preset, onPicture, false},
    };
    for (const auto& c : cases) {
        panel_->setStandalone(c.standalone);
        imported.clear();
        imports = 0;
        std::unique_ptr<QMimeData> data(c.payload == Preset ? PresetDragData::mimeData(tile->settingId())
                                                            : new QMimeData);
        if (c.payload != Preset)
            data->setUrls(files);
        if (c.payload == OwnItems)
            data->setData(QStringLiteral("x-lumivane/type"), QByteArray("thumbnail"));
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(c.at, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(c.at, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        EXPECT_EQ(move.isAccepted(), c.taken) << c.what;
        if (c.taken) {
            EXPECT_EQ(move.dropAction(), Qt::LinkAction) << c.what;
        }
        QDropEvent drop(c.at, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        EXPECT_EQ(imports, c.taken ? 1 : 0) << c.what;
        EXPECT_EQ(imported, c.taken ? files : QList<QUrl>()) << c.what;
        QDragLeaveEvent leave;
        QApplication::sendEvent(view->viewport(), &leave);
    }
    // Dropping files applies no preset.
    EXPECT_TRUE(scene_->selectedKey().isEmpty());
}

// The preset a drag carries away is not left previewed on the image; a
// move of the pressed pointer short of the drag distance keeps the preview.
TEST_F(SettingsSceneTest, DraggingATileEndsItsHoverPreviewFirst)
{
    writeLooks({"Warm"});
    start();
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    QWidget* viewport = panel_->view()->viewport();
    const QPoint onTile = viewPoint(scene_->thumbnail(warm));
    // From outside the tile onto it, as the pointer comes.
    QTest::mouseMove(viewport, QPoint(2, viewport->height() - 2));
    QTest::mouseMove(viewport, onTile);
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return scene_->isHoverPreviewing(); }, 3000));
    window_.calls.clear();
    const int distance = QApplication::startDragDistance();

    // Moves with the left button held, as the pointer sends them.
    const auto dragTo = [viewport](const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    };
    QTest::mousePress(viewport, Qt::LeftButton, {}, onTile);
    dragTo(onTile + QPoint(distance - 1, 0));
    EXPECT_TRUE(scene_->isHoverPreviewing());
    EXPECT_TRUE(window_.calls.isEmpty());
    dragTo(onTile + QPoint(distance + 1, 0));
    EXPECT_FALSE(scene_->isHoverPreviewing());
    EXPECT_EQ(window_.calls, QStringList{"end"});
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onTile + QPoint(distance + 1, 0));
    // A drag is no click: nothing is applied.
    EXPECT_TRUE(scene_->selectedKey().isEmpty());
}

// Renders take the browser's own screen profile; while it has none yet,
// the preview area's.
TEST_F(SettingsSceneTest, RendersTakeThePreviewAreasProfileUntilTheBrowserHasItsOwn)
{
    writeLooks({"Warm"});
    start();
    const ColorManager::ColorProfilePtr adobe = ColorManager::createAdobeRGBProfile();
    scene_->setPreviewColorProfile([adobe] { return adobe; });
    const ColorManager::ColorProfilePtr own = scene_->thumbnailColorProfile();
    ASSERT_TRUE(own);
    const struct
    {
        const char* what;
        ColorManager::ColorProfilePtr browsers;
        ColorManager::ColorProfilePtr expected;
    } cases[] = {{"none of its own", nullptr, adobe}, {"its own", own, own}};
    for (const auto& c : cases) {
        scene_->setThumbnailColorProfile(c.browsers);
        cache_.submitted.clear();
        scene_->setCurrentItem(anImage());
        scene_->updateVisibleThumbnails();
        ASSERT_TRUE(UiTestApplication::waitUntil([this] { return cache_.submitted.size() >= 2; }, 3000)) << c.what;
        for (const FakeRequestServer::Submitted& each : cache_.submitted)
            EXPECT_EQ(each.request.displayProfile, c.expected) << c.what;
    }
}

TEST_F(SettingsSceneTest, TheSelectionFrameIsFilledBehindThePictureAndABarBehindANameOnly)
{
    writeLooks({"Warm"});
    start();
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    const struct
    {
        SettingsScene::PresetStyle style;
        bool outlined;
    } cases[] = {{SettingsScene::TwoColumns, true}, {SettingsScene::NamesOnly, false}};
    for (const auto& c : cases) {
        scene_->clearSelection();
        scene_->setPresetStyle(c.style);
        SettingThumbnail* tile = scene_->thumbnail(warm);
        QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {}, viewPoint(tile));
        QGraphicsRectItem* frame = scene_->selectionBorder();
        ASSERT_EQ(frame->parentItem(), tile) << c.style;
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(frame->flags() & QGraphicsItem::ItemStacksBehindParent);
        EXPECT_EQ(frame->brush().style(), Qt::SolidPattern);
        if (c.outlined) {
            // Five display units around the picture, outlined 2 wide.
            const QSize picture = tile->tileSize();
            EXPECT_EQ(frame->pen().widthF(), 2);
            EXPECT_EQ(frame->rect(), QRectF(-5, -5, picture.width() + 9, picture.height() + 9));
        } else {
            EXPECT_EQ(frame->pen().style(), Qt::NoPen);
            EXPECT_EQ(frame->rect(), tile->boundingRect().adjusted(0, 0, 1, -1));
        }
    }
    // A change of style reshapes the frame in place.
    scene_->setPresetStyle(SettingsScene::ThreeColumns);
    EXPECT_NE(scene_->selectionBorder()->pen().style(), Qt::NoPen);
}

TEST_F(SettingsSceneTest, TheDeleteCommandGoesOffWhenTheSelectionIsClearedOrItsPresetDeleted)
{
    writePreset(user_ + "/Mine__One.r1o", "Mine", "One", 10);
    writePreset(user_ + "/Mine__Two.r1o", "Mine", "Two", 20);
    start();
    YesPrompter prompter;
    library_->setPrompter(&prompter);
    auto* remove = panel_->toolbarWidget()->findChild<QToolButton*>(QStringLiteral("deleteButton"));
    ASSERT_TRUE(remove);
    const auto keyOf = [this](const char* name) {
        for (const QString& key : scene_->settingKeys())
            if (scene_->thumbnail(key)->name() == QLatin1String(name))
                return key;
        return QString();
    };
    panel_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel_.get()));
    QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {}, viewPoint(scene_->thumbnail(keyOf("One"))));
    EXPECT_TRUE(remove->isEnabled());
    // The window clears the selection when the user changes a value.
    scene_->clearSelection();
    EXPECT_FALSE(remove->isEnabled());
    panel_->view()->setFocus();
    QTest::keyClick(panel_->view(), Qt::Key_Delete);
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_TRUE(QFile::exists(user_ + "/Mine__One.r1o"));

    QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {}, viewPoint(scene_->thumbnail(keyOf("Two"))));
    EXPECT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(prompter.asked.size(), 1);
    EXPECT_FALSE(QFile::exists(user_ + "/Mine__Two.r1o"));
    EXPECT_TRUE(scene_->selectedKey().isEmpty());
    EXPECT_FALSE(remove->isEnabled());
    panel_->view()->setFocus();
    QTest::keyClick(panel_->view(), Qt::Key_Delete);
    EXPECT_EQ(prompter.asked.size(), 1);
    library_->setPrompter(nullptr);
}

TEST_F(SettingsSceneTest, APresetWithoutAMaskOverAnEmptyMaskPreviewsAndAppliesOnTheWholeImage)
{
    writeLooks({"Warm"});
    start();
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    const int strokes = fourCharCode("BRst");
    const struct
    {
        const char* what;
        QVariant imageMask;
        bool wholeImage;
    } cases[] = {
        {"mask emptied", QVariant::fromValue(StrokeList(false)), true},
        {"mask inverted", QVariant::fromValue(StrokeList(true)), false},
        {"no mask value", QVariant(), false},
    };
    for (const auto& c : cases) {
        auto image = anImage();
        if (c.imageMask.isValid())
            image->params().setValue(strokes, c.imageMask);
        scene_->setCurrentItem(image);
        scene_->clearSelection();
        scene_->endHoverPreview();
        scene_->enableDelayedHovering();
        QSignalSpy sent(library_.get(), &SettingsManager::newParametersFromSettingsManager);
        scene_->startHoverPreview(warm);
        scene_->setCurrentSetting(warm, false, false, true);
        ASSERT_EQ(sent.size(), 2) << c.what;
        for (const QList<QVariant>& arguments : sent) {
            const MediaParamsPtr edit = arguments.at(0).value<MediaParamsPtr>();
            ASSERT_TRUE(edit);
            const bool has = edit->currentLayer().values.contains(strokes);
            EXPECT_EQ(has, c.wholeImage) << c.what;
            if (has) {
                EXPECT_TRUE(edit->value(strokes).value<StrokeList>().isInverted()) << c.what;
            }
        }
    }
}

TEST_F(SettingsSceneTest, AClickWhileThePreviewAuditionsAddsThePresetThereAndLeavesTheEditAlone)
{
    writeLooks({"Warm"});
    start();
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    bool auditioning = false;
    scene_->setAuditioningQuery([&auditioning] { return auditioning; });
    Analytics::create();
    for (const bool inAudition : {true, false}) {
        auditioning = inAudition;
        scene_->clearSelection();
        QSignalSpy auditions(scene_, &SettingsScene::startAudition);
        QSignalSpy undo(scene_, &SettingsScene::AddUndoStep);
        QSignalSpy sent(library_.get(), &SettingsManager::newParametersFromSettingsManager);
        QSignalSpy events(Analytics::instance(), &Analytics::eventTracked);
        QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {}, viewPoint(scene_->thumbnail(warm)));
        if (inAudition) {
            ASSERT_EQ(auditions.size(), 1);
            EXPECT_EQ(auditions.at(0).at(0).toString(), warm);
            EXPECT_TRUE(undo.isEmpty());
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_TRUE(events.isEmpty());
        } else {
            EXPECT_TRUE(auditions.isEmpty());
            EXPECT_EQ(undo.size(), 1);
            ASSERT_EQ(events.size(), 1);
            EXPECT_EQ(events.at(0), (QVariantList{"Rendering Presets", "Rendering Preset Clicked"}));
        }
    }
    Analytics::destroyInstance();
}

TEST_F(SettingsSceneTest, AClickBetweenTilesChoosesTheNearestOneOfThatCategory)
{
    writeLooks({"A", "B", "C", "D"});
    start();
    SettingThumbnail* a = scene_->thumbnail(QStringLiteral(">/Looks__A.r1o"));
    SettingThumbnail* b = scene_->thumbnail(QStringLiteral(">/Looks__B.r1o"));
    SettingThumbnail* c = scene_->thumbnail(QStringLiteral(">/Looks__C.r1o"));
    SettingThumbnail* d = scene_->thumbnail(QStringLiteral(">/Looks__D.r1o"));
    ASSERT_TRUE(a && b && c && d);
    const QRectF ra = a->sceneBoundingRect(), rb = b->sceneBoundingRect(), rd = d->sceneBoundingRect();
    ASSERT_GT(rb.left(), ra.right() + 2);
    ASSERT_GT(rd.top(), ra.bottom() + 2);
    const struct
    {
        QPointF at;
        QString chosen;
    } cases[] = {
        // Just right of the middle of the gap between A and B: B.
        {QPointF((ra.right() + rb.left()) / 2 + 2, ra.center().y()), b->settingId()},
        // In the gap below A, nearer to D's row start: D is below A.
        {QPointF(ra.center().x(), (ra.bottom() + rd.top()) / 2 + 2), d->settingId()},
        // In the grid's margins: right of every tile, C ends the row; left of
        // the first column and above the first row, A.
        {QPointF(scene_->sceneRect().right() - 4, ra.center().y()), c->settingId()},
        {QPointF(ra.left() - 8, ra.center().y()), a->settingId()},
        {QPointF(ra.center().x(), ra.top() - 4), a->settingId()},
        // Below the grid, in the gap before the next header: nothing.
        {QPointF(ra.center().x(), scene_->sceneRect().bottom() - 2), QString()},
    };
    // Also while the preview auditions: a gap applies, it adds nothing there.
    bool auditioning = false;
    scene_->setAuditioningQuery([&auditioning] { return auditioning; });
    for (const bool inAudition : {false, true}) {
        auditioning = inAudition;
        for (const auto& c : cases) {
            scene_->clearSelection();
            QSignalSpy undo(scene_, &SettingsScene::AddUndoStep);
            QSignalSpy auditions(scene_, &SettingsScene::startAudition);
            QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {}, panel_->view()->mapFromScene(c.at));
            EXPECT_EQ(scene_->selectedKey(), c.chosen) << c.at.x() << "," << c.at.y() << " " << inAudition;
            EXPECT_EQ(undo.size(), c.chosen.isEmpty() ? 0 : 1);
            EXPECT_TRUE(auditions.isEmpty());
        }
    }
}

// The frames shown on a tile: its selection border or audition marker.
QList<QGraphicsRectItem*> framesOn(const SettingThumbnail* thumb)
{
    QList<QGraphicsRectItem*> frames;
    for (QGraphicsItem* child : thumb->childItems())
        if (auto* frame = dynamic_cast<QGraphicsRectItem*>(child); frame && frame->isVisible())
            frames << frame;
    return frames;
}

TEST_F(SettingsSceneTest, HoverWaitsForTheGateAndAPreviewedTileHasNoFrame)
{
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
    writePreset(factory_ + "/Looks__Cool.r1o", "Looks", "Cool", -30);
    start();
    auto* gate = new QTimer;
    scene_->setHoverDelayTimer(gate);
    QSignalSpy sent(library_.get(), &SettingsManager::newParametersFromSettingsManager);
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    const QString cool = QStringLiteral(">/Looks__Cool.r1o");

    scene_->startHoverPreview(warm);
    EXPECT_TRUE(gate->isActive());
    EXPECT_EQ(gate->interval(), 700);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(window_.calls.isEmpty());
    // A later hover replaces the one waiting.
    scene_->startHoverPreview(cool);
    gate->start(0);
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return scene_->isHoverPreviewing(); }));
    EXPECT_EQ(window_.calls, QStringList{"begin"});
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).at(0).value<MediaParamsPtr>()->value(kAmount).toInt(), -30);
    // A previewed tile gets no frame of its own.
    EXPECT_TRUE(framesOn(scene_->thumbnail(cool)).isEmpty());
    // Moving to the next preset starts it from the image's own parameters.
    scene_->startHoverPreview(warm);
    EXPECT_EQ(window_.calls, (QStringList{"begin", "end", "begin"}));

    // The library empties the scene while a frame sits on a tile.
    library_->setBrowser(scene_);
    EXPECT_FALSE(scene_->isHoverPreviewing());
    EXPECT_EQ(window_.calls.last(), QStringLiteral("end"));
    scene_->enableDelayedHovering();
    scene_->startHoverPreview(cool);
    EXPECT_TRUE(scene_->isHoverPreviewing());
    EXPECT_TRUE(framesOn(scene_->thumbnail(cool)).isEmpty());
    // Clicking applies and ends the preview first.
    window_.calls.clear();
    QSignalSpy undo(scene_, &SettingsScene::AddUndoStep);
    scene_->setCurrentSetting(cool, false, false, true);
    EXPECT_EQ(window_.calls, QStringList{"end"});
    EXPECT_EQ(undo.size(), 1);
}

TEST_F(SettingsSceneTest, ALateRenderIsMatchedByGenerationNeverByAddress)
{
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
    start();
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    SettingThumbnail* thumb = scene_->thumbnail(warm);
    const quint64 first = thumb->nextGeneration();
    const quint64 second = thumb->nextGeneration();
    QImage red(100, 75, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The tile may already show the placeholder for no image (the panel's
    // first layout can come while it is shown): the stale render changes
    // nothing of it.
    const QImage shown = thumb->image();
    EXPECT_FALSE(scene_->deliverRender(warm, first, red));
    EXPECT_EQ(thumb->image(), shown);
    // The tile made again for the same key starts over: the old request is stale.
    library_->setBrowser(scene_);
    EXPECT_FALSE(scene_->deliverRender(warm, second, red));
    // However many requests the new tile has made, none carries the old
    // tile's numbers.
    SettingThumbnail* fresh = scene_->thumbnail(warm);
    fresh->nextGeneration();
    EXPECT_FALSE(scene_->deliverRender(warm, second, red));
    EXPECT_FALSE(scene_->deliverRender(warm, first, red));
    EXPECT_TRUE(scene_->deliverRender(warm, fresh->nextGeneration(), red));
    EXPECT_TRUE(fresh->hasImage());
    EXPECT_FALSE(scene_->deliverRender(QStringLiteral(">/gone.r1o"), 1, red));
}

// The requests the scene sent for tiles (not the plain image), by preset.
QStringList tileRequests(const FakeRequestServer& server)
{
    QStringList keys;
    for (const FakeRequestServer::Submitted& each : server.submitted)
        if (each.identifier.type() == QVariant::List)
            keys << each.request.presetName;
    return keys;
}

TEST_F(SettingsSceneTest, TilesInViewRenderOnTheImageAndOnlyFittingResultsAreShown)
{
    for (const char* name : {"Cool", "Neutral", "Vivid", "Warm"})
        writePreset(factory_ + QStringLiteral("/Looks__%1.r1o").arg(name), "Looks", name, 10);
    start();
    FakeRequestServer server;
    scene_->setRequestServer(&server);
    scene_->setCurrentItem(anImage());
    // Nothing fitting in the cache: the plain image waits half a second.
    EXPECT_TRUE(scene_->plainImageTimer()->isActive());
    EXPECT_EQ(scene_->plainImageTimer()->interval(), 500);
    scene_->updateVisibleThumbnails();
    // Top row left to right, then the next row.
    const QStringList keys = scene_->settingKeys();
    ASSERT_EQ(tileRequests(server), keys);
    const qreal ratio = panel_->view()->devicePixelRatioF();
    const QSize pixels(int(100 * ratio), int(75 * ratio));
    for (const FakeRequestServer::Submitted& each : server.submitted) {
        EXPECT_EQ(each.request.kind, int(MediaCacheRequest::SettingThumbnail));
        EXPECT_TRUE(each.request.applyCurrentEdit);
        EXPECT_EQ(each.request.targetSize, pixels);
        EXPECT_TRUE(scene_->thumbnail(each.request.presetName)->busyIndicator());
        // Rendered for the screen the panel is on.
        EXPECT_TRUE(each.request.displayProfile);
        EXPECT_EQ(each.request.displayProfile, ColorManager::displayProfileForView(panel_->windowHandle()->winId()));
    }
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return server.submitted.size() == keys.size() + 1; }, 3000));
    const MediaCacheRequest plain = server.submitted.last().request;
    EXPECT_FALSE(plain.applyCurrentEdit);
    EXPECT_TRUE(plain.presetName.isEmpty());
    EXPECT_EQ(plain.targetSize, QSize(int(ratio) * 100, int(ratio) * 75));

    // Ten pixels narrower: centred on the panel's background. Larger: an
    // older size, not shown.
    const auto answer = [&](int i, const QImage& image) {
        const FakeRequestServer::Submitted& each = server.submitted.at(i);
        server.finish(each.client, each.identifier, QVariant(image));
    };
    answer(0, filled(pixels - QSize(10, 0), Qt::red));
    SettingThumbnail* first = scene_->thumbnail(keys.at(0));
    EXPECT_EQ(first->image().size(), pixels);
    EXPECT_EQ(first->image().pixelColor(pixels.width() / 2, pixels.height() / 2), QColor(Qt::red));
    EXPECT_NE(first->image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(first->busyIndicator());
    answer(1, filled(pixels + QSize(20, 20), Qt::red));
    EXPECT_NE(scene_->thumbnail(keys.at(1))->image().pixelColor(2, 2), QColor(Qt::red));

    // Another image: the renders still out are cancelled and their late
    // answers dropped.
    const int cancels = server.calls.count(QStringLiteral("cancelRequests"));
    scene_->setCurrentItem(anImage());
    EXPECT_EQ(server.calls.count(QStringLiteral("cancelRequests")), cancels + 1);
    answer(2, filled(pixels, Qt::red));
    EXPECT_NE(scene_->thumbnail(keys.at(2))->image().pixelColor(2, 2), QColor(Qt::red));
    panel_->grab().save(QDir::temp().filePath(QStringLiteral("presets-rendered.png")));
}

TEST_F(SettingsSceneTest, NamesOnlyAndImagesTheCacheCannotRenderAskForNoRenders)
{
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
    start();
    FakeRequestServer server;
    scene_->setRequestServer(&server);
    scene_->setPresetStyle(SettingsScene::NamesOnly);
    scene_->setCurrentItem(anImage());
    scene_->updateVisibleThumbnails();
    EXPECT_TRUE(tileRequests(server).isEmpty());
    EXPECT_FALSE(scene_->thumbnail(QStringLiteral(">/Looks__Warm.r1o"))->busyIndicator());

    scene_->setPresetStyle(SettingsScene::ThreeColumns);
    auto damaged = anImage();
    damaged->setMediaFileValidity(1);
    scene_->setCurrentItem(damaged);
    scene_->updateVisibleThumbnails();
    QTest::qWait(600);
    EXPECT_TRUE(server.submitted.isEmpty());
    // Light grey placeholders stand in.
    const QImage tile = scene_->thumbnail(QStringLiteral(">/Looks__Warm.r1o"))->image();
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(tile.pixelColor(1, 1), QColor(Qt::lightGray));

    // A cache that went away is never called again: refilling the browser
    // cancels nothing on it.
    {
        FakeRequestServer gone;
        scene_->setRequestServer(&gone);
    }
    library_->setBrowser(scene_);
    EXPECT_TRUE(scene_->thumbnail(QStringLiteral(">/Looks__Warm.r1o")));
}

// Without an image the tiles can be rendered on, they take the 80 x 60
// placeholder's shape, never the last image's nor a damaged one's.
TEST_F(SettingsSceneTest, WithoutAnImageToRenderOnTheTilesTakeThePlaceholdersShape)
{
    writeLooks({"Warm"});
    start();
    const QSize placeholder = SettingsScene::computeThumbnailSize(350, 3, QSize(80, 60));
    const QSize tall = SettingsScene::computeThumbnailSize(350, 3, QSize(300, 400));
    ASSERT_NE(placeholder, tall);
    SettingThumbnail* tile = scene_->thumbnail(QStringLiteral(">/Looks__Warm.r1o"));
    const auto tallImage = [] {
        auto image = anImage();
        image->setCroppedSize(QSize(300, 400));
        return image;
    };
    auto damaged = tallImage();
    damaged->setMediaFileValidity(1);
    const struct
    {
        const char* what;
        MediaItemPtr image;
    } cases[] = {{"cleared", nullptr}, {"damaged", damaged}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->setCurrentItem(tallImage());
        EXPECT_EQ(scene_->thumbnailSize(), tall);
        EXPECT_EQ(tile->tileSize(), tall);
        scene_->setCurrentItem(c.image);
        EXPECT_EQ(scene_->thumbnailSize(), placeholder);
        EXPECT_EQ(tile->tileSize(), placeholder);
    }
}

// A preset the library adds to an open category is rendered at once, not
// only when the tiles in view are next brought up to date.
TEST_F(SettingsSceneTest, APresetAddedToAnOpenCategoryIsRenderedAtOnce)
{
    writeLooks({"Warm"});
    start();
    FakeRequestServer server;
    scene_->setRequestServer(&server);
    scene_->setCurrentItem(anImage());
    const QString added = QStringLiteral(">/Looks__Amber.r1o");
    scene_->addSetting(added, QStringLiteral("Looks"), false, false, QStringLiteral("Amber"), QString());
    EXPECT_EQ(tileRequests(server), QStringList{added});
    EXPECT_TRUE(scene_->thumbnail(added)->busyIndicator());
}

// The categories start 3 units below the top; with none the scene is a
// 1 x 3 strip, not the view's width.
TEST_F(SettingsSceneTest, TheFirstCategorySitsThreeUnitsDownAndAnEmptyLibraryIsAOneByThreeStrip)
{
    start();
    EXPECT_EQ(scene_->sceneRect(), QRectF(0, 0, 1, 3));
    panel_.reset();
    writeLooks({"Warm"});
    start();
    CategoryObject* looks = scene_->category(QStringLiteral("Looks"));
    EXPECT_EQ(looks->pos(), QPointF(0, 3));
    EXPECT_EQ(scene_->sceneRect().width(), 350);
    EXPECT_GT(scene_->sceneRect().height(), 3 + looks->boundingRect().height());
}

// With nothing stored every category starts closed, and so does one new to
// the library; the open categories an earlier version kept in the
// application's own store are taken over once.
TEST_F(SettingsSceneTest, AFirstStartShowsEveryCategoryClosedAndEarlierOpenOnesAreTakenOver)
{
    writePreset(factory_ + "/a.r1o", "Looks", "Warm", 1);
    writePreset(factory_ + "/b.r1o", "Mono", "Grey", 2);
    start(false);
    const auto closed = [this](const QString& name) {
        CategoryObject* header = scene_->category(name);
        return header && !header->isExpanded() && header->tileScale() == CategoryObject::kCollapsedScale;
    };
    EXPECT_TRUE(closed(QStringLiteral("Looks")));
    EXPECT_TRUE(closed(QStringLiteral("Mono")));
    for (const QString& key : scene_->settingKeys())
        EXPECT_FALSE(scene_->thumbnail(key)->isVisible()) << key.toStdString();
    UiGrab::of(*panel_, "presets-first-start");
    scene_->addSetting(QStringLiteral("fresh"), QStringLiteral("Fresh"), false, true, QStringLiteral("New"), QString());
    EXPECT_TRUE(closed(QStringLiteral("Fresh")));
    UiGrab::of(*panel_, "presets-new-category");

    panel_.reset();
    SharedSettings().remove(QStringLiteral("SettingsScene"));
    QSettings().setValue(QStringLiteral("SettingsScene/expandedCategories"), QStringList{"Mono"});
    start(false);
    EXPECT_TRUE(closed(QStringLiteral("Looks")));
    EXPECT_TRUE(scene_->category(QStringLiteral("Mono"))->isExpanded());
    EXPECT_EQ(SharedSettings().value(QStringLiteral("SettingsScene/expandedCategories")).toStringList(),
              QStringList{"Mono"});
    EXPECT_FALSE(QSettings().contains(QStringLiteral("SettingsScene/expandedCategories")));
}

// A header toggles on a click inside its frame only; it keeps the focus
// only when the keyboard brought it there. A tile's tip is its name, and
// its description under it.
TEST_F(SettingsSceneTest, AHeaderTogglesInsideItsFrameOnlyAndATilesTipIsNameAndDescription)
{
    writePreset(factory_ + "/a.r1o", "Looks", "Warm", 1);
    start();
    CategoryObject* looks = scene_->category(QStringLiteral("Looks"));
    QWidget* viewport = panel_->view()->viewport();
    const QPointF top = looks->scenePos();
    const struct
    {
        QPointF at;
        bool toggles;
    } clicks[] = {{{3, 11}, false}, {{100, 1}, false}, {{100, 11}, true}};
    for (const auto& click : clicks) {
        const bool before = looks->isExpanded();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, panel_->view()->mapFromScene(top + click.at));
        EXPECT_EQ(looks->isExpanded() != before, click.toggles) << click.at.x() << "," << click.at.y();
        ASSERT_TRUE(UiTestApplication::waitUntil([looks] { return looks->direction() == 0; }, 5000));
    }
    EXPECT_EQ(scene_->focusItem(), nullptr);
    scene_->setFocusItem(looks, Qt::MouseFocusReason);
    EXPECT_EQ(scene_->focusItem(), nullptr);
    scene_->setFocusItem(looks, Qt::TabFocusReason);
    EXPECT_EQ(scene_->focusItem(), looks);

    scene_->addSetting(QStringLiteral("d"), QStringLiteral("Looks"), false, true, QStringLiteral("n"),
                       QStringLiteral("d"));
    scene_->addSetting(QStringLiteral("e"), QStringLiteral("Looks"), false, true, QStringLiteral("m"), QString());
    EXPECT_EQ(scene_->thumbnail(QStringLiteral("d"))->toolTip(), QStringLiteral("n \n\nd"));
    EXPECT_EQ(scene_->thumbnail(QStringLiteral("e"))->toolTip(), QStringLiteral("m"));
}

// While its category opens or closes, a tile at a tenth of its size or less
// shows no name.
TEST_F(SettingsSceneTest, ATileShowsNoNameAtATenthOfItsSize)
{
    writePreset(factory_ + "/a.r1o", "Looks", "Warm", 1);
    start();
    SettingThumbnail* warm = scene_->thumbnail(scene_->settingKeys().first());
    const QRect caption(0, warm->tileSize().height() + 3, warm->tileSize().width(), 14);
    const auto inkInCaption = [&](qreal scale) {
        warm->setScale(scale);
        QImage image(warm->boundingRect().size().toSize() + QSize(2, 2), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(panel_->view()->font());
        QStyleOptionGraphicsItem option;
        warm->paint(&painter, &option, nullptr);
        painter.end();
        int ink = 0;
        for (int y = caption.top(); y < std::min(caption.bottom(), image.height()); ++y)
            for (int x = caption.left(); x < std::min(caption.right(), image.width()); ++x)
                ink += qAlpha(image.pixel(x, y)) > 0;
        return ink;
    };
    EXPECT_GT(inkInCaption(1), 10);
    EXPECT_GT(inkInCaption(0.2), 10);
    EXPECT_EQ(inkInCaption(0.1), 0);
    EXPECT_EQ(inkInCaption(0.01), 0);
    warm->setScale(1);
}

// Under the Favorite tab a preset the library flags a favourite shows at
// once, and one unflagged leaves.
TEST_F(SettingsSceneTest, UnderTheFavouritesTabTheLibrarysFlagsShowAndHideTilesAtOnce)
{
    writeLooks({"Warm"});
    start();
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    SettingThumbnail* tile = scene_->thumbnail(warm);
    scene_->showFavorite();
    EXPECT_FALSE(tile->isVisible());
    scene_->setSettingFlags(warm, true, false, fourCharCode("e4cf"), false);
    EXPECT_TRUE(tile->isVisible());
    EXPECT_TRUE(tile->isFavourite());
    scene_->setSettingData(warm, QStringLiteral("favs"), false);
    EXPECT_FALSE(tile->isVisible());
}

// A preset saved again into a category of its own finds it open as it was;
// a category left empty is hidden.
TEST_F(SettingsSceneTest, ACategoryLeftEmptyIsHiddenAndAPresetSavedAgainFindsItOpen)
{
    writePreset(factory_ + "/solo.r1o", "Solo", "One", 1);
    writeLooks({"Warm"});
    start();
    const QString key = scene_->settingKeys().last();
    ASSERT_EQ(scene_->categoryNameOf(key), QStringLiteral("Solo"));
    CategoryObject* solo = scene_->category(QStringLiteral("Solo"));
    ASSERT_TRUE(solo && solo->isExpanded());
    scene_->addSetting(key, QStringLiteral("Solo"), false, false, QStringLiteral("One"), QString());
    EXPECT_EQ(scene_->category(QStringLiteral("Solo")), solo);
    EXPECT_TRUE(solo->isExpanded());
    EXPECT_TRUE(solo->isVisible());
    scene_->removeSetting(key, false);
    EXPECT_FALSE(solo->isVisible());
}

// A category arriving later goes before one of the same name in another
// case; a style out of range changes nothing; every tile carries its id.
TEST_F(SettingsSceneTest, ALaterCategoryGoesBeforeItsNameInAnotherCaseAndABadStyleIsIgnored)
{
    writePreset(factory_ + "/a.r1o", "ALPHA", "One", 1);
    writePreset(factory_ + "/b.r1o", "Beta", "Two", 2);
    writePreset(user_ + "/c.r1o", "alpha", "Three", 3);
    start();
    EXPECT_EQ(scene_->categoryNames(), (QStringList{"alpha", "ALPHA", "Beta"}));
    for (const QString& key : scene_->settingKeys())
        EXPECT_EQ(scene_->thumbnail(key)->data(fourCharCode("seID")).toString(), key);
    scene_->setPresetStyle(SettingsScene::OneColumn);
    for (int style : {5, -1})
        scene_->setPresetStyle(style);
    EXPECT_EQ(scene_->presetStyle(), int(SettingsScene::OneColumn));
}

TEST_F(SettingsSceneTest, TabsOfferLooksFavouritesUserAndRecentPresetsAndAreKept)
{
    const auto film = [this](const QString& path, const char* name, int look) {
        QDir().mkpath(QFileInfo(path).path());
        MediaParams edit;
        edit.setValue(kAmount, 5);
        edit.setValue(fourCharCode("FiMO"), look);
        edit.setSettingInfo(QString::fromUtf8(name), QStringLiteral("Film"), QString());
        ASSERT_TRUE(edit.saveToFile(path, QStringLiteral("Lumivane")));
    };
    film(factory_ + "/Film__Portra.r1o", "Portra", fourCharCode("e4cf"));
    film(factory_ + "/Film__Tri-X.r1o", "Tri-X", fourCharCode("e4bw"));
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
    writePreset(user_ + "/Mine__Own.r1o", "Mine", "Own", 10);
    writePreset(user_ + "/Recently Used/Mine__Last.r1o", "Mine", "Last", 20);
    removeStoredChoices();
    start();
    const auto offered = [this] {
        QStringList names;
        for (const QString& key : scene_->settingKeys())
            if (scene_->isShownByFilter(key))
                names << scene_->thumbnail(key)->name();
        names.sort();
        return names;
    };
    const auto tab = [this](const char* label) {
        for (QToolButton* button : panel_->tabButtons())
            if (button->text() == QLatin1String(label))
                return button;
        return static_cast<QToolButton*>(nullptr);
    };
    ASSERT_EQ(panel_->tabButtons().size(), 6);
    EXPECT_EQ(offered(), (QStringList{"Last", "Own", "Portra", "Tri-X", "Warm"}));
    EXPECT_TRUE(tab("All")->isChecked());

    const struct
    {
        const char* tab;
        QStringList names;
    } cases[] = {
        // A preset that names no look is a colour one.
        {"Color", {"Last", "Own", "Portra", "Warm"}},
        {"B&&W", {"Tri-X"}},
        {"User", {"Own"}},
        {"Recent", {"Last"}},
        {"Favorite", {}},
        {"All", {"Last", "Own", "Portra", "Tri-X", "Warm"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(tab(c.tab)) << c.tab;
        QTest::mouseClick(tab(c.tab), Qt::LeftButton);
        EXPECT_EQ(offered(), c.names) << c.tab;
        // Exactly the clicked tab is checked.
        for (QToolButton* button : panel_->tabButtons())
            EXPECT_EQ(button->isChecked(), button == tab(c.tab)) << c.tab << " " << button->text().toStdString();
    }

    // A category helper names its look by code.
    scene_->categoryHelperUpdated(QVariant(int(fourCharCode("e4bw"))));
    EXPECT_EQ(scene_->filterMode(), int(SettingsScene::ByLook));
    EXPECT_EQ(offered(), QStringList{"Tri-X"});

    // A favourite shows under Favorite; unmarked, it leaves the tab at once.
    QTest::mouseClick(tab("Favorite"), Qt::LeftButton);
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    library_->toggleFavorite(warm);
    EXPECT_EQ(offered(), QStringList{"Warm"});
    EXPECT_TRUE(scene_->thumbnail(warm)->isVisible());
    // Next and previous step only through what the tab offers.
    scene_->SelectNextSetting();
    EXPECT_EQ(scene_->selectedKey(), warm);
    library_->toggleFavorite(warm);
    EXPECT_TRUE(offered().isEmpty());
    EXPECT_FALSE(scene_->category(QStringLiteral("Looks"))->isVisible());

    // The tab and the search come back with a new panel.
    QTest::mouseClick(tab("B&&W"), Qt::LeftButton);
    panel_->searchField()->setText(QStringLiteral("tri"));
    panel_.reset();
    panel_ = std::make_unique<SettingsWidget>(library_.get(), &window_);
    scene_ = panel_->scene();
    EXPECT_EQ(scene_->filterMode(), int(SettingsScene::ByLook));
    EXPECT_EQ(scene_->filterValue(), fourCharCode("e4bw"));
    // The search comes back once the panel is made, not inside its making.
    EXPECT_TRUE(panel_->searchField()->text().isEmpty());
    QSignalSpy typed(panel_->searchField(), &QLineEdit::textChanged);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel_->searchField()->text(), QStringLiteral("tri"));
    EXPECT_EQ(typed.size(), 1);
    EXPECT_TRUE(tab("B&&W")->isChecked());
    EXPECT_EQ(offered(), QStringList{"Tri-X"});
    panel_.reset();
    removeStoredChoices();
}

TEST_F(SettingsSceneTest, InSoloModeOpeningACategoryClosesTheOthers)
{
    writePreset(factory_ + "/Alpha__A.r1o", "Alpha", "A", 1);
    writePreset(factory_ + "/Beta__B.r1o", "Beta", "B", 2);
    writePreset(factory_ + "/Gamma__C.r1o", "Gamma", "C", 3);
    start();
    QAction solo(QStringLiteral("Solo"), nullptr);
    solo.setCheckable(true);
    scene_->setSoloModeAction(&solo);
    const auto open = [this] {
        QStringList names;
        for (const QString& name : scene_->categoryNames())
            if (scene_->category(name)->isExpanded())
                names << name;
        return names;
    };
    EXPECT_EQ(open(), (QStringList{"Alpha", "Beta", "Gamma"}));
    // Turning solo on keeps the first open category only.
    solo.trigger();
    EXPECT_EQ(open(), QStringList{"Alpha"});
    // A click on a closed header opens it and closes the other.
    CategoryObject* gamma = scene_->category(QStringLiteral("Gamma"));
    QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {},
                      panel_->view()->mapFromScene(gamma->sceneBoundingRect().center()));
    EXPECT_EQ(open(), QStringList{"Gamma"});
    // Opening all leaves solo mode; the closed ones open as a click opens
    // them, animated.
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return !scene_->isAnyCategoryAnimating(); }, 30000));
    scene_->expandCollapseAll(0);
    EXPECT_FALSE(solo.isChecked());
    EXPECT_EQ(open(), (QStringList{"Alpha", "Beta", "Gamma"}));
    CategoryObject* alpha = scene_->category(QStringLiteral("Alpha"));
    EXPECT_EQ(alpha->direction(), 1);
    EXPECT_LT(alpha->tileScale(), 1);
    ASSERT_TRUE(UiTestApplication::waitUntil([alpha] { return alpha->direction() == 0; }, 30000));
    EXPECT_EQ(alpha->tileScale(), 1);
    scene_->expandCollapseAll(1);
    EXPECT_TRUE(open().isEmpty());
    scene_->setSoloModeAction(nullptr);
}

TEST_F(SettingsSceneTest, TheStarTogglesTheFavouriteWithoutApplyingThePreset)
{
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
    start();
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    SettingThumbnail* thumb = scene_->thumbnail(warm);
    QSignalSpy undo(scene_, &SettingsScene::AddUndoStep);
    const QPoint star = panel_->view()->mapFromScene(thumb->mapToScene(thumb->starRect().center()));
    QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {}, star);
    EXPECT_TRUE(thumb->isFavourite());
    EXPECT_TRUE(undo.isEmpty());
    EXPECT_TRUE(scene_->selectedKey().isEmpty());
    QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {}, star);
    EXPECT_FALSE(thumb->isFavourite());
    // A click beside the star applies.
    QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {}, viewPoint(thumb));
    EXPECT_EQ(undo.size(), 1);
}

// Only a tile's picture chooses its preset: a press there released over
// the caption applies nothing.
TEST_F(SettingsSceneTest, APressOnThePictureReleasedOverTheCaptionAppliesNothing)
{
    writeLooks({"Warm"});
    start();
    SettingThumbnail* thumb = scene_->thumbnail(QStringLiteral(">/Looks__Warm.r1o"));
    const QSize tile = thumb->tileSize();
    const QPoint caption =
        panel_->view()->mapFromScene(thumb->mapToScene(QPointF(tile.width() / 2.0, tile.height() + 10)));
    QSignalSpy undo(scene_, &SettingsScene::AddUndoStep);
    QTest::mousePress(panel_->view()->viewport(), Qt::LeftButton, {}, viewPoint(thumb));
    QTest::mouseRelease(panel_->view()->viewport(), Qt::LeftButton, {}, caption);
    EXPECT_TRUE(undo.isEmpty());
    EXPECT_TRUE(scene_->selectedKey().isEmpty());
}

// A favourite's star keeps its size: while the category opens or closes,
// and the tiles are scaled, it is left out.
TEST_F(SettingsSceneTest, TheStarIsLeftOutWhileItsCategoryOpensOrCloses)
{
    writeLooks({"Warm"});
    start();
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    scene_->setSettingFlags(warm, true, false, 0, false);
    SettingThumbnail* thumb = scene_->thumbnail(warm);
    ASSERT_TRUE(thumb->isStarShown());
    CategoryObject* looks = scene_->category(QStringLiteral("Looks"));
    looks->toggle();
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return thumb->scale() < 0.9 && thumb->scale() > 0.1; }));
    EXPECT_FALSE(thumb->isStarShown());
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return looks->direction() == 0; }));
    looks->toggle();
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return thumb->scale() < 0.9 && thumb->scale() > 0.1; }));
    EXPECT_FALSE(thumb->isStarShown());
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return looks->direction() == 0; }));
    EXPECT_TRUE(thumb->isStarShown());
}

// Choices an earlier version kept in the native store are moved to the
// shared file once and taken up.
TEST_F(SettingsSceneTest, ChoicesKeptInTheNativeStoreMoveToTheSharedFile)
{
    writeLooks({"Warm", "Cool"});
    removeStoredChoices();
    {
        QSettings native;
        native.setValue(QStringLiteral("FilterDialog/PresetNumberColumns"), 1);
        native.setValue(QStringLiteral("FilterDialog/SettingsLastFilterText"), QStringLiteral("Warm"));
    }
    start();
    EXPECT_EQ(int(scene_->presetStyle()), 1);
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return panel_->searchField()->text() == "Warm"; }));
    QSettings native;
    EXPECT_FALSE(native.contains(QStringLiteral("FilterDialog/PresetNumberColumns")));
    EXPECT_FALSE(native.contains(QStringLiteral("FilterDialog/SettingsLastFilterText")));
    EXPECT_EQ(SharedSettings().value(QStringLiteral("FilterDialog/PresetNumberColumns")).toInt(), 1);
    panel_->searchField()->setText(QStringLiteral("Cool"));
    panel_.reset();
    EXPECT_FALSE(native.contains(QStringLiteral("FilterDialog/SettingsLastFilterText")));
    EXPECT_EQ(SharedSettings().value(QStringLiteral("FilterDialog/SettingsLastFilterText")).toString(),
              QStringLiteral("Cool"));
}

TEST_F(SettingsSceneTest, APresetsMenuFollowsItsKindAndNewLayerAddsALayerBeforeApplying)
{
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
    writePreset(user_ + "/Mine__Own.r1o", "Mine", "Own", 10);
    writePreset(user_ + "/Recently Used/Mine__Last.r1o", "Mine", "Last", 20);
    start();
    const auto entries = [this](const QString& name) {
        QStringList texts;
        for (const QString& key : scene_->settingKeys()) {
            if (scene_->thumbnail(key)->name() != name)
                continue;
            QMenu menu;
            scene_->thumbnail(key)->fillContextMenu(menu);
            for (QAction* action : menu.actions())
                texts << (action->isSeparator() ? QStringLiteral("-")
                                                : action->text() + (action->isEnabled() ? "" : " (off)"));
        }
        return texts;
    };
    // Without an image to try them on, the image entries are off.
    scene_->setCurrentItem(nullptr);
    EXPECT_EQ(entries("Warm"), (QStringList{"Save to User Preset", "New Layer with Preset (off)",
                                            "New Virtual Copy with Preset (off)", "Audition Preset (off)"}));
    FakeRequestServer server;
    scene_->setRequestServer(&server);
    scene_->setCurrentItem(anImage());
    EXPECT_EQ(entries("Own"), (QStringList{"Delete", "-", "Edit Name, Category, or Description", "Export",
                                           "New Layer with Preset", "New Virtual Copy with Preset",
                                           "Audition Preset"}));
    EXPECT_EQ(entries("Last"),
              (QStringList{"Export", "New Layer with Preset", "New Virtual Copy with Preset", "Audition Preset"}));

    // A real right click; the menu's "New Layer with Preset" chosen.
    SettingThumbnail* warm = scene_->thumbnail(QStringLiteral(">/Looks__Warm.r1o"));
    QStringList order;
    QObject::connect(scene_, &SettingsScene::appendLayer, [&] { order << QStringLiteral("layer"); });
    QObject::connect(scene_, &SettingsScene::AddUndoStep, [&](const QVariant& name, bool) { order << name.toString(); });
    QTimer::singleShot(100, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String("New Layer with Preset"))
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint at = viewPoint(warm);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, panel_->view()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(panel_->view()->viewport(), &event);
    EXPECT_EQ(order, (QStringList{"layer", "Warm"}));
}

TEST_F(SettingsSceneTest, TheToolbarOpensOrClosesAllAndTheSearchKeyFocusesTheSearch)
{
    writePreset(factory_ + "/Alpha__A.r1o", "Alpha", "A", 1);
    writePreset(user_ + "/Beta__B.r1o", "Beta", "B", 2);
    start();
    QToolButton* toggle = panel_->expandCollapseButton();
    const auto open = [this] {
        int count = 0;
        for (const QString& name : scene_->categoryNames())
            count += scene_->category(name)->isExpanded() ? 1 : 0;
        return count;
    };
    EXPECT_EQ(open(), 2);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Collapse all preset categories"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Expand all preset categories"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(open(), 2);
    // A category that comes later is followed as well.
    QTest::mouseClick(toggle, Qt::LeftButton);
    writePreset(user_ + "/Gamma__G.r1o", "Gamma", "G", 3);
    library_->scanForImportedSettings();
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return scene_->category(QStringLiteral("Gamma")); }, 10000));
    CategoryObject* gamma = scene_->category(QStringLiteral("Gamma"));
    if (gamma->isExpanded())
        gamma->setExpanded(false);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Expand all preset categories"));
    QTest::mouseClick(panel_->view()->viewport(), Qt::LeftButton, {},
                      panel_->view()->mapFromScene(gamma->sceneBoundingRect().center()));
    EXPECT_TRUE(gamma->isExpanded());
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Collapse all preset categories"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(open(), 3);

    // Delete is offered for a user preset only; without the window's save
    // command the add button has no tip.
    auto* remove = panel_->toolbarWidget()->findChild<QToolButton*>(QStringLiteral("deleteButton"));
    ASSERT_TRUE(remove);
    EXPECT_TRUE(panel_->toolbarWidget()->findChild<QToolButton*>(QStringLiteral("addButton"))->toolTip().isEmpty());
    scene_->setCurrentSetting(QStringLiteral(">/Alpha__A.r1o"), true, false, false);
    EXPECT_FALSE(remove->isEnabled());
    for (const QString& key : scene_->settingKeys())
        if (scene_->thumbnail(key)->isUser())
            scene_->setCurrentSetting(key, true, false, false);
    EXPECT_TRUE(remove->isEnabled());

    panel_->view()->setFocus();
    panel_->activateWindow();
    QTest::keyClick(panel_.get(), Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(panel_->searchField()->hasFocus());
}

TEST_F(SettingsSceneTest, TheSidePanelsBarHoldsStyleExpandDeleteAndAddAndTheAddTipFollowsItsKey)
{
    writeLooks({"Warm"});
    // The window's save command, with a key the user may change.
    auto* saveCommand = new QAction(QStringLiteral("Save Preset"));
    ShortcutManager* shortcuts = ShortcutManager::instance();
    QAction* save = shortcuts->addAction(QStringLiteral("saveCurrentPreset"), QStringLiteral("Save Preset"),
                                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), saveCommand);
    ASSERT_EQ(save, saveCommand);
    start();
    QWidget* bar = panel_->toolbarWidget();
    bar->setParent(nullptr);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    auto* remove = bar->findChild<QToolButton*>(QStringLiteral("deleteButton"));
    auto* add = bar->findChild<QToolButton*>(QStringLiteral("addButton"));
    ASSERT_TRUE(remove && add);
    // Left to right, with 3 pixels after the style button and 15 before
    // the delete button; the search row keeps the field alone.
    const QList<QWidget*> order = {panel_->styleRotator(), panel_->expandCollapseButton(), remove, add};
    const int gaps[] = {3, 15, 0};
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(order.at(i)->parentWidget(), bar) << i;
    for (int i = 0; i + 1 < order.size(); ++i)
        EXPECT_EQ(order.at(i + 1)->x() - order.at(i)->geometry().right() - 1, gaps[i]) << i;
    EXPECT_FALSE(panel_->searchField()->parentWidget()->isAncestorOf(panel_->styleRotator()));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Delete the selected preset"));
    // The shipped pictures of each state, at 18 x 18.
    const struct
    {
        QToolButton* button;
        const char* picture;
        QIcon::Mode mode;
    } pictures[] = {{remove, "minus_normal", QIcon::Normal}, {remove, "minus_active", QIcon::Active},
                    {remove, "minus_disabled", QIcon::Disabled}, {add, "plus_normal", QIcon::Normal},
                    {add, "plus_active", QIcon::Active}};
    for (const auto& p : pictures) {
        EXPECT_TRUE(p.button->text().isEmpty()) << p.picture;
        EXPECT_EQ(p.button->iconSize(), QSize(18, 18)) << p.picture;
        const QImage shipped(QStringLiteral(":/res/%1.png").arg(QLatin1String(p.picture)));
        ASSERT_FALSE(shipped.isNull()) << p.picture;
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/%1@2x.png").arg(QLatin1String(p.picture)))) << p.picture;
        const QImage shown = p.button->icon().pixmap(QSize(18, 18), p.mode).toImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), shipped.convertToFormat(QImage::Format_ARGB32))
            << p.picture;
    }
    bar->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/preset-browser-bar.png"));

    const QString key = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N).toString(QKeySequence::NativeText);
    EXPECT_EQ(add->toolTip(), QStringLiteral("Create a new preset (%1)").arg(key));
    shortcuts->setShortcuts(QStringLiteral("saveCurrentPreset"), {QKeySequence(Qt::CTRL | Qt::Key_F7)});
    EXPECT_EQ(add->toolTip(),
              QStringLiteral("Create a new preset (%1)")
                  .arg(QKeySequence(Qt::CTRL | Qt::Key_F7).toString(QKeySequence::NativeText)));
    shortcuts->setShortcuts(QStringLiteral("saveCurrentPreset"), {});
    EXPECT_EQ(add->toolTip(), QStringLiteral("Create a new preset"));
    bar->setParent(panel_.get());
    panel_.reset();
    delete saveCommand;
}

TEST_F(SettingsSceneTest, DeleteTakesTheSelectedUserPresetOnlyWhileTheBrowserHasTheFocus)
{
    writePreset(user_ + "/Mine__Own.r1o", "Mine", "Own", 10);
    writeLooks({"Warm"});
    start();
    YesPrompter prompter;
    library_->setPrompter(&prompter);
    QString own;
    for (const QString& key : scene_->settingKeys())
        own = scene_->thumbnail(key)->name() == QLatin1String("Own") ? key : own;
    ASSERT_FALSE(own.isEmpty());
    // The window's own Delete, which takes the browser's images to the
    // Trash unless a panel holds the "Delete" context.
    int trashed = 0;
    auto* windowDelete = new QAction(panel_.get());
    windowDelete->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    windowDelete->setShortcutContext(Qt::WindowShortcut);
    panel_->addAction(windowDelete);
    QObject::connect(windowDelete, &QAction::triggered, [&trashed] {
        if (ContextGrabber* grabber = ContextGrabberTable::instance().grabber(QStringLiteral("Delete")))
            grabber->requestAction(-1, Qt::NoModifier);
        else
            ++trashed;
    });
    panel_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel_.get()));

    // A shipped preset cannot be deleted: the key is the window's own.
    QString shipped;
    for (const QString& key : scene_->settingKeys())
        shipped = scene_->thumbnail(key)->name() == QLatin1String("Warm") ? key : shipped;
    ASSERT_FALSE(shipped.isEmpty());
    scene_->setCurrentSetting(shipped, true, false, false);
    panel_->view()->setFocus();
    QTest::keyClick(panel_->view(), Qt::Key_Backspace);
    EXPECT_EQ(trashed, 1);
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_TRUE(QFile::exists(factory_ + "/Looks__Warm.r1o"));
    scene_->setCurrentSetting(own, true, false, false);

    panel_->searchField()->setFocus();
    QTest::keyClick(panel_->searchField(), Qt::Key_Delete);
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_TRUE(QFile::exists(user_ + "/Mine__Own.r1o"));

    panel_->view()->setFocus();
    QTest::keyClick(panel_->view(), Qt::Key_Delete);
    EXPECT_EQ(prompter.asked.size(), 1);
    // To the trash, never deleted outright; the tile goes.
    EXPECT_FALSE(QFile::exists(user_ + "/Mine__Own.r1o"));
    EXPECT_FALSE(scene_->thumbnail(own));
    EXPECT_EQ(trashed, 1);
    library_->setPrompter(nullptr);
}

// The view keeps its focus to itself: tabbing into it focuses no header of
// the scene, and the scene takes no focus of its own.
TEST_F(SettingsSceneTest, TabbingIntoTheViewLeavesTheScenesItemsUnfocused)
{
    writeLooks({"Warm"});
    start();
    panel_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel_.get()));
    panel_->searchField()->setFocus();
    panel_->view()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(panel_->view()->hasFocus());
    EXPECT_FALSE(scene_->hasFocus());
    EXPECT_EQ(scene_->focusItem(), nullptr);
}

TEST_F(SettingsSceneTest, StandaloneHasNoRecentTabAndTheStoredChoicesFallBack)
{
    const struct
    {
        int launchMode;
        QVariant tab;
        QVariant columns;
        int tabs;
        int mode;
        int style;
    } cases[] = {
        {1, 4, 7, 5, 0, 2},
        {2, 4, -1, 6, 4, 2},
        {1, 3, 1, 5, 3, 1},
        {2, QVariant(), QVariant(), 6, 0, 2},
    };
    writePreset(user_ + "/Recently Used/Mine__Last.r1o", "Mine", "Last", 20);
    for (const auto& c : cases) {
        AppEnvironment::instance().setLaunchModeQuery([mode = c.launchMode] { return mode; });
        // The last panel stores its choices as it goes.
        panel_.reset();
        removeStoredChoices();
        SharedSettings settings;
        if (c.tab.isValid())
            settings.setValue(QStringLiteral("FilterDialog/SettingsLastTabUsed"), c.tab);
        if (c.columns.isValid())
            settings.setValue(QStringLiteral("FilterDialog/PresetNumberColumns"), c.columns);
        start();
        EXPECT_EQ(panel_->tabButtons().size(), c.tabs) << c.launchMode;
        EXPECT_EQ(int(scene_->filterMode()), c.mode) << c.launchMode;
        // The window tells the panel how it runs: every tab made stays.
        panel_->setStandalone(c.launchMode == 1);
        for (QToolButton* tab : panel_->tabButtons())
            EXPECT_TRUE(tab->isVisibleTo(panel_.get())) << c.launchMode << tab->text().toStdString();
        EXPECT_EQ(int(scene_->presetStyle()), c.style) << c.launchMode;
    }
    AppEnvironment::instance().setLaunchModeQuery({});
}

// Two files giving a category the same name of one kind show once; a user
// preset may share the name of a factory one.
TEST_F(SettingsSceneTest, ACategoryShowsANameOnceForEachKind)
{
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 10);
    writePreset(factory_ + "/Looks__Warm again.r1o", "Looks", "Warm", 20);
    writePreset(factory_ + "/Looks__warm.r1o", "Looks", "warm", 30);
    writePreset(user_ + "/Looks__Warm.r1o", "Looks", "Warm", 40);
    start();
    QStringList tiles;
    for (const QString& key : scene_->settingKeys())
        tiles << (scene_->thumbnail(key)->isUser() ? QStringLiteral("user ") : QString()) + scene_->thumbnail(key)->name();
    tiles.sort();
    EXPECT_EQ(tiles, (QStringList{"Warm", "user Warm", "warm"}));
}

TEST_F(SettingsSceneTest, ACategorysTilesReadByNameWhateverTheirFilesOrder)
{
    writeLooks({"cherry", "apple", "Banana"});
    writePreset(user_ + "/Looks__aardvark.r1o", "Looks", "aardvark", 1);
    start();
    QStringList names;
    for (const QString& key : scene_->settingKeys())
        names << scene_->thumbnail(key)->name();
    EXPECT_EQ(names, (QStringList{"aardvark", "apple", "Banana", "cherry"}));
}

TEST_F(SettingsSceneTest, TheStoredLooksTabIsCheckedAndALookOfNoTabChecksNone)
{
    const struct
    {
        const char* look;
        int checked;
    } cases[] = {{"e4cf", 1}, {"e4bw", 2}, {"e4zz", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        panel_.reset();
        removeStoredChoices();
        SharedSettings settings;
        settings.setValue(QStringLiteral("FilterDialog/SettingsLastTabUsed"), 1);
        settings.setValue(QStringLiteral("FilterDialog/SettingsFilterModeFilter"),
                          fourCharCode({c.look[0], c.look[1], c.look[2], c.look[3], 0}));
        start();
        int checked = -1;
        const QList<QToolButton*> tabs = panel_->tabButtons();
        for (int i = 0; i < tabs.size(); ++i)
            if (tabs.at(i)->defaultAction()->isChecked())
                checked = i;
        EXPECT_EQ(checked, c.checked);
    }
}

TEST_F(SettingsSceneTest, WithShowSettingOnPreviewOffRestingOnATilePreviewsNothing)
{
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
    {
        SharedSettings shared;
        shared.setValue(QStringLiteral("FilterDialog/hoverWholePreviewEnabled"), false);
    }
    // Read as the panel is made, before it is first shown.
    library_ = std::make_unique<SettingsManager>(factory_, user_);
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return !library_->isVerifying(); }, 10000));
    {
        SettingsWidget unshown(library_.get(), &window_);
        EXPECT_FALSE(unshown.scene()->isHoverPreviewAllowed());
    }
    start();
    EXPECT_FALSE(scene_->isHoverPreviewAllowed());
    scene_->enableDelayedHovering();
    scene_->startHoverPreview(QStringLiteral(">/Looks__Warm.r1o"));
    EXPECT_FALSE(scene_->isHoverPreviewing());
    EXPECT_TRUE(window_.calls.isEmpty());
    {
        SharedSettings shared;
        shared.remove(QStringLiteral("FilterDialog/hoverWholePreviewEnabled"));
    }
    panel_->readHoverPreviewSetting();
    scene_->startHoverPreview(QStringLiteral(">/Looks__Warm.r1o"));
    EXPECT_TRUE(scene_->isHoverPreviewing());
    EXPECT_EQ(window_.calls, QStringList{"begin"});
}

TEST_F(SettingsSceneTest, APresetChosenByCategoryAndNameIsAppliedAndAnUnknownOneClearsTheSelection)
{
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
    start();
    QSignalSpy undo(scene_, &SettingsScene::AddUndoStep);
    panel_->selectSetting(QStringLiteral("Looks"), QStringLiteral("Warm"), false);
    EXPECT_EQ(scene_->selectedKey(), QStringLiteral(">/Looks__Warm.r1o"));
    ASSERT_EQ(undo.size(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Warm"));
    panel_->selectSetting(QStringLiteral("Looks"), QStringLiteral("Cold"), false);
    EXPECT_TRUE(scene_->selectedKey().isEmpty());
    EXPECT_EQ(undo.size(), 1);
}

// The selection slots for callers outside: 8-bit and wide texts find the
// same preset, a null pointer is an empty text (no preset: the selection is
// cleared), and the Jaws slot picks the factory preset Jaws of Cinema.
TEST_F(SettingsSceneTest, PresetsChosenFromNarrowOrWideTextsAndTheJawsSlotAreApplied)
{
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
    writePreset(factory_ + "/Looks__Blau.r1o", "Looks", "Bl\u00e4u", 40);
    writePreset(factory_ + "/Cinema__Jaws.r1o", "Cinema", "Jaws", 50);
    start();
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    const struct
    {
        const char* what;
        std::function<void()> select;
        QString selected;
    } cases[] = {
        {"8-bit", [this] { panel_->SelectASettingChar("Looks", "Warm", false); }, warm},
        {"8-bit, null name", [this] { panel_->SelectASettingChar("Looks", nullptr, false); }, QString()},
        {"wide", [this] { panel_->SelectASettingWCharT(L"Looks", L"Bl\u00e4u", false); },
         QStringLiteral(">/Looks__Blau.r1o")},
        {"wide, null category", [this] { panel_->SelectASettingWCharT(nullptr, L"Warm", false); }, QString()},
        {"wide, as a user preset", [this] { panel_->SelectASettingWCharT(L"Looks", L"Warm", true); }, QString()},
        {"Jaws", [this] { panel_->SelectASettingCinemaJaws(); }, QStringLiteral(">/Cinema__Jaws.r1o")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel_->selectSetting(warm, true, false, false);
        ASSERT_EQ(scene_->selectedKey(), warm);
        c.select();
        EXPECT_EQ(scene_->selectedKey(), c.selected);
    }
    // Reached through the meta-object too, as a script or a host calls them.
    panel_->clearSelection();
    EXPECT_TRUE(QMetaObject::invokeMethod(panel_.get(), "SelectASettingCinemaJaws"));
    EXPECT_EQ(scene_->selectedKey(), QStringLiteral(">/Cinema__Jaws.r1o"));
}

// From any tab, showing all presets checks All and lists every preset.
TEST_F(SettingsSceneTest, ShowingAllPresetsGoesBackToTheAllTab)
{
    writeLooks({"Amber", "Blue"});
    start();
    scene_->showFavorite();
    ASSERT_TRUE(panel_->tabButtons().at(3)->defaultAction()->isChecked());
    ASSERT_FALSE(scene_->isShownByFilter(QStringLiteral(">/Looks__Amber.r1o")));
    panel_->showAllPresets();
    EXPECT_EQ(scene_->filterMode(), int(SettingsScene::AllPresets));
    for (int i = 0; i < panel_->tabButtons().size(); ++i)
        EXPECT_EQ(panel_->tabButtons().at(i)->defaultAction()->isChecked(), i == 0) << i;
    EXPECT_TRUE(scene_->isShownByFilter(QStringLiteral(">/Looks__Amber.r1o")));
    EXPECT_TRUE(scene_->isShownByFilter(QStringLiteral(">/Looks__Blue.r1o")));
}

// The stored look is the scene's whatever the tab: opened on Favorite with
// black and white stored, the panel writes black and white back.
TEST_F(SettingsSceneTest, TheStoredLookIsKeptAndWrittenBackOnAnotherTab)
{
    writeLooks({"Warm"});
    {
        SharedSettings settings;
        settings.setValue(QStringLiteral("FilterDialog/SettingsLastTabUsed"), 2);
        settings.setValue(QStringLiteral("FilterDialog/SettingsFilterModeFilter"), fourCharCode("e4bw"));
    }
    start();
    EXPECT_EQ(scene_->filterMode(), int(SettingsScene::Favourites));
    EXPECT_EQ(scene_->filterValue(), fourCharCode("e4bw"));
    panel_.reset();
    SharedSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("FilterDialog/SettingsLastTabUsed")).toInt(), 2);
    EXPECT_EQ(settings.value(QStringLiteral("FilterDialog/SettingsFilterModeFilter")).toInt(), fourCharCode("e4bw"));
}

namespace {

// Marks the texts of the plain widgets' context, and only those.
class MarkedWidgetTexts : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return qstrcmp(context, "QWidget") == 0 ? QStringLiteral("<") + QString::fromUtf8(source) + QStringLiteral(">")
                                                : QString();
    }
};

} // namespace

TEST_F(SettingsSceneTest, ThePanelsTextsAreTranslatedAsPlainWidgetTexts)
{
    writeLooks({"Warm"});
    MarkedWidgetTexts marked;
    QCoreApplication::installTranslator(&marked);
    start();
    QCoreApplication::removeTranslator(&marked);
    const QList<QToolButton*> tabs = panel_->tabButtons();
    ASSERT_GE(tabs.size(), 5);
    EXPECT_EQ(tabs.at(0)->text(), QStringLiteral("<All>"));
    EXPECT_EQ(tabs.at(0)->toolTip(), QStringLiteral("<Show all presets, including user presets>"));
    EXPECT_EQ(tabs.at(2)->defaultAction()->text(), QStringLiteral("<B&&&W>"));
    auto* remove = panel_->toolbarWidget()->findChild<QToolButton*>(QStringLiteral("deleteButton"));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->toolTip(), QStringLiteral("<Delete the selected preset>"));
    EXPECT_EQ(panel_->styleRotator()->toolTip(), QStringLiteral("<Show preset thumbnails in columns, or by name only>"));
}

TEST_F(SettingsSceneTest, OnlyTilesTheSidePanelShowsAreRenderedAndScrollingItRendersTheNext)
{
    QScrollArea area;
    SettingsWidget* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(startInScrollArea(area, panel));
    SettingsScene* scene = panel->scene();
    // The view never scrolls itself: it is as tall as its tiles.
    EXPECT_EQ(panel->view()->height(), qCeil(scene->sceneRect().height()));
    FakeRequestServer server;
    scene->setRequestServer(&server);
    scene->setCurrentItem(anImage());
    scene->updateVisibleThumbnails();
    const int first = tileRequests(server).size();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 12);
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return tileRequests(server).size() > first; }, 3000));
    EXPECT_TRUE(tileRequests(server).contains(QStringLiteral(">/Looks__P11.r1o")));
}

// Choosing a preset the side panel shows leaves the panel where it is; one
// out of sight is scrolled to.
TEST_F(SettingsSceneTest, ChoosingAPresetScrollsOnlyWhenItIsOutOfSight)
{
    QScrollArea area;
    SettingsWidget* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(startInScrollArea(area, panel));
    SettingsScene* scene = panel->scene();
    QSignalSpy scrolls(scene, &SettingsScene::requestScrollIntoView);
    auto choose = [&](const QString& name) {
        scene->setCurrentSetting(QStringLiteral(">/Looks__%1.r1o").arg(name), true, false, false);
        QApplication::processEvents();
    };
    choose(QStringLiteral("P00"));
    EXPECT_EQ(scrolls.size(), 0);
    choose(QStringLiteral("P11"));
    EXPECT_EQ(scrolls.size(), 1);
}

TEST(PresetDragData, OnlyThePresetFormWithAKnownIdCounts)
{
    const auto known = [](const QString& id) { return id == QLatin1String(">/Looks__Warm.r1o"); };
    const struct
    {
        const char* json;
        const char* id;
    } cases[] = {
        {R"({"dragType":"preset","settingId":">/Looks__Warm.r1o"})", ">/Looks__Warm.r1o"},
        {R"({"settingId":">/Looks__Warm.r1o","dragType":"preset","extra":1})", ">/Looks__Warm.r1o"},
        {R"({"dragType":"keyword","settingId":">/Looks__Warm.r1o"})", ""},
        {R"({"dragType":"preset","settingId":">/Looks__Cold.r1o"})", ""},
        {R"({"dragType":"preset","settingId":42})", ""},
        {R"({"dragType":"preset"})", ""},
        {R"({"dragType":["preset"],"settingId":">/Looks__Warm.r1o"})", ""},
        {R"(["preset", ">/Looks__Warm.r1o"])", ""},
        {R"({"dragType":"preset","settingId":">/Looks__Warm.r1o")", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetDragData::decode(QByteArray(c.json), known), QLatin1String(c.id)) << c.json;
    std::unique_ptr<QMimeData> mime(PresetDragData::mimeData(QStringLiteral(">/Looks__Warm.r1o")));
    EXPECT_EQ(mime->data(QStringLiteral("application/json")),
              QByteArray(R"({"dragType":"preset","settingId":">/Looks__Warm.r1o"})"));
    EXPECT_EQ(PresetDragData::decode(mime.get(), known), QStringLiteral(">/Looks__Warm.r1o"));
    QMimeData text;
    text.setText(QString::fromUtf8(mime->data(QStringLiteral("application/json"))));
    EXPECT_TRUE(PresetDragData::decode(&text, known).isEmpty());
}

} // namespace

namespace {

TEST(SettingsSceneSearch, TermsSplitAtBlanksAndFullStopsAndMatchOnlyAtWordStarts)
{
    const struct
    {
        const char* text;
        QStringList terms;
    } splits[] = {
        {"warm", {"warm"}},
        {"warm .", {"warm"}},
        {"warm.cool  sky", {"warm", "cool", "sky"}},
        {"\"deep blue\" sea", {"deep blue", "sea"}},
        {"  \"\"  ", {}},
    };
    for (const auto& c : splits)
        EXPECT_EQ(SettingsScene::searchTerms(QString::fromUtf8(c.text)), c.terms) << c.text;
    const struct
    {
        const char* text;
        const char* term;
        bool matches;
    } cases[] = {
        {"Looks Blue sky", "ky", false}, {"Looks my-ky", "ky", true},  {"Looks Sky", "sky", true},
        {"Looks skyline sky", "sky", true}, {"Looks Éclair", "clair", false}, {"Looks (Warm)", "warm", true},
        {"Looks deep blue", "deep blue", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsScene::matchesAtWordStart(QString::fromUtf8(c.text), QString::fromUtf8(c.term)), c.matches)
            << c.text << " / " << c.term;
}

TEST_F(SettingsSceneTest, ASearchHidesOtherPresetsAndClearingItRestoresTheCategories)
{
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
    writePreset(factory_ + "/Looks__Sky.r1o", "Looks", "Sky", 10);
    writePreset(factory_ + "/Mono__Grey.r1o", "Mono", "Grey", 0);
    start();
    scene_->setCategoryExpanded(QStringLiteral("Mono"), false);
    QTest::keyClicks(panel_->searchField(), QStringLiteral("ky"));
    EXPECT_EQ(scene_->filterText(), QStringLiteral("ky"));
    EXPECT_FALSE(scene_->thumbnail(QStringLiteral(">/Looks__Sky.r1o"))->isVisible());
    scene_->setFilterText(QStringLiteral("sky grey"));
    EXPECT_TRUE(scene_->thumbnail(QStringLiteral(">/Looks__Sky.r1o"))->isVisible());
    EXPECT_FALSE(scene_->thumbnail(QStringLiteral(">/Looks__Warm.r1o"))->isVisible());
    EXPECT_TRUE(scene_->thumbnail(QStringLiteral(">/Mono__Grey.r1o"))->isVisible());
    scene_->setFilterText(QStringLiteral("warm"));
    EXPECT_FALSE(scene_->category(QStringLiteral("Mono"))->isVisible());
    scene_->setFilterText(QString());
    EXPECT_TRUE(scene_->thumbnail(QStringLiteral(">/Looks__Warm.r1o"))->isVisible());
    EXPECT_TRUE(scene_->category(QStringLiteral("Mono"))->isVisible());
    EXPECT_FALSE(scene_->category(QStringLiteral("Mono"))->isExpanded());
}

} // namespace

namespace {

// A text naming no term (a quote, a full stop) keeps what the last search
// showed; only an empty field shows everything again.
TEST_F(SettingsSceneTest, ASearchTextWithoutTermsKeepsTheEarlierResult)
{
    writeLooks({"Warm", "Cool"});
    start();
    SettingThumbnail* cool = scene_->thumbnail(QStringLiteral(">/Looks__Cool.r1o"));
    scene_->setFilterText(QStringLiteral("warm"));
    ASSERT_FALSE(cool->isVisible());
    for (const char* text : {"\"", ".", " . ", "\"\""}) {
        SCOPED_TRACE(text);
        scene_->setFilterText(QString::fromUtf8(text));
        EXPECT_FALSE(cool->isVisible());
        EXPECT_TRUE(scene_->thumbnail(QStringLiteral(">/Looks__Warm.r1o"))->isVisible());
    }
    scene_->setFilterText(QString());
    EXPECT_TRUE(cool->isVisible());
}

TEST_F(SettingsSceneTest, EachClickOnTheStyleButtonStepsOnceAndTheStyleIsKept)
{
    writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
    SharedSettings().setValue(QStringLiteral("FilterDialog/PresetNumberColumns"), 2);
    start();
    PresetStyleRotator* rotator = panel_->styleRotator();
    EXPECT_EQ(scene_->presetStyle(), 2);
    QSignalSpy changes(rotator, &PresetStyleRotator::presetStyleChanged);
    const int expected[] = {3, 0, 1};
    for (const int style : expected) {
        QTest::mouseClick(rotator, Qt::LeftButton);
        EXPECT_EQ(scene_->presetStyle(), style);
    }
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(SharedSettings().value(QStringLiteral("FilterDialog/PresetNumberColumns")).toInt(), 1);
    SharedSettings().remove(QStringLiteral("FilterDialog/PresetNumberColumns"));
}

} // namespace

namespace {

TEST_F(SettingsSceneTest, NextAndPreviousWrapAndPassOverWhatTheBrowserDoesNotOffer)
{
    writePreset(factory_ + "/Looks__A.r1o", "Looks", "A", 1);
    writePreset(factory_ + "/Looks__B.r1o", "Looks", "B", 2);
    writePreset(factory_ + "/Looks__C.r1o", "Looks", "C", 3);
    writePreset(factory_ + "/Mono__D.r1o", "Mono", "D", 4);
    start();
    QSignalSpy undo(scene_, &SettingsScene::AddUndoStep);
    const QString order = scene_->settingKeys().join(QLatin1Char(','));
    ASSERT_EQ(order, QStringLiteral(">/Looks__A.r1o,>/Looks__B.r1o,>/Looks__C.r1o,>/Mono__D.r1o"));
    scene_->thumbnail(QStringLiteral(">/Looks__B.r1o"))->setUnreadable(true);
    scene_->setFilterText(QStringLiteral("a b c"));
    const struct
    {
        bool next;
        const char* selected;
    } steps[] = {{true, ">/Looks__A.r1o"}, {true, ">/Looks__C.r1o"}, {true, ">/Looks__A.r1o"},
                 {false, ">/Looks__C.r1o"}, {false, ">/Looks__A.r1o"}};
    for (const auto& step : steps) {
        step.next ? scene_->SelectNextSetting() : scene_->SelectPreviousSetting();
        EXPECT_EQ(scene_->selectedKey(), QLatin1String(step.selected));
    }
    EXPECT_EQ(undo.size(), 5);
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("A"));
}

} // namespace

namespace {

TEST_F(SettingsSceneTest, MovingThePointerOutOfTheHoverAreaEndsThePreview)
{
    // Warm sorts last, into the second row, so the area above it is in the view.
    for (const char* name : {"Amber", "Blue", "Cold", "Warm"})
        writePreset(factory_ + "/Looks__" + name + ".r1o", "Looks", name, 30);
    start();
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    SettingThumbnail* thumb = scene_->thumbnail(warm);
    const QRectF tile = thumb->sceneBoundingRect();
    ASSERT_GT(tile.top(), 100);
    const struct
    {
        qreal dy;
        bool previewing;
    } moves[] = {{-29, true}, {-31, false}};
    for (const auto& move : moves) {
        scene_->enableDelayedHovering();
        scene_->startHoverPreview(warm);
        ASSERT_TRUE(scene_->isHoverPreviewing());
        QTest::mouseMove(panel_->view()->viewport(),
                         panel_->view()->mapFromScene(QPointF(tile.center().x(), tile.top() + move.dy)));
        EXPECT_EQ(scene_->isHoverPreviewing(), move.previewing) << move.dy;
    }
}

} // namespace

namespace {

// The preview area's auditions mark their tiles for as long as they run,
// stepping an audition skips what the browser does not offer, and no hover
// preview runs while the preview area auditions.
TEST_F(SettingsSceneTest, AuditionedPresetsAreMarkedAndStepAndHoverWaitsForTheAudition)
{
    writeLooks({"A", "B", "C"});
    start();
    const QString a = QStringLiteral(">/Looks__A.r1o"), b = QStringLiteral(">/Looks__B.r1o"),
                  c = QStringLiteral(">/Looks__C.r1o");
    scene_->auditioningSettingBegan(b);
    scene_->auditioningSettingBegan(b);
    scene_->auditioningSettingBegan(QStringLiteral(">/Looks__Unknown.r1o"));
    QGraphicsRectItem* marker = scene_->auditionMarker(b);
    ASSERT_TRUE(marker);
    SettingThumbnail* tile = scene_->thumbnail(b);
    EXPECT_EQ(marker->parentItem(), tile);
    EXPECT_TRUE(marker->flags() & QGraphicsItem::ItemStacksBehindParent);
    // Five display units around the picture, at its own scale.
    const QSize picture = tile->tileSize();
    EXPECT_EQ(marker->rect(), QRectF(-5, -5, picture.width() + 9, picture.height() + 9));
    int markers = 0;
    for (QGraphicsItem* child : tile->childItems())
        markers += child->data(0).toString() == QLatin1String("auditionMarker");
    EXPECT_EQ(markers, 1);
    scene_->setPresetStyle(SettingsScene::NamesOnly);
    EXPECT_EQ(marker->pen().style(), Qt::NoPen);
    scene_->auditioningSettingEnded(b);
    EXPECT_FALSE(scene_->auditionMarker(b));

    scene_->thumbnail(b)->setUnreadable(true);
    QStringList stepped;
    QObject::connect(scene_, &SettingsScene::navigateAudition, [&](const QString& id) { stepped << id; });
    scene_->AuditionNextSetting(a);
    scene_->AuditionNextSetting(c);
    scene_->AuditionPreviousSetting(a);
    EXPECT_EQ(stepped, (QStringList{c, a, c}));

    bool auditioning = true;
    scene_->setAuditioningQuery([&] { return auditioning; });
    scene_->enableDelayedHovering();
    scene_->startHoverPreview(a);
    EXPECT_FALSE(scene_->isHoverPreviewing());
    EXPECT_TRUE(window_.calls.isEmpty());
    auditioning = false;
    scene_->enableDelayedHovering();
    scene_->startHoverPreview(a);
    EXPECT_TRUE(scene_->isHoverPreviewing());
    scene_->endHoverPreview();

    // A marked tile that goes, and a clear, leave nothing behind.
    scene_->auditioningSettingBegan(a);
    scene_->auditioningSettingBegan(c);
    scene_->removeSetting(c, false);
    EXPECT_FALSE(scene_->auditionMarker(c));
    scene_->clearSettings();
    EXPECT_FALSE(scene_->auditionMarker(a));
    scene_->auditioningSettingBegan(a);
    EXPECT_FALSE(scene_->auditionMarker(a));
}

// "New Layer with Preset" on the preset already chosen for the same images
// still gives the new layer the preset; a plain second click does nothing.
TEST_F(SettingsSceneTest, ANewLayerTakesThePresetEvenWhenItIsAlreadyChosen)
{
    writeLooks({"Warm"});
    start();
    scene_->setSelectedItemsSource([] { return QVariantList{1, 2}; });
    QSignalSpy undo(scene_, &SettingsScene::AddUndoStep);
    const QString warm = QStringLiteral(">/Looks__Warm.r1o");
    scene_->setCurrentSetting(warm, false, false, true);
    scene_->setCurrentSetting(warm, false, false, true);
    EXPECT_EQ(undo.size(), 1);
    scene_->setCurrentSetting(warm, false, true, false);
    EXPECT_EQ(undo.size(), 2);
}


// The browser grabbed in each of its four styles: a tile's render shows
// where the layout puts the tile (three columns of 100 x 75 at x = 20, 130
// and 240 in a width of 350), the gaps between columns stay clear, and the
// names-only style shows no picture at all.
TEST_F(SettingsSceneTest, TheFourStylesGrabbedShowTheRendersWhereTheLayoutPutsThem)
{
    writeLooks({"Amber", "Blue", "Cold", "Dusk"});
    start();
    FakeRequestServer server;
    scene_->setRequestServer(&server);
    scene_->setCurrentItem(anImage());
    const QStringList keys = scene_->settingKeys();
    int answered = 0;
    const struct
    {
        int style;
        const char* file;
        int columns;
    } styles[] = {{SettingsScene::ThreeColumns, "settings-browser-three.png", 3},
                  {SettingsScene::TwoColumns, "settings-browser-two.png", 2},
                  {SettingsScene::OneColumn, "settings-browser-one.png", 1},
                  {SettingsScene::NamesOnly, "settings-browser-names.png", 0}};
    for (const auto& style : styles) {
        scene_->setPresetStyle(style.style);
        scene_->updateVisibleThumbnails();
        for (; answered < server.submitted.size(); ++answered) {
            const FakeRequestServer::Submitted& each = server.submitted.at(answered);
            if (!each.request.presetName.isEmpty())
                server.finish(each.client, each.identifier, QVariant(filled(each.request.targetSize, Qt::red)));
        }
        QCoreApplication::processEvents();
        const QImage shot = panel_->view()->viewport()->grab().toImage();
        shot.save(QDir::temp().filePath(QLatin1String(style.file)));
        const qreal ratio = shot.devicePixelRatio();
        const auto colourAt = [&](const QPointF& scenePoint) {
            const QPoint at = panel_->view()->mapFromScene(scenePoint);
            return shot.pixelColor(int(at.x() * ratio), int(at.y() * ratio));
        };
        for (const QString& key : keys) {
            SettingThumbnail* tile = scene_->thumbnail(key);
            const QSizeF size = tile->tileSize();
            const QColor centre = colourAt(tile->mapToScene(QPointF(size.width() / 2, size.height() / 2)));
            if (style.columns == 0)
                EXPECT_NE(centre, QColor(Qt::red)) << style.file << " " << key.toStdString();
            else
                EXPECT_EQ(centre, QColor(Qt::red)) << style.file << " " << key.toStdString();
        }
        if (style.columns == 3) {
            SettingThumbnail* first = scene_->thumbnail(keys.at(0));
            // The grid starts a unit left of its header.
            EXPECT_EQ(first->pos().x(), -1 + 20);
            EXPECT_EQ(scene_->thumbnail(keys.at(1))->pos().x(), -1 + 130);
            EXPECT_EQ(scene_->thumbnail(keys.at(2))->pos().x(), -1 + 240);
            // Between the first two columns, at the middle of the row.
            EXPECT_NE(colourAt(QPointF(125, first->pos().y() + 37)), QColor(Qt::red));
        }
    }
}


// A render still out when the tiles are refreshed (the panel moved to
// another screen, or the image's edit changed) was asked for what no
// longer holds: the tile asks again and the late answer is dropped.
TEST_F(SettingsSceneTest, ARenderStillOutWhenTheTilesRefreshIsAskedAgainAndItsAnswerDropped)
{
    writeLooks({"Warm"});
    start();
    FakeRequestServer server;
    scene_->setRequestServer(&server);
    scene_->setCurrentItem(anImage());
    scene_->updateVisibleThumbnails();
    const QStringList first = tileRequests(server);
    ASSERT_EQ(first, QStringList{QStringLiteral(">/Looks__Warm.r1o")});
    const FakeRequestServer::Submitted old = server.submitted.last();
    scene_->refreshAllThumbnails();
    scene_->updateVisibleThumbnails();
    ASSERT_EQ(tileRequests(server).size(), 2);
    const FakeRequestServer::Submitted fresh = server.submitted.last();
    SettingThumbnail* tile = scene_->thumbnail(QStringLiteral(">/Looks__Warm.r1o"));
    server.finish(old.client, old.identifier, QVariant(filled(old.request.targetSize, Qt::red)));
    EXPECT_NE(tile->image().pixelColor(5, 5), QColor(Qt::red));
    server.finish(fresh.client, fresh.identifier, QVariant(filled(fresh.request.targetSize, Qt::blue)));
    EXPECT_EQ(tile->image().pixelColor(5, 5), QColor(Qt::blue));
}

// With nothing on the tab to step to, stepping forward shows every preset
// again and asks for neutral settings; stepping back does nothing.
TEST_F(SettingsSceneTest, SteppingForwardOnAnEmptyTabGoesHomeAndTheSearchKeyOpensThePanel)
{
    writeLooks({"Amber", "Blue"});
    start();
    QSignalSpy home(panel_.get(), &SettingsWidget::LoadNeutralSetting);
    scene_->setFilterMode(SettingsScene::Favourites, 0);
    scene_->SelectPreviousSetting();
    EXPECT_EQ(home.size(), 0);
    EXPECT_EQ(scene_->filterMode(), int(SettingsScene::Favourites));
    scene_->SelectNextSetting();
    EXPECT_EQ(home.size(), 1);
    EXPECT_EQ(scene_->filterMode(), int(SettingsScene::AllPresets));
    EXPECT_TRUE(panel_->tabButtons().at(0)->defaultAction()->isChecked());
    EXPECT_TRUE(scene_->selectedKey().isEmpty());
    scene_->SelectNextSetting();
    EXPECT_EQ(scene_->selectedKey(), QStringLiteral(">/Looks__Amber.r1o"));

    QSignalSpy open(panel_.get(), &SettingsWidget::requestDockOpen);
    QSignalSpy scroll(panel_.get(), &SettingsWidget::requestScrollIntoView);
    panel_->searchField()->setText(QStringLiteral("Blue"));
    panel_->searchField()->deselect();
    panel_->activateWindow();
    panel_->searchAction()->trigger();
    EXPECT_EQ(open.size(), 1);
    EXPECT_EQ(panel_->searchField()->selectedText(), QStringLiteral("Blue"));
    // The field and 20 pixels above it, with a margin of 40.
    ASSERT_EQ(scroll.size(), 1);
    EXPECT_EQ(scroll.at(0).at(0).toRect(), panel_->searchField()->geometry().translated(0, -20));
    EXPECT_EQ(scroll.at(0).at(1).toInt(), 40);
}

// How many pixels of band in what viewport shows now have colour.
int pixelsOfColour(QWidget* viewport, const QRect& band, const QColor& colour)
{
    const QImage shot = viewport->grab().toImage();
    int count = 0;
    for (int x = band.left(); x <= band.right(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            count += shot.valid(x, y) && shot.pixelColor(x, y) == colour;
    return count;
}

} // namespace

// Categories the Recent tab opened are closed again on leaving it, also
// after the library was read again or the category went with its last
// preset meanwhile: then nothing is left to close.
TEST_F(SettingsSceneTest, LeavingTheRecentTabAfterARefillOrADeleteTouchesOnlyLiveCategories)
{
    const auto tab = [this](const char* label) {
        for (QToolButton* button : panel_->tabButtons())
            if (button->text() == QLatin1String(label))
                return button;
        return static_cast<QToolButton*>(nullptr);
    };
    for (const bool refill : {true, false}) {
        QDir(user_).removeRecursively();
        writePreset(factory_ + "/Looks__Warm.r1o", "Looks", "Warm", 30);
        writePreset(user_ + "/Recently Used/Mine__Last.r1o", "Mine", "Last", 20);
        start();
        QTest::mouseClick(panel_->expandCollapseButton(), Qt::LeftButton);
        ASSERT_TRUE(tab("Recent"));
        QTest::mouseClick(tab("Recent"), Qt::LeftButton);
        QString last;
        for (const QString& key : scene_->settingKeys())
            if (scene_->thumbnail(key)->name() == QLatin1String("Last"))
                last = key;
        ASSERT_FALSE(last.isEmpty());
        QStringList opened;
        for (const QString& name : scene_->categoryNames())
            if (scene_->category(name)->isVisible() && scene_->category(name)->isExpanded())
                opened << name;
        ASSERT_EQ(opened.size(), 1) << refill;
        if (refill)
            library_->setBrowser(scene_);
        else
            ASSERT_TRUE(library_->deleteSetting(last, true));
        QTest::mouseClick(tab("All"), Qt::LeftButton);
        EXPECT_TRUE(scene_->category(QStringLiteral("Looks"))) << refill;
        EXPECT_EQ(scene_->settingKeys().contains(last), refill);
        panel_.reset();
    }
}

// Over a tile's star the tip says what a click on it does, and the click
// does it; off the star the tip tells of the preset again.
TEST_F(SettingsSceneTest, TheStarsTipSaysWhatAClickOnItDoes)
{
    writeLooks({"Warm"});
    start();
    SettingThumbnail* warm = scene_->thumbnail(QStringLiteral(">/Looks__Warm.r1o"));
    ASSERT_TRUE(warm);
    QWidget* viewport = panel_->view()->viewport();
    const QPoint onStar = panel_->view()->mapFromScene(warm->mapToScene(warm->starRect().center()));
    QTest::mouseMove(viewport, QPoint(2, viewport->height() - 2));
    QTest::mouseMove(viewport, viewPoint(warm));
    EXPECT_TRUE(warm->toolTip().startsWith(QStringLiteral("Warm"))) << warm->toolTip().toStdString();
    QTest::mouseMove(viewport, onStar);
    EXPECT_EQ(warm->toolTip(), QStringLiteral("Add this preset to favorites"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onStar);
    ASSERT_TRUE(UiTestApplication::waitUntil([warm] { return warm->isFavourite(); }, 5000));
    QTest::mouseMove(viewport, viewPoint(warm));
    QTest::mouseMove(viewport, onStar);
    EXPECT_EQ(warm->toolTip(), QStringLiteral("Remove this preset from favorites"));
    UiGrab::of(*panel_, "favourite-star");
    QTest::mouseMove(viewport, viewPoint(warm));
    EXPECT_TRUE(warm->toolTip().startsWith(QStringLiteral("Warm")));
}

// Under the pointer a category's header is framed; a title too long for
// the header is cut in its middle.
TEST_F(SettingsSceneTest, AHoveredHeaderIsFramedAndALongTitleIsCutInItsMiddle)
{
    const QString longName = QStringLiteral("Looks from the early morning light over the long grey harbour wall");
    writePreset(factory_ + "/long.r1o", longName, "Dawn", 10);
    start();
    CategoryObject* header = scene_->category(longName);
    ASSERT_TRUE(header);
    const QString shown = header->shownTitle(panel_->view()->font());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Looks")) && shown.endsWith(QStringLiteral("wall"))
                && shown.contains(QChar(0x2026)))
        << shown.toStdString();

    const QColor frame = StyleManager::instance()->color(QStringLiteral("COLOR12"));
    QWidget* viewport = panel_->view()->viewport();
    const QRect band = panel_->view()->mapFromScene(header->sceneBoundingRect()).boundingRect();
    const auto framed = [&] { return pixelsOfColour(viewport, band, frame); };
    QTest::mouseMove(viewport, QPoint(2, viewport->height() - 2));
    const int before = framed();
    QTest::mouseMove(viewport, band.center());
    EXPECT_GT(framed(), before + 50);
    UiGrab::of(*panel_, "hovered-header");
    QTest::mouseMove(viewport, QPoint(2, viewport->height() - 2));
    EXPECT_EQ(framed(), before);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, band.center());
    ASSERT_TRUE(UiTestApplication::waitUntil(
        [header] { return header->tileScale() == CategoryObject::kCollapsedScale; }, 5000));
    UiGrab::of(*panel_, "collapsed-header");
}

// Names only: the row under the pointer is framed, and only while it is
// there; the picture styles frame no hovered tile.
TEST_F(SettingsSceneTest, ANameRowUnderThePointerIsFramed)
{
    writeLooks({"Warm", "Cool"});
    start();
    const QColor frame = StyleManager::instance()->color(QStringLiteral("COLOR12"));
    QWidget* viewport = panel_->view()->viewport();
    const struct
    {
        int style;
        bool framed;
    } cases[] = { { SettingsScene::NamesOnly, true }, { SettingsScene::ThreeColumns, false } };
    for (const auto& c : cases) {
        scene_->setPresetStyle(c.style);
        SettingThumbnail* thumb = scene_->thumbnail(scene_->settingKeys().first());
        const QRect band = panel_->view()->mapFromScene(thumb->sceneBoundingRect()).boundingRect();
        const auto framedPixels = [&] { return pixelsOfColour(viewport, band, frame); };
        QTest::mouseMove(viewport, QPoint(2, viewport->height() - 2));
        const int before = framedPixels();
        QTest::mouseMove(viewport, band.center());
        if (c.framed) {
            EXPECT_GT(framedPixels(), before + 2 * band.width() - 20) << c.style;
            UiGrab::of(*panel_, "hovered-name-row");
        } else {
            // The star drawn on hover may share a pixel or two of the colour.
            EXPECT_LT(framedPixels(), before + band.width() / 2) << c.style;
        }
        QTest::mouseMove(viewport, QPoint(2, viewport->height() - 2));
        EXPECT_EQ(framedPixels(), before) << c.style;
    }
}

// A tile sits in a "COLOR1" frame, and what its picture leaves see-through
// shows the transparency grid.
TEST_F(SettingsSceneTest, ASeeThroughPictureShowsTheTransparencyGridInTheTilesFrame)
{
    writeLooks({"Glass"});
    start();
    SettingThumbnail* glass = scene_->thumbnail(QStringLiteral(">/Looks__Glass.r1o"));
    ASSERT_TRUE(glass);
    QImage clear(40, 30, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    glass->setImage(clear);
    QWidget* viewport = panel_->view()->viewport();
    QTest::mouseMove(viewport, QPoint(2, viewport->height() - 2));
    const QRect tile = panel_->view()->mapFromScene(glass->mapToScene(QRectF(QPointF(0, 0), glass->tileSize())))
                           .boundingRect();
    const QImage shot = UiGrab::of(*panel_, "see-through").image();
    const QPoint at = viewport->mapTo(panel_.get(), tile.topLeft());
    EXPECT_EQ(shot.pixelColor(at + QPoint(tile.width() / 2, 0)),
              StyleManager::instance()->color(QStringLiteral("COLOR1")));
    QSet<QRgb> inside;
    for (int x = 4; x < tile.width() - 4; ++x)
        for (int y = 4; y < tile.height() - 4; ++y)
            inside.insert(shot.pixel(at + QPoint(x, y)));
    EXPECT_GE(inside.size(), 2) << "the grid's two greys";
}

// Hidden, the panel keeps no screen profile of its own, so thumbnails
// render for the preview's; shown again it takes its screen's.
TEST_F(SettingsSceneTest, AHiddenPanelLeavesThumbnailsToThePreviewsProfile)
{
    writeLooks({"Warm"});
    start();
    const ColorManager::ColorProfilePtr own = scene_->thumbnailColorProfile();
    ASSERT_TRUE(own);
    panel_->hide();
    EXPECT_FALSE(scene_->thumbnailColorProfile());
    panel_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
    EXPECT_EQ(scene_->thumbnailColorProfile(), own);
}

// A stored style the panel cannot take opens as two columns and is written
// back as such at exit.
TEST_F(SettingsSceneTest, AStoredStyleOutOfRangeIsWrittenBackAsTwoColumns)
{
    writeLooks({"Warm"});
    SharedSettings().setValue(QStringLiteral("FilterDialog/PresetNumberColumns"), 7);
    start();
    EXPECT_EQ(int(scene_->presetStyle()), 2);
    panel_.reset();
    EXPECT_EQ(SharedSettings().value(QStringLiteral("FilterDialog/PresetNumberColumns")).toInt(), 2);
    SharedSettings().remove(QStringLiteral("FilterDialog/PresetNumberColumns"));
}

// The open categories of the last session come back as they were left, at
// once: no animation runs, nothing is told, and solo mode does not close
// all but one of them again.
TEST_F(SettingsSceneTest, TheStoredOpenCategoriesComeBackWithoutAnAnimationOrASignal)
{
    writePreset(factory_ + "/Alpha__A.r1o", "Alpha", "A", 1);
    writePreset(factory_ + "/Beta__B.r1o", "Beta", "B", 2);
    writePreset(factory_ + "/Gamma__C.r1o", "Gamma", "C", 3);
    start(false);
    QAction solo(QStringLiteral("Solo"), nullptr);
    solo.setCheckable(true);
    solo.setChecked(true);
    scene_->setSoloModeAction(&solo);
    SharedSettings().setValue(QStringLiteral("SettingsScene/expandedCategories"), QStringList{"Alpha", "Gamma"});
    QSignalSpy told(scene_, &SettingsScene::categoryExpandedCollapsed);
    scene_->restoreExpandedCategories();
    EXPECT_TRUE(told.isEmpty());
    EXPECT_FALSE(scene_->isAnyCategoryAnimating());
    for (const auto& [name, open] : {std::pair{"Alpha", true}, {"Beta", false}, {"Gamma", true}}) {
        CategoryObject* header = scene_->category(QString::fromLatin1(name));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->isExpanded(), open) << name;
        EXPECT_EQ(header->direction(), 0) << name;
        EXPECT_EQ(header->tileScale(), open ? 1.0 : CategoryObject::kCollapsedScale) << name;
    }
    EXPECT_EQ(SharedSettings().value(QStringLiteral("SettingsScene/expandedCategories")).toStringList(),
              (QStringList{"Alpha", "Gamma"}));
    scene_->setSoloModeAction(nullptr);
}

// A new style moves every tile: the selected preset is scrolled back into
// the side panel's sight, with the usual margin of 50.
TEST_F(SettingsSceneTest, AStyleChangeScrollsTheSelectedPresetBackIntoView)
{
    writeLooks({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"});
    start();
    const QString key = QStringLiteral(">/Looks__L.r1o");
    scene_->setCurrentSetting(key, true, false, false);
    QTest::qWait(10);
    for (const int style : {int(SettingsScene::OneColumn), int(SettingsScene::NamesOnly)}) {
        QSignalSpy scrolls(scene_, &SettingsScene::requestScrollIntoView);
        scene_->setPresetStyle(style);
        ASSERT_TRUE(QTest::qWaitFor([&scrolls] { return !scrolls.isEmpty(); }, 2000)) << style;
        SettingThumbnail* thumb = scene_->thumbnail(key);
        EXPECT_EQ(scrolls.last().at(0).toRectF(), thumb->mapToScene(thumb->boundingRect()).boundingRect()) << style;
        EXPECT_EQ(scrolls.last().at(1).toInt(), 50);
    }
}

// Under the tabs, 2 units apart: the search field, centred at the narrowest
// width of the panel's layout, which is also the panel's minimum width;
// then the view across the whole width. The field keeps its width when the
// side panel is made wider.
TEST_F(SettingsSceneTest, TheSearchFieldStandsCentredAtThePanelsNarrowestWidthAboveTheView)
{
    writeLooks({"Warm"});
    start();
    QWidget* container = panel_->view()->parentWidget();
    ASSERT_TRUE(container && container->layout());
    const int narrowest = container->layout()->minimumSize().width();
    EXPECT_GT(narrowest, 0);
    EXPECT_EQ(panel_->minimumWidth(), narrowest);
    EXPECT_EQ(panel_->searchField()->minimumWidth(), narrowest);
    EXPECT_EQ(panel_->searchField()->maximumWidth(), narrowest);
    for (const int width : {panel_->width(), 640}) {
        SCOPED_TRACE(width);
        panel_->resize(width, 500);
        QApplication::processEvents();
        UiGrab::of(*panel_, QStringLiteral("search-row-%1").arg(width));
        const QRect field = panel_->searchField()->geometry();
        const QRect view = panel_->view()->geometry();
        int tabsBottom = 0;
        for (QToolButton* tab : panel_->tabButtons()) {
            EXPECT_EQ(tab->geometry().top(), 2) << tab->text().toStdString();
            tabsBottom = std::max(tabsBottom, tab->geometry().bottom());
        }
        EXPECT_EQ(field.width(), narrowest);
        EXPECT_LE(std::abs(field.left() - (container->width() - 1 - field.right())), 1);
        EXPECT_EQ(view.width(), container->width());
        EXPECT_EQ(field.top(), tabsBottom + 1 + 2);
        EXPECT_EQ(view.top(), field.bottom() + 1 + 2);
        // The scene lays its tiles out in the view's whole width.
        EXPECT_EQ(scene_->sceneRect().width(), view.width());
    }
}

// Made while a host runs the program, the panel loses its Recent tab when
// the window says it runs on its own, before it is shown or after. At its
// narrowest the panel is then exactly as wide as the tabs it still shows,
// the search field too, and a Recent tab given back widens it again.
TEST_F(SettingsSceneTest, ThePanelsNarrowestWidthFollowsTheTabsItShows)
{
    writeLooks({"Warm"});
    AppEnvironment::instance().setLaunchModeQuery([] { return 2; });
    library_ = std::make_unique<SettingsManager>(factory_, user_);
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return !library_->isVerifying(); }, 10000));
    const struct
    {
        bool standaloneBeforeShow;
        QList<bool> standaloneAfterShow;
    } cases[] = {
        {true, {}},
        {false, {true}},
        {true, {false}},
        {true, {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.standaloneBeforeShow << " then " << c.standaloneAfterShow.size());
        panel_ = std::make_unique<SettingsWidget>(library_.get(), &window_);
        ASSERT_EQ(panel_->tabButtons().size(), 6);
        QList<bool> steps{c.standaloneBeforeShow};
        steps << c.standaloneAfterShow;
        for (int step = 0; step < steps.size(); ++step) {
            panel_->setStandalone(steps.at(step));
            if (step == 0) {
                panel_->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
            }
            panel_->resize(panel_->minimumWidth(), 500);
            QApplication::processEvents();
            int left = panel_->width();
            int right = -1;
            int shown = 0;
            for (QToolButton* tab : panel_->tabButtons()) {
                if (!tab->isVisible())
                    continue;
                ++shown;
                const QRect onPanel(tab->mapTo(panel_.get(), QPoint(0, 0)), tab->size());
                left = std::min(left, onPanel.left());
                right = std::max(right, onPanel.right());
            }
            EXPECT_EQ(shown, steps.at(step) ? 5 : 6) << step;
            EXPECT_EQ(left, 0) << step;
            EXPECT_EQ(right, panel_->width() - 1) << step;
            EXPECT_EQ(panel_->searchField()->width(), panel_->minimumWidth()) << step;
            EXPECT_EQ(panel_->searchField()->maximumWidth(), panel_->minimumWidth()) << step;
        }
        panel_.reset();
    }
    AppEnvironment::instance().setLaunchModeQuery({});
}

// A tab that shows the selected preset opens its closed category with the
// animation and, once it is open, scrolls the preset into view.
TEST_F(SettingsSceneTest, ATabShowingTheSelectedPresetOpensItsCategoryAndScrollsToIt)
{
    writeLooks({"A", "B", "C", "D", "E", "F"});
    start();
    const QString key = QStringLiteral(">/Looks__F.r1o");
    scene_->setCurrentSetting(key, true, false, false);
    QTest::qWait(10);
    CategoryObject* looks = scene_->category(QStringLiteral("Looks"));
    scene_->setCategoryExpanded(QStringLiteral("Looks"), false);
    QSignalSpy scrolls(scene_, &SettingsScene::requestScrollIntoView);
    scene_->showColor();
    EXPECT_EQ(looks->direction(), 1);
    EXPECT_TRUE(scrolls.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&scrolls] { return !scrolls.isEmpty(); }, 2000));
    EXPECT_EQ(looks->direction(), 0);
    SettingThumbnail* thumb = scene_->thumbnail(key);
    EXPECT_EQ(scrolls.last().at(0).toRectF(), thumb->mapToScene(thumb->boundingRect()).boundingRect());
    EXPECT_EQ(scrolls.last().at(1).toInt(), 50);
}

// Scrolling and resizing render the tiles in view once they have rested,
// not on every step of the burst.
TEST_F(SettingsSceneTest, ABurstOfScrollsOrResizesRendersTheTilesInViewOnceItHasRested)
{
    writeLooks({"A", "B", "C"});
    start();
    QTimer* renders = scene_->visibleUpdateTimer();
    // The start is left to end first, as a loaded machine may run it into
    // the burst: the panel lays itself out again 100 ms after it is made
    // (timers run in the order they are due, so the wait below has seen
    // that), and the start's own width is a resize that renders once it
    // has rested.
    QTest::qWait(150);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !scene_->iconSizeTimer()->isActive() && !scene_->rectChangeTimer()->isActive() && !renders->isActive()
                && !scene_->isAnyCategoryAnimating();
        },
        5000));
    const struct
    {
        const char* what;
        std::function<void(int)> step;
        QTimer* settle;
    } bursts[] = {
        {"scroll", [this](int) { scene_->viewScrolled(); }, scene_->rectChangeTimer()},
        {"resize", [this](int i) { scene_->setViewWidth(300 + i); }, scene_->iconSizeTimer()},
    };
    for (const auto& burst : bursts) {
        QSignalSpy rendered(renders, &QTimer::timeout);
        for (int i = 0; i < 5; ++i) {
            burst.step(i);
            EXPECT_FALSE(renders->isActive()) << burst.what << " " << i;
            EXPECT_TRUE(burst.settle->isActive()) << burst.what;
        }
        // Rested: the settle check stops and the renders go out, once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !burst.settle->isActive(); }, 2000)) << burst.what;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rendered.isEmpty(); }, 2000)) << burst.what;
        QTest::qWait(120);
        EXPECT_EQ(rendered.size(), 1) << burst.what;
    }
}
