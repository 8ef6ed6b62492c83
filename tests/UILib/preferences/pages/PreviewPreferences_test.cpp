// The "Preview" page over a real preview area: the overlay's fields are
// dragged between two lists and reach every view once, 50 ms after the
// last move; the ground's grey and the multiple-selection warning go to the
// area at once; a hidden page never hands the area an empty field list;
// without an info overlay only the ground and the warning are offered.
#include "CustomListCoordinator.h"
#include "CustomListWidget.h"
#include "CustomSlider.h"
#include "InfoOverlay.h"
#include "LiteMediaItemsModel.h"
#include "LvPushButton.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "PicklistWidget.h"
#include "PreviewPreferences.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QListWidgetItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Role = MediaItemsModel::MediaItemCustomRole;

class PreviewPreferencesTest : public ::testing::Test
{
protected:
    PreviewPreferencesTest() { SharedSettings().remove("MainWidget"); }
    ~PreviewPreferencesTest() override { SharedSettings().remove("MainWidget"); }

    std::unique_ptr<MainWidget> area(bool overlay)
    {
        auto widget = std::make_unique<MainWidget>(nullptr, nullptr, overlay);
        widget->init(&model);
        return widget;
    }
    static QList<int> fields(CustomListWidget* list)
    {
        QList<int> numbers;
        for (int row = 0; row < list->count(); ++row)
            numbers << list->item(row)->data(Qt::UserRole).toInt();
        return numbers;
    }
    static QList<int> overlayFields(MainWidget& widget)
    {
        return widget.views().first()->infoOverlay()->fields();
    }

    LiteMediaItemsModel model;
};

TEST_F(PreviewPreferencesTest, FieldsDraggedBetweenTheListsReachEveryViewOnceAfterTheLastMove)
{
    auto widget = area(true);
    widget->setShownSummaryFields({ Role::FileNameRole, Role::ISORole });
    PreviewPreferences page(widget.get());
    page.resize(560, 640);
    page.show();
    ASSERT_TRUE(page.infoOverlaySection()->isVisible());
    EXPECT_EQ(fields(page.shownFields()), (QList<int>{ Role::FileNameRole, Role::ISORole }));
    // The model's summary fields that are not shown, then rating, colour and flag.
    EXPECT_EQ(fields(page.notShownFields()),
              (QList<int>{ Role::CaptureTimeRole, Role::DimensionsRole, Role::ExposureTimeRole, Role::FStopRole,
                           Role::StarRatingRole, Role::ColorLabelRole, Role::PickFlagRole }));
    EXPECT_EQ(page.shownFields()->item(0)->text(), MediaItemsModel::roleDisplayName(Role::FileNameRole));
    UiGrab::of(page, "overlay");

    // One drag: out of one list, into the other, then a reorder.
    QSignalSpy updated(page.coordinator(), &CustomListCoordinator::updated);
    QListWidgetItem* rating = page.notShownFields()->takeItem(4);
    page.shownFields()->insertItem(1, rating);
    page.shownFields()->insertItem(0, page.shownFields()->takeItem(2));
    EXPECT_EQ(overlayFields(*widget), (QList<int>{ Role::FileNameRole, Role::ISORole }));
    ASSERT_TRUE(updated.wait(1000));
    QTest::qWait(120);
    EXPECT_EQ(updated.count(), 1);
    const QList<int> dragged{ Role::ISORole, Role::FileNameRole, Role::StarRatingRole };
    EXPECT_EQ(widget->shownSummaryFields(), dragged);
    for (MainView* view : widget->views())
        EXPECT_EQ(view->infoOverlay()->fields(), dragged);

    // Hidden: the lists are empty and the area keeps its fields.
    page.hide();
    QTest::qWait(120);
    EXPECT_EQ(page.shownFields()->count(), 0);
    EXPECT_EQ(page.notShownFields()->count(), 0);
    EXPECT_EQ(widget->shownSummaryFields(), dragged);
    page.show();
    EXPECT_EQ(fields(page.shownFields()), dragged);
    QTest::qWait(120);
    EXPECT_EQ(updated.count(), 1);
}

TEST_F(PreviewPreferencesTest, TheGroundAndTheWarningGoToTheAreaAtOnceAndResetBringsBackTheDefaults)
{
    // A ground that is no grey opens the slider at its colour's value.
    SharedSettings().setValue("MainWidget/backgroundBrush", QBrush(QColor(200, 10, 10)));
    SharedSettings().setValue("MainWidget/multipleSelectionWarn", 2);
    auto widget = area(true);
    widget->setDisplayState(InfoOverlay::InfoOverlayHidden);
    widget->setShownSummaryFields({ Role::ISORole });
    PreviewPreferences page(widget.get());
    page.show();
    EXPECT_EQ(page.backgroundColorSlider()->value(), 200);
    EXPECT_EQ(page.editMultiplePicklist()->currentText(), QStringLiteral("Briefly"));

    for (const int grey : { 0, 255, 90 }) {
        page.backgroundColorSlider()->setValue(grey);
        EXPECT_EQ(widget->backgroundBrush(), QBrush(QColor(grey, grey, grey))) << grey;
        EXPECT_EQ(widget->views().last()->scene()->backgroundBrush().color(), QColor(grey, grey, grey)) << grey;
    }
    page.editMultiplePicklist()->editCurrentIndex(3);
    EXPECT_EQ(widget->multipleSelectionWarn(), 3);
    // Kept by the area from then on, for the next start.
    EXPECT_EQ(SharedSettings().value("MainWidget/multipleSelectionWarn").toInt(), 3);

    QTest::mouseClick(page.factoryDefaultsButton(), Qt::LeftButton);
    EXPECT_EQ(widget->backgroundBrush(), QBrush(QColor(34, 34, 34)));
    EXPECT_EQ(widget->multipleSelectionWarn(), 0);
    EXPECT_EQ(widget->displayState(), int(InfoOverlay::InfoOverlayShownBriefly));
    EXPECT_EQ(widget->shownSummaryFields(), MainWidget::defaultSummaryFields());
    EXPECT_EQ(fields(page.shownFields()), MainWidget::defaultSummaryFields());

    // Reset again: already at the defaults, nothing changes.
    QSignalSpy slider(page.backgroundColorSlider(), &QSlider::valueChanged);
    QSignalSpy warning(page.editMultiplePicklist(), &PicklistWidget::currentIndexEdited);
    QTest::mouseClick(page.factoryDefaultsButton(), Qt::LeftButton);
    EXPECT_EQ(slider.count(), 0);
    EXPECT_EQ(warning.count(), 0);
}

TEST_F(PreviewPreferencesTest, WithoutAnInfoOverlayOnlyTheGroundAndTheWarningAreOffered)
{
    auto widget = area(false);
    widget->setShownSummaryFields({ Role::ISORole });
    PreviewPreferences page(widget.get());
    page.show();
    EXPECT_FALSE(page.infoOverlaySection()->isVisible());
    EXPECT_EQ(page.shownFields()->count(), 0);
    UiGrab::of(page, "no-overlay");
    page.backgroundColorSlider()->setValue(10);
    QTest::mouseClick(page.factoryDefaultsButton(), Qt::LeftButton);
    EXPECT_EQ(widget->backgroundBrush(), QBrush(QColor(34, 34, 34)));
    EXPECT_EQ(widget->shownSummaryFields(), (QList<int>{ Role::ISORole }));
}

TEST_F(PreviewPreferencesTest, AStoredWarningOutsideItsChoicesReadsAsEveryTime)
{
    for (const QVariant& stored : { QVariant(4), QVariant(-1), QVariant("often"), QVariant(1) }) {
        SharedSettings().setValue("MainWidget/multipleSelectionWarn", stored);
        MainWidget widget(nullptr, nullptr, false);
        EXPECT_EQ(widget.multipleSelectionWarn(), stored == QVariant(1) ? 1 : 0) << stored.toString().toStdString();
    }
}

// A field dragged just before the page hides reaches the preview; the
// emptied lists never do.
TEST_F(PreviewPreferencesTest, ADragJustBeforeThePageHidesIsKeptAndTheEmptiedListsAreNot)
{
    auto widget = area(true);
    widget->setShownSummaryFields({ Role::FileNameRole });
    PreviewPreferences page(widget.get());
    page.show();
    page.shownFields()->addItem(page.notShownFields()->takeItem(0));
    page.hide();
    QTest::qWait(150);
    EXPECT_EQ(widget->shownSummaryFields(), (QList<int>{ Role::FileNameRole, Role::CaptureTimeRole }));
}

} // namespace
