#include "FilterWindow.h"

#include "BFRollUpControl.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "NoticeTexts.h"
#include "Notification.h"
#include "NotificationManager.h"
#include "ThumbnailWidget.h"
#include "TipManager.h"
#include "TransformParameters.h"
#include "IHostAdapter.h"
#include "LaunchModeHost.h"
#include "MainScene.h"
#include "MainWidget.h"
#include "WhenModal.h"
#include "MediaItemsSelectionModel.h"
#include "ParameterRegistry.h"
#include "RecordingParameterControl.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "StrokeList.h"
#include "TestItems.h"
#include "UiGrab.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int Exposure = fourCharCode("CFex");
constexpr int Contrast = fourCharCode("CFbc");

void deliverEvents(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

MediaParams editOf(const MediaItemPtr& item)
{
    return std::dynamic_pointer_cast<ImageMediaItem>(item)->params();
}

// A window over a model of three items (no catalog) with the first current.
class FilterWindowControls : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        while (model_.rowCount() > 0)
            model_.removeMediaItemAt(model_.index(0, 0));
        for (const char* name : { "1.jpg", "2.jpg", "3.jpg" }) {
            auto item = makeItem(QStringLiteral("/fw/"), QLatin1String(name));
            item->setFilled(true);
            items_ << item;
            model_.appendMediaItem(items_.last());
        }
        window_.setMediaItemsModel(&model_);
        model_.selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
    }

    SimpleMediaItemsModel model_;
    MediaList items_;
    FilterWindow window_ { nullptr, nullptr };
};

TEST_F(FilterWindowControls, PushesAreSilentCachedAndForcedWithDefaultsButNotTheDisplayKeys)
{
    RecordingParameterControl slider({ Exposure, Contrast });
    RecordingParameterControl display({ EditKey::DisplayMode, EditKey::ItemToShow, EditKey::LayerToShow });
    QSignalSpy emitted(&slider, &ParameterControl::ValueChanged);
    window_.registerParameterControl(&slider, true);
    window_.registerParameterControl(&display, true);

    // A new current image: a forced push sets every control, each key once,
    // with the registered default where the edit holds none.
    model_.selectionModel()->setCurrentIndex(model_.index(1, 0), QItemSelectionModel::ClearAndSelect);
    QHash<int, QVariant> pushed;
    for (const auto& push : slider.pushes) {
        EXPECT_FALSE(pushed.contains(push.first));
        pushed.insert(push.first, push.second);
    }
    EXPECT_EQ(pushed.value(Exposure), ParameterRegistry::instance().defaultValue(Exposure));
    EXPECT_EQ(pushed.value(Contrast), ParameterRegistry::instance().defaultValue(Contrast));
    EXPECT_EQ(emitted.count(), 0);
    // "BKpm" comes from the display parameters; "PDli" and "PDls" are never
    // filled from defaults.
    QList<int> displayKeys;
    for (const auto& push : display.pushes)
        displayKeys << push.first;
    EXPECT_EQ(displayKeys, QList<int>({ EditKey::DisplayMode }));

    // The window's own change comes back from the model without force: only
    // the changed key reaches the controls.
    slider.pushes.clear();
    slider.change(Contrast, 12);
    slider.change(Exposure, 0.25);
    QList<int> keys;
    for (const auto& push : slider.pushes)
        keys << push.first;
    EXPECT_EQ(keys.count(Exposure), 1);
    EXPECT_EQ(keys.count(Contrast), 1);
}

TEST_F(FilterWindowControls, AChangeIsWrittenIntoTheEditBeforeTheSelectionAndMarksEveryItemModified)
{
    RecordingParameterControl slider({ Exposure });
    window_.registerParameterControl(&slider, true);
    QItemSelection both(model_.index(0, 0), model_.index(1, 0));
    model_.selectionModel()->select(both, QItemSelectionModel::ClearAndSelect);
    // When the model announces the change, the window's edit already holds it.
    QVariant seenByModel;
    QObject::connect(&model_, &QAbstractItemModel::dataChanged, &window_,
                     [&] { seenByModel = window_.currentParams().value(Exposure); });
    slider.change(Exposure, 0.75);
    EXPECT_EQ(seenByModel, QVariant(0.75));
    EXPECT_TRUE(window_.isSettingModified());
    EXPECT_EQ(editOf(items_.at(0)).value(Exposure), QVariant(0.75));
    EXPECT_EQ(editOf(items_.at(1)).value(Exposure), QVariant(0.75));
    EXPECT_TRUE(editOf(items_.at(1)).value(EditKey::SettingModified).toBool());
    // Not selected, not touched.
    EXPECT_EQ(editOf(items_.at(2)).value(Exposure).toDouble(), 0.0);
    EXPECT_FALSE(editOf(items_.at(2)).value(EditKey::SettingModified).toBool());
}

// Counts the window's requests to plan the pre-renders again.
class ReplanCountingWindow : public FilterWindow
{
public:
    ReplanCountingWindow() : FilterWindow(nullptr, nullptr) {}
    int replans = 0;

protected:
    void replanPreCache() override { ++replans; }
};

// An edit plans the pre-renders again only when it hits several images or
// the grid is shown: one image edited in the preview keeps the plan.
TEST_F(FilterWindowControls, AnEditReplansThePreRendersOnlyForSeveralImagesOrTheGrid)
{
    const struct
    {
        const char* what;
        int selected;
        bool grid;
        int replans;
    } cases[] = {
        { "one image, preview", 1, false, 0 },
        { "two images, preview", 2, false, 1 },
        { "one image, grid", 1, true, 1 },
    };
    for (const auto& c : cases) {
        ReplanCountingWindow window;
        window.setMediaItemsModel(&model_);
        RecordingParameterControl slider({ Exposure });
        window.registerParameterControl(&slider, true);
        model_.selectionModel()->select(QItemSelection(model_.index(0, 0), model_.index(c.selected - 1, 0)),
                                        QItemSelectionModel::ClearAndSelect);
        window.gridAction()->setCheckable(true);
        window.gridAction()->setChecked(c.grid);
        slider.change(Exposure, 0.5 + c.selected);
        EXPECT_EQ(window.replans, c.replans) << c.what;
    }
}

TEST_F(FilterWindowControls, SharedControlsFollowEachOtherQuietly)
{
    RecordingParameterControl first({ Exposure }, true);
    RecordingParameterControl second({ Exposure }, true);
    window_.registerParameterControl(&first, false);
    window_.registerParameterControl(&second, false);
    EXPECT_EQ(window_.lookupControlsForKey(Exposure).size(), 2);
    first.pushes.clear();
    second.pushes.clear();
    model_.selectionModel()->setCurrentIndex(model_.index(2, 0), QItemSelectionModel::ClearAndSelect);
    // Through the key's list, then again through the hook: twice each, and
    // no echo reached the items.
    EXPECT_EQ(first.pushes.count(qMakePair(Exposure, QVariant(0.0))), 2);
    EXPECT_EQ(second.pushes.count(qMakePair(Exposure, QVariant(0.0))), 2);
    for (const MediaItemPtr& item : items_)
        EXPECT_FALSE(editOf(item).value(EditKey::SettingModified).toBool());
    // A primary registration replaces the lookup entry.
    RecordingParameterControl primary({ Exposure });
    window_.registerParameterControl(&primary, true);
    EXPECT_EQ(window_.lookupControlsForKey(Exposure), QList<ParameterControl*>({ &primary }));
    EXPECT_EQ(window_.controlsForKey(Exposure).size(), 3);
}

// A broadcast control hears every change taken from the controls and every
// display change, whatever its keys; deleted, it hears nothing more.
TEST_F(FilterWindowControls, ABroadcastControlHearsEveryChangeWhateverItsKey)
{
    RecordingParameterControl slider({ Exposure });
    window_.registerParameterControl(&slider, true);
    auto* listener = new RecordingParameterControl({ Contrast });
    window_.registerParameterControl(listener, false);
    window_.addBroadcastControl(listener);
    window_.addBroadcastControl(listener);
    EXPECT_TRUE(window_.isBroadcastControl(listener));
    EXPECT_FALSE(window_.isBroadcastControl(&slider));
    listener->pushes.clear();
    slider.change(Exposure, 0.5);
    // Once, though added twice.
    EXPECT_EQ(listener->pushes.count(qMakePair(Exposure, QVariant(0.5))), 1);
    window_.OnUIParameterChanged(EditKey::DisplayMode, QVariant(4));
    EXPECT_EQ(listener->pushes.count(qMakePair(EditKey::DisplayMode, QVariant(4))), 1);
    delete listener;
    EXPECT_FALSE(window_.isBroadcastControl(listener));
    slider.change(Exposure, 0.25);
    EXPECT_DOUBLE_EQ(editOf(items_.first()).value(Exposure).toDouble(), 0.25);
}

// Two roll-ups switched by one key both stay registered under it, the
// second beside the first.
TEST_F(FilterWindowControls, ARollUpIsRegisteredBesideTheControlsOfItsKey)
{
    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = fourCharCode("TCen");
    BFRollUpControl* first = window_.addRollUp(QStringLiteral("Tone Curve"), QStringLiteral("Tone Curve"), options);
    BFRollUpControl* second = window_.addRollUp(QStringLiteral("Tone Curve"), QStringLiteral("Tone Curve"), options);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->parentWidget(), &window_);
    const QList<ParameterControl*> registered = window_.lookupControlsForKey(options.toggleKey);
    EXPECT_EQ(registered.size(), 2);
    EXPECT_TRUE(registered.contains(first) && registered.contains(second));
    delete first;
    delete second;
}

TEST_F(FilterWindowControls, CopyAndPasteCarryTheCurrentEditToTheSelection)
{
    RecordingParameterControl slider({ Exposure });
    window_.registerParameterControl(&slider, true);
    slider.change(Exposure, 1.25);
    window_.copySetting();
    model_.selectionModel()->setCurrentIndex(model_.index(1, 0), QItemSelectionModel::ClearAndSelect);
    model_.selectionModel()->select(model_.index(2, 0), QItemSelectionModel::Select);
    window_.pasteSetting();
    EXPECT_EQ(editOf(items_.at(1)).value(Exposure), QVariant(1.25));
    EXPECT_EQ(editOf(items_.at(2)).value(Exposure), QVariant(1.25));
    EXPECT_EQ(slider.shown(Exposure), QVariant(1.25));
    // The previous image's edit is kept for "Previous".
    EXPECT_EQ(window_.previousItemParams().value(Exposure), QVariant(1.25));
}

TEST_F(FilterWindowControls, AFlagEverySelectedImageHasIsRemovedAndALabelLikewise)
{
    NotificationManager notices(nullptr);
    window_.setNotificationManager(&notices);
    // The notice a step shows, the one before it closed.
    const auto noticeOf = [&](const std::function<void()>& step) {
        notices.closeAll();
        step();
        return shownNoticeTexts(notices);
    };
    model_.selectionModel()->select(QItemSelection(model_.index(0, 0), model_.index(2, 0)),
                                    QItemSelectionModel::ClearAndSelect);
    items_.at(0)->setPickFlag(1);
    items_.at(1)->setPickFlag(1);
    const auto flags = [&] {
        QList<int> out;
        for (const MediaItemPtr& item : items_)
            out << item->pickFlag();
        return out;
    };
    EXPECT_EQ(noticeOf([&] { window_.setFlag(1); }), QStringList("Set Flag to Pick"));
    EXPECT_EQ(flags(), QList<int>({ 1, 1, 1 }));
    EXPECT_EQ(noticeOf([&] { window_.setFlag(1); }), QStringList("Remove Flag"));
    EXPECT_EQ(flags(), QList<int>({ 0, 0, 0 }));
    EXPECT_EQ(noticeOf([&] { window_.setFlag(2); }), QStringList("Set Flag to Reject"));
    EXPECT_EQ(noticeOf([&] { window_.setFlag(0); }), QStringList("Remove Flag"));
    EXPECT_EQ(flags(), QList<int>({ 0, 0, 0 }));

    window_.setRating(3);
    EXPECT_EQ(noticeOf([&] { window_.setRating(3); }), QStringList("Set Rating to 3"));
    for (const MediaItemPtr& item : items_)
        EXPECT_EQ(item->starRating(), 3);
    EXPECT_EQ(noticeOf([&] { window_.setColorLabel(2); }), QStringList("Set Label to Yellow"));
    EXPECT_EQ(noticeOf([&] { window_.setColorLabel(2); }), QStringList("Remove Label"));
    for (const MediaItemPtr& item : items_)
        EXPECT_TRUE(item->colorLabel().isEmpty() || item->colorLabel() == QLatin1String("0")) << item->colorLabel().toStdString();
    // Label 0 is set like any other where some image has a label.
    window_.setColorLabel(5);
    EXPECT_EQ(noticeOf([&] { window_.setColorLabel(0); }), QStringList("Set Label to Unset"));

    // Selecting by a rating; with nothing selected nothing is tagged.
    items_.at(1)->setStarRating(5);
    window_.selectByRating(3);
    EXPECT_EQ(model_.selectionModel()->selectedIndexes().size(), 2);
    model_.selectionModel()->clearSelection();
    EXPECT_TRUE(noticeOf([&] { window_.setRating(1); }).isEmpty());
    EXPECT_EQ(items_.at(0)->starRating(), 3);
    window_.setNotificationManager(nullptr);
}

// Selecting by a tag leaves the current image among the selected ones, so
// the preview never shows an image the edits do not reach; an image never
// tagged counts as untagged.
TEST_F(FilterWindowControls, SelectingByATagMovesTheCurrentImageIntoTheSelection)
{
    items_.at(0)->setStarRating(2);
    items_.at(1)->setStarRating(4);
    items_.at(2)->setStarRating(4);
    items_.at(1)->setPickFlag(1);
    const struct
    {
        const char* what;
        std::function<void()> select;
        int currentBefore;
        int current;
        QList<int> selected;
    } cases[] = {
        { "rating 4", [&] { window_.selectByRating(4); }, 0, 1, { 1, 2 } },
        { "rating 2", [&] { window_.selectByRating(2); }, 2, 0, { 0 } },
        { "unflagged", [&] { window_.selectByFlag(0); }, 1, 0, { 0, 2 } },
        { "unflagged, current among them", [&] { window_.selectByFlag(0); }, 2, 2, { 0, 2 } },
        { "picked", [&] { window_.selectByFlag(1); }, 0, 1, { 1 } },
    };
    for (const auto& c : cases) {
        model_.selectionModel()->setCurrentIndex(model_.index(c.currentBefore, 0), QItemSelectionModel::ClearAndSelect);
        c.select();
        QList<int> rows;
        for (const QModelIndex& index : model_.selectionModel()->selectedIndexes())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.selected) << c.what;
        EXPECT_EQ(model_.selectionModel()->currentIndex().row(), c.current) << c.what;
    }
}

TEST_F(FilterWindowControls, TheTitleNamesTheImageAndItsModifiedSetting)
{
    auto item = makeItem(QStringLiteral("/fw/"), QStringLiteral("IMG_0042.CR2"));
    item->setFilled(true);
    MediaParams edit;
    edit.setValue(EditKey::SettingName, QStringLiteral("Warm Fade"));
    edit.setValue(EditKey::SettingModified, true);
    item->setParams(edit);
    model_.appendMediaItem(item);
    model_.selectionModel()->setCurrentIndex(model_.indexOfMediaItem(item), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("Lumivane X7 | IMG_0042.CR2 | Warm Fade (modified)"));
    model_.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    EXPECT_EQ(window_.titleText(), QStringLiteral("Lumivane X7"));
    // The secondary display's title keeps all but the product's name.
    EXPECT_EQ(FilterWindow::secondaryTitleText(QStringLiteral("Lumivane X7 | IMG_0042.CR2 | Warm Fade (modified)")),
              QStringLiteral("Secondary Display | IMG_0042.CR2 | Warm Fade (modified)"));
    EXPECT_EQ(FilterWindow::secondaryTitleText(QStringLiteral("Lumivane X7")), QStringLiteral("Secondary Display"));
}

TEST_F(FilterWindowControls, AResetTakesTheSelectionBackToNeutralAndATotalResetMarksIt)
{
    RecordingParameterControl slider({ Exposure });
    window_.registerParameterControl(&slider, true);
    QItemSelection both(model_.index(0, 0), model_.index(1, 0));
    model_.selectionModel()->select(both, QItemSelectionModel::ClearAndSelect);
    slider.change(Exposure, 0.6);
    window_.onReset();
    for (int row : { 0, 1 }) {
        EXPECT_EQ(editOf(items_.at(row)).value(Exposure).toDouble(), 0.0);
        EXPECT_FALSE(editOf(items_.at(row)).value(EditKey::SettingModified).toBool());
    }
    EXPECT_EQ(slider.shown(Exposure).toDouble(), 0.0);
    EXPECT_FALSE(window_.isSettingModified());

    slider.change(Exposure, 0.6);
    window_.onTotalReset();
    for (int row : { 0, 1 }) {
        EXPECT_EQ(editOf(items_.at(row)).value(Exposure).toDouble(), 0.0);
        EXPECT_EQ(editOf(items_.at(row)).value(EditKey::ResetMarker).toInt(), 1);
    }
    EXPECT_EQ(editOf(items_.at(2)).value(EditKey::ResetMarker).toInt(), 0);
}

TEST_F(FilterWindowControls, RawAndPsdFilesAreEachWarnedAboutOnce)
{
    QStringList warnings;
    window_.setWarningShower([&](const QString& title, const QString&) { warnings << title; });
    window_.beginExternalEditorChecks();
    QCoreApplication::processEvents();
    EXPECT_TRUE(warnings.isEmpty());
    for (const char* name : { "a.CR2", "b.psd", "c.NEF", "d.PSD" }) {
        auto item = makeItem(QStringLiteral("/fw/"), QLatin1String(name));
        item->setFilled(true);
        model_.appendMediaItem(item);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(warnings, QStringList({ "RAW Files Warning", "PSD Files Warning" }));
}

TEST_F(FilterWindowControls, TheFirstEditWithAVideoSelectedSaysOnceThatVideosTakeNoAdjustments)
{
    NotificationManager notifications(nullptr);
    TipManager tips(&notifications);
    window_.setTipManager(&tips);
    window_.registerTips();
    RecordingParameterControl slider({ Exposure });
    window_.registerParameterControl(&slider, true);
    slider.change(Exposure, 0.1);
    EXPECT_FALSE(tips.isTipOpen(QStringLiteral("VideoEdit")));
    auto video = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 8, 1, QSize(64, 36));
    video->setMediaFile(MediaFile(FilePathString(QStringLiteral("/fw/"), QStringLiteral("clip.mov"))));
    video->setFilled(true);
    model_.appendMediaItem(video);
    model_.selectionModel()->select(model_.indexOfMediaItem(video), QItemSelectionModel::Select);
    slider.change(Exposure, 0.2);
    EXPECT_TRUE(tips.isTipOpen(QStringLiteral("VideoEdit")));
    tips.hideTip(QStringLiteral("VideoEdit"));
    QTest::qWait(50);
}

TEST_F(FilterWindowControls, AnEditOnAnEmptyMaskOrAGreyBlendBaseSaysSoOnceAnImage)
{
    NotificationManager notifications(nullptr);
    TipManager tips(&notifications);
    window_.setTipManager(&tips);
    window_.registerTips();
    RecordingParameterControl slider({ Exposure, EditKey::LayerIntensity });
    window_.registerParameterControl(&slider, true);

    // A layer whose mask has no strokes and is not inverted.
    MediaParams masked;
    masked.setValue(EditKey::BrushStrokes, QVariant::fromValue(StrokeList(false)));
    std::static_pointer_cast<ImageMediaItem>(items_.at(1))->setParams(masked);
    model_.selectionModel()->setCurrentIndex(model_.index(1, 0), QItemSelectionModel::ClearAndSelect);
    slider.change(Exposure, 0.0); // the default shows nothing either way
    EXPECT_FALSE(tips.isTipOpen(QStringLiteral("EmptyMask")));
    slider.change(Exposure, 0.5);
    EXPECT_TRUE(tips.isTipOpen(QStringLiteral("EmptyMask")));
    // The mask inverted meanwhile (the brush writes it into the image): the
    // tip, which stays until closed, is let fade out.
    ASSERT_EQ(notifications.shownNotifications().size(), 1);
    EXPECT_FALSE((*notifications.shownNotifications().begin())->autoClose());
    MediaParams inverted = editOf(items_.at(1));
    inverted.setValue(EditKey::BrushStrokes, QVariant::fromValue(StrokeList(true)));
    model_.setData(model_.index(1, 0), QVariant::fromValue(inverted), MediaItemsModel::ReplaceParamsRole);
    ASSERT_EQ(notifications.shownNotifications().size(), 1);
    EXPECT_TRUE((*notifications.shownNotifications().begin())->autoClose());
    tips.hideTip(QStringLiteral("EmptyMask"));
    QTest::qWait(50);

    // Black and white with a black-and-white blend base, at full intensity:
    // lowering the layer's intensity blends towards grey.
    MediaParams grey;
    grey.setValue(EditKey::FilterMode, int(fourCharCode("e4bw")));
    grey.setValue(fourCharCode("BnBW"), true);
    grey.setValue(EditKey::LayerIntensity, 100);
    std::static_pointer_cast<ImageMediaItem>(items_.at(2))->setParams(grey);
    model_.selectionModel()->setCurrentIndex(model_.index(2, 0), QItemSelectionModel::ClearAndSelect);
    slider.change(EditKey::LayerIntensity, 50);
    EXPECT_TRUE(tips.isTipOpen(QStringLiteral("BlendBaseBlackAndWhite")));
    tips.hideTip(QStringLiteral("BlendBaseBlackAndWhite"));
    QTest::qWait(50);
}

// The neutral-brush tip fades at the first edit made once the layer has an
// adjustment (the tips read the edit as it was before the change).
TEST_F(FilterWindowControls, TheNeutralBrushTipFadesOnceTheLayerHasAnAdjustment)
{
    NotificationManager notifications(nullptr);
    TipManager tips(&notifications);
    window_.setTipManager(&tips);
    window_.registerTips();
    RecordingParameterControl slider({ Exposure });
    window_.registerParameterControl(&slider, true);
    tips.setShowTip(QStringLiteral("NeutralBrush"), true);
    tips.showTip(QStringLiteral("NeutralBrush"));
    ASSERT_EQ(notifications.shownNotifications().size(), 1);
    Notification* tip = *notifications.shownNotifications().begin();
    slider.change(Exposure, 0.5);
    EXPECT_FALSE(tip->autoClose());
    slider.change(Exposure, 0.7);
    EXPECT_TRUE(tip->autoClose());
    QTest::qWait(50);
}

// A black-and-white setting arriving on an image below full intensity says
// that colour adjustments may turn grey; at full intensity it says nothing.
TEST_F(FilterWindowControls, ABlackAndWhiteSettingBelowFullIntensityShowsTheBlendBaseTip)
{
    NotificationManager notifications(nullptr);
    TipManager tips(&notifications);
    window_.setTipManager(&tips);
    window_.registerTips();
    MediaParams blackAndWhite;
    blackAndWhite.setValue(EditKey::FilterMode, int(fourCharCode("e4bw")));
    const struct
    {
        int row;
        int layerIntensity;
        bool shown;
    } images[] = { { 2, 100, false }, { 1, 50, true } };
    for (const auto& image : images) {
        MediaParams edit;
        edit.setValue(EditKey::LayerIntensity, image.layerIntensity);
        edit.setValue(EditKey::OverallIntensity, 100);
        std::static_pointer_cast<ImageMediaItem>(items_.at(image.row))->setParams(edit);
        model_.selectionModel()->setCurrentIndex(model_.index(image.row, 0), QItemSelectionModel::ClearAndSelect);
        window_.onNewParametersFromSettingsManager(blackAndWhite);
        EXPECT_EQ(tips.isTipOpen(QStringLiteral("BlendBaseBlackAndWhite")), image.shown) << image.row;
    }
    tips.hideTip(QStringLiteral("BlendBaseBlackAndWhite"));
    QTest::qWait(50);
}

TEST_F(FilterWindowControls, ResetRenderingOnlyKeepsTheCropAndNeedsAHandMadeChange)
{
    RecordingParameterControl slider({ Exposure });
    window_.registerParameterControl(&slider, true);
    // Not changed by hand: nothing at all happens.
    std::static_pointer_cast<ImageMediaItem>(items_.at(1))->setParams([] {
        MediaParams edit;
        edit.setValue(Exposure, 0.3);
        return edit;
    }());
    model_.selectionModel()->setCurrentIndex(model_.index(1, 0), QItemSelectionModel::ClearAndSelect);
    window_.onResetRendering();
    EXPECT_EQ(editOf(items_.at(1)).value(Exposure), QVariant(0.3));

    // Cropped, then changed by hand: the look goes, the crop stays, and the
    // result still differs from the setting.
    MediaParams cropped;
    cropped.setValue(EditKey::CropAndRotation, QStringLiteral("0.1,0.1,0.8,0.8,0"));
    std::static_pointer_cast<ImageMediaItem>(items_.at(2))->setParams(cropped);
    model_.selectionModel()->setCurrentIndex(model_.index(2, 0), QItemSelectionModel::ClearAndSelect);
    slider.change(Exposure, 0.8);
    window_.onResetRendering();
    const MediaParams after = editOf(items_.at(2));
    EXPECT_EQ(after.value(Exposure).toDouble(), 0.0);
    EXPECT_EQ(after.value(EditKey::CropAndRotation), QVariant(QStringLiteral("0.1,0.1,0.8,0.8,0")));
    EXPECT_TRUE(after.value(EditKey::SettingModified).toBool());
    EXPECT_EQ(slider.shown(Exposure).toDouble(), 0.0);
}

// A worker that never stops: the close cancels once, polls, and closes
// after the bound with a log line; "Continue Working" restarts the work.
TEST(FilterWindowClose, CancelsOncePollsAndClosesAfterTheBound)
{
    FilterWindow window(nullptr, nullptr);
    int cancels = 0;
    int resumes = 0;
    window.setBackgroundWork({ { [&] { ++cancels; }, [] { return true; }, [&] { ++resumes; } } });
    window.setCloseWaitBound(300);
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    window.show();
    QElapsedTimer clock;
    clock.start();
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isProcessing());
    ASSERT_TRUE(closed.wait(2000));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(resumes, 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.wasRejected());
}

// A window with a navigator, to see what a withdrawn close does to it.
class NavigatorWindow : public FilterWindow
{
public:
    NavigatorWindow() : FilterWindow(nullptr, nullptr) {}
    ThumbnailWidget navigator { nullptr, 240, nullptr };

protected:
    ThumbnailWidget* navigatorThumbnail() const override { return const_cast<ThumbnailWidget*>(&navigator); }
};

// "Continue Working" lets the navigator draw again, whatever held it.
TEST(FilterWindowClose, ContinueWorkingLetsTheNavigatorDrawAgain)
{
    NavigatorWindow window;
    window.setBackgroundWork({});
    window.navigator.setPaused(true);
    window.cancelAllProcessingNoWait();
    EXPECT_TRUE(window.navigator.isPaused());
    window.resumeProcessing();
    EXPECT_FALSE(window.navigator.isPaused());
}

TEST(FilterWindowClose, ContinueWorkingRestartsWhatTheCloseStopped)
{
    FilterWindow window(nullptr, nullptr);
    bool busy = true;
    int cancels = 0;
    int resumes = 0;
    window.setBackgroundWork({ { [&] { ++cancels; }, [&] { return busy; }, [&] { ++resumes; } } });
    int asked = 0;
    window.setCloseQuestion([&] { return ++asked == 1 ? FilterWindow::ContinueWorking : FilterWindow::DiscardChanges; });
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    window.show();
    window.close();
    deliverEvents(200);
    busy = false;
    deliverEvents(200);
    // The work stopped, the question was asked and answered "Continue Working".
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(window.isVisible());
    // The next close cancels again.
    window.close();
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(asked, 2);
}

// Outside the catalog program a close asks about unsaved changes when any
// image the window holds was changed, not only the one shown; with none
// changed it closes without asking.
TEST(FilterWindowClose, AnImageChangedEarlierStillAsksBeforeTheWindowCloses)
{
    registerEditParameters();
    // What the closes store for a next run is not the next test's.
    const auto forget = qScopeGuard([] {
        QSettings settings;
        for (const char* group : { "MediaItemsSelectionModel", "FilterWindow" })
            settings.remove(QLatin1String(group));
    });
    LaunchModeHost host(IHostAdapter::ExternalEditor);
    SimpleMediaItemsModel model;
    QList<std::shared_ptr<ImageMediaItem>> images;
    for (const char* name : { "first.tif", "second.tif" }) {
        images << makeItem(QStringLiteral("/handed/"), QLatin1String(name));
        images.last()->setFilled(true);
        model.appendMediaItem(images.last());
    }
    const struct
    {
        bool firstChanged;
        bool asked;
    } cases[] = { { true, true }, { false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstChanged);
        MediaParams edit;
        edit.setValue(EditKey::SettingModified, c.firstChanged);
        images[0]->setParams(edit);
        FilterWindow window(nullptr, nullptr);
        window.setBackgroundWork({});
        window.setMediaItemsModel(&model);
        model.selectionModel()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
        QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
        window.show();
        // Answered from inside the question's own loop, if it comes.
        bool asked = false;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        window.close();
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(closed.count(), c.asked ? 0 : 1);
        if (c.asked) {
            images[0]->setParams(MediaParams());
            window.close();
            EXPECT_EQ(closed.count(), 1);
        }
    }
}

// The question's third button carries the OK button's text of the launch;
// the box is at least 550 wide; Escape keeps the window open.
TEST(FilterWindowClose, TheUnsavedChangesQuestionOffersToSaveUnderTheOKButtonsName)
{
    const struct
    {
        int mode;
        const char* ok;
        const char* third;
    } launches[] = { { IHostAdapter::ExternalEditor, "Save", "Save and Exit" },
                     { IHostAdapter::PluginServer, "Apply", "Apply and Exit" } };
    for (const auto& launch : launches) {
        LaunchModeHost host(launch.mode);
        FilterWindow window(nullptr, nullptr);
        QPushButton ok(QLatin1String(launch.ok), &window);
        ok.setObjectName(QStringLiteral("okButton"));
        window.setModifiedFlag(true);
        QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
        window.show();
        QString third;
        QString text;
        int width = 0;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            width = box->width();
            UiGrab::of(*box, QLatin1String(launch.ok));
            if (auto* button = box->findChild<QPushButton*>(QStringLiteral("saveAndExitButton")))
                third = button->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        window.close();
        EXPECT_EQ(third, QLatin1String(launch.third));
        // Wide enough for its long text on one or two lines.
        EXPECT_GE(width, 550);
        EXPECT_EQ(text, QStringLiteral("There are unsaved changes. Are you sure you want to exit? (You can turn off "
                                       "this warning in the Preferences panel.)"));
        EXPECT_EQ(closed.count(), 0);
        EXPECT_TRUE(window.isVisible());
        window.setModifiedFlag(false);
        window.close();
    }
}

// A preset's crop arrives in a host's image without its size and aspect
// ratio there (the host's image keeps its own); in the catalog program the
// crop stays as the preset has it.
TEST(FilterWindowSettingArrival, APluginLaunchDropsTheCropSizeAndAspectOfAnArrivingSetting)
{
    registerEditParameters();
    TransformParameters crop;
    // Unconstrained: the crop is not fitted to the image on its way in.
    crop.setConstrained(false);
    crop.setAdjustedSize(0, QSize(800, 600));
    crop.setAspectRatio(0, QSize(4, 3));
    crop.setRotation(0, 2.5);
    MediaParams setting;
    setting.setValue(fourCharCode("CrTx"), crop.toJsonString());
    const struct
    {
        int mode;
        QSize size;
        QSize ratio;
    } launches[] = { { IHostAdapter::Standalone, QSize(800, 600), QSize(4, 3) },
                     { IHostAdapter::PluginServer, QSize(-1, -1), QSize(-1, -1) } };
    for (const auto& launch : launches) {
        LaunchModeHost host(launch.mode);
        SimpleMediaItemsModel model;
        auto item = makeItem(QStringLiteral("/fw/"), QStringLiteral("host.jpg"));
        item->setFilled(true);
        model.appendMediaItem(item);
        FilterWindow window(nullptr, nullptr);
        window.setMediaItemsModel(&model);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        window.onNewParametersFromSettingsManager(setting);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editOf(item).findLayerWithKey(fourCharCode("CrTx")) >= 0; }, 5000))
            << launch.mode;
        TransformParameters stored;
        ASSERT_TRUE(stored.fromJsonString(editOf(item).value(fourCharCode("CrTx")).toString()));
        EXPECT_EQ(stored.adjustedSize(0), launch.size) << launch.mode;
        EXPECT_EQ(stored.aspectRatio(0), launch.ratio) << launch.mode;
        EXPECT_DOUBLE_EQ(stored.rotation(0), 2.5) << launch.mode;
    }
}

// A place stored at one scale, read at another (the offscreen platform's
// ratio is 1): a scale of 2 doubles it, one stored without a scale or with a
// damaged one is taken as it stands, and no stored number overflows.
TEST(FilterWindowState, AStoredPlaceIsTakenIntoTodaysScale)
{
    const struct
    {
        QVariant stored;
        double factor;
    } scales[] = { { 2.0, 2.0 }, { QVariant(), 1.0 }, { QStringLiteral("two"), 1.0 }, { 1e300, 1.0 }, { 1.5, 1.5 } };
    for (const auto& c : scales)
        EXPECT_DOUBLE_EQ(FilterWindow::storedScaleFactor(c.stored), c.factor) << c.stored.toString().toStdString();
    EXPECT_EQ(FilterWindow::scaledRect(QRect(0, 10, 798, 487), 2.0), QRect(0, 20, 1596, 974));
    EXPECT_EQ(FilterWindow::scaledRect(QRect(3, 4, 5, 6), 1.0), QRect(3, 4, 5, 6));
    const QRect huge = FilterWindow::scaledRect(QRect(INT_MAX / 2, 0, INT_MAX / 2, 10), 16.0);
    EXPECT_EQ(huge.x(), 10000000);
    EXPECT_EQ(huge.width(), 10000000);
}

TEST(FilterWindowState, AStoredFrameWithACornerOnAScreenOpensWhereItWas)
{
    // Worked by hand against screens of 1000×800; an empty answer means the
    // primary screen.
    const QList<QRect> one { QRect(0, 0, 1000, 800) };
    const QList<QRect> two { QRect(0, 0, 1000, 800), QRect(1000, 0, 1000, 800) };
    struct Case
    {
        QRect stored;
        QList<QRect> screens;
        QRect expected;
    } cases[] = {
        { QRect(100, 100, 600, 400), one, QRect(100, 100, 600, 400) },  // fits
        { QRect(700, 500, 600, 400), one, QRect(700, 500, 600, 400) },  // half off, top-left on the screen
        { QRect(-300, 100, 600, 400), one, QRect(-300, 100, 600, 400) }, // bottom-right on the screen
        // The title bar above the screen comes down to its top: the frames
        // earlier builds stored after a start or two.
        { QRect(-300, -200, 600, 400), one, QRect(-300, 0, 600, 400) },
        { QRect(-2, -40, 1000, 800), one, QRect(-2, 0, 1000, 800) },
        { QRect(-50, -10, 2000, 900), one, QRect() },                   // no corner on it
        { QRect(1500, 100, 600, 400), one, QRect() },                   // on a screen that is gone
        { QRect(1500, 100, 600, 400), two, QRect(1500, 100, 600, 400) }, // on the second screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterWindow::placedOnScreens(c.stored, c.screens), c.expected) << c.stored.x();

    // A damaged screens blob opens the window on the primary screen.
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("FilterDialog"));
        settings.setValue(QStringLiteral("screens"), QByteArray("\x7f\xff", 2));
        settings.setValue(QStringLiteral("window_pos"), QPoint(10, 10));
        settings.setValue(QStringLiteral("window_size"), QSize(900, 700));
    }
    FilterWindow window(nullptr, nullptr);
    window.RestoreSettings();
    EXPECT_EQ(window.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    QSettings().remove(QStringLiteral("FilterDialog"));
}

// The preview's split comes back from the last run when it is one of the
// five modes; any other stored value leaves the preview unsplit.
TEST(FilterWindowState, AStoredSplitModeComesBackOnlyWhenItIsOneOfTheFive)
{
    const auto forget = qScopeGuard([] {
        QSettings().remove(QStringLiteral("FilterDialog"));
        SharedSettings shared;
        for (const QString& key : shared.allKeys())
            if (key.endsWith(QLatin1String("split mode")))
                shared.remove(key);
    });
    QString key;
    {
        FilterWindow window(nullptr, nullptr);
        window.setPreviewArea(new MainWidget);
        window.previewArea()->setSplitMode(MainScene::OriginalBottom);
        window.SaveSettings(false);
        for (const QString& each : SharedSettings().allKeys())
            if (each.endsWith(QLatin1String("split mode")))
                key = each;
    }
    ASSERT_FALSE(key.isEmpty());
    const struct
    {
        QVariant stored;
        MainScene::SPLITMODE restored;
    } cases[] = { { 3, MainScene::OriginalBottom }, { 4, MainScene::OriginalRight }, { 7, MainScene::NoSplit },
                  { -1, MainScene::NoSplit }, { QStringLiteral("three"), MainScene::NoSplit } };
    for (const auto& c : cases) {
        SharedSettings().setValue(key, c.stored);
        FilterWindow window(nullptr, nullptr);
        window.setPreviewArea(new MainWidget);
        window.RestoreSettings();
        EXPECT_EQ(window.previewArea()->splitMode(), c.restored) << c.stored.toString().toStdString();
    }
}

TEST(FilterWindow, IsTheMainWindowTheApplicationFindsByName)
{
    FilterWindow window(nullptr, nullptr);
    EXPECT_EQ(window.objectName(), QStringLiteral("FilterWindow"));
    EXPECT_EQ(EditWindowServices::installed(), &window);
    for (const char* method : { "Init()", "reject()", "cancelAllProcessingNoWait()", "isProcessing()",
                                "batchImportFiles(QStringList)", "wasRejected()" })
        EXPECT_GE(window.metaObject()->indexOfMethod(method), 0) << method;
    EXPECT_GE(window.metaObject()->indexOfSignal("mainWindowClosed()"), 0);
}

TEST(FilterWindow, TheModifiedFlagFollowsIntoTheCurrentEdit)
{
    FilterWindow window(nullptr, nullptr);
    EXPECT_FALSE(window.isSettingModified());
    // Reached by name, as the settings library's host reaches the main window.
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "setModifiedFlag", Qt::DirectConnection, Q_ARG(bool, true)));
    EXPECT_TRUE(window.isSettingModified());
    EXPECT_EQ(window.currentParams().value(EditKey::SettingModified), QVariant(true));
    window.setModifiedFlag(false);
    EXPECT_FALSE(window.isSettingModified());
    // Removed, not stored as false.
    EXPECT_FALSE(window.currentParams().currentLayer().values.contains(EditKey::SettingModified));
}

} // namespace

namespace {

// Stored display preferences as the window reads them, with what each
// stored text gives; an absent key gives the default.
TEST(FilterWindowDisplayPreferences, StoredValuesOutsideTheirRangeReadAsTheDefault)
{
    const QStringList keys = { "FilterDialog/clipBlackThreshold", "FilterDialog/clipWhiteThreshold",
                               "FilterDialog/Disable Grain", "FilterDialog/Lumivane/Disable Grain",
                               "FilterDialog/Output On New Layer" };
    const auto forget = [&] {
        SharedSettings settings;
        for (const QString& key : keys)
            settings.remove(key);
    };
    forget();
    EXPECT_FLOAT_EQ(FilterWindow::clipBlackThresholdPreference(), 0.5f);
    EXPECT_FLOAT_EQ(FilterWindow::clipWhiteThresholdPreference(), 254.5f);
    EXPECT_TRUE(FilterWindow::grainEnabledPreference());
    EXPECT_TRUE(FilterWindow::outputOnNewLayerPreference());
    const struct {
        const char* key;
        QVariant stored;
        std::function<QVariant()> read;
        QVariant expected;
    } cases[] = {
        { "clipBlackThreshold", 200, [] { return FilterWindow::clipBlackThresholdPreference(); }, 0.5f },
        { "clipBlackThreshold", 127, [] { return FilterWindow::clipBlackThresholdPreference(); }, 127.0f },
        { "clipBlackThreshold", "dark", [] { return FilterWindow::clipBlackThresholdPreference(); }, 0.5f },
        { "clipBlackThreshold", "nan", [] { return FilterWindow::clipBlackThresholdPreference(); }, 0.5f },
        { "clipWhiteThreshold", 100, [] { return FilterWindow::clipWhiteThresholdPreference(); }, 254.5f },
        { "clipWhiteThreshold", 128, [] { return FilterWindow::clipWhiteThresholdPreference(); }, 128.0f },
        { "clipWhiteThreshold", 255.5, [] { return FilterWindow::clipWhiteThresholdPreference(); }, 254.5f },
        // Only the whole-edit filter's own group switches grain off.
        { "Disable Grain", true, [] { return FilterWindow::grainEnabledPreference(); }, true },
        { "Lumivane/Disable Grain", true, [] { return FilterWindow::grainEnabledPreference(); }, false },
        { "Output On New Layer", 0, [] { return FilterWindow::outputOnNewLayerPreference(); }, false },
        { "Output On New Layer", -3, [] { return FilterWindow::outputOnNewLayerPreference(); }, false },
        { "Output On New Layer", 2, [] { return FilterWindow::outputOnNewLayerPreference(); }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        SharedSettings().setValue(QStringLiteral("FilterDialog/") + QLatin1String(c.key), c.stored);
        EXPECT_EQ(c.read(), c.expected);
        forget();
    }
}

// The histogram's threshold through the window: a change under 0.005 is
// none; a larger one is stored, announced and read back.
TEST(FilterWindowDisplayPreferences, AThresholdChangeUnderItsToleranceIsNone)
{
    SharedSettings().remove(QStringLiteral("FilterDialog/clipBlackThreshold"));
    SharedSettings().remove(QStringLiteral("FilterDialog/clipWhiteThreshold"));
    FilterWindow window(nullptr, nullptr);
    EditWindowServices& services = window;
    QSignalSpy black(&window, &FilterWindow::clipBlackThresholdChanged);
    QSignalSpy white(&window, &FilterWindow::clipWhiteThresholdChanged);
    services.setClipBlackThreshold(0.5f + 0.004f);
    EXPECT_EQ(black.count(), 0);
    EXPECT_FLOAT_EQ(services.clipBlackThreshold(), 0.5f);
    services.setClipBlackThreshold(0.5f + 0.005f);
    ASSERT_EQ(black.count(), 1);
    EXPECT_FLOAT_EQ(black.at(0).at(0).toFloat(), 0.505f);
    EXPECT_FLOAT_EQ(services.clipBlackThreshold(), 0.505f);
    services.setClipWhiteThreshold(250.0f);
    ASSERT_EQ(white.count(), 1);
    EXPECT_FLOAT_EQ(services.clipWhiteThreshold(), 250.0f);
    // Outside its range a threshold is refused: nothing stored or announced,
    // the one in effect stays.
    const struct
    {
        bool blackSide;
        float value;
    } refused[] = { { false, 20.0f }, { false, 127.9f }, { false, 255.5f }, { true, -0.1f }, { true, 128.0f } };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.value);
        if (c.blackSide)
            services.setClipBlackThreshold(c.value);
        else
            services.setClipWhiteThreshold(c.value);
    }
    EXPECT_EQ(white.count(), 1);
    EXPECT_EQ(black.count(), 1);
    EXPECT_FLOAT_EQ(services.clipWhiteThreshold(), 250.0f);
    EXPECT_FLOAT_EQ(services.clipBlackThreshold(), 0.505f);
    // The ends of each range are accepted.
    services.setClipWhiteThreshold(255.0f);
    EXPECT_EQ(white.count(), 2);
    EXPECT_FLOAT_EQ(services.clipWhiteThreshold(), 255.0f);
    services.setClipBlackThreshold(127.0f);
    EXPECT_EQ(black.count(), 2);
    EXPECT_FLOAT_EQ(services.clipBlackThreshold(), 127.0f);
    SharedSettings().remove(QStringLiteral("FilterDialog/clipBlackThreshold"));
    SharedSettings().remove(QStringLiteral("FilterDialog/clipWhiteThreshold"));
}

} // namespace

namespace {

// A window through the assembly step its base class runs, without the rest
// of the program.
class AssembledFilterWindow : public FilterWindow
{
public:
    AssembledFilterWindow()
        : FilterWindow(nullptr, nullptr)
    {
        InitControls();
    }
};

// Assembly writes the stored thresholds (on the render's 0..1 scale) and the
// new-layer switch into the window's display part, the one every edit
// shares; stored values outside their ranges arrive as the defaults. The
// preference setters and reactions then write that same part.
TEST(FilterWindowDisplayPreferences, AssemblyFillsTheDisplayPartEveryEditShares)
{
    const QStringList keys = { "FilterDialog/clipBlackThreshold", "FilterDialog/clipWhiteThreshold",
                               "FilterDialog/Output On New Layer" };
    const auto forget = [&] {
        SharedSettings settings;
        for (const QString& key : keys)
            settings.remove(key);
        DisplayParams().writeClipThresholdsInPlace(0.5f / 255.0f, 254.5f / 255.0f);
        DisplayParams().writeOutputOnNewLayerInPlace(false);
    };
    const struct {
        QVariant black, white, newLayer;
        float expectedBlack, expectedWhite;
        bool expectedNewLayer;
    } cases[] = {
        { QVariant(), QVariant(), QVariant(), 0.5f, 254.5f, true },
        { 24.0f, 215.0f, 0, 24.0f, 215.0f, false },
        { 200, 100, 2, 0.5f, 254.5f, true },
        { 127, 128, -3, 127.0f, 128.0f, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.black.toString().toStdString() + " " + c.white.toString().toStdString() + " " +
                     c.newLayer.toString().toStdString());
        forget();
        SharedSettings settings;
        const QVariant* stored[] = { &c.black, &c.white, &c.newLayer };
        for (int i = 0; i < keys.size(); ++i)
            if (stored[i]->isValid())
                settings.setValue(keys.at(i), *stored[i]);
        AssembledFilterWindow window;
        const DisplayParams anEdit;
        for (const DisplayParams* display : { &window.displayParams(), &anEdit }) {
            EXPECT_FLOAT_EQ(display->clipBlackThreshold(), c.expectedBlack / 255.0f);
            EXPECT_FLOAT_EQ(display->clipWhiteThreshold(), c.expectedWhite / 255.0f);
            EXPECT_EQ(display->outputOnNewLayer(), c.expectedNewLayer);
        }
        EXPECT_EQ(window.outputOnNewLayer(), c.expectedNewLayer);
    }

    // Afterwards the setter and the General page's reaction write it too.
    forget();
    AssembledFilterWindow window;
    window.setClipBlackThreshold(30.0f);
    window.setClipWhiteThreshold(240.0f);
    EXPECT_FLOAT_EQ(DisplayParams().clipBlackThreshold(), 30.0f / 255.0f);
    EXPECT_FLOAT_EQ(DisplayParams().clipWhiteThreshold(), 240.0f / 255.0f);
    // Refused values leave it as it is.
    window.setClipBlackThreshold(200.0f);
    EXPECT_FLOAT_EQ(DisplayParams().clipBlackThreshold(), 30.0f / 255.0f);
    EXPECT_TRUE(DisplayParams().outputOnNewLayer());
    SharedSettings().setValue(QStringLiteral("FilterDialog/Output On New Layer"), 0);
    window.onOutputOnNewLayerChanged();
    EXPECT_FALSE(DisplayParams().outputOnNewLayer());
    EXPECT_FALSE(window.outputOnNewLayer());
    forget();
}

} // namespace

namespace {

// The mask and overlay display keys, put back to absent around a test.
struct ForgetMaskDisplay
{
    ForgetMaskDisplay() { forget(); }
    ~ForgetMaskDisplay() { forget(); }
    static void forget()
    {
        SharedSettings settings;
        for (const char* side : { "mask", "overlay" })
            for (const char* name : { "Hue", "Greyscale", "IsGreyscale", "Mode", "HueOpacity", "GreyscaleOpacity" })
                settings.remove(QStringLiteral("FilterDialog/%1%2").arg(QLatin1String(side), QLatin1String(name)));
        DisplayParams().writeMaskDisplayInPlace(DisplayParams::ColorRangeOverlay());
        DisplayParams().writeOverlayDisplayInPlace(DisplayParams::ColorRangeOverlay());
    }
};

// Stored values outside their ranges read as the defaults: mode 0..4, the
// fractions 0..1; an absent key gives hue 0, grey 1, opacity 0.3 and 1.
TEST(FilterWindowDisplayPreferences, MaskAndOverlayOptionsReadBackInTheirRanges)
{
    const ForgetMaskDisplay forget;
    EXPECT_FLOAT_EQ(FilterWindow::maskHuePreference(), 0.0f);
    EXPECT_FLOAT_EQ(FilterWindow::overlayGreyscalePreference(), 1.0f);
    EXPECT_FALSE(FilterWindow::overlayIsGreyscalePreference());
    EXPECT_FLOAT_EQ(FilterWindow::maskHueOpacityPreference(), 0.3f);
    EXPECT_FLOAT_EQ(FilterWindow::overlayGreyscaleOpacityPreference(), 1.0f);
    const struct {
        const char* key;
        QVariant stored;
        std::function<QVariant()> read;
        QVariant expected;
    } cases[] = {
        { "maskMode", 7, [] { return FilterWindow::maskModePreference(); }, 0 },
        { "maskMode", -1, [] { return FilterWindow::maskModePreference(); }, 0 },
        { "maskMode", 4, [] { return FilterWindow::maskModePreference(); }, 4 },
        { "maskHueOpacity", 1.5, [] { return FilterWindow::maskHueOpacityPreference(); }, 0.3f },
        { "maskGreyscale", -0.2, [] { return FilterWindow::maskGreyscalePreference(); }, 1.0f },
        { "overlayHue", 1.0, [] { return FilterWindow::overlayHuePreference(); }, 1.0f },
        { "overlayMode", 9, [] { return FilterWindow::overlayModePreference(); }, 0 },
        { "overlayHueOpacity", "half", [] { return FilterWindow::overlayHueOpacityPreference(); }, 0.3f },
        { "maskIsGreyscale", true, [] { return FilterWindow::maskIsGreyscalePreference(); }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        SharedSettings().setValue(QStringLiteral("FilterDialog/") + QLatin1String(c.key), c.stored);
        EXPECT_EQ(c.read(), c.expected);
        ForgetMaskDisplay::forget();
    }
}

// Each of the twelve setters stores its key and writes its field of the
// global display part, the one every edit shares; a fraction outside 0..1
// or a mode outside 0..4 changes neither.
TEST(FilterWindowDisplayPreferences, TheTwelveSettersStoreAndWriteTheSharedDisplay)
{
    const ForgetMaskDisplay forget;
    AssembledFilterWindow window;
    using Overlay = DisplayParams::ColorRangeOverlay;
    // Each option, with the value given to the mask's and to the overlay's.
    const struct {
        const char* name;
        std::function<void(FilterWindow&, bool overlay, const QVariant& value)> set;
        QVariant mask, overlay;
        std::function<QVariant(const Overlay&)> field;
    } cases[] = {
        { "Hue", [](FilterWindow& w, bool o, const QVariant& v) { o ? w.setOverlayHue(v.toFloat()) : w.setMaskHue(v.toFloat()); },
          1.0f, 0.75f, [](const Overlay& o) { return o.hue; } },
        { "Greyscale",
          [](FilterWindow& w, bool o, const QVariant& v) {
              o ? w.setOverlayGreyscale(v.toFloat()) : w.setMaskGreyscale(v.toFloat());
          },
          0.25f, 0.0f, [](const Overlay& o) { return o.greyLevel; } },
        { "IsGreyscale",
          [](FilterWindow& w, bool o, const QVariant& v) {
              o ? w.setOverlayIsGreyscale(v.toBool()) : w.setMaskIsGreyscale(v.toBool());
          },
          true, true, [](const Overlay& o) { return o.greySwitch; } },
        { "Mode", [](FilterWindow& w, bool o, const QVariant& v) { o ? w.setOverlayMode(v.toInt()) : w.setMaskMode(v.toInt()); },
          3, 1, [](const Overlay& o) { return o.mode; } },
        { "HueOpacity",
          [](FilterWindow& w, bool o, const QVariant& v) {
              o ? w.setOverlayHueOpacity(v.toFloat()) : w.setMaskHueOpacity(v.toFloat());
          },
          0.0f, 0.6f, [](const Overlay& o) { return o.colorOpacity; } },
        { "GreyscaleOpacity",
          [](FilterWindow& w, bool o, const QVariant& v) {
              o ? w.setOverlayGreyscaleOpacity(v.toFloat()) : w.setMaskGreyscaleOpacity(v.toFloat());
          },
          0.5f, 0.2f, [](const Overlay& o) { return o.greyOpacity; } },
    };
    QSignalSpy repainted(&window, &FilterWindow::maskDisplayChanged);
    for (const bool overlaySide : { false, true })
        for (const auto& c : cases) {
            const QString key = QLatin1String(overlaySide ? "overlay" : "mask") + QLatin1String(c.name);
            SCOPED_TRACE(key.toStdString());
            const QVariant value = overlaySide ? c.overlay : c.mask;
            c.set(window, overlaySide, value);
            EXPECT_EQ(SharedSettings().value(QStringLiteral("FilterDialog/") + key).toString(), value.toString());
            const DisplayParams anEdit;
            for (const DisplayParams* display : { &window.displayParams(), &anEdit }) {
                const Overlay shown = overlaySide ? display->overlayDisplay() : display->maskDisplay();
                EXPECT_EQ(c.field(shown).toString(), value.toString());
            }
        }
    EXPECT_EQ(repainted.count(), 12);

    // Refused: nothing stored, the field and the previews as they were.
    const struct {
        const char* key;
        std::function<void(FilterWindow&)> set;
    } refused[] = {
        { "maskHue", [](FilterWindow& w) { w.setMaskHue(1.5f); } },
        { "maskHue", [](FilterWindow& w) { w.setMaskHue(-0.1f); } },
        { "overlayHueOpacity", [](FilterWindow& w) { w.setOverlayHueOpacity(std::nanf("")); } },
        { "maskMode", [](FilterWindow& w) { w.setMaskMode(9); } },
        { "overlayMode", [](FilterWindow& w) { w.setOverlayMode(-1); } },
    };
    const Overlay maskBefore = DisplayParams().maskDisplay();
    const Overlay overlayBefore = DisplayParams().overlayDisplay();
    for (const auto& c : refused) {
        SCOPED_TRACE(c.key);
        const QVariant before = SharedSettings().value(QStringLiteral("FilterDialog/") + QLatin1String(c.key));
        c.set(window);
        EXPECT_EQ(SharedSettings().value(QStringLiteral("FilterDialog/") + QLatin1String(c.key)), before);
    }
    EXPECT_EQ(DisplayParams().maskDisplay(), maskBefore);
    EXPECT_EQ(DisplayParams().overlayDisplay(), overlayBefore);
    EXPECT_EQ(repainted.count(), 12);

    // A new window starts from what was stored.
    ForgetMaskDisplay::forget();
    SharedSettings().setValue(QStringLiteral("FilterDialog/maskHue"), 0.4);
    SharedSettings().setValue(QStringLiteral("FilterDialog/overlayMode"), 2);
    AssembledFilterWindow next;
    EXPECT_FLOAT_EQ(next.displayParams().maskDisplay().hue, 0.4f);
    EXPECT_EQ(next.displayParams().overlayDisplay().mode, 2);
    EXPECT_FLOAT_EQ(next.displayParams().overlayDisplay().colorOpacity, 0.3f);
}

} // namespace
