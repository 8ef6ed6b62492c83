// The image selector: stepping through a list of images and choosing from
// a grid.
#include "BaseImageSelector.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QListWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kShape = 0x424B6173; // "BKas"

// Makes a 4 by 4 grey image of one float channel with the same sample everywhere, so a test may
// look at any pixel.
BFImageBufferPtr filled(float value)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, 4, 4), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            *static_cast<float*>((*image)({ x, y }, 0)) = value;
    return image;
}

// A small selector with three ids in a fixed order. "blade" deliberately returns no image, to take
// the selector through the null case.
class Shapes : public BaseImageSelector
{
public:
    Shapes() : BaseImageSelector(kShape, QStringLiteral("Shape"), QString(), QSize(60, 60)) {}
    BFImageBufferPtr image(const QString& id) override { return id == QLatin1String("blade") ? nullptr : filled(0.5f); }
    QString displayName(const QString& id) override { return id.toUpper(); }
    QStringList ids() override { return { "round", "hex", "blade" }; }
};

TEST(BaseImageSelector, PushesShowStepsReportAndAnEmptyValueOnlyShowsTheFirst)
{
    Shapes shapes;
    QSignalSpy changed(&shapes, &ParameterControl::ValueChanged);
    QSignalSpy undo(&shapes, &BaseImageSelector::AddUndoStep);
    shapes.SetValueWithKey(kShape, QString());
    EXPECT_EQ(shapes.currentId(), QStringLiteral("round"));
    EXPECT_FALSE(shapes.previousButton()->isEnabled());
    shapes.SetValueWithKey(kShape, QStringLiteral("star"));
    // An id that is not in the list leaves the shown one as it was.
    EXPECT_EQ(shapes.currentId(), QStringLiteral("round"));
    shapes.SetValueWithKey(kShape, QStringLiteral("round"));
    // Counts cannot be negative, so a sum of 0 means that neither signal was sent by any of the
    // three pushes.
    EXPECT_EQ(changed.count() + undo.count(), 0);

    shapes.nextButton()->click();
    shapes.nextButton()->click(); // "blade" has no image: an empty icon, no crash
    EXPECT_EQ(shapes.currentId(), QStringLiteral("blade"));
    // The stepping does not wrap: the next button is disabled at the last id, as the previous one
    // was at the first.
    EXPECT_FALSE(shapes.nextButton()->isEnabled());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(1).toString(), QStringLiteral("blade"));
    EXPECT_EQ(undo.count(), 2);

    // The grid: a click chooses and closes.
    QTimer::singleShot(0, &shapes, [&] {
        auto* list = shapes.listDialog()->findChild<QListWidget*>(QStringLiteral("BaseImageSelector"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("blade"));
        // Row 1 is "hex", the second id. Making it the current row is enough to choose it.
        list->setCurrentRow(1);
    });
    // The choice had to be queued before this click, because the click returns only after the
    // dialog has closed; the timer fires while the dialog is open.
    shapes.imageButton()->click();
    EXPECT_EQ(shapes.currentId(), QStringLiteral("hex"));
    // Two steps with the button and one choice in the grid, each with its own undo step.
    EXPECT_EQ(undo.count(), 3);
    EXPECT_FALSE(shapes.listDialog()->isVisible());
}

TEST(BaseImageSelector, SamplesBecomeAGreyAsOpaqueAsItIsBright)
{
    // 0.5 * 255 = 127.5, truncated: 127.
    EXPECT_EQ(BaseImageSelector::greyImage(*filled(0.5f)).pixel(1, 1), qRgba(127, 127, 127, 127));
    // Samples outside 0 to 1 are clamped before scaling: -3 gives 0 and 7 gives 255, instead of
    // wrapping round in a byte. The alpha takes the same value as the grey.
    EXPECT_EQ(BaseImageSelector::greyImage(*filled(-3.0f)).pixel(0, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(BaseImageSelector::greyImage(*filled(7.0f)).pixel(3, 3), qRgba(255, 255, 255, 255));
}

} // namespace
