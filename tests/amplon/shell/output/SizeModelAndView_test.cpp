// The output size as a linked pair over the current image, and the size
// panel the user types it into: what each edit writes, the aspect link, the
// resolution with and without the physical size, and the re-reads after a
// new image, setting or undo. The image is a real 3000 x 2000 JPEG read by
// the standalone adapter.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "AmplonComboNoWheel.h"
#include "AmplonSizeModel.h"
#include "AmplonSizeView.h"
#include "ComboBox.h"
#include "GeneralFilter.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "ShellTestFiles.h"
#include "SizeLineEdit.h"
#include "StandaloneHostAdapter.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// Gives each test a fresh adapter and filter over one shared photo. A model is built without
// arguments and still shows this photo and these parameters, so the filter has to exist, with its
// image chosen, before a model is made.
class SizeModelTest : public ::testing::Test
{
protected:
    // Runs once for a whole suite, as the photo is costly to make and the tests just read it. The
    // view tests inherit it but form a suite of their own, so it runs again for them and assigns
    // both statics anew.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        photo = folder->filePath(QStringLiteral("photo.jpg"));
        RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("3000x2000"), QStringLiteral("xc:rgb(128,100,90)"), QStringLiteral("-type"), QStringLiteral("TrueColor"), photo});
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the photo from the disk.
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // The adapter comes first because the filter is created with a bare pointer to it.
        adapter = std::make_unique<StandaloneHostAdapter>();
        filter.reset(createGeneralFilter(adapter.get()));
        ASSERT_TRUE(filter);
        adapter->addFiles({photo});
        ASSERT_EQ(adapter->imageIDs().size(), 1);
        ASSERT_TRUE(adapter->setCurrentImage(adapter->imageIDs().first(), true));
        // Both resolutions are pinned to 300 per inch, the base of the sums below: 3000 x 2000
        // pixels are 10 x 6.667 inches.
        filter->currentParameters[keys::OriginalResolution] = 300.0;
        filter->currentParameters[keys::ResizedResolution] = 300.0;
    }
    void TearDown() override
    {
        // The filter goes before the adapter whose pointer it was given.
        filter.reset();
        adapter.reset();
    }
    // A reference to the filter's live map: a write through it is what the next re-read of a model
    // or view sees. It must not be kept past a reset of the filter.
    FilterParameters& parameters() { return filter->currentParameters; }

    static QTemporaryDir* folder;
    static QString photo;
    std::unique_ptr<StandaloneHostAdapter> adapter;
    std::unique_ptr<GeneralFilter> filter;
};

QTemporaryDir* SizeModelTest::folder = nullptr;
QString SizeModelTest::photo;

using Reasons = QList<QPair<QString, int>>;

// "W"/"H" with the reason, in the order the model signalled them.
Reasons Record(AmplonSizeModel& model, Reasons& into)
{
    // The handler holds a reference to the caller's list, and no context object ends the
    // connection early, so the list has to live as long as the model can signal.
    QObject::connect(&model, &AmplonSizeModel::WidthChanged,
                     [&into](ImageSize const&, ValueUpdateTrigger::source_type r) { into.append({QStringLiteral("W"), r}); });
    QObject::connect(&model, &AmplonSizeModel::HeightChanged,
                     [&into](ImageSize const&, ValueUpdateTrigger::source_type r) { into.append({QStringLiteral("H"), r}); });
    // This returns a copy; later signals show up in the list passed in, not in the result.
    return into;
}

} // namespace

TEST_F(SizeModelTest, ANewModelTakesTheCurrentImageAndConvertsItToInches)
{
    AmplonSizeModel model;
    EXPECT_EQ(model.OriginalWidth(), 3000);
    EXPECT_EQ(model.OriginalHeight(), 2000);
    EXPECT_EQ(model.Mode(), ImageResizeModes::Resize);
    EXPECT_TRUE(model.IsProportional());
    // Changing the unit converts what is shown and leaves the pixels alone: 3000 / 300 = 10.
    model.SetUnits(ImageSize::InInches);
    EXPECT_NEAR(model.WidthInUnits(), 10.0, 1e-9);
    EXPECT_NEAR(model.HeightInUnits(), 6.667, 0.001);
    // The largest side, 300000 pixels, at 300 per inch.
    EXPECT_NEAR(model.MaximumSizeInUnits(), 1000.0, 1e-9);

    Reasons signalled;
    Record(model, signalled);
    // The first argument asks for silence. With false the other side is linked and signalled: 20
    // inches are 6000 pixels, and 6000 * 2 / 3 = 4000.
    EXPECT_TRUE(model.SetWidthInUnits(false, 20));
    EXPECT_NEAR(model.WidthPixels(), 6000.0, 1e-9);
    EXPECT_NEAR(model.HeightPixels(), 4000.0, 1e-9);
    // The side that was set is not signalled, so a listener hears just of the side that moved on
    // its own.
    EXPECT_EQ(signalled, (Reasons{{"H", ValueUpdateTrigger::AspectLink}}));
    EXPECT_TRUE(model.widthLastTouched);

    // Silent: the other side stays.
    EXPECT_TRUE(model.SetHeightPixels(true, 1000));
    EXPECT_NEAR(model.WidthPixels(), 6000.0, 1e-9);
    EXPECT_FALSE(model.widthLastTouched);

    // A copy carries every field and no listener.
    AmplonSizeModel copy(model);
    EXPECT_EQ(copy.HeightPixels(), 1000.0);
    EXPECT_EQ(copy.Units(), ImageSize::InInches);
    signalled.clear();
    // The swap would signal if the copy had brought the recorder's connections along.
    copy.SwapDimensions();
    EXPECT_TRUE(signalled.isEmpty());
}

TEST_F(SizeModelTest, ResizeModeLinksThePairByTheSideTouchedLast)
{
    struct Case
    {
        // This picks which rule links the pair when Resize is switched on. True fits a 3:2 box
        // into both sides, false keeps the width and lets the height follow.
        bool widthLast;
        double width, height;
        // Just the side that moves is signalled: in the first row the height is already 1000, in
        // the second the width is already 6000.
        QString signal;
    } const cases[] = {
        {true, 1500.0, 1000.0, "W"},  // the largest 3:2 box inside 6000 x 1000
        {false, 6000.0, 4000.0, "H"}, // the height follows the width
    };
    for (Case const& c : cases)
    {
        AmplonSizeModel model;
        // Resize would link each side as it is set, so the unequal 6000 x 1000 can be built in
        // Stretch mode alone.
        model.SetMode(ImageResizeModes::Stretch, false);
        model.SetWidthPixels(false, 6000);
        model.SetHeightPixels(false, 1000);
        // Set after both sizes, because each setter records its own side as the one touched last.
        model.widthLastTouched = c.widthLast;
        Reasons signalled;
        Record(model, signalled);
        EXPECT_TRUE(model.SetMode(ImageResizeModes::Resize, false)) << c.widthLast;
        EXPECT_NEAR(model.WidthPixels(), c.width, 1e-9) << c.widthLast;
        EXPECT_NEAR(model.HeightPixels(), c.height, 1e-9) << c.widthLast;
        EXPECT_EQ(signalled, (Reasons{{c.signal, ValueUpdateTrigger::AspectLink}})) << c.widthLast;
    }
    AmplonSizeModel model;
    // The result tells whether a size moved, not whether the mode was taken: both calls answer
    // false, yet the mode ends up as Stretch.
    EXPECT_FALSE(model.SetMode(ImageResizeModes::CropAndResize, false));
    EXPECT_FALSE(model.SetMode(ImageResizeModes::Stretch, false));
    EXPECT_EQ(model.Mode(), ImageResizeModes::Stretch);
}

// In Resize mode the smallest output keeps the 3:2 proportions: a width
// of 1 pixel (raised to 4) gives 6 x 4, the shorter side at 4; so does a
// height of 1 and a switch into Resize from a free 4 x 1000. The side set
// is not signalled, the other one is, once.
TEST_F(SizeModelTest, TheSmallestOutputInResizeModeKeepsTheProportions)
{
    // A width of 5 is above the minimum and is changed all the same: its height would be 3.33, so
    // the height is lifted to 4 and the width follows to 6.
    struct Case
    {
        char const* what;
        bool heightSide;
        double value;
        QString signal;
    } const cases[] = {
        {"a width of 1 pixel", false, 1.0, "H"},
        {"a height of 1 pixel", true, 1.0, "W"},
        {"a width of 5 pixels", false, 5.0, "H"},
    };
    for (Case const& c : cases)
    {
        AmplonSizeModel model;
        Reasons signalled;
        Record(model, signalled);
        EXPECT_TRUE(c.heightSide ? model.SetHeightInUnits(false, c.value) : model.SetWidthInUnits(false, c.value))
            << c.what;
        EXPECT_NEAR(model.WidthPixels(), 6.0, 1e-9) << c.what;
        EXPECT_NEAR(model.HeightPixels(), 4.0, 1e-9) << c.what;
        // The side that was set moves too, from 1 to 6 in the first row, and still goes without a
        // signal.
        EXPECT_EQ(signalled, (Reasons{{c.signal, ValueUpdateTrigger::AspectLink}})) << c.what;
    }
    AmplonSizeModel model;
    model.SetMode(ImageResizeModes::Stretch, false);
    model.SetWidthPixels(false, 4);
    model.SetHeightPixels(false, 1000);
    // With the width touched last the pair is fitted into 4 x 1000. That gives 4 x 2.67, which is
    // below the minimum and is lifted to 6 x 4.
    model.widthLastTouched = true;
    Reasons signalled;
    Record(model, signalled);
    EXPECT_TRUE(model.SetMode(ImageResizeModes::Resize, false));
    EXPECT_NEAR(model.WidthPixels(), 6.0, 1e-9);
    EXPECT_NEAR(model.HeightPixels(), 4.0, 1e-9);
    // No side was set by the caller here and both moved, 4 to 6 and 1000 to 4, so both are
    // signalled.
    EXPECT_EQ(signalled, (Reasons{{"W", ValueUpdateTrigger::AspectLink}, {"H", ValueUpdateTrigger::AspectLink}}));
    // Free sides are each at least 4 pixels, no more.
    model.SetMode(ImageResizeModes::Stretch, false);
    model.SetWidthInUnits(false, 1);
    EXPECT_NEAR(model.WidthPixels(), 4.0, 1e-9);
    EXPECT_NEAR(model.HeightPixels(), 4.0, 1e-9);
}

TEST_F(SizeModelTest, AResolutionKeepsThePhysicalSizeOnlyWhenAsked)
{
    AmplonSizeModel model;
    model.SetUnits(ImageSize::InInches);
    Reasons signalled;
    Record(model, signalled);
    // True keeps the 10 x 6.667 inches, so half the resolution halves the pixels of both sides.
    EXPECT_TRUE(model.SetResolution(true, 150));
    EXPECT_NEAR(model.WidthPixels(), 1500.0, 1e-9);
    EXPECT_NEAR(model.HeightPixels(), 1000.0, 1e-9);
    // The reason differs from the one for the aspect link, so a listener can tell the two causes
    // apart.
    EXPECT_EQ(signalled, (Reasons{{"W", ValueUpdateTrigger::ResolutionChange}, {"H", ValueUpdateTrigger::ResolutionChange}}));

    signalled.clear();
    model.SetUnits(ImageSize::InPixels);
    // In pixels there is no physical size to keep: the resolution is stored and the sides neither
    // move nor signal.
    EXPECT_TRUE(model.SetResolution(true, 300));
    EXPECT_NEAR(model.WidthPixels(), 1500.0, 1e-9);
    EXPECT_TRUE(signalled.isEmpty());
    // False as the first argument stores the 150 as well, but the call then reports no change.
    EXPECT_FALSE(model.SetResolution(false, 150));
    EXPECT_NEAR(model.ResolutionPerInch(), 150.0, 1e-9);
    model.SetResolution(true, 0);
    EXPECT_NEAR(model.ResolutionPerInch(), 1.0, 1e-9);

    // Per inch whatever is shown, and the unit shown stays.
    model.SetResolutionUnits(ImageSize::PerCentimetre);
    // 254 per inch are shown as 254 / 2.54 = 100 per centimetre.
    model.SetResolutionPerInch(false, 254);
    EXPECT_NEAR(model.ResolutionInUnits(), 100.0, 1e-9);
    EXPECT_EQ(model.ResolutionUnits(), ImageSize::PerCentimetre);
}

TEST_F(SizeModelTest, ReReadsTheParametersWithTheImageStandingIn)
{
    struct Case
    {
        char const* what;
        // Height stands before width here and in the expected pair. A size of -1 means none is
        // given.
        double h, w, percentH;
        int unit;
        // Auto-rotate turns a request whose orientation differs from the source: 6000 high by 4000
        // wide becomes 4000 high by 6000 wide on the 3000 x 2000 photo.
        bool autoRotate;
        double height, width;
    } const cases[] = {
        {"image stands in", -1, -1, 0, ImageSize::InPixels, false, 2000, 3000},
        {"portrait request on a landscape source", 6000, 4000, 0, ImageSize::InPixels, true, 4000, 6000},
        {"kept as asked without auto-rotate", 6000, 4000, 0, ImageSize::InPixels, false, 6000, 4000},
        {"percent at the original is 100", 2000, 3000, 150, ImageSize::InPercent, false, 2000, 3000},
    };
    for (Case const& c : cases)
    {
        parameters()[keys::Height] = c.h;
        parameters()[keys::Width] = c.w;
        parameters()[keys::OriginalHeight] = -1;
        parameters()[keys::OriginalWidth] = -1;
        parameters()[keys::ResizeUnit] = c.unit;
        // The percentage does not override the size given in pixels: with 150 stored beside a
        // height of 2000, the height stays 2000 and is not raised to 3000.
        parameters()[keys::HeightPercentage] = c.percentH;
        parameters()[keys::WidthPercentage] = 100.0;
        parameters()[keys::AutoRotate] = c.autoRotate;
        // Stretch keeps the sides free; in Resize the row of 6000 high by 4000 wide would be
        // pulled back to 3:2.
        parameters()[keys::RetargetMethod] = ImageResizeModes::Stretch;
        AmplonSizeModel model;
        // Starts as the opposite of what is expected, so a call that left it untouched would be
        // noticed.
        bool noImage = true;
        EXPECT_TRUE(model.UpdateFromParameters(true, false, noImage)) << c.what;
        EXPECT_FALSE(noImage);
        EXPECT_NEAR(model.HeightPixels(), c.height, 1e-9) << c.what;
        EXPECT_NEAR(model.WidthPixels(), c.width, 1e-9) << c.what;
        // The parameters said -1, so the 2000 comes from the image.
        EXPECT_EQ(model.OriginalHeight(), 2000) << c.what;
        EXPECT_EQ(model.Mode(), ImageResizeModes::Stretch) << c.what;
    }
    // An unknown mode code from a file keeps the shown one.
    parameters()[keys::RetargetMethod] = 12345;
    AmplonSizeModel model;
    bool noImage = false;
    model.UpdateFromParameters(true, false, noImage);
    EXPECT_EQ(model.Mode(), ImageResizeModes::Resize);
}

// Parameters from a file or a host that no field could hold are held in
// the fields' ranges; nothing else in the model moves for them.
TEST_F(SizeModelTest, HostileParametersAreHeldInRange)
{
    // Far above the largest side, so the height is held at kLargest.
    parameters()[keys::Height] = 1e12;
    parameters()[keys::Width] = std::numeric_limits<double>::quiet_NaN(); // reads as missing: the image's
    parameters()[keys::OriginalHeight] = -1;
    // Not a unit code, so the model stays in pixels instead of taking it over.
    parameters()[keys::ResizeUnit] = 99;
    parameters()[keys::ResizedResolution] = -5.0;
    parameters()[keys::AutoRotate] = false;
    // In Resize the oversized height would drag the width along, and the 3000 expected below could
    // not show that each side is handled by itself.
    parameters()[keys::RetargetMethod] = ImageResizeModes::Stretch;
    AmplonSizeModel model;
    bool noImage = true;
    model.UpdateFromParameters(true, false, noImage);
    EXPECT_FALSE(noImage);
    EXPECT_EQ(model.HeightPixels(), ImageSize::kLargest);
    EXPECT_EQ(model.WidthPixels(), 3000.0);
    EXPECT_EQ(model.Units(), ImageSize::InPixels);
    EXPECT_EQ(model.ResolutionPerInch(), 1.0);
    EXPECT_TRUE(std::isfinite(model.MaximumSizeInUnits()));
    // A mode code of no meaning keeps the mode shown.
    parameters()[keys::RetargetMethod] = QStringLiteral("SSxx");
    model.UpdateFromParameters(true, false, noImage);
    // The mode shown now is Stretch from the read above, so the bad code neither changes it nor
    // falls back to Resize.
    EXPECT_EQ(model.Mode(), ImageResizeModes::Stretch);
}

TEST_F(SizeModelTest, WithoutAnImageNothingIsReRead)
{
    // An adapter without files: its filter has parameters but no image to take sizes from.
    StandaloneHostAdapter empty;
    std::unique_ptr<GeneralFilter> none(createGeneralFilter(&empty));
    // With the fixture's filter gone the model cannot fall back on the photo. TearDown resets the
    // same pointer again, which does nothing on an empty one.
    filter.reset();
    // One side without a size is enough to need the image. The read then stops as a whole, so the
    // width of 500 is not taken either and stays at 4.
    none->currentParameters[keys::Height] = -1.0;
    none->currentParameters[keys::Width] = 500.0;
    AmplonSizeModel model;
    EXPECT_EQ(model.HeightPixels(), 4.0); // no image: 4 x 4
    bool noImage = false;
    EXPECT_FALSE(model.UpdateFromParameters(true, false, noImage));
    EXPECT_TRUE(noImage);
    EXPECT_EQ(model.WidthPixels(), 4.0);
    // With both sizes given no image is needed, and the same call succeeds.
    none->currentParameters[keys::Height] = 400.0;
    EXPECT_TRUE(model.UpdateFromParameters(true, false, noImage));
    EXPECT_FALSE(noImage);
    none.reset();
}

// ---- The size panel, with its writes landing in the current parameters as
// the filter window stores them.

namespace {

// Puts a visible size panel on top of the model fixture and closes its loop: what the panel writes
// goes into the parameters it reads again later, and a log of it lets the tests check each write.
class SizeViewTest : public SizeModelTest
{
protected:
    void SetUp() override
    {
        // The filter and the photo must be in place before the panel is built further down, as the
        // panel reads from them.
        SizeModelTest::SetUp();
        // With -1 for both sizes the photo stands in, so the tests start from 3000 x 2000.
        parameters()[keys::Height] = -1.0;
        parameters()[keys::Width] = -1.0;
        parameters()[keys::OriginalHeight] = -1;
        parameters()[keys::OriginalWidth] = -1;
        parameters()[keys::ResizeUnit] = 0;
        parameters()[keys::AutoRotate] = true;
        parameters()[keys::RetargetMethod] = ImageResizeModes::Resize;
        view = std::make_unique<AmplonSizeView>();
        // Each write lands twice: in the log for the checks, and in the parameters so that a later
        // re-read finds it.
        QObject::connect(view.get(), &ParameterControl::ValueChanged,
                         [this](int key, QVariant const& value) { written[key] = value; parameters()[key] = value; });
        QObject::connect(view.get(), &AmplonSizeView::AddUndoStep, [this] { ++undoSteps; });
        // Undo steps are counted above and also listed here, because one test needs their order
        // relative to this signal.
        QObject::connect(view.get(), &AmplonSizeView::ValueChangedWasInconsequential,
                         [this] { order.append(QStringLiteral("inconsequential")); });
        QObject::connect(view.get(), &AmplonSizeView::AddUndoStep, [this] { order.append(QStringLiteral("undo")); });
        view->show();
        // The fields get their typed keys through focus, which needs the active window.
        QApplication::setActiveWindow(view.get());
        view->InitialImageLoaded();
        // Loading the image may write values and steps of its own; the logs start empty so that a
        // test sees just what it causes.
        written.clear();
        undoSteps = 0;
        order.clear();
    }
    void TearDown() override
    {
        // The panel goes first, while the filter and adapter it works on still exist.
        view.reset();
        SizeModelTest::TearDown();
    }
    // Replaces the whole text and finishes with Return. The size fields apply at each key, the
    // resolution field when the edit is finished, so this serves both.
    void Type(QLineEdit* field, QString const& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // A key that was not written reads as 0, so an expected value other than 0 also proves that
    // the write took place.
    double Written(int key) const { return written.value(key).toDouble(); }

    std::unique_ptr<AmplonSizeView> view;
    // Holds the last value for each key; earlier ones are overwritten.
    QMap<int, QVariant> written;
    int undoSteps = 0;
    QStringList order;
};

} // namespace

TEST_F(SizeViewTest, TypingAWidthLinksTheHeightAtEveryKeyWithAStepEach)
{
    EXPECT_EQ(view->widthField->text(), "3000");
    EXPECT_EQ(view->heightField->text(), "2000");
    view->widthField->setFocus();
    view->widthField->selectAll();
    // The height shown and the steps made after each key, before the edit
    // is finished.
    struct Key
    {
        char digit;
        // Null skips the check after the first key, where the width of 1 falls below the minimum.
        // After that the height is two thirds of the width typed so far: 15 gives 10, 150 gives
        // 100.
        char const* height;
    } const keysTyped[] = {{'1', nullptr}, {'5', "10"}, {'0', "100"}, {'0', "1000"}};
    int typed = 0;
    for (Key const& key : keysTyped)
    {
        QTest::keyClick(view->widthField, key.digit);
        ++typed;
        if (key.height)
        {
            EXPECT_EQ(view->heightField->text(), key.height) << typed;
        }
        // Each key is a step of its own, so four digits make four steps.
        EXPECT_EQ(undoSteps, typed);
    }
    EXPECT_EQ(view->widthField->text(), "1500");
    EXPECT_EQ(Written(keys::Width), 1500.0);
    // 1500 of the 3000 original pixels.
    EXPECT_EQ(Written(keys::WidthPercentage), 50.0);
    EXPECT_EQ(Written(keys::Height), 1000.0);
    EXPECT_EQ(Written(keys::HeightPercentage), 50.0);
    EXPECT_EQ(written.value(keys::WidthLastTouched), QVariant(true));
    // A size the user typed switches auto-rotate off; left on, a later re-read could turn the two
    // sides round.
    EXPECT_EQ(written.value(keys::AutoRotate), QVariant(false));
    EXPECT_TRUE(view->model().userChangedSize);
    EXPECT_EQ(view->model().WidthPixels(), 1500.0);
    // Finishing the edit changes nothing more.
    QTest::keyClick(view->widthField, Qt::Key_Return);
    QTest::keyClick(view->widthField, Qt::Key_Tab);
    EXPECT_EQ(undoSteps, 4);

    // A cleared field writes nothing; a digit typed then applies, clamped
    // to 4 pixels, and the field keeps the digit as typed.
    written.clear();
    view->heightField->setFocus();
    view->heightField->selectAll();
    QTest::keyClick(view->heightField, Qt::Key_Backspace);
    EXPECT_TRUE(written.isEmpty());
    // The field keeps the 2 while 4 is written. Replacing the text with 4 would spoil the entry
    // for someone on the way to 20.
    QTest::keyClick(view->heightField, '2');
    EXPECT_EQ(Written(keys::Height), 4.0);
    EXPECT_EQ(view->heightField->text(), "2");
    EXPECT_EQ(written.value(keys::WidthLastTouched), QVariant(false));
    QTest::keyClick(view->heightField, Qt::Key_Backspace);
    QTest::keyClick(view->heightField, '7');
    EXPECT_EQ(Written(keys::Height), 7.0);
}

TEST_F(SizeViewTest, AResolutionTypedDigitByDigitKeepsThePrintSize)
{
    // The combo box lists the units in the order of their codes, so a code serves as its index.
    // 3000 / 300 shows as 10.00, and 2000 / 300 as 6.67.
    view->unitCombo->setCurrentIndex(ImageSize::InInches);
    EXPECT_EQ(view->widthField->text(), "10.00");
    EXPECT_EQ(view->heightField->text(), "6.67");
    undoSteps = 0;
    written.clear();
    // Applied each keystroke, "2" would clamp the sides to 4 pixels and
    // lose the 10 x 6.67 inches for good.
    Type(view->resolutionField, QStringLiteral("240"));
    EXPECT_EQ(Written(keys::ResizedResolution), 240.0);
    // 10 * 240 = 2400 wide, and 1600 high from the exact 6.667 inches. Working from the rounded
    // 6.67 in the field would give 1600.8.
    EXPECT_NEAR(Written(keys::Width), 2400.0, 1e-6);
    EXPECT_NEAR(Written(keys::Height), 1600.0, 1e-6);
    EXPECT_EQ(view->widthField->text(), "10.00");
    // Three digits make one step, unlike in the size fields, because the value is applied when the
    // edit is finished.
    EXPECT_EQ(undoSteps, 1);
    EXPECT_TRUE(view->model().userChangedSize);
}

TEST_F(SizeViewTest, APresetKeepsPixelSizesInPixelsAndThePerCentimetreListWritesNothing)
{
    // Cleared first, so that the check below shows the preset leaves it alone; a typed resolution
    // that changes the pixels sets it.
    view->model().userChangedSize = false;
    view->resolutionPresets->setCurrentIndex(view->resolutionPresets->findText(QStringLiteral("240")));
    EXPECT_EQ(Written(keys::ResizedResolution), 240.0);
    // The panel shows pixels here, so a new resolution has no size to recompute and the width is
    // not written.
    EXPECT_FALSE(written.contains(keys::Width));
    EXPECT_EQ(view->model().WidthPixels(), 3000.0);
    EXPECT_FALSE(view->model().userChangedSize);
    EXPECT_EQ(undoSteps, 1);

    // Back to 300, so that the field has 300 / 2.54 = 118.1 to show once the unit changes.
    view->resolutionPresets->setCurrentIndex(view->resolutionPresets->findText(QStringLiteral("300")));
    written.clear();
    undoSteps = 0;
    view->resolutionUnitCombo->setCurrentIndex(ImageSize::PerCentimetre);
    QStringList shown;
    for (int i = 0; i < view->resolutionPresets->count(); ++i)
        shown << view->resolutionPresets->itemText(i);
    // These are entries of their own and not a conversion of each per-inch one: 240 / 2.54 would
    // be 94.5, which is not in the list.
    EXPECT_EQ(shown, QStringList({"28", "38", "59", "100", "118"}));
    EXPECT_EQ(view->resolutionField->text(), "118.1");
    // Another resolution unit changes what is displayed, not the setting, so there is nothing to
    // store and nothing to undo.
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(undoSteps, 0);
}

TEST_F(SizeViewTest, SwapIsOffInResizeModeAndResetWritesTheOriginalWithoutAStep)
{
    // Swapping 3000 x 2000 would give a portrait pair that the link to the 3:2 source does not
    // allow.
    EXPECT_FALSE(view->swapButton->isEnabled());
    EXPECT_FALSE(view->chainLabel->pixmap(Qt::ReturnByValue).isNull());
    view->UpdateMode(ImageResizeModes::Stretch);
    EXPECT_TRUE(view->swapButton->isEnabled());
    // The picture of the chain stands for the link, so it goes when the sides are free.
    EXPECT_TRUE(view->chainLabel->pixmap(Qt::ReturnByValue).isNull());

    // In Stretch the height stays at 2000, which gives the swap two clearly different sides.
    Type(view->widthField, QStringLiteral("6000"));
    undoSteps = 0;
    QTest::mouseClick(view->swapButton, Qt::LeftButton);
    EXPECT_EQ(Written(keys::Height), 6000.0);
    EXPECT_EQ(Written(keys::Width), 2000.0);
    // Auto-rotate would turn 6000 high by 2000 wide back on this landscape source, so the swap
    // switches it off.
    EXPECT_EQ(written.value(keys::AutoRotate), QVariant(false));
    EXPECT_EQ(view->heightField->text(), "6000");
    EXPECT_EQ(undoSteps, 0);

    QTest::mouseClick(view->resetButton, Qt::LeftButton);
    EXPECT_EQ(Written(keys::Height), 2000.0);
    EXPECT_EQ(Written(keys::Width), 3000.0);
    EXPECT_EQ(view->widthField->text(), "3000");
    EXPECT_EQ(undoSteps, 0);

    // Back to Resize: the pair is linked again.
    Type(view->heightField, QStringLiteral("1000"));
    // The height was touched last, so it follows the width: 3000 * 2 / 3 = 2000, and the 1000
    // typed is lost.
    view->UpdateMode(ImageResizeModes::Resize);
    EXPECT_FALSE(view->swapButton->isEnabled());
    EXPECT_EQ(view->widthField->text(), "3000");
    EXPECT_EQ(view->heightField->text(), "2000");
}

TEST_F(SizeViewTest, AReReadAfterUndoThatChangedTheSizeIsAStep)
{
    struct Case
    {
        int mode;
        double height, width;
        QString shownWidth;
        // A step appears when the re-read ends at other sizes than the parameters gave, whatever
        // the panel showed before. In the last row the width shown goes from 1500 to 3000, yet no
        // step is made, as the parameters already said 3000.
        QStringList order;
    } const cases[] = {
        // The image stands in for sizes of -1: a change.
        {ImageResizeModes::Stretch, -1.0, -1.0, "3000", {"undo", "inconsequential"}},
        // The link brings 3000 x 1000 to the source's 3:2.
        {ImageResizeModes::Resize, 1000.0, 3000.0, "1500", {"undo"}},
        // Nothing to change: no step.
        {ImageResizeModes::Stretch, 1000.0, 3000.0, "3000", {}},
    };
    for (Case const& c : cases)
    {
        // The panel's writes go back into the parameters, so each row has to set all three again.
        parameters()[keys::RetargetMethod] = c.mode;
        parameters()[keys::Height] = c.height;
        parameters()[keys::Width] = c.width;
        order.clear();
        written.clear();
        view->UpdateForUndo();
        EXPECT_EQ(order, c.order) << c.mode;
        // Written in the row without a step too.
        EXPECT_EQ(written.value(keys::SettingModified), QVariant(true));
        EXPECT_EQ(view->widthField->text(), c.shownWidth) << c.mode;
        // The image keeps its own original size.
        EXPECT_EQ(parameterAsInt(adapter->imageParameters(adapter->currentImageID()), keys::OriginalWidth), 3000);
    }
}

TEST_F(SizeViewTest, AFactorySettingKeepsTheShownResolutionAndThePrintSize)
{
    view->unitCombo->setCurrentIndex(ImageSize::InInches);
    Type(view->resolutionField, QStringLiteral("240"));
    ASSERT_EQ(view->model().ResolutionPerInch(), 240.0);
    // The setting: 3000 x 2000 pixels at 300 per inch, 10 x 6.67 inches.
    parameters()[keys::Height] = 2000.0;
    parameters()[keys::Width] = 3000.0;
    parameters()[keys::ResizedResolution] = 300.0;
    parameters()[keys::ResizeUnit] = ImageSize::InInches;
    written.clear();
    // The setting's 10 x 6.67 inches are kept and brought to the 240 per inch shown: 10 * 240 =
    // 2400 pixels.
    view->UpdateFromNewFactorySetting();
    EXPECT_EQ(view->model().ResolutionPerInch(), 240.0);
    EXPECT_EQ(Written(keys::ResizedResolution), 240.0);
    EXPECT_NEAR(view->model().WidthPixels(), 2400.0, 1e-6);
    EXPECT_EQ(view->widthField->text(), "10.00");
    // The setting's own 300 is remembered here, apart from the 240 in use.
    EXPECT_EQ(view->model().storedResolution, 300.0);
    // Typing 240 had set this flag; taking a factory setting clears it.
    EXPECT_FALSE(view->model().userChangedSize);

    // A user setting takes its own resolution.
    parameters()[keys::ResizedResolution] = 300.0;
    // The 300 had to be put back first, because the factory read wrote 240 over it in the
    // parameters.
    view->UpdateFromNewUserSetting();
    EXPECT_EQ(view->model().ResolutionPerInch(), 300.0);
}

TEST_F(SizeViewTest, DecimalsTakeAPointUnderAGermanDesktopAndFieldsHaveTheirLengths)
{
    // A QLocale made without arguments is the current default, kept here to be restored below.
    QLocale const before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    view->unitCombo->setCurrentIndex(ImageSize::InInches); // new validators, made now
    Type(view->widthField, QStringLiteral("12.5"));
    // The text stays as typed and is not padded to 12.50.
    EXPECT_EQ(view->widthField->text(), "12.5");
    EXPECT_NEAR(Written(keys::Width), 3750.0, 1e-6);
    // The comma is dropped by the key filter, never read as a point.
    Type(view->widthField, QStringLiteral("7,5"));
    // Without its comma the text reads 75, and 75 * 300 = 22500; read as 7.5 it would be 2250.
    EXPECT_NEAR(Written(keys::Width), 22500.0, 1e-6);
    QLocale::setDefault(before);
    // Six characters hold the largest side, 300000, and the five below hold a resolution such as
    // 118.1.
    EXPECT_EQ(view->widthField->maxLength(), 6);
    EXPECT_EQ(view->heightField->maxLength(), 6);
    EXPECT_EQ(view->resolutionField->maxLength(), 5);
    // Six digits and a resolution of five characters show whole in the
    // desktop's font: "118.1" after choosing pixels/cm with the keyboard.
    view->resolutionUnitCombo->setFocus();
    // One step down moves from pixels per inch to pixels per centimetre.
    QTest::keyClick(view->resolutionUnitCombo, Qt::Key_Down);
    EXPECT_EQ(view->resolutionField->text(), "118.1");
    // The text has to fit between the two frame edges with 4 pixels to spare; otherwise the field
    // would scroll and cut off digits.
    auto shows = [](QLineEdit const* field, QString const& text) {
        int const frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
        return field->fontMetrics().horizontalAdvance(text) <= field->width() - 2 * frame - 4;
    };
    EXPECT_TRUE(shows(view->resolutionField, view->resolutionField->text()));
    for (QLineEdit const* side : {view->widthField, view->heightField})
    {
        EXPECT_TRUE(shows(side, QStringLiteral("300000"))) << side->width();
        EXPECT_GE(side->width(), 56);
    }
    // A whole resolution loses its decimals, others keep one; pixels are rounded to whole numbers.
    EXPECT_EQ(AmplonSizeView::FormatResolution(300.0), "300");
    EXPECT_EQ(AmplonSizeView::FormatResolution(300.0 / 2.54), "118.1");
    EXPECT_EQ(AmplonSizeView::FormatSize(ImageSize::InPercent, 150.0), "150.0");
    EXPECT_EQ(AmplonSizeView::FormatSize(ImageSize::InPixels, 1499.6), "1500");
}

TEST_F(SizeViewTest, TheFieldsHaveTheirFixedWidthsWhereTheFontLetsThem)
{
    // Under the desktop's font each is fixed, never narrower.
    for (QWidget const* w : std::initializer_list<QWidget const*>{view->widthField, view->heightField,
                                                                 view->resolutionField, view->resolutionPresets})
        EXPECT_EQ(w->minimumWidth(), w->maximumWidth()) << w->objectName().toStdString();
    // A lower bound, because a larger desktop font may widen the field.
    EXPECT_GE(view->resolutionField->width(), 35);
    EXPECT_GE(view->resolutionPresets->width(), 62);
    // A font small enough gives the widths as they are meant.
    QFont const before = QApplication::font();
    QFont small = before;
    small.setPixelSize(5);
    // The small font is in force just while the panel is built. The checks after the restore still
    // find the small widths, which holds because the widths are fixed during construction.
    // Restoring at once keeps the font from reaching later tests.
    QApplication::setFont(small);
    AmplonSizeView tiny;
    QApplication::setFont(before);
    EXPECT_EQ(tiny.widthField->width(), 56);
    EXPECT_EQ(tiny.heightField->width(), 56);
    EXPECT_EQ(tiny.resolutionField->width(), 35);
    // 62 where the style's arrow and frame leave the field its 35.
    QStyleOptionComboBox option;
    // initFrom fills in what a plain widget has; that the box is editable and framed must be set
    // by hand, or the style would measure another kind of combo box.
    option.initFrom(tiny.resolutionPresets);
    option.editable = true;
    option.frame = true;
    // Asks the style how wide a combo box gets around 35 pixels of content; the surplus is the
    // room for arrow and frame.
    int const around =
        tiny.style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(35, 10), tiny.resolutionPresets).width() - 35;
    // With 20 pixels around the content the width stays 62; with 30 it grows to 65, so that the
    // field inside keeps its 35.
    EXPECT_EQ(tiny.resolutionPresets->width(), std::max(62, 35 + around)) << around;
}

TEST_F(SizeViewTest, TheChainAndTheButtonsShowTheirPictures)
{
    // A resource that is not built in gives a null pixmap and no error, so it has to be asked for.
    for (char const* name : {":/icons/chain", ":/icons/broken-chain", ":/icons/Flip-Button", ":/icons/Reset-Button"})
        EXPECT_FALSE(QPixmap(QString::fromLatin1(name)).isNull()) << name;
    // Both pictures are brought to one format, as QImage compares formats as well as pixels.
    QImage const chain = QPixmap(QStringLiteral(":/icons/chain")).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(view->chainLabel->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32), chain);
    // Each button's icon at its picture's own size.
    EXPECT_EQ(view->swapButton->iconSize(), QPixmap(QStringLiteral(":/icons/Flip-Button")).size());
    EXPECT_EQ(view->resetButton->iconSize(), QPixmap(QStringLiteral(":/icons/Reset-Button")).size());
    QImage const flip = QPixmap(QStringLiteral(":/icons/Flip-Button")).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(view->swapButton->icon().pixmap(view->swapButton->iconSize()).toImage().convertToFormat(
                  QImage::Format_ARGB32),
              flip);
    EXPECT_EQ(view->swapButton->size(), QSize(45, 45));
}
