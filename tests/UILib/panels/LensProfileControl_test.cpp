// The lens profile control over a small lens database: the menus of makers,
// models and crop factors, what picking reports, and how the modes show.
#include "../controls/support/RecordingWindowServices.h"
#include "BFRollUpControl.h"
#include "BFRollUpMonitor.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "LensCorrectionPanel.h"
#include "LensProfileManager.h"
#include "LensProfileParameterControl.h"
#include "Picklist.h"
#include "PicklistWidget.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Entries = QList<LensProfileParameterControl::MenuEntry>;

// Turns menu entries into plain strings, so that one comparison covers an entry and its members.
// An entry without members gives its text alone, one with members gives for example "Mount A[Lens
// 00,Lens 01]".
QStringList texts(const Entries& entries)
{
    QStringList list;
    for (const auto& entry : entries)
        list << (entry.members.isEmpty() ? entry.text : entry.text + QLatin1Char('[') + entry.members.join(',') + ']');
    return list;
}

// The list starts with 18 numbered lenses and two PowerShots, which makes 20, and later grows by
// three to 23. The same callback serves both calls, so the number of models is what changes flat
// into grouped.
TEST(LensModelMenu, TwentyModelsStayFlatAndTwentyOneAreGroupedByMountAndPrefix)
{
    QHash<QString, QStringList> mounts;
    QStringList models;
    // The number is padded to two digits, "Lens 00" to "Lens 17", so that sorting by text is also
    // sorting by number. The checks on the first and last member of the mount group rely on this.
    for (int i = 0; i < 18; ++i) {
        const QString model = QStringLiteral("Lens %1").arg(i, 2, 10, QLatin1Char('0'));
        models << model;
        mounts.insert(model, { QStringLiteral("Mount A") });
    }
    models << QStringLiteral("canon powershot G7") << QStringLiteral("Canon PowerShot G9");
    mounts.insert(QStringLiteral("canon powershot G7"), { QStringLiteral("Mount A") });
    // Returning false says that the model has no profile, while true with an empty list says that
    // it has one but no known mount. "Canon PowerShot G9" is the second case, because no mount is
    // inserted for it.
    const auto mountsOf = [&](const QString& model, QStringList& out) {
        if (model.startsWith(QLatin1String("Bare")))
            return false;
        out = mounts.value(model);
        return true;
    };
    // 20: flat and sorted, whatever the mounts.
    const Entries flat = LensProfileParameterControl::groupModels(models, mountsOf);
    // An assertion that stops the test, because first() below must not be called on an empty list.
    ASSERT_EQ(flat.size(), 20);
    // Sorting respects letter case: the capital C comes before the small c, so G9 stands ahead of
    // "canon powershot G7". Without regard to case G7 would come first.
    EXPECT_EQ(flat.first().text, QStringLiteral("Canon PowerShot G9"));
    for (const auto& entry : flat)
        EXPECT_TRUE(entry.members.isEmpty());

    // 21 and more: a model on two mounts stands in both, a group of one is
    // dissolved, a model without profile is left out, the prefix wins over
    // the mount in any letter case.
    models << QStringLiteral("Twin") << QStringLiteral("Lonely") << QStringLiteral("Bare lens");
    // On Mount A Twin joins the 18 numbered lenses, which makes 19 members. On Mount B it is
    // alone, so that group dissolves, and since Twin already stands under Mount A no entry of its
    // own appears.
    mounts.insert(QStringLiteral("Twin"), { QStringLiteral("Mount A"), QStringLiteral("Mount B") });
    mounts.insert(QStringLiteral("Lonely"), { QStringLiteral("Mount C") });
    const QStringList grouped = texts(LensProfileParameterControl::groupModels(models, mountsOf));
    // The 23 models shrink to three entries: the PowerShot prefix, the single Lonely and the Mount
    // A group.
    ASSERT_EQ(grouped.size(), 3);
    // The group takes its caption in the capitalised spelling, though one member is written in
    // small letters. That member has Mount A as well, yet it stands here and not in the mount's
    // group.
    EXPECT_EQ(grouped.at(0), QStringLiteral("Canon PowerShot[Canon PowerShot G9,canon powershot G7]"));
    EXPECT_EQ(grouped.at(1), QStringLiteral("Lonely"));
    EXPECT_TRUE(grouped.at(2).startsWith(QLatin1String("Mount A[Lens 00,")));
    EXPECT_TRUE(grouped.at(2).endsWith(QLatin1String("Lens 17,Twin]")));
    EXPECT_FALSE(grouped.join(',').contains(QLatin1String("Bare")));
    EXPECT_FALSE(grouped.join(',').contains(QLatin1String("Mount B")));
}

// Six lens entries make five models, as "Example 35mm f/2" occurs with the crop factors 1 and 1.5.
// The 50mm and 28mm lenses have no calibration. The camera's 1.25 lies halfway between the two
// factors, and the maker with an ampersand tests the escaping in the menus.
const QByteArray database =
    "<lensdatabase version=\"1\">"
    "<camera><maker>Example</maker><model>Body</model><mount>mountA</mount><cropfactor>1.25</cropfactor></camera>"
    "<lens><maker>Example</maker><model>Example 35mm f/2</model><mount>mountA</mount><cropfactor>1</cropfactor>"
    "<calibration><distortion model=\"poly3\" focal=\"35\" k1=\"-0.01\"/></calibration></lens>"
    "<lens><maker>Example</maker><model>Example 35mm f/2</model><mount>mountA</mount><cropfactor>1.5</cropfactor>"
    "<calibration><distortion model=\"poly3\" focal=\"35\" k1=\"-0.01\"/></calibration></lens>"
    "<lens><maker>Example</maker><model>Natural 35mm</model><mount>mountA</mount><cropfactor>1</cropfactor>"
    "<calibration><distortion model=\"poly3\" focal=\"35\" k1=\"-0.01\"/>"
    "<vignetting model=\"none\" focal=\"35\" aperture=\"2.8\" distance=\"10\"/></calibration></lens>"
    "<lens><maker>Example</maker><model>Flat 35mm</model><mount>mountA</mount><cropfactor>1</cropfactor>"
    "<calibration><distortion model=\"none\" focal=\"35\"/><distortion model=\"poly3\" focal=\"35\" k1=\"-0.01\"/>"
    "<tca model=\"none\" focal=\"35\"/><tca model=\"linear\" focal=\"35\" kr=\"1.0001\" kb=\"0.9999\"/>"
    "</calibration></lens>"
    "<lens><maker>Example</maker><model>Example 50mm f/1.8</model><mount>mountA</mount>"
    "<cropfactor>1.5</cropfactor></lens>"
    "<lens><maker>Smith &amp; Sons</maker><model>S&amp;S 28mm</model><mount>mountA</mount>"
    "<cropfactor>1.5</cropfactor></lens>"
    "</lensdatabase>";

// Writes the database to a temporary folder, loads it, puts two images into a model and builds a
// panel that is still collapsed. Tests act on control_ and read its signals from changed_ and
// undo_.
class LensProfileControlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }
    void SetUp() override
    {
        // From here on QStandardPaths hands out test locations, so the paths asked of it are not
        // those of the user's real settings.
        QStandardPaths::setTestModeEnabled(true);
        BFRollUpMonitor::create(nullptr);
        const QString folder = user_.filePath(QStringLiteral("LensProfiles"));
        // If a fatal assertion fails here, the test body is skipped but TearDown still runs. It
        // copes with that, because resetting an empty unique_ptr does nothing.
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/test.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(database);
        // Closing flushes the buffered bytes, so the manager finds the complete XML when it reads
        // the folder.
        file.close();
        // The user folder must be known before initialize starts loading. The folder given as the
        // shipped one stays empty, so the lenses come from test.xml.
        manager_.setUserFolder(folder);
        manager_.initialize(shipped_.path());
        // Loading may still be going on when initialize returns. Waiting here gives each test a
        // complete library to start from.
        manager_.waitForInitialized();
        // Both images have the same camera and focal length and differ in their file type. The
        // test of the Auto mode depends on that being the only difference that matters.
        for (const char* name : { "a.jpg", "b.dng" }) {
            auto item = makeItem(QStringLiteral("/lens/"), QLatin1String(name));
            ImageMediaItemMetadata data;
            data.cameraMake = QStringLiteral("Example");
            data.cameraModel = QStringLiteral("Body");
            // Matches the focal length of 35 in the calibrations, so these apply to the images
            // without interpolation between focal lengths.
            data.focalLength = 35;
            item->setMetadata(data);
            model_.appendMediaItem(item);
        }
        model_.selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
        panel_ = std::make_unique<LensCorrectionPanel>(&window_, &manager_);
        control_ = panel_->lensControl();
        control_->setModel(&model_);
        // The spies are made after the model is set, so whatever the control emits while it is set
        // up is not counted and each test starts at zero.
        changed_ = std::make_unique<QSignalSpy>(control_, &ParameterControl::ValueChanged);
        // The signature in the macro has to match the signal's exactly, or the spy records
        // nothing. The argument is a QVariant because it holds a text for a picked lens and a
        // parameter key for a changed mode.
        undo_ = std::make_unique<QSignalSpy>(control_, SIGNAL(AddUndoStep(QVariant)));
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the spies before the control they watch, and
        // the panel before the roll-up monitor.
        undo_.reset();
        changed_.reset();
        panel_.reset();
        BFRollUpMonitor::destroy();
    }
    // Looks a model up by the action's data, which holds the plain name. Submenus are not
    // searched, which is enough here because the few models of one maker stay in a flat menu.
    // Gives null when the model is not offered.
    QAction* modelAction(const QString& model) const
    {
        for (QAction* action : control_->modelMenu()->actions())
            if (action->data().toString() == model)
                return action;
        return nullptr;
    }

    // Members are destroyed from the last to the first, so the manager is gone before its two
    // folders are deleted. Keep the folders declared ahead of it.
    QTemporaryDir shipped_;
    QTemporaryDir user_;
    LensProfileManager manager_ { QStringLiteral("panel-test") };
    SimpleMediaItemsModel model_;
    RecordingWindowServices window_;
    std::unique_ptr<LensCorrectionPanel> panel_;
    LensProfileParameterControl* control_ = nullptr;
    std::unique_ptr<QSignalSpy> changed_;
    std::unique_ptr<QSignalSpy> undo_;
};

// Two profiles whose calibration says "none": a "none" vignetting corrects as
// natural vignetting, a "none" distortion or TCA beside a model corrects
// nothing.
TEST_F(LensProfileControlTest, ProfileIsOfferedForWhatTheCalibrationCorrectsAtTheImagesShot)
{
    // The flags stand for the sections 0, 1 and 2 of the control. "Natural 35mm" has no TCA entry,
    // hence false for chromatic. "Flat 35mm" has a usable model beside each "none" and is still
    // offered for nothing.
    const struct
    {
        const char* lens;
        bool distortion, vignetting, chromatic;
    } cases[] = { { "Natural 35mm", true, true, false }, { "Flat 35mm", false, false, false } };
    panel_->setExpanded(true, false);
    for (const auto& c : cases) {
        // Sets the lens as a stored value would, without the menus. The key is made of maker,
        // model and crop factor, the last written as it is in the database.
        control_->SetValueWithKey(fourCharCode("LCsp"),
                                  LensProfileManager::searchKey(QStringLiteral("Example"), QLatin1String(c.lens),
                                                                QStringLiteral("1")));
        EXPECT_EQ(control_->profileAction(0)->isEnabled(), c.distortion) << c.lens;
        EXPECT_EQ(control_->profileAction(1)->isEnabled(), c.vignetting) << c.lens;
        EXPECT_EQ(control_->profileAction(2)->isEnabled(), c.chromatic) << c.lens;
    }
}

TEST_F(LensProfileControlTest, ACollapsedPanelLeavesTheMenusAloneUntilItOpens)
{
    // The library is already loaded at this point, so the empty list comes from the collapsed
    // panel alone.
    EXPECT_EQ(control_->makerPicklist()->count(), 0);
    EXPECT_EQ(control_->GetParameterKeys(),
              (QVector<int> { fourCharCode("LCsp"), fourCharCode("LCep"), fourCharCode("LCev"), fourCharCode("LCec") }));
    // The panel's roll-up answers for this key, which is not among the four of the control.
    EXPECT_EQ(panel_->rollUp()->GetParameterKeys().contains(fourCharCode("LCel")), true);
    panel_->setExpanded(true, false);
    ASSERT_EQ(control_->makerPicklist()->count(), 3); // None, Example, Smith & Sons
    // In Qt's menu texts a single ampersand marks a shortcut letter, so the caption doubles it.
    // The item data keeps the plain name, which is what the lookup by maker needs.
    EXPECT_EQ(control_->makerPicklist()->itemText(2), QStringLiteral("Smith && Sons"));
    EXPECT_EQ(control_->makerPicklist()->itemData(2).toString(), QStringLiteral("Smith & Sons"));
    // Filling the menus is not an edit: opening a panel must not change the image's parameters.
    EXPECT_TRUE(changed_->isEmpty());
}

TEST_F(LensProfileControlTest, PickingAModelCommitsItsNearestCropFactorWithOneStep)
{
    panel_->setExpanded(true, false);
    panel_->resize(340, 600);
    panel_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
    // A maker alone emits nothing.
    control_->makerPicklist()->editCurrentIndex(control_->makerPicklist()->findData(QStringLiteral("Example")));
    // A profile key needs maker, model and crop factor, so at this point there is nothing complete
    // to send.
    EXPECT_TRUE(changed_->isEmpty());
    // Stops here if the maker's models were not filled in, because the next step uses the action
    // without a check.
    ASSERT_NE(modelAction(QStringLiteral("Example 50mm f/1.8")), nullptr);
    // One crop factor: committed at once.
    modelAction(QStringLiteral("Example 50mm f/1.8"))->trigger();
    ASSERT_EQ(changed_->size(), 1);
    EXPECT_EQ(changed_->at(0).at(0).toInt(), fourCharCode("LCsp"));
    EXPECT_EQ(changed_->at(0).at(1).toString(),
              LensProfileManager::searchKey(QStringLiteral("Example"), QStringLiteral("Example 50mm f/1.8"),
                                            QStringLiteral("1.5")));
    // For a picked lens the undo step carries a description. A changed mode sends its key instead.
    EXPECT_EQ(undo_->at(0).at(0).toString(), QStringLiteral("Lens Profile Selected"));
    // With a single crop factor there is nothing to choose, so the picker stays hidden.
    // isVisibleTo asks about the control alone and does not depend on whether the panel is on
    // screen.
    EXPECT_FALSE(control_->cropFactorPicklist()->isVisibleTo(control_));
    // 1 and 1.5 on a camera of 1.25: equally near, the earlier wins.
    modelAction(QStringLiteral("Example 35mm f/2"))->trigger();
    // One more change, not two: the model and its crop factor go out together. The distance from
    // 1.25 is 0.25 to both 1 and 1.5, so the tie decides for 1.
    ASSERT_EQ(changed_->size(), 2);
    EXPECT_EQ(changed_->at(1).at(1).toString(),
              LensProfileManager::searchKey(QStringLiteral("Example"), QStringLiteral("Example 35mm f/2"),
                                            QStringLiteral("1")));
    EXPECT_TRUE(control_->cropFactorPicklist()->isVisibleTo(control_));
    UiGrab::of(*panel_, QStringLiteral("crop-factors"));
}

TEST_F(LensProfileControlTest, AutoShowsAsTheFileTypeResolvesItAndEditsSendTheKey)
{
    // The lens is set while the panel is still collapsed and has to be there when it opens.
    control_->SetValueWithKey(fourCharCode("LCsp"),
                              LensProfileManager::searchKey(QStringLiteral("Example"),
                                                            QStringLiteral("Example 35mm f/2"), QStringLiteral("1")));
    panel_->setExpanded(true, false);
    PicklistWidget* distortion = control_->modePicklist(0);
    // A JPEG: Auto is off for all three.
    for (int section = 0; section < 3; ++section)
        EXPECT_EQ(control_->modePicklist(section)->currentData().toInt(), int(LensProfileParameterControl::Off));
    // A DNG with a distortion calibration: distortion by profile, vignetting
    // without one off, chromatic aberration always off.
    model_.selectionModel()->setCurrentIndex(model_.index(1, 0), QItemSelectionModel::ClearAndSelect);
    // The value 0 leaves the choice to the file type. The same lens that showed Off on the JPEG
    // now shows Profile for distortion, because the DNG resolves it differently.
    control_->SetValueWithKey(fourCharCode("LCep"), 0);
    EXPECT_EQ(distortion->currentData().toInt(), int(LensProfileParameterControl::Profile));
    EXPECT_TRUE(control_->strengthSlider(0)->isVisibleTo(control_));
    EXPECT_EQ(control_->modePicklist(1)->currentData().toInt(), int(LensProfileParameterControl::Off));
    EXPECT_EQ(control_->modePicklist(2)->currentData().toInt(), int(LensProfileParameterControl::Off));
    // Changing the image, setting values from outside and resolving Auto are all silent. Only then
    // does the next check count the user's edit alone.
    EXPECT_TRUE(changed_->isEmpty());
    // Manual by the user: the key and its own undo description.
    distortion->editCurrentIndex(distortion->findData(int(LensProfileParameterControl::Manual)));
    ASSERT_EQ(changed_->size(), 1);
    EXPECT_EQ(changed_->at(0).at(0).toInt(), fourCharCode("LCep"));
    EXPECT_EQ(changed_->at(0).at(1).toInt(), int(LensProfileParameterControl::Manual));
    EXPECT_EQ(undo_->at(0).at(0).toInt(), fourCharCode("LCep"));
    // The strength slider belongs to the profile mode, so it gives way to the manual sliders.
    EXPECT_FALSE(control_->strengthSlider(0)->isVisibleTo(control_));
    for (IntSliderControl* slider : control_->manualSliders(0))
        EXPECT_TRUE(slider->isVisibleTo(control_));
    // A slider's key is not the control's.
    control_->SetValueWithKey(fourCharCode("LMdb"), 40);
    // Still the one change from picking Manual.
    EXPECT_EQ(changed_->size(), 1);
}

// Long makers, models and crop factors never widen the panel: all three
// pickers give way down to their small minimum.
TEST_F(LensProfileControlTest, ThePickersShrinkWithThePanelWhateverTheirCaption)
{
    panel_->setExpanded(true, false);
    // Going to the other maker and back refills the models and sets the captions anew, so the
    // widths are measured after real changes.
    control_->makerPicklist()->editCurrentIndex(control_->makerPicklist()->findData(QStringLiteral("Smith & Sons")));
    control_->makerPicklist()->editCurrentIndex(control_->makerPicklist()->findData(QStringLiteral("Example")));
    modelAction(QStringLiteral("Example 35mm f/2"))->trigger();
    // This lens has two crop factors, which is what brings up the third picker.
    ASSERT_TRUE(control_->cropFactorPicklist()->isVisibleTo(control_));
    for (Picklist* picker : QList<Picklist*> { control_->makerPicklist(), control_->modelPicklist(),
                                               control_->cropFactorPicklist() }) {
        SCOPED_TRACE(picker->objectName().toStdString());
        // An empty caption would make the small width below prove nothing.
        EXPECT_FALSE(picker->text().isEmpty());
        // The same minimum for three captions of different length shows that the text does not
        // enter into it.
        EXPECT_EQ(picker->minimumSizeHint().width(), 26);
    }
}

} // namespace

// Opened while the profile library still loads, the control asks it
// nothing (no wait on the interface thread) and fills its menus once the
// load is done.
TEST_F(LensProfileControlTest, OpenedWhileTheLibraryLoadsItWaitsWithoutBlocking)
{
    // Declared before the control, which keeps a reference to it through the check, so it outlives
    // the control.
    bool ready = false;
    // A control of its own without a panel. The fixture's manager has long finished loading, so
    // the check alone plays the part of a library that is still busy.
    LensProfileParameterControl control(&window_, &manager_);
    control.setLibraryReadyCheck([&ready] { return ready; });
    control.setModel(&model_);
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    control.setActive(true);
    EXPECT_EQ(control.makerPicklist()->count(), 0);
    EXPECT_TRUE(control.isWaitingForLibrary());
    // Until the library can be asked, no profile can be offered in any of the three sections.
    for (int section = 0; section < 3; ++section)
        EXPECT_FALSE(control.profileAction(section)->isEnabled());
    // Keeps the event loop running for a while, so a timer in the control has its chance to fire.
    // The menus must stay empty as long as the check says no.
    QTest::qWait(150);
    EXPECT_EQ(control.makerPicklist()->count(), 0);
    ready = true;
    // Nobody tells the control that the library is ready. The macro runs the event loop and
    // retries, so the control has to find out by itself.
    QTRY_COMPARE(control.makerPicklist()->count(), 3);
    EXPECT_FALSE(control.isWaitingForLibrary());
    EXPECT_TRUE(changed.isEmpty());
}
