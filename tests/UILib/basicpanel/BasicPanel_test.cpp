// The basic panel over a real item model and a recording editing window:
// the engine-generation swap, kelvin white balance and its presets, the
// keyboard, the slider range, the Auto options and the camera profiles with
// a real preset manager on temporary folders.
#include "BFRollUpControl.h"
#include "BFRollUpMonitor.h"
#include "BasicPanel.h"
#include "BasicPanelFocusRing.h"
#include "CameraProfileFiles.h"
#include "DCPPreset.h"
#include "DCPPresetManager.h"
#include "ExtendedMessageBox.h"
#include "DcpFile.h"
#include "DngCameraProfile.h"
#include "DngTemperature.h"
#include "EditParameterTable.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "HoverMenu.h"
#include "ImageMediaItem.h"
#include "KelvinWhiteBalance.h"
#include "LvMessageBox.h"
#include "ImageIO2.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "PixelPickHandler.h"
#include "PreviewItem.h"
#include "RequestServer.h"
#include "TempTintUtils.h"
#include "TestCameraProfiles.h"
#include "ThumbnailModel.h"
#include "MediaItemPropertyID.h"
#include "ParameterControlSignaller.h"
#include "Picklist.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "SimpleMediaItemsModel.h"
#include "SliderControl.h"
#include "TestItems.h"
#include "ToolButtonControl.h"
#include "UiInput.h"
#include "ClickableLabel.h"
#include "CustomSlider.h"
#include "SliderEditBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using ValueList = QList<QPair<int, QVariant> >;

// A key from text known only at run time, as fourCharCode makes it.
int code(const char* text)
{
    // Takes exactly four bytes, so the text must hold at least four characters, and packs them
    // with the first in the highest byte: "CFte" is 0x43, 0x46, 0x74, 0x65 and gives 0x43467465.
    // Going through uchar keeps a byte above 127 from being sign-extended over its neighbours, and
    // unsigned keeps the shift by 24 well defined.
    const QByteArray bytes(text, 4);
    return int((unsigned(uchar(bytes[0])) << 24) | (unsigned(uchar(bytes[1])) << 16) | (unsigned(uchar(bytes[2])) << 8)
               | unsigned(uchar(bytes[3])));
}

// The editing window as the panel sees it, recording what it is asked.
class RecordingWindow : public EditWindowServices
{
public:
    // The list grows in the order of registration while the panel is built; signallerFor and the
    // reset test walk through it.
    void registerParameterControl(ParameterControl* control, bool) override { registered << control; }
    // The three preview calls and the notices go into one list, so a test can compare their order
    // as well as their number.
    void beginParameterPreview() override { calls << QStringLiteral("begin"); }
    void endParameterPreview() override { calls << QStringLiteral("end"); }
    void acceptParameterPreview() override { calls << QStringLiteral("accept"); }
    MediaParams currentParameters() const override { return MediaParams(); }
    void showUIActionNotification(const QString& text, int milliseconds) override
    {
        calls << QStringLiteral("notice %1 %2").arg(text).arg(milliseconds);
    }
    DCPPresetManager* dcpPresetManager() const override { return profiles; }
    PixelPickHandler* pixelPickHandler() const override { return picker; }
    // The answer follows the std::function: assigning one to browser is what makes the window
    // offer the profile browser, and an empty one withdraws the offer.
    bool offersCameraProfileBrowser() const override { return bool(browser); }
    int browseCameraProfiles(const ImageMediaItem& image, QWidget*, QUuid& chosen, bool& importRequested) override
    {
        calls << QStringLiteral("browse %1").arg(image.fileName());
        // Without a browser the result is -1, which is neither QDialog::Accepted (1) nor
        // QDialog::Rejected (0).
        return browser ? browser(chosen, importRequested) : -1;
    }

    // Finds the first registered signaller that lists the key among its parameter keys, or null.
    // The tests push values into the panel through this object and watch its undo steps, so the
    // panel must have been built before this is called.
    ParameterControlSignaller* signallerFor(int key) const
    {
        for (ParameterControl* control : registered)
            if (auto* signaller = qobject_cast<ParameterControlSignaller*>(control))
                if (signaller->GetParameterKeys().contains(key))
                    return signaller;
        return nullptr;
    }

    // Borrowed pointers that are added and not taken out again. Look them up only while the panel
    // that registered them is alive.
    QList<ParameterControl*> registered;
    QStringList calls;
    DCPPresetManager* profiles = nullptr;
    PixelPickHandler* picker = nullptr;
    // Answers as the camera-profile browser would; none while empty.
    std::function<int(QUuid&, bool&)> browser;
    // Answers as the review of several profile files would; none while empty.
    bool offersProfileImportReview() const override { return bool(review); }
    bool reviewProfileImports(const QStringList& categories, const QStringList& paths, QWidget*,
                              ProfileImportReview& answer) override
    {
        // The paths are recorded before the review runs, so a refused review can still be
        // inspected. The test for an empty function comes first in the return, since calling an
        // empty std::function throws.
        reviewed << paths;
        return review && review(categories, paths, answer);
    }
    std::function<bool(const QStringList&, const QStringList&, ProfileImportReview&)> review;
    QList<QStringList> reviewed;
};

// A render server that keeps what it is asked and answers nothing itself.
class HeldRequests : public RequestServer
{
public:
    bool submitRequest(const std::shared_ptr<ImageMediaItem>&, const DisplayParams&, MediaCacheRequest&,
                       RequestClient*, const QVariant& identifier, std::shared_ptr<ProgressAbortDelegate>) override
    {
        // Accepting the request and keeping its identifier leaves the timing to the test: it hands
        // a result to the client itself, naming one of these identifiers, and nothing arrives
        // before that.
        ids << identifier;
        return true;
    }
    void clientDestroyed(RequestClient*) override {}
    void cancelRequests(RequestClient*) override {}
    void removeQueuedRequests(RequestClient*) override {}
    void cancelRequest(RequestClient*, const QVariant&) override {}
    void cancelRequestsExcept(RequestClient*, const QList<QVariant>&) override {}
    bool isRequestPending(RequestClient*, const QVariant&) override { return false; }
    void prioritizeRequest(RequestClient*, const QVariant&) override {}
    QList<QVariant> ids;
};

// An 8-bit sRGB buffer of one colour.
BFImageBufferPtr flatBuffer(int w, int h, QRgb colour)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.colorSpace = ColorManager::kSRGB;
    auto buffer = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, w, h), 1);
    // Filling the QImage colours the buffer itself, because the image is a view of the buffer's
    // pixels. Every pixel gets the same value, so a pick gives the same colour wherever it lands.
    ImageIO2::toQImage(buffer)->fill(colour);  // the same memory
    return buffer;
}

// A raw shot with the identity camera, of an engine that takes its as-shot
// white from the camera profiles: D65's.
WhiteBalance rawUnderTheProfiles(ImageMediaItem& item)
{
    shotWithTheIdentityCamera(item);
    MediaParams edit = item.params();
    // Version 4 replaces the 3 that addItem gave the image. With it the as-shot white depends on
    // the camera profiles, which is what the loading tests need.
    edit.setValue(fourCharCode("DPve"), 4);
    item.setParams(edit);
    // From XYZ to xy chromaticity: each component is divided by the sum, here 3.0393, giving x =
    // 0.3127 and y = 0.3290. The conversion then turns the pair into the temperature and tint that
    // the kelvin sliders are expected to show.
    const double sum = 0.95047 + 1.0 + 1.08883;
    WhiteBalance d65;
    DngTemperature::xyToTemperatureTint(0.95047 / sum, 1.0 / sum, d65.temperature, d65.tint);
    return d65;
}

StatefulDoubleVector2 whiteOf(double temperature, double tint)
{
    StatefulDoubleVector2 white;
    DngTemperature::xyToTemperatureTint(0.3, 0.3, white.x, white.y); // any values: overwritten
    DngTemperature::temperatureTintToXY(temperature, tint, white.x, white.y);
    // The state marks the vector as set. The images given a default-constructed vector instead are
    // the ones without a usable white point.
    white.state = 1;
    return white;
}

class BasicPanelTest : public ::testing::Test
{
protected:
    // The parameter table is shared by the whole process, so it is filled once before the first
    // test rather than once per test.
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        // Settings outlive a single test. They are cleared before the panel exists, so it cannot
        // start from an earlier test's recent profiles or options.
        SharedSettings().clear();
        // The monitor has to exist before a panel is built, and TearDown destroys it only after
        // the panel has gone.
        BFRollUpMonitor::create(nullptr);
        ASSERT_TRUE(folders_.isValid());
        // User and factory profiles get separate folders below one temporary directory, so a path
        // that climbs out of the user folder still ends inside the temporary one.
        profiles_.load(false, folders_.filePath(QStringLiteral("user")), folders_.filePath(QStringLiteral("factory")));
        window_.profiles = &profiles_;
        // A raw shot at 5000 K, a raw without a usable white point, a JPEG.
        addItem("a.CR2", whiteOf(5000, 0), "Canon EOS R5");
        addItem("b.CR2", StatefulDoubleVector2(), "Canon EOS R5");
        addItem("c.jpg", StatefulDoubleVector2(), "");
        // The fourth image, a DNG from another camera at 6000 K. The tests address the images by
        // position: 0 is the raw at 5000 K, 1 the raw without a white point, 2 the JPEG and 3 this
        // one.
        addItem("d.dng", whiteOf(6000, 5), "Other Camera");
    }

    void TearDown() override
    {
        // The order matters: the panel goes while the monitor and the window it was built with
        // still exist.
        panel_.reset();
        BFRollUpMonitor::destroy();
    }

    void addItem(const char* name, const StatefulDoubleVector2& white, const char* camera)
    {
        auto item = makeItem(QStringLiteral("/panel/"), QLatin1String(name));
        item->setFilled(true);
        MediaParams edit;
        // Engine version 3 is the starting point of every image; tests that need another
        // generation overwrite it later.
        edit.setValue(fourCharCode("DPve"), 3);
        item->setParams(edit);
        item->setProperty(MPR_WhitePoint, white.toVariant());
        item->setProperty(MPR_CameraModel, QString::fromLatin1(camera));
        // Added to the list and to the model together, so that a row of the model and an index
        // into items_ mean the same image.
        items_ << item;
        model_.appendMediaItem(item);
    }

    // Builds the panel on the first call and returns the same one afterwards. A test can therefore
    // change settings or images before the panel sees them, and resetting panel_ makes the next
    // call build a fresh one.
    BasicPanel* panel()
    {
        if (!panel_)
            panel_ = std::make_unique<BasicPanel>(&window_, &model_, nullptr, nullptr);
        return panel_.get();
    }

    void makeCurrent(int row, QList<int> selected = {})
    {
        // The panel is created before the selection moves, so that it is there to receive the
        // change.
        panel();
        // Without a list, the current row is the whole selection. With one, the listed rows are
        // selected and the current row is set on its own.
        if (selected.isEmpty())
            selected << row;
        QItemSelection selection;
        for (int r : selected)
            selection.select(model_.index(r, 0), model_.index(r, 0));
        // The selection is replaced first and the current index set afterwards with NoUpdate.
        // Setting the current index with a selecting flag would reduce a multiple selection, and
        // with it the set of images an edit applies to.
        model_.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        model_.selectionModel()->setCurrentIndex(model_.index(row, 0), QItemSelectionModel::NoUpdate);
    }

    // The current item changes and comes back, so the eyedropper renders anew.
    void selectionHop()
    {
        makeCurrent(0);
        makeCurrent(2);
    }

    QVariant stored(int row, const char* key) const { return items_.at(row)->params().value(code(key)); }

    // The keys of the sliders a user sees with this label.
    QList<int> shownKeys(const QString& label)
    {
        // Sliders of several engine generations share a label, so the keys tell which of them is
        // in view. isVisibleTo asks whether a slider would show if the panel did, which works
        // although most tests do not show the panel.
        QList<int> keys;
        for (SliderControl* slider : panel()->findChildren<SliderControl*>())
            if (slider->labelText() == label && slider->isVisibleTo(panel()))
                keys << slider->GetParameterKeys().value(0);
        return keys;
    }

    // The members are ordered by use: the folders come first and the panel last, so destruction in
    // reverse order takes the panel away before the window, the model, the images and the profiles
    // it works with.
    QTemporaryDir folders_;
    DCPPresetManager profiles_;
    RecordingWindow window_;
    SimpleMediaItemsModel model_;
    QList<std::shared_ptr<ImageMediaItem> > items_;
    std::unique_ptr<BasicPanel> panel_;
};

TEST_F(BasicPanelTest, PushingTheEngineVersionShowsThatGenerationsSliders)
{
    makeCurrent(2);
    const struct
    {
        // A version and the one key expected behind each label. The generations do not change
        // together: from 1 to 2 Highlights moves from CFch to DPhb while Whites stays at CFbw, and
        // at 5 both are new and the haze and contrast rows appear.
        int version;
        QList<int> highlights, whites;
        bool hazeShown;
    } cases[] = {
        { 1, { fourCharCode("CFch") }, { fourCharCode("CFbw") }, false },
        { 2, { fourCharCode("DPhb") }, { fourCharCode("CFbw") }, false },
        { 2, { fourCharCode("DPhb") }, { fourCharCode("CFbw") }, false }, // the same again: nothing changes
        { 5, { fourCharCode("20hi") }, { fourCharCode("20wh") }, true },
    };
    // Checked before anything is pushed: the images start at version 3, which already shows the
    // newest Highlights slider.
    EXPECT_EQ(shownKeys(QStringLiteral("Highlights")), QList<int>{ fourCharCode("20hi") });
    for (const auto& c : cases) {
        MediaParams edit;
        edit.setValue(fourCharCode("DPve"), c.version);
        // The image's own edit and the pushed value are kept in step, so the panel finds the same
        // version whichever of the two it reads.
        items_.at(2)->setParams(edit);
        window_.signallerFor(fourCharCode("DPve"))->SetValueWithKey(fourCharCode("DPve"), c.version);
        EXPECT_EQ(panel()->processEngineVersion(), c.version);
        EXPECT_EQ(shownKeys(QStringLiteral("Highlights")), c.highlights) << c.version;
        EXPECT_EQ(shownKeys(QStringLiteral("Whites")), c.whites) << c.version;
        // The count is compared as well as the presence, so a label that showed up twice would
        // fail.
        EXPECT_EQ(shownKeys(QStringLiteral("Haze Level")).size(), c.hazeShown ? 1 : 0) << c.version;
        EXPECT_EQ(shownKeys(QStringLiteral("Dyn Contrast")).size(), c.hazeShown ? 1 : 0) << c.version;
    }
}

// A raw shot of an engine that takes its as-shot white from the camera
// profiles shows the kelvin controls disabled while they load, and the
// interface thread neither waits for the load nor runs it; loaded, the
// controls show the shot's white, D65's through an identity camera, unless
// another image became current meanwhile.
TEST_F(BasicPanelTest, TheAsShotWhiteUnderTheCameraProfileComesWithoutWaitingForTheirLoad)
{
    const WhiteBalance d65 = rawUnderTheProfiles(*items_[0]);
    BasicPanel* basic = panel();
    makeCurrent(3);
    // The temperature of the DNG, taken while it is current. In the round that leaves the raw
    // image, this value has to survive the late arrival of the other image's white.
    const int otherTemperature = basic->kelvinTemperatureSlider()->currentValue();

    for (const bool stays : { false, true }) {
        SCOPED_TRACE(stays ? "the image stays current" : "another image becomes current");
        // A new set of held profiles for each round, so the second one starts unloaded again
        // instead of profiting from the first.
        LoadingProfiles profiles;
        ASSERT_FALSE(profiles.cameras.isLoaded());
        // Leaving and coming back while the load is held makes the raw image ask for its white
        // more than once; the controls must still end up waiting.
        for (int row : { 0, 3, 0 })
            makeCurrent(row);
        // The kelvin mode does not depend on the white being known: the rows are already switched
        // and merely disabled.
        EXPECT_TRUE(basic->isKelvinMode());
        EXPECT_FALSE(basic->kelvinTemperatureSlider()->isEnabled());
        EXPECT_FALSE(basic->kelvinTintSlider()->isEnabled());
        EXPECT_FALSE(basic->whiteBalanceMenuButton()->isEnabled());
        if (!stays)
            makeCurrent(3);
        // The watchdog lets the load go if somebody blocks on it. Without this check, a panel that
        // waited for the load would still pass, merely late.
        EXPECT_FALSE(profiles.held.releasedByWatchdog());
        EXPECT_FALSE(profiles.cameras.isLoaded()) << "the interface thread loaded the profiles";

        profiles.held.release();
        if (stays) {
            // qWaitFor keeps the event loop running, without which the finished load could not be
            // handed back to the interface thread.
            EXPECT_TRUE(QTest::qWaitFor([&] { return basic->kelvinTemperatureSlider()->isEnabled(); }, 10000));
            EXPECT_EQ(basic->kelvinTemperatureSlider()->currentValue(), KelvinWhiteBalance::rounded(d65.temperature));
            EXPECT_EQ(basic->kelvinTintSlider()->currentValue(), KelvinWhiteBalance::rounded(d65.tint));
            EXPECT_TRUE(basic->whiteBalanceMenuButton()->isEnabled());
        } else {
            // Nothing visible changes in this round, so there is no condition on the panel to wait
            // for. The load, the thread pool and the event queue are drained one after the other;
            // a result that wrongly reached the sliders would have done so by then.
            ASSERT_TRUE(QTest::qWaitFor([&] { return profiles.cameras.isLoaded(); }, 10000));
            QThreadPool::globalInstance()->waitForDone(10000);
            QCoreApplication::processEvents();
            EXPECT_EQ(basic->kelvinTemperatureSlider()->currentValue(), otherTemperature);
            EXPECT_TRUE(basic->kelvinTemperatureSlider()->isEnabled());
        }
    }
}

// A kelvin change of a selection holding a raw whose as-shot white needs the
// camera profiles, asked while they load, waits for them, the interface
// thread never: once loaded it comes whole, each raw from its own white,
// and its undo steps after it.
TEST_F(BasicPanelTest, AKelvinChangeOfASelectionWaitingForTheProfilesComesWholeOnceLoaded)
{
    // The second raw gets its white from the profiles and the first has its own at 5000 K, so the
    // selection mixes a white known at once with one that has to be waited for.
    const WhiteBalance d65 = rawUnderTheProfiles(*items_[1]);
    LoadingProfiles profiles;
    // The raw shot at 5000 K current, its white known at once.
    makeCurrent(0, { 0, 1 });
    SliderControl* kelvin = panel()->kelvinTemperatureSlider();
    ASSERT_TRUE(kelvin->isEnabled());
    // Attached before the first step, so that an undo step added too early would be counted.
    QSignalSpy undo(window_.signallerFor(fourCharCode("CFte")), &ParameterControlSignaller::AddUndoStep);
    for (int step = 0; step < 5; ++step)
        kelvin->shortcutStepUp(); // 100 K each
    EXPECT_FALSE(profiles.cameras.isLoaded()) << "the interface thread loaded the profiles";
    // The current image's white is known, yet its part is held back as well: the selection changes
    // as a whole or not at all. An unwritten key reads as 0.0 here.
    EXPECT_DOUBLE_EQ(stored(0, "CFte").toDouble(), 0.0) << "part of the change came before the whites";
    EXPECT_EQ(undo.count(), 0) << "an undo step before its change";

    profiles.held.release();
    // The five steps are not merged while they wait: five undo steps are expected once the
    // profiles are there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo.count() == 5; }, 10000));
    EXPECT_FALSE(profiles.held.releasedByWatchdog());
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Temperature;+500;5500"));
    // The image stores a relative slider value and not kelvins. Applying it to the as-shot white,
    // 5000 K, gives back the temperature that was reached; the allowance of 2 K covers the
    // conversion there and back.
    const WhiteBalance current = KelvinWhiteBalance::applyRelative(WhiteBalance { 5000, 0 },
                                                                   stored(0, "CFte").toDouble(), 0.0);
    EXPECT_NEAR(current.temperature, 5500, 2);
    // The second raw starts from D65 and ends at 5500 K as well. What the selection has in common
    // is the temperature reached, so the relative values stored in the two images differ.
    const WhiteBalance other = KelvinWhiteBalance::applyRelative(
        d65, stored(1, "CFte").toDouble(), stored(1, "CFti").toDouble());
    EXPECT_NEAR(other.temperature, 5500, 2);
}

TEST_F(BasicPanelTest, RawImagesShowKelvinAndAWhitePointThatIsNotSetDisablesItAll)
{
    makeCurrent(0);
    BasicPanel* basic = panel();
    ASSERT_TRUE(basic->isKelvinMode());
    // The relative slider makes room for the kelvin one. Both exist all the time, and the mode
    // decides which is hidden.
    EXPECT_TRUE(basic->sliderForKey(fourCharCode("CFte"))->isHidden());
    EXPECT_FALSE(basic->kelvinTemperatureSlider()->isHidden());
    int row = 0, column = 0, rows = 0, columns = 0;
    QGridLayout* grid = basic->whiteBalanceGrid();
    // Delivers row, column, row span and column span of a grid item. In kelvin mode the preset
    // menu button takes row 0 and the eyedropper row 1, one row each; for the JPEG the menu is
    // hidden and the eyedropper starts at row 0 and spans both.
    grid->getItemPosition(grid->indexOf(basic->whiteBalanceMenuButton()), &row, &column, &rows, &columns);
    EXPECT_EQ(row, 0);
    grid->getItemPosition(grid->indexOf(basic->whiteBalanceButton()), &row, &column, &rows, &columns);
    EXPECT_EQ(QList<int>({ row, rows }), QList<int>({ 1, 1 }));
    EXPECT_EQ(basic->kelvinTemperatureSlider()->currentValue(), 5000);
    EXPECT_TRUE(basic->whiteBalanceMenuButton()->isEnabled());

    makeCurrent(1);
    // Without an as-shot white there is nothing a relative value could be counted from, so the
    // sliders and the preset menu are disabled.
    EXPECT_FALSE(basic->kelvinTemperatureSlider()->isEnabled());
    EXPECT_FALSE(basic->kelvinTintSlider()->isEnabled());
    EXPECT_FALSE(basic->whiteBalanceMenuButton()->isEnabled());

    makeCurrent(2);
    EXPECT_FALSE(basic->isKelvinMode());
    EXPECT_TRUE(basic->whiteBalanceMenuButton()->isHidden());
    grid->getItemPosition(grid->indexOf(basic->whiteBalanceButton()), &row, &column, &rows, &columns);
    EXPECT_EQ(QList<int>({ row, rows }), QList<int>({ 0, 2 }));
    // The eyedropper picks on every kind of file.
    EXPECT_TRUE(basic->whiteBalanceButton()->isEnabled());
}

TEST_F(BasicPanelTest, APresetIsPreviewedByHoveringAndKeptOnlyWhenChosen)
{
    // A good raw, a raw without white point and a JPEG selected, the good
    // raw current.
    makeCurrent(0, { 0, 1, 2 });
    HoverMenu* menu = panel()->whiteBalancePresetMenu();
    const QList<QAction*> presets = menu->actions();
    // Eight entries, addressed by position from here on: the last one is Custom, and the one at
    // index 4 later names itself Tungsten in the undo step.
    ASSERT_EQ(presets.size(), 8);
    QSignalSpy undo(window_.signallerFor(fourCharCode("CFte")), &ParameterControlSignaller::AddUndoStep);

    // The menu is not really opened. Its signals are emitted by hand in the order in which a user
    // would cause them: about to show, hovering begins, an entry is hovered, hovering ends.
    emit menu->aboutToShow();
    EXPECT_TRUE(presets.first()->isChecked());
    emit menu->hoveringChanged(true);
    emit menu->hovered(presets.at(1)); // Daylight
    // Hovering already writes into the image, so the preview is a real edit that has to be taken
    // back or accepted.
    EXPECT_TRUE(stored(0, "CFte").isValid());
    // Nothing written into the raw without a white point, so no value that
    // is not a number either.
    EXPECT_DOUBLE_EQ(stored(1, "CFte").toDouble(), 0.0);
    // The JPEG takes the current image's sliders.
    EXPECT_EQ(stored(2, "CFte"), stored(0, "CFte"));
    emit menu->hovered(presets.last()); // Custom: the image's own again
    emit menu->hoveringChanged(false);
    // Leaving without a choice ends the preview rather than accepting it, and no undo step
    // remains.
    EXPECT_EQ(window_.calls, QStringList({ "begin", "end" }));
    EXPECT_EQ(undo.count(), 0);

    window_.calls.clear();
    emit menu->aboutToShow();
    emit menu->hoveringChanged(true);
    emit menu->hovered(presets.at(4));
    // Triggered comes before the end of hovering. The choice accepts the preview, and the hovering
    // that ends afterwards must not add an "end" that would throw it away.
    emit menu->triggered(presets.at(4));
    emit menu->hoveringChanged(false);
    EXPECT_EQ(window_.calls, QStringList({ "begin", "accept" }));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("White Balance Tungsten"));
    // The stored temperature and tint are relative to the as-shot 5000 K; applied to it, they have
    // to arrive at the 2850 K of the chosen preset with a neutral tint.
    const WhiteBalance reached = KelvinWhiteBalance::applyRelative(
        WhiteBalance { 5000, 0 }, stored(0, "CFte").toDouble(), stored(0, "CFti").toDouble());
    EXPECT_NEAR(reached.temperature, 2850, 2);
    EXPECT_NEAR(reached.tint, 0, 0.5);
}

TEST_F(BasicPanelTest, KelvinStepsWriteTheImageAndNameTheChangeInTheUndoStep)
{
    makeCurrent(0);
    SliderControl* kelvin = panel()->kelvinTemperatureSlider();
    QSignalSpy undo(window_.signallerFor(fourCharCode("CFte")), &ParameterControlSignaller::AddUndoStep);
    // Stepping by shortcut makes an undo step each time, and the text of the last one gives the
    // total change from as shot, not the last 100 K.
    for (int step = 0; step < 5; ++step)
        kelvin->shortcutStepUp(); // 100 K each
    ASSERT_EQ(undo.count(), 5);
    // 5000 K as shot, 5500 K now: "Temperature;+500;5500".
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Temperature;+500;5500"));
    const WhiteBalance reached
        = KelvinWhiteBalance::applyRelative(WhiteBalance { 5000, 0 }, stored(0, "CFte").toDouble(), 0.0);
    EXPECT_NEAR(reached.temperature, 5500, 2);
    // A change of temperature alone must leave the tint alone: its key may be unwritten or zero.
    EXPECT_FALSE(stored(0, "CFti").isValid() && stored(0, "CFti").toDouble() != 0.0);

    // A reset of the kelvin slider asks for as shot through the signaller.
    QSignalSpy changed(window_.signallerFor(fourCharCode("CFte")), &ParameterControl::ValueChanged);
    kelvin->ResetToDefaults();
    // The reset of the absolute slider comes out of the signaller as a relative value: key CFte at
    // 0.0, which means as shot.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), fourCharCode("CFte"));
    EXPECT_EQ(changed.at(0).at(1), QVariant(0.0));
}

TEST(BasicPanelFocusRing, StepsRoundTheRingSkippingWhatOldEnginesHide)
{
    const struct
    {
        // Null stands for no focused slider: next then begins at CFte and previous at BAsa, the
        // two ends of the ring. From CFbb, version 4 goes on to DynC, while version 2 passes over
        // DynC and Cdhz and lands on CFcl.
        const char* from;
        int version;
        const char* next;
        const char* previous;
    } cases[] = {
        { nullptr, 4, "CFte", "BAsa" }, { "CFbb", 4, "DynC", "CFbw" }, { "CFbb", 2, "CFcl", "CFbw" },
        { "CFcl", 4, "CFvb", "Cdhz" },  { "CFcl", 1, "CFvb", "CFbb" }, { "BAsa", 4, "CFte", "CFvb" },
        { "CFte", 4, "CFti", "BAsa" },
    };
    for (const auto& c : cases) {
        // -1 is handed over when nothing is focused, since there is no key to convert.
        const int from = c.from ? code(c.from) : -1;
        EXPECT_EQ(BasicPanelFocusRing::next(from, c.version), code(c.next)) << (c.from ? c.from : "none");
        EXPECT_EQ(BasicPanelFocusRing::previous(from, c.version), code(c.previous))
            << (c.from ? c.from : "none");
    }
}

TEST_F(BasicPanelTest, ShortcutsNameTheirKeysInTheToolTipsAndTheFocusRingAnnouncesItself)
{
    makeCurrent(2);
    BasicPanel* basic = panel();
    SliderControl* exposure = basic->sliderForKey(fourCharCode("CFex"));
    const QString d = QKeySequence(Qt::Key_D).toString(QKeySequence::NativeText);
    const QString f = QKeySequence(Qt::Key_F).toString(QKeySequence::NativeText);
    EXPECT_EQ(exposure->toolTip(), QStringLiteral("Overall brightness (%1, %2)").arg(d, f));
    // A changed shortcut has to reach the tool tip at once, with the other half of the pair left
    // as it was.
    basic->shortcutAction(QStringLiteral("exposureStepDown"))->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_K));
    EXPECT_EQ(exposure->toolTip(), QStringLiteral("Overall brightness (%1, %2)")
                                       .arg(QKeySequence(Qt::CTRL + Qt::Key_K).toString(QKeySequence::NativeText), f));
    SliderControl* haze = basic->sliderForKey(fourCharCode("Cdhz"));
    // Without any shortcut the brackets are left out altogether; with one of the two assigned, the
    // other is written as "none".
    EXPECT_EQ(haze->toolTip(), QStringLiteral("Counteract the decrease in contrast caused by atmospheric haze"));
    basic->shortcutAction(QStringLiteral("hazeLevelStepUp"))->setShortcut(QKeySequence(Qt::Key_J));
    EXPECT_EQ(haze->toolTip(), QStringLiteral("Counteract the decrease in contrast caused by atmospheric haze (none, %1)")
                                   .arg(QKeySequence(Qt::Key_J).toString(QKeySequence::NativeText)));

    // Nothing is focused yet, so the first step lands on the temperature slider; the two further
    // steps below go past the tint to the exposure.
    basic->focusNextSlider();
    EXPECT_EQ(basic->focusedKey(), fourCharCode("CFte"));
    EXPECT_TRUE(basic->focusedSlider()->property("FocusedSlider").toBool());
    EXPECT_EQ(window_.calls.last(), QStringLiteral("notice Modifying Temp 2000"));
    basic->focusNextSlider();
    basic->focusNextSlider();
    QSignalSpy changed(exposure, &ParameterControl::ValueChanged);
    basic->increaseFocusedSlider();
    basic->largeIncreaseFocusedSlider();
    basic->smallIncreaseFocusedSlider();
    ASSERT_EQ(changed.count(), 3);
    // The spy holds the value after each step, so the steps add up: the normal one gives 0.1, the
    // large one adds 0.5 for 0.6 and the small one 0.01 for 0.61.
    EXPECT_NEAR(changed.at(0).at(1).toDouble(), 0.1, 1e-9);
    EXPECT_NEAR(changed.at(1).at(1).toDouble(), 0.6, 1e-9);
    EXPECT_NEAR(changed.at(2).at(1).toDouble(), 0.61, 1e-9);
    // The highlight ends with its timer.
    basic->focusPreviousSlider();
    // Moving the focus on takes the marking property off the slider that loses it.
    EXPECT_FALSE(exposure->property("FocusedSlider").toBool());
}

TEST_F(BasicPanelTest, TheSliderRangeWidensTheListedSlidersAndResetsThem)
{
    makeCurrent(2);
    BasicPanel* basic = panel();
    // A value other than the default, so that the reset done by the change of range can be seen at
    // the end.
    basic->sliderForKey(fourCharCode("CFbc"))->SetValueWithKey(fourCharCode("CFbc"), 40);
    basic->setSliderRange(200);
    // The range is a percentage of the normal one: at 200 the exposure goes from 5 to 10 EV either
    // way, while sliders that ended at 100 now end at 200.
    EXPECT_EQ(basic->sliderForKey(fourCharCode("CFex"))->maximum(), 10.0);
    EXPECT_EQ(basic->sliderForKey(fourCharCode("CFex"))->minimum(), -10.0);
    for (const char* key : { "CFte", "CFti", "CFbc", "CFch", "CFcs", "CFcl", "CFvb" })
        EXPECT_EQ(basic->sliderForKey(code(key))->maximum(), 200.0) << key;
    // These keep their 100. They include one of each highlight generation, so the check does not
    // depend on which engine is showing.
    for (const char* key : { "DPhb", "20hi", "CFbw", "20bl", "DynC", "Cdhz", "BAsa" })
        EXPECT_EQ(basic->sliderForKey(code(key))->maximum(), 100.0) << key;
    EXPECT_EQ(basic->sliderForKey(fourCharCode("CFbc"))->sliderValue(), 0.0);
}

TEST_F(BasicPanelTest, EverySliderHasTheRangeDecimalsAndStepsOfItsRow)
{
    struct Row {
        const char* name; // a key, or the object name of a slider without one
        // Whether the slider counts in whole numbers. This decides the kind of edit box as well as
        // the spacing of the slider's positions.
        bool integer;
        double minimum, maximum;
        int decimals;
        // The edit box has a step of its own beside the three steps of the control. They can
        // differ: Cdhz has 1 in the box and 0.01 as its small step.
        double editStep, small, normal, large;
    };
    const Row rows[] = {
        { "CFte", false, -100, 100, 2, 0.01, 0.01, 5, 15 },
        { "kelvinTempControl", true, 2000, 50000, 0, 1, 1, 100, 1000 },
        { "CFti", false, -100, 100, 2, 0.01, 0.01, 5, 15 },
        { "kelvinTintControl", true, -150, 150, 0, 1, 1, 5, 20 },
        { "CFex", false, -5, 5, 2, 0.01, 0.01, 0.1, 0.5 },
        { "CFbc", true, -100, 100, 0, 1, 1, 5, 15 },
        { "CFch", true, -100, 100, 0, 1, 1, 5, 15 },
        { "DPhb", true, -100, 100, 0, 1, 1, 5, 15 },
        { "20hi", false, -100, 100, 2, 1, 1, 5, 15 },
        { "CFcs", true, -100, 100, 0, 1, 1, 5, 15 },
        { "DPsb", true, -100, 100, 0, 1, 1, 5, 15 },
        { "20sh", false, -100, 100, 2, 1, 1, 5, 15 },
        { "CFbw", true, -100, 100, 0, 1, 1, 5, 15 },
        { "20wh", false, -100, 100, 2, 1, 1, 5, 15 },
        { "CFbb", true, -100, 100, 0, 1, 1, 5, 15 },
        { "20bl", false, -100, 100, 2, 1, 1, 5, 15 },
        { "DynC", false, -100, 100, 2, 1, 1, 5, 15 },
        { "Cdhz", false, -100, 100, 2, 1, 0.01, 1, 10 },
        { "CFcl", true, -100, 100, 0, 1, 1, 5, 15 },
        { "CFvb", true, -100, 100, 0, 1, 1, 5, 15 },
        { "BAsa", true, -100, 100, 0, 1, 1, 5, 15 },
    };
    BasicPanel* basic = panel();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A name of four characters is taken as a parameter key. The kelvin sliders have no key of
        // their own, and their longer names are looked up as object names.
        SliderControl* slider = std::strlen(row.name) == 4 ? basic->sliderForKey(code(row.name))
                                                           : basic->findChild<SliderControl*>(row.name);
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->editBox()->isIntegerMode(), row.integer);
        EXPECT_EQ(slider->minimum(), row.minimum);
        EXPECT_EQ(slider->maximum(), row.maximum);
        // A decimal slider has a position for every shown hundredth.
        const double positions = std::pow(10.0, row.decimals);
        // The slider underneath counts in integers, so the range is scaled by the decimals:
        // exposure from -5 to 5 with two decimals runs from -500 to 500, while kelvin with none
        // keeps 2000 to 50000.
        EXPECT_EQ(slider->slider()->minimum(), int(row.minimum * positions));
        EXPECT_EQ(slider->slider()->maximum(), int(row.maximum * positions));
        // An edit box in integer mode has no decimals worth comparing, so only decimal sliders are
        // asked.
        if (!row.integer) {
            EXPECT_EQ(slider->editBox()->decimals(), row.decimals);
        }
        EXPECT_DOUBLE_EQ(slider->editBox()->step(), row.editStep);
        EXPECT_DOUBLE_EQ(slider->smallStep(), row.small);
        EXPECT_DOUBLE_EQ(slider->normalStep(), row.normal);
        EXPECT_DOUBLE_EQ(slider->largeStep(), row.large);
    }
}

// Exposure spans 10 EV over a panel-wide groove, so a plain drag moves it
// fast; with Shift held the same drag goes a tenth as far, and the arrow
// keys on the clicked slider step it by a hundredth of an EV (a tenth with
// Shift).
TEST_F(BasicPanelTest, ExposureDragsAtATenthWithShiftAndTheArrowsStepAHundredth)
{
    makeCurrent(2);
    BasicPanel* basic = panel();
    // The width is fixed because the test measures in pixels: how much 25 px add depends on the
    // length of the groove.
    basic->resize(360, basic->sizeHint().height());
    basic->show();
    basic->activateWindow();
    // Key presses and focus need the active window, so the test stops here if the panel does not
    // become it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(basic));
    SliderControl* exposure = basic->sliderForKey(fourCharCode("CFex"));
    CustomSlider* groove = exposure->slider();
    const QPoint middle = groove->rect().center();

    // The EV a 25 px drag from the middle adds.
    const auto dragged = [&](Qt::KeyboardModifiers modifiers) {
        UiInput::mouse(groove, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton, modifiers);
        // Read after the press, which may itself move the handle to the pointer; only the movement
        // that follows counts as the drag.
        const double start = exposure->sliderValue();
        // The pointer moves in five steps of 5 px, as a hand would, so that a slider adding up
        // small movements is tested along with one that looks at the total distance.
        for (int dx = 5; dx <= 25; dx += 5)
            UiInput::mouse(groove, QEvent::MouseMove, middle + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton,
                           modifiers);
        const double end = exposure->sliderValue();
        UiInput::mouse(groove, QEvent::MouseButtonRelease, middle + QPoint(25, 0), Qt::LeftButton, Qt::NoButton,
                       modifiers);
        return end - start;
    };
    const double plain = dragged(Qt::NoModifier);
    // The second drag presses the middle again, so both cover the same pixels whatever value the
    // first one left behind.
    const double fine = dragged(Qt::ShiftModifier);
    // More than 1 EV for 25 px means that the 10 EV range lies on less than 250 px of groove: the
    // quick drag that the slower one is there for.
    EXPECT_GT(plain, 1.0);
    // The allowance is one and a half positions of 0.01 EV, enough for the rounding of both drags
    // to whole positions.
    EXPECT_NEAR(fine, plain / 10, 0.015);
    // The widest values, for the picture.
    for (const char* key : { "CFte", "20hi", "Cdhz" })
        basic->sliderForKey(code(key))->SetValueWithKey(code(key), -100.0);
    UiGrab::of(*basic, QStringLiteral("dragged"));

    // A click on the name gives the slider the keyboard focus without changing its value.
    QTest::mouseClick(exposure->label(), Qt::LeftButton);
    ASSERT_TRUE(exposure->hasFocus());
    QSignalSpy changed(exposure, &ParameterControl::ValueChanged);
    // The drags have left some value behind, so the key steps are measured from here and not from
    // zero.
    const double before = exposure->sliderValue();
    QTest::keyClick(exposure, Qt::Key_Right);
    QTest::keyClick(exposure, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(exposure, Qt::Key_Left);
    ASSERT_EQ(changed.size(), 3);
    // Differences from the start, added up: right 0.01, right with Shift another 0.1 for 0.11,
    // left back by 0.01 to 0.10.
    EXPECT_NEAR(changed.at(0).at(1).toDouble() - before, 0.01, 1e-9);
    EXPECT_NEAR(changed.at(1).at(1).toDouble() - before, 0.11, 1e-9);
    EXPECT_NEAR(changed.at(2).at(1).toDouble() - before, 0.10, 1e-9);
}

// Dragged with the mouse, every slider runs its whole range over its groove:
// a press at the groove's left end gives the minimum, at its right end the
// maximum, at its middle the middle value (7500 K at the half of the
// Kelvin scale), and 25 px more to the right adds 25 px worth of that
// stretch of the range.
TEST_F(BasicPanelTest, EverySliderRunsItsRangeOverItsGrooveUnderTheMouse)
{
    struct Row {
        const char* name; // a key, or the object name of a slider without one
        int item;         // 0: a raw image (Kelvin sliders), 2: a JPEG
        double minimum, middle, maximum;
        double resolution; // one slider position
    };
    // The kelvin temperature is the one row whose middle is not the mean of its ends: its left
    // half covers 5500 K and its right half 42500 K, so each half needs a scale of its own below.
    const Row rows[] = {
        { "CFte", 2, -100, 0, 100, 0.01 },         { "CFti", 2, -100, 0, 100, 0.01 },
        { "kelvinTempControl", 0, 2000, 7500, 50000, 1 }, { "kelvinTintControl", 0, -150, 0, 150, 1 },
        { "CFex", 2, -5, 0, 5, 0.01 },             { "CFbc", 2, -100, 0, 100, 1 },
        { "20hi", 2, -100, 0, 100, 0.01 },         { "20sh", 2, -100, 0, 100, 0.01 },
        { "20wh", 2, -100, 0, 100, 0.01 },         { "20bl", 2, -100, 0, 100, 0.01 },
        { "DynC", 2, -100, 0, 100, 0.01 },         { "Cdhz", 2, -100, 0, 100, 0.01 },
        { "CFcl", 2, -100, 0, 100, 1 },            { "CFvb", 2, -100, 0, 100, 1 },
        { "BAsa", 2, -100, 0, 100, 1 },
    };
    BasicPanel* basic = panel();
    basic->resize(360, basic->sizeHint().height());
    basic->show();
    // The geometry read below is real only after the panel has been laid out and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(basic));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The slider must belong to the current image's mode, or it would be hidden and have no
        // usable groove; the row therefore names the image to show.
        makeCurrent(row.item);
        QCoreApplication::processEvents();
        SliderControl* control = std::strlen(row.name) == 4 ? basic->sliderForKey(code(row.name))
                                                            : basic->findChild<SliderControl*>(row.name);
        ASSERT_TRUE(control);
        ASSERT_TRUE(control->isVisibleTo(basic));
        CustomSlider* slider = control->slider();
        // QSlider keeps the method that fills its style option protected, so the fields that the
        // style needs to place the groove and the handle are copied here one by one.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.state |= QStyle::State_Horizontal;
        option.sliderValue = slider->value();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.tickPosition = slider->tickPosition();
        const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
        const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        // The middle of the handle cannot reach the ends of the groove; it stops half a handle
        // short, rounded up. With a groove from 0 to 299 and a handle 15 px wide, half is 8 and
        // the middle travels from 8 to 291, a span of 283.
        const int half = (handle.width() + 1) / 2;
        const int left = groove.left() + half;
        const int right = groove.right() - half;
        const int span = right - left;
        // Guards the arithmetic that follows: on a tiny groove a single pixel would be worth so
        // much that the tolerances accepted almost anything.
        ASSERT_GT(span, 100);
        const int y = slider->height() / 2;
        QSignalSpy values(control, &ParameterControl::ValueChanged);
        // A press and a release at one spot without any movement, answering with the value the
        // control then has. The recorded values are cleared first, so they belong to the latest
        // press.
        const auto pressedAt = [&](int x) {
            values.clear();
            UiInput::mouse(slider, QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton, Qt::LeftButton);
            UiInput::mouse(slider, QEvent::MouseButtonRelease, QPoint(x, y), Qt::LeftButton, Qt::NoButton);
            return control->sliderValue();
        };
        // The slider's own press handling after the jump to the pointer may
        // land a pixel off.
        const int middle = left + span / 2;
        // What one pixel is worth, for each half on its own. With a span of 200 the kelvin slider
        // gives 55 K per pixel on the left and 425 K on the right. One pixel plus one slider
        // position is the allowance in the checks that follow.
        const double perPixelLeft = (row.middle - row.minimum) / (span / 2);
        const double perPixelRight = (row.maximum - row.middle) / (span - span / 2);
        EXPECT_NEAR(pressedAt(left), row.minimum, perPixelLeft + row.resolution);
        // The middle borders on both halves, so the coarser of the two scales sets the allowance.
        EXPECT_NEAR(pressedAt(middle), row.middle, std::max(perPixelLeft, perPixelRight) + row.resolution);
        EXPECT_NEAR(pressedAt(right), row.maximum, perPixelRight + row.resolution);
        // Ten pixels beyond the handle's travel the value must be the limit itself, so the
        // comparison is exact.
        EXPECT_EQ(pressedAt(left - 10), row.minimum);
        EXPECT_EQ(pressedAt(right + 10), row.maximum);

        values.clear();
        UiInput::mouse(slider, QEvent::MouseButtonPress, QPoint(middle, y), Qt::LeftButton, Qt::LeftButton);
        // Taken after the press, so that the possible jump to the pointer is not counted as part
        // of the drag.
        const double start = control->sliderValue();
        for (int dx = 5; dx <= 25; dx += 5)
            UiInput::mouse(slider, QEvent::MouseMove, QPoint(middle + dx, y), Qt::NoButton, Qt::LeftButton);
        UiInput::mouse(slider, QEvent::MouseButtonRelease, QPoint(middle + 25, y), Qt::LeftButton, Qt::NoButton);
        ASSERT_FALSE(values.isEmpty());
        // The drag stays in the right half and uses its scale: at 425 K per pixel, 25 px would add
        // 10625 K.
        EXPECT_NEAR(values.last().at(1).toDouble() - start, 25 * perPixelRight, perPixelRight + row.resolution);
    }
}

TEST_F(BasicPanelTest, ColourModeTogglesAndTheResetLeavesItButTakesTheProfile)
{
    makeCurrent(2);
    BasicPanel* basic = panel();
    QSignalSpy mode(basic->filterModeControl(), &ParameterControl::ValueChanged);
    basic->toggleFilterMode(); // neither checked: colour
    basic->toggleFilterMode();
    basic->toggleFilterMode();
    ASSERT_EQ(mode.count(), 3);
    EXPECT_EQ(mode.at(0).at(1).toInt(), fourCharCode("e4cf"));
    EXPECT_EQ(mode.at(1).at(1).toInt(), fourCharCode("e4bw"));
    EXPECT_EQ(mode.at(2).at(1).toInt(), fourCharCode("e4cf"));

    // Each control reports its own reset to the window.
    QList<int> keys;
    // The context of the connections. It is declared after the list, so it is destroyed first and
    // the connections end before the list that they write to goes away.
    QObject listening;
    for (ParameterControl* control : window_.registered) {
        QObject::connect(control, &ParameterControl::ValueChanged, &listening,
                         [&keys](int key, const QVariant&) { keys << key; });
        // Controls report either one key with its value or several in a list, so both signals are
        // collected.
        QObject::connect(control, &ParameterControl::ValuesChanged, &listening, [&keys](const ValueList& values) {
            for (const auto& value : values)
                keys << value.first;
        });
    }
    basic->rollUp()->Reset();
    EXPECT_TRUE(keys.contains(fourCharCode("kDCP")));
    EXPECT_TRUE(keys.contains(fourCharCode("CFex")));
    EXPECT_TRUE(keys.contains(fourCharCode("CFch"))); // hidden sliders too
    // The mode toggled above is left out by the reset, while the camera profile, the exposure and
    // even a hidden slider are in it.
    EXPECT_FALSE(keys.contains(fourCharCode("FiMO")));
}

TEST_F(BasicPanelTest, TheAutoOptionsOpenOnceUntilTheGuardTimeHasPassed)
{
    makeCurrent(1);
    BasicPanel* basic = panel();
    QList<bool> opened;
    // Takes the place of the real pop-over and notes whether the options were asked for a raw
    // image.
    basic->setAutoPopoverRunner([&](BasicPanel*, bool raw) { opened << raw; });
    // A guard long enough that a loaded machine cannot let it run out
    // between two clicks made one after the other.
    basic->setAutoPopoverGuard(1000);
    basic->onAutoClicked();
    basic->onAutoClicked();
    // The second click falls within the guard time and opens nothing. The value is true because
    // the raw image is current, even though it has no white point.
    EXPECT_EQ(opened, QList<bool>{ true });
    // Longer than the guard of 1000 ms, so the next click counts again; with the JPEG current, the
    // recorded flag becomes false.
    QTest::qWait(1100);
    makeCurrent(2);
    basic->onAutoClicked();
    EXPECT_EQ(opened, QList<bool>({ true, false }));
}

TEST_F(BasicPanelTest, TheProfileManagerTalksToThePanelOnlyWhileItIsExpanded)
{
    makeCurrent(0);
    QFile::remove(folders_.filePath(QStringLiteral("p.dcp")));
    BasicPanel* basic = panel();
    // The manager asks its responder for the file being imported.
    basic->setExpanded(false);
    // With the panel collapsed, nobody answers the manager's question about the file, and no
    // preset is made. The same call works further down, once the panel is expanded.
    profiles_.saveNew(profiles_.name(), QStringLiteral("Lost"), QString(), QString());
    EXPECT_TRUE(profiles_.presets().isEmpty());
    basic->setExpanded(true);
    profiles_.saveNew(profiles_.name(), QStringLiteral("Found"), QString(), QString());
    EXPECT_EQ(profiles_.presets().size(), 1);
}

QString writeProfile(const QString& path, const char* camera, const char* name)
{
    // Gives the path back when the file was written and an empty string when not, so that a failed
    // write does not pass for a usable profile.
    return CameraProfileFiles::writeFile(path, CameraProfileFiles::dcpBytes(QLatin1String(camera), QLatin1String(name)))
        ? path
        : QString();
}

TEST_F(BasicPanelTest, AnImportedProfileIsCopiedSelectedAndRecentAndAForeignOneOnlyImported)
{
    makeCurrent(0);
    BasicPanel* basic = panel();
    const QString mine = writeProfile(folders_.filePath(QStringLiteral("mine.dcp")), "Canon EOS R5", "Neutral");
    const QString foreign = writeProfile(folders_.filePath(QStringLiteral("foreign.dcp")), "Nikon Z9", "Vivid");
    const QString broken = folders_.filePath(QStringLiteral("broken.dcp"));
    // The file exists and can be opened, so the error expected for it has to come from reading its
    // contents.
    ASSERT_TRUE(CameraProfileFiles::writeFile(broken, "IIRC but nothing more"));
    QString chosen;
    // The chooser refers to the variable, so assigning another path decides what the next import
    // is given.
    basic->setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) { return chosen; });
    QStringList described;
    // Notes the suggested name and description before anything is changed and accepts them as they
    // are; this shows what the panel proposes from the file.
    basic->setProfileNamer([&](QWidget*, QString& name, QString&, QString& description) {
        described << name + QLatin1Char('|') + description;
        return true;
    });
    QStringList boxes;
    // The answerer is shared by the whole program, so the one that was in place is kept and put
    // back at the end.
    const auto previous = LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        boxes << box.windowTitle();
        box.button(QMessageBox::Ok)->click();
    });
    QSignalSpy applied(window_.signallerFor(fourCharCode("kDCP")), &ParameterControl::ValueChanged);

    chosen = mine;
    // The argument asks for the imported profile to be used at once. The browser test imports with
    // false and finds nothing selected afterwards.
    basic->importDCP(true);
    ASSERT_EQ(profiles_.presets().size(), 1);
    auto* preset = qobject_cast<DCPPreset*>(profiles_.presets().first());
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(described.first(), QStringLiteral("mine|Neutral for Canon EOS R5"));
    // The copy does not keep the name "mine.dcp": it gets one of 40 characters, which the image
    // then stores as its profile.
    EXPECT_EQ(preset->filename().size(), 40);
    EXPECT_TRUE(QFileInfo::exists(profiles_.userDcpFolder() + QLatin1Char('/') + preset->filename()));
    EXPECT_EQ(profiles_.selectedPreset(), preset);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(1).toString(), preset->filename());
    EXPECT_EQ(basic->recentProfiles(QStringLiteral("Canon EOS R5")), QList<QUuid>{ preset->uuid() });
    EXPECT_TRUE(boxes.isEmpty());

    chosen = foreign;
    basic->importDCP(true);
    // The profile for another camera is kept but not applied, and a box says why. The broken file
    // is different: it adds no preset.
    EXPECT_EQ(profiles_.presets().size(), 2);
    EXPECT_EQ(profiles_.selectedPreset(), preset); // not chosen for this camera
    EXPECT_EQ(boxes, QStringList{ QStringLiteral("Camera Model Mismatch") });
    chosen = broken;
    basic->importDCP(true);
    EXPECT_EQ(profiles_.presets().size(), 2);
    EXPECT_EQ(boxes.last(), QStringLiteral("Error Reading File"));

    // The raw image's menu lists its own camera's profile, with recents.
    emit basic->profileMenu()->aboutToShow();
    QStringList texts;
    for (QAction* action : basic->profileMenu()->actions())
        if (!action->isSeparator())
            texts << action->text();
    // "mine" stands there twice, once under the recents and once in the list itself. The profile
    // for the other camera does not appear.
    EXPECT_EQ(texts, QStringList({ "Standard", "Recents", "mine", "mine", "Import..." }));
    // A DNG lists every profile and never warns.
    makeCurrent(3);
    emit basic->profileMenu()->aboutToShow();
    // The second preset is the one made for the Nikon. The DNG comes from neither camera and is
    // still offered it.
    EXPECT_NE(Picklist::actionWithData(basic->profileMenu(), QVariant(profiles_.presets().at(1)->uuid())), nullptr);
    EXPECT_TRUE(basic->incompatibleProfileLabel()->isHidden());
    // A JPEG with a profile warns.
    makeCurrent(2);
    EXPECT_FALSE(basic->incompatibleProfileLabel()->isHidden());
    EXPECT_FALSE(basic->profilePicklist()->isEnabled());
    LvMessageBox::setAnswerer(previous);
}

// A raw image's camera goes by the name the camera profiles give it, which
// is what profile files name: a profile made for that camera is chosen on
// import, listed and recent, and never called incompatible.
TEST_F(BasicPanelTest, TheImagesCameraIsNamedAsTheCameraProfilesNameIt)
{
    // A separate manager with a name of its own, so that the test decides which cameras are known.
    CameraProfileManager cameras{ QStringLiteral("named-camera-test") };
    auto data = std::make_unique<CameraProfileData>();
    data->supported = true;
    // The make and model as the image states them. The profile below calls the same camera "Sony
    // ILCE-7M3", and the test rests on this difference.
    data->cameraIdentities.push_back({ QStringLiteral("SONY"), QStringLiteral("ILCE-7M3") });
    auto dcp = std::make_unique<DngCameraProfile>();
    dcp->uniqueCameraModel = "Sony ILCE-7M3";
    dcp->calibrationIlluminant1 = 21;
    dcp->colorMatrix1 = DngMatrix(3, 3, { 1, 0, 0, 0, 1, 0, 0, 0, 1 });
    // The profile is handed over before initialize; the folder given there is empty, so this is
    // the one camera the folder does not have to supply.
    cameras.addProfile(std::make_shared<CameraProfile>(std::move(data), std::move(dcp)));
    QTemporaryDir folder;
    cameras.initialize(folder.path());
    ProfilesInstalled installed(cameras);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cameras.isLoaded(); }, 10000));
    // Changed before the image becomes current, so that the panel sees the new camera from the
    // start.
    items_[0]->setProperty(MPR_CameraMake, QStringLiteral("SONY"));
    items_[0]->setProperty(MPR_CameraModel, QStringLiteral("ILCE-7M3"));
    makeCurrent(0);
    // The name may only be known after a lookup in the background; until it is, the panel could
    // not match the profile to the camera.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cameras.answersAtOnce(QStringLiteral("SONY"), QStringLiteral("ILCE-7M3")); },
                                10000));
    // Leaves the panel a moment to take in the answer, for which there is no condition to wait on.
    QTest::qWait(50);

    BasicPanel* basic = panel();
    const QString made = writeProfile(folders_.filePath(QStringLiteral("a7.dcp")), "Sony ILCE-7M3", "Neutral");
    basic->setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) { return made; });
    basic->setProfileNamer([](QWidget*, QString&, QString&, QString&) { return true; });
    QStringList boxes;
    const auto previous = LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        boxes << box.windowTitle();
        box.button(QMessageBox::Ok)->click();
    });
    basic->importDCP(true);
    // Put back before the checks: a failing ASSERT leaves the test at once, and the answerer
    // refers to local variables that would then be gone.
    LvMessageBox::setAnswerer(previous);
    ASSERT_EQ(profiles_.presets().size(), 1);
    // No box means that the profile was not taken for one of another camera.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(profiles_.selectedPreset(), profiles_.presets().first());
    EXPECT_TRUE(basic->incompatibleProfileLabel()->isHidden());
    emit basic->profileMenu()->aboutToShow();
    QStringList texts;
    for (QAction* action : basic->profileMenu()->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, QStringList({ "Standard", "Recents", "a7", "a7", "Import..." }));
}

// "Browse" is offered for a raw image where the window has the profile
// browser. A profile chosen there is applied as one undo step and becomes
// recent; the profile in use deleted there sets the image back to the
// standard one; its Import imports and opens the browser again.
TEST_F(BasicPanelTest, TheBrowsersChoiceAppliesItsDeletionResetsAndItsImportReopensIt)
{
    makeCurrent(0);
    BasicPanel* basic = panel();
    EXPECT_TRUE(basic->browseProfilesButton()->isHidden()) << "a window without the browser";
    const QString mine = writeProfile(folders_.filePath(QStringLiteral("mine.dcp")), "Canon EOS R5", "Neutral");
    const QString more = writeProfile(folders_.filePath(QStringLiteral("more.dcp")), "Canon EOS R5", "Vivid");
    QString file = mine;
    basic->setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) { return file; });
    basic->setProfileNamer([](QWidget*, QString&, QString&, QString&) { return true; });
    // Imported without being used, so that the browser's choice is what selects it first.
    basic->importDCP(false);
    ASSERT_EQ(profiles_.presets().size(), 1);
    auto* preset = qobject_cast<DCPPreset*>(profiles_.presets().first());
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(profiles_.selectedPreset(), nullptr);

    int asked = 0;
    QUuid answer;
    bool import = false;
    int result = QDialog::Accepted;
    std::function<void()> inBrowser;
    // The wish to import is given out once and then cleared. If it stayed, the browser opened
    // again after the import would ask for another one, without end.
    window_.browser = [&](QUuid& chosen, bool& importRequested) {
        ++asked;
        if (inBrowser)
            inBrowser();
        chosen = answer;
        importRequested = import;
        import = false;
        return result;
    };
    makeCurrent(2);
    EXPECT_TRUE(basic->browseProfilesButton()->isHidden()) << "a JPEG";
    makeCurrent(0);
    EXPECT_FALSE(basic->browseProfilesButton()->isHidden());
    basic->setExpanded(true, false);
    basic->resize(300, basic->sizeHint().height());
    UiGrab::of(*basic, QStringLiteral("browse"));
    ParameterControlSignaller* signaller = window_.signallerFor(fourCharCode("kDCP"));
    ASSERT_NE(signaller, nullptr);
    QSignalSpy applied(signaller, &ParameterControl::ValueChanged);
    QSignalSpy steps(signaller, &ParameterControlSignaller::AddUndoStep);

    answer = preset->uuid();
    basic->browseProfilesButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(profiles_.selectedPreset(), preset);
    // One value change and one undo step for one choice; the next click, with the same answer,
    // must not add to either.
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(1).toString(), preset->filename());
    ASSERT_EQ(steps.count(), 1);
    // The text has three parts with the middle one left empty, followed by the name of the preset.
    EXPECT_EQ(steps.at(0).at(0).toString(), QStringLiteral("DCP Selected;;%1").arg(preset->presetName()));
    EXPECT_EQ(basic->recentProfiles(QStringLiteral("Canon EOS R5")), QList<QUuid>{ preset->uuid() });

    // Choosing the profile already in use changes nothing.
    basic->browseProfilesButton()->click();
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(steps.count(), 1);

    // Deleted in the browser while in use: back to the standard profile.
    result = QDialog::Rejected;
    // Closed without choosing anything, so whatever happens to the image now comes from the
    // deletion alone.
    answer = QUuid();
    // The preset is gone after this, so the pointer must not be used any more. That is why
    // inBrowser is cleared right after the click.
    inBrowser = [&] { profiles_.deletePreset(preset); };
    basic->browseProfilesButton()->click();
    inBrowser = nullptr;
    // Two in all: the selection from before and this deletion.
    ASSERT_EQ(steps.count(), 2);
    EXPECT_EQ(steps.at(1).at(0).toString(), QStringLiteral("DCP Deleted"));
    EXPECT_EQ(profiles_.selectedPreset(), nullptr);
    EXPECT_EQ(basic->profilePicklist()->text(), QStringLiteral("Standard"));

    // Import closes the browser, imports, and the browser opens again.
    const int before = asked;
    file = more;
    import = true;
    basic->browseProfilesButton()->click();
    // The first preset was deleted, so the one just imported is the only one left.
    EXPECT_EQ(profiles_.presets().size(), 1);
    EXPECT_EQ(profiles_.presets().first()->presetName(), QStringLiteral("more"));
    // The browser is not opened again from within the click, so the event loop has to run before
    // the count is read.
    QTest::qWait(20);
    // Two openings: the one that asked for the import and the one after it. The result is still
    // Rejected with no id, so the second leaves the image alone.
    EXPECT_EQ(asked, before + 2);
    EXPECT_EQ(steps.count(), 2) << "nothing chosen, nothing deleted";
}

// Where the window reviews several profile files, they are chosen at once,
// reviewed together in order of their paths (case aside), each readable one
// imported under the name the review gave it, and one box per kind of
// trouble says what happened, or one box that all went in.
TEST_F(BasicPanelTest, SeveralProfilesAreReviewedTogetherAndImportedWithOneReport)
{
    makeCurrent(0);
    BasicPanel* basic = panel();
    const QString b = writeProfile(folders_.filePath(QStringLiteral("b-neutral.dcp")), "Canon EOS R5", "Neutral");
    const QString a = writeProfile(folders_.filePath(QStringLiteral("A-vivid.dcp")), "Canon EOS R5", "Vivid");
    const QString c = writeProfile(folders_.filePath(QStringLiteral("c-flat.dcp")), "Nikon Z9", "Flat");
    // A path that is handed over without a file being written for it, which makes it the
    // unreadable one.
    const QString gone = folders_.filePath(QStringLiteral("gone.dcp"));
    QStringList files;
    basic->setFilesChooser([&](QWidget*, const QString&, const QString&, const QString&) { return files; });
    QStringList boxes;
    // Both kinds of box write into the same list, so their order across the kinds is checked too.
    // This one notes title and text, the other its title only.
    const auto previousLv = LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        boxes << box.windowTitle() + QStringLiteral(": ") + box.text();
        box.button(QMessageBox::Ok)->click();
    });
    const auto previousExtended = ExtendedMessageBox::setAnswerer([&](ExtendedMessageBox& box) {
        boxes << box.windowTitle();
        box.accept();
    });
    // The review reads what it was given: unreadable where the file is not
    // there, the camera from the file's name.
    bool shortAnswer = false;
    // Fills four lists with one entry per path, in the order of the paths. The names are put in
    // capitals, so an imported "A-VIVID" can only have been named by the review and not after its
    // file.
    window_.review = [&](const QStringList&, const QStringList& paths, EditWindowServices::ProfileImportReview& r) {
        r.category = QStringLiteral("Mine");
        for (const QString& path : paths) {
            r.names << QFileInfo(path).completeBaseName().toUpper();
            r.descriptions << QStringLiteral("reviewed");
            r.cameraModels << (path == c ? QStringLiteral("Nikon Z9") : QStringLiteral("Canon EOS R5"));
            r.readable << QFileInfo::exists(path);
        }
        // Leaves one name fewer than there are paths, so that the answer no longer fits the files
        // it was asked about.
        if (shortAnswer)
            r.names.removeLast();
        return true;
    };
    const auto names = [&] {
        QStringList all;
        for (Preset* preset : profiles_.presets())
            all << preset->presetName();
        // Sorted, because the checks are about which presets exist and not about their order in
        // the manager.
        all.sort();
        return all;
    };

    struct Case
    {
        QStringList chosen;
        QStringList reviewedInOrder;
        // All the presets there are after the import, not just the new ones: nothing is removed
        // between the cases. In the second, A-VIVID is imported again and stands there twice,
        // C-FLAT is new, and the missing file adds nothing, so two become four.
        QStringList importedNames;
        QStringList boxes;
    };
    const Case cases[] = {
        {{b, a}, {a, b}, {"A-VIVID", "B-NEUTRAL"}, {"DCPs Imported: Imported 2 DCPs"}},
        {{c, gone, a}, {a, c, gone}, {"A-VIVID", "A-VIVID", "B-NEUTRAL", "C-FLAT"},
         {"Error Reading Files", "DCPs Imported"}},
    };
    for (const Case& each : cases) {
        files = each.chosen;
        boxes.clear();
        basic->importDCP(false);
        ASSERT_FALSE(window_.reviewed.isEmpty());
        // Both cases choose their files out of order, {b, a} and {c, gone, a}; the review must
        // receive them sorted.
        EXPECT_EQ(window_.reviewed.last(), each.reviewedInOrder);
        EXPECT_EQ(names(), each.importedNames);
        EXPECT_EQ(boxes, each.boxes) << boxes.join(QLatin1Char('\n')).toStdString();
    }
    // A review that answers for another number of files imports nothing;
    // so does a cancelled one.
    const QStringList before = names();
    // Two readable files, which went in or could go in as they are: the short list of names alone
    // is what stops the import.
    shortAnswer = true;
    files = QStringList{a, b};
    basic->importDCP(false);
    EXPECT_EQ(names(), before);
    window_.review = [](const QStringList&, const QStringList&, EditWindowServices::ProfileImportReview&) {
        return false;
    };
    basic->importDCP(false);
    EXPECT_EQ(names(), before);
    // The category was also set by the review and not by the panel.
    EXPECT_EQ(profiles_.presets().first()->presetCategory(), QStringLiteral("Mine"));
    LvMessageBox::setAnswerer(previousLv);
    ExtendedMessageBox::setAnswerer(previousExtended);
}

TEST_F(BasicPanelTest, RestoringAMissingFileWritesOnlyInsideTheProfileFolder)
{
    makeCurrent(0);
    BasicPanel* basic = panel();
    const QString copy = writeProfile(folders_.filePath(QStringLiteral("copy.dcp")), "Canon EOS R5", "Neutral");
    basic->setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) { return copy; });
    QStringList boxes;
    const auto previous = LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        boxes << box.windowTitle();
        // Agrees where the box asks a question and confirms where it merely tells something, so
        // one answerer serves the whole restore.
        box.button(box.standardButtons().testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)->click();
    });
    QSignalSpy undo(window_.signallerFor(fourCharCode("kDCP")), &ParameterControlSignaller::AddUndoStep);
    // Makes a preset for a file that does not exist and selects it. The image's profile is emptied
    // first, so the second use does not start from the first one's file name.
    const auto presetNamed = [&](const QString& file) {
        window_.signallerFor(fourCharCode("kDCP"))->SetValueWithKey(fourCharCode("kDCP"), QString());
        basic->setExpanded(true);
        // The name, file and camera are set between beginUpdate and endUpdate, so the manager
        // takes up the preset with all of them in place.
        profiles_.beginUpdate();
        auto* preset = static_cast<DCPPreset*>(profiles_.createPreset(true));
        preset->setPresetName(QStringLiteral("Kept"));
        preset->setFilename(file);
        preset->setCameraModel(QStringLiteral("Canon EOS R5"));
        profiles_.endUpdate();
        preset->action()->setChecked(true);
        return preset;
    };

    // A name that climbs out of the folder is refused and nothing is written.
    presetNamed(QStringLiteral("../escaped.dcp"));
    basic->restoreDCP();
    // The path is resolved from the user's profile folder and leads to the folder above it, where
    // the file would have landed.
    EXPECT_FALSE(QFileInfo::exists(QDir(profiles_.userDcpFolder()).filePath(QStringLiteral("../escaped.dcp"))));
    EXPECT_EQ(boxes.last(), QStringLiteral("Error Copying File"));
    EXPECT_EQ(undo.count(), 0);

    DCPPreset* kept = presetNamed(QStringLiteral("KEPT.dcp"));
    // Pushing the file name, as the window does for an image that uses it, makes the panel look
    // for the file and offer to restore it.
    window_.signallerFor(fourCharCode("kDCP"))->SetValueWithKey(fourCharCode("kDCP"), kept->filename());
    EXPECT_FALSE(basic->missingProfileButton()->isHidden());
    basic->restoreDCP();
    // Compared by content: the chosen file must arrive complete under the name that the preset
    // already has, so images that store this name find it again.
    EXPECT_EQ(CameraProfileFiles::readFile(profiles_.userDcpFolder() + QStringLiteral("/KEPT.dcp")),
              CameraProfileFiles::readFile(copy));
    // The refused attempt left none, so the two belong to this profile: first that it was missing,
    // then that it was restored.
    ASSERT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("DCP Missing;;Kept"));
    EXPECT_EQ(undo.at(1).at(0).toString(), QStringLiteral("DCP Restored;;Kept"));
    EXPECT_TRUE(basic->missingProfileButton()->isHidden());
    EXPECT_EQ(boxes.last(), QStringLiteral("DCP File Restored"));
    LvMessageBox::setAnswerer(previous);
}

TEST_F(BasicPanelTest, StoredRecentsAreCutToFiveValidOnesAndReadBackUnchanged)
{
    QStringList stored;
    // Seven entries, the second of which is not a valid id.
    for (int i = 0; i < 7; ++i)
        stored << (i == 1 ? QStringLiteral("not a uuid") : QUuid::createUuid().toString());
    {
        SharedSettings settings;
        settings.setValue(QStringLiteral("BasicPanel-Basic/recents/Canon EOS R5"), stored);
    }
    QList<QUuid> expected;
    // The list is cut to five before the invalid entry is dropped: entries 0 to 4 are kept, entry
    // 1 falls out, and four remain. Entries 5 and 6 do not move up to fill the place.
    for (const QString& text : { stored.at(0), stored.at(2), stored.at(3), stored.at(4) })
        expected << QUuid(text);
    EXPECT_EQ(panel()->recentProfiles(QStringLiteral("Canon EOS R5")), expected);
    // A new panel has to read the list from the settings again, so whatever the first one wrote
    // back must give the same result.
    panel_.reset();
    EXPECT_EQ(panel()->recentProfiles(QStringLiteral("Canon EOS R5")), expected);
}

} // namespace

namespace {

// The panel as drawn: kelvin rows differ from relative ones, and engine 1
// from 4. LV_SCREENSHOT_DIR keeps the pictures for a look.
TEST_F(BasicPanelTest, TheDrawnPanelShowsTheModeAndTheGeneration)
{
    BasicPanel* basic = panel();
    basic->resize(300, 700);
    basic->show();
    // Pending events are handled first, so that rows hidden or shown by the last change are laid
    // out before the picture is taken.
    const auto grabbed = [&](const char* name) {
        QCoreApplication::processEvents();
        const QImage image = basic->grab().toImage();
        const QString folder = qEnvironmentVariable("LV_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(QLatin1String(name)));
        return image;
    };
    makeCurrent(2);
    const QImage relative = grabbed("basic-relative.png");
    makeCurrent(0);
    const QImage kelvin = grabbed("basic-kelvin.png");
    EXPECT_NE(relative, kelvin);
    MediaParams edit;
    edit.setValue(fourCharCode("DPve"), 1);
    // As in the slider test, the version goes into the image and is also pushed to the panel.
    items_.at(0)->setParams(edit);
    window_.signallerFor(fourCharCode("DPve"))->SetValueWithKey(fourCharCode("DPve"), 1);
    const QImage engine1 = grabbed("basic-engine1.png");
    EXPECT_NE(engine1, kelvin);
    // Version 1 has no dynamic contrast or haze rows: the content is shorter.
    EXPECT_LT(basic->rollUp()->sizeHint().height(), kelvin.height());
}

} // namespace

namespace {

// The preview shows the JPEG; the eyedropper picks from it.
class BasicPanelPickerTest : public BasicPanelTest
{
protected:
    void SetUp() override
    {
        BasicPanelTest::SetUp();
        // The preview has a request server of its own. The identifiers collected in pickServer are
        // then the eyedropper's alone, and pick can answer the last one without mistaking a
        // preview for it.
        preview = std::make_unique<MainWidget>(nullptr, &previewServer);
        preview->resize(800, 600);
        preview->init(&model_);
        preview->show();
        handler = std::make_unique<PixelPickHandler>(&pickServer, model_.selectionModel(), preview.get());
        // Set before makeCurrent, which builds the panel: the handler is already there when the
        // panel first asks the window for it.
        window_.picker = handler.get();
        makeCurrent(2);
        panel()->setExpanded(true);
        panel()->resize(320, 800);
        panel()->show();
        QCoreApplication::processEvents();
        thumbnail = std::make_unique<ThumbnailModel>(QPersistentModelIndex(model_.index(2, 0)));
        preview->mainView()->load(thumbnail.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The panel lives on until the base class tears it down, so the window stops offering the
        // handler before it is destroyed. Then the handler goes before the preview it watches, and
        // the preview before the thumbnail it has loaded.
        window_.picker = nullptr;
        handler.reset();
        preview.reset();
        thumbnail.reset();
        BasicPanelTest::TearDown();
    }
    QWidget* viewport() const { return preview->mainView()->graphicsView()->viewport(); }
    // The eyedropper button clicked, the rendering answered with one colour,
    // the pointer moved onto the image's middle and clicked there.
    void pick(QRgb colour)
    {
        // An ASSERT that fails in here leaves pick alone and not the test that called it, so the
        // caller's next checks fail as well.
        ASSERT_TRUE(panel()->whiteBalanceButton()->isVisible());
        QTest::mouseClick(panel()->whiteBalanceButton(), Qt::LeftButton);
        ASSERT_TRUE(handler->isPicking());
        ASSERT_FALSE(pickServer.ids.isEmpty());
        const QVariantList result = {QVariant::fromValue(flatBuffer(600, 400, colour)),
                                     QVariant::fromValue(flatBuffer(600, 400, colour))};
        // The last identifier is used, because an earlier request may belong to a picture that is
        // no longer wanted.
        handler->requestFinished(QVariant(result), pickServer.ids.last(), QVariant());
        const QPoint local = viewport()->rect().center();
        // The cursor is moved and a move event is sent as well: the event reaches the viewport at
        // once, and code that asks for the cursor's position finds the same point.
        QCursor::setPos(viewport()->mapToGlobal(local));
        QMouseEvent move(QEvent::MouseMove, local, viewport()->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        // The magnifier appears once the pointer is over the rendered image, so this confirms that
        // the click below will hit it.
        ASSERT_TRUE(handler->isMagnifierShown());
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, local);
    }
    // What the picked area of that colour sets, by the white-balance algorithm itself.
    static QPair<float, float> slidersFor(QRgb colour)
    {
        // The expected values come from the algorithm and not from fixed numbers. The area is of
        // one colour, so its size has no influence on the average.
        float temperature = 0, tint = 0;
        EXPECT_TRUE(TempTintUtils::pickWhiteBalance(*flatBuffer(11, 11, colour), DngColorRender(), temperature, tint));
        return {temperature, tint};
    }

    HeldRequests previewServer;
    HeldRequests pickServer;
    std::unique_ptr<MainWidget> preview;
    std::unique_ptr<PixelPickHandler> handler;
    std::unique_ptr<ThumbnailModel> thumbnail;
};

TEST_F(BasicPanelPickerTest, TheEyedropperSetsTheWhiteBalanceThatMakesThePickedAreaNeutral)
{
    ParameterControlSignaller* signaller = window_.signallerFor(fourCharCode("CFte"));
    ASSERT_NE(signaller, nullptr);
    // Temperature and tint change together, so they arrive in one list and not as two single
    // changes.
    QSignalSpy values(signaller, &ParameterControl::ValuesChanged);
    QSignalSpy undo(signaller, &ParameterControlSignaller::AddUndoStep);
    pick(qRgb(200, 150, 110));  // a warm cast
    EXPECT_FALSE(handler->isPicking());
    ASSERT_FALSE(values.isEmpty());
    const ValueList warm = values.last().first().value<ValueList>();
    const QPair<float, float> expected = slidersFor(qRgb(200, 150, 110));
    ASSERT_EQ(warm.size(), 2);
    EXPECT_EQ(warm.at(0).first, fourCharCode("CFte"));
    // The order in the list is fixed: temperature first, tint second. The allowance covers the way
    // from float to double and through the controls.
    EXPECT_NEAR(warm.at(0).second.toDouble(), expected.first, 1e-4);
    EXPECT_NEAR(warm.at(1).second.toDouble(), expected.second, 1e-4);
    ASSERT_EQ(undo.size(), 1);
    EXPECT_EQ(undo.first().first().toString(), QStringLiteral("White Balance Changed"));
    EXPECT_TRUE(window_.calls.contains(QStringLiteral("notice Pick a target neutral 2000")));
    // A cool cast asks for a warmer white balance than the warm one.
    selectionHop();
    pick(qRgb(110, 150, 200));
    const ValueList cool = values.last().first().value<ValueList>();
    // Blue and red have changed places compared with the first pick, and the stored slider value
    // grows towards warmer settings.
    EXPECT_GT(cool.at(0).second.toDouble(), warm.at(0).second.toDouble());
}

TEST_F(BasicPanelPickerTest, ABlownOutPickRestartsTheEyedropperWithTheBrightnessNotice)
{
    ParameterControlSignaller* signaller = window_.signallerFor(fourCharCode("CFte"));
    QSignalSpy undo(signaller, &ParameterControlSignaller::AddUndoStep);
    // Almost white in all three channels, so the area counts as blown out and no balance can be
    // read from it.
    pick(qRgb(250, 250, 250));
    EXPECT_TRUE(undo.isEmpty());
    QCoreApplication::processEvents();  // the restart is queued
    EXPECT_TRUE(handler->isPicking());
    // The notice stays for 5000 ms, longer than the 2000 ms of the ordinary one, and the value is
    // part of the recorded text.
    EXPECT_TRUE(window_.calls.contains(
        QStringLiteral("notice The selected area is blown out.\nSelect a darker neutral area. 5000")));
    // A second click on the eyedropper cancels, adding no undo step.
    QTest::mouseClick(panel()->whiteBalanceButton(), Qt::LeftButton);
    EXPECT_FALSE(handler->isPicking());
    EXPECT_TRUE(undo.isEmpty());
}

}  // namespace
