// The colour editor's gear menu of colour-edit presets and its overlay of
// what the active edit selects, over a real item model, layers model and
// preset store in a temporary folder.
#include "BFRollUpMonitor.h"
#include "ColorEdit.h"
#include "ColorEditPreset.h"
#include "ColorEditPresetManager.h"
#include "ColorEditorWidget.h"
#include "EchoingWindowServices.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "LayersTableModel.h"
#include "MediaParams.h"
#include "QuadRangeParameterControl.h"
#include "QuadValues.h"
#include "SimpleMediaItemsModel.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The preset editor's one signal the editor listens to.
class FakePresetEditor : public QObject
{
    Q_OBJECT

signals:
    void saveNewRequested(QString identifier, QString name, QString category, QString description);
};

// Writes the display keys into the model as the editing window does, and
// hands "CHel" back to the editor.
class DisplayingWindow : public EchoingWindowServices
{
public:
    explicit DisplayingWindow(SimpleMediaItemsModel& model) : model_(model) {}
    void registerParameterControl(ParameterControl* control, bool shared) override
    {
        RecordingWindowServices::registerParameterControl(control, shared);
        QObject::connect(control, &ParameterControl::ValueChanged, control, [this, control](int key, QVariant value) {
            const QModelIndex current = model_.selectionModel()->currentIndex();
            if (key == fourCharCode("BKpm")) {
                shown << (value.toInt() == fourCharCode("PVce") ? QStringLiteral("on") : QStringLiteral("off"));
                // The window stores the code itself.
                model_.setData(current, value.toInt(), MediaItemsModel::DisplayModeRole);
            } else if (key == fourCharCode("PDli")) {
                shown << QStringLiteral("edit %1").arg(value.toInt());
                model_.setData(current, value, MediaItemsModel::ItemToShowRole);
            } else if (key == fourCharCode("PDls")) {
                shown << QStringLiteral("layer %1").arg(value.toInt());
                model_.setData(current, value, MediaItemsModel::LayerToShowRole);
            } else {
                values << value.toString();
                control->SetValueWithKey(key, value);
            }
        });
    }
    QStringList shown;

private:
    SimpleMediaItemsModel& model_;
};

class ColorEditorExtrasTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }
    void SetUp() override
    {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(600, 400));
        MediaParams edit = item->params();
        edit.appendLayer();
        edit.setCurrentLayer(0);
        item->setParams(edit);
        item->setFilled(true);
        model_.appendMediaItem(item);
        model_.selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
        layers_ = std::make_unique<LayersTableModel>(&model_, nullptr, nullptr);
        layers_->setSuspended(false);
        presets_.load(false, user_.path(), factory_.path());
        editor_ = std::make_unique<ColorEditorWidget>(&window_);
        window_.registerParameterControl(editor_.get(), true);
        editor_->setActive(true);
        editor_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor_.get()));
        undo_ = std::make_unique<QSignalSpy>(editor_.get(), SIGNAL(AddUndoStep(QVariant)));
    }
    void TearDown() override
    {
        undo_.reset();
        editor_.reset();
    }
    void moveFromLuminance(double low)
    {
        QuadRangeParameterControl* from = editor_->rangeControl(ColorEditorWidget::Luminance, true);
        QuadValues values;
        values.leftFeather = -10;
        values.left = low;
        values.right = 100;
        values.rightFeather = 110;
        emit from->updateValues(values);
    }
    float activeFromLow() const
    {
        ColorEdit edit;
        editor_->colorEdits().colorEditAt(editor_->activeIndex() - 1, edit);
        return edit.from.lum.low();
    }

    QTemporaryDir user_;
    QTemporaryDir factory_;
    SimpleMediaItemsModel model_;
    std::unique_ptr<LayersTableModel> layers_;
    DisplayingWindow window_ { model_ };
    ColorEditPresetManager presets_;
    FakePresetEditor presetEditor_;
    std::unique_ptr<ColorEditorWidget> editor_;
    std::unique_ptr<QSignalSpy> undo_;
};

// A new preset keeps the active edit; chosen in the gear menu it replaces
// the active edit in one step named after it; a request of another family,
// or a choice once the menu has gone, does nothing; choosing another edit
// clears the check mark.
TEST_F(ColorEditorExtrasTest, ColorEditPresetsKeepAndBringBackTheActiveEdit)
{
    ASSERT_TRUE(editor_->setPresets(&presetEditor_, &presets_));
    EXPECT_FALSE(editor_->setPresets(&presetEditor_, &presets_));

    moveFromLuminance(30);
    ASSERT_FLOAT_EQ(activeFromLow(), 0.3f);
    emit presetEditor_.saveNewRequested(QStringLiteral("SomeOtherPreset"), QStringLiteral("Wrong"), QString(), QString());
    EXPECT_TRUE(presets_.presets().isEmpty());
    emit presetEditor_.saveNewRequested(presets_.name(), QStringLiteral("Shadows"), QStringLiteral("Mine"), QString());
    ASSERT_EQ(presets_.presets().size(), 1);
    auto* saved = qobject_cast<ColorEditPreset*>(presets_.presets().first());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->presetName(), QStringLiteral("Shadows"));
    EXPECT_FLOAT_EQ(saved->colorEdit().from.lum.low(), 0.3f);
    EXPECT_EQ(presets_.selectedPreset(), saved);

    // A second edit, then the preset applied to it through the menu.
    QTest::mouseClick(editor_->addButton(), Qt::LeftButton);
    ASSERT_EQ(editor_->activeIndex(), 2);
    EXPECT_FLOAT_EQ(activeFromLow(), 0.0f);
    emit editor_->presetMenu()->aboutToShow();
    const int steps = undo_->size();
    saved->action()->trigger();
    EXPECT_FLOAT_EQ(activeFromLow(), 0.3f);
    ASSERT_EQ(undo_->size(), steps + 1);
    EXPECT_EQ(undo_->last().at(0).toString(), QStringLiteral("Color Editor;;Shadows"));
    EXPECT_EQ(editor_->colorEdits().numEdits(), 2);

    // Saved over with the active edit's new range.
    moveFromLuminance(45);
    emit presets_.saveExistingRequested();
    EXPECT_FLOAT_EQ(saved->colorEdit().from.lum.low(), 0.45f);

    // Closed: the menu's connections go one turn later.
    emit editor_->presetMenu()->aboutToHide();
    QCoreApplication::processEvents();
    moveFromLuminance(10);
    const int after = undo_->size();
    saved->action()->trigger();
    EXPECT_FLOAT_EQ(activeFromLow(), 0.1f);
    EXPECT_EQ(undo_->size(), after);

    QTest::mouseClick(editor_->cell(1), Qt::LeftButton);
    EXPECT_EQ(presets_.selectedPreset(), nullptr);
}

// The gear menu hands the active edit to the mask tools once it selects
// some colours: copied, or converted (moved out; the only edit is reset),
// with no undo step of the editor's own.
TEST_F(ColorEditorExtrasTest, AnEditThatSelectsColoursIsCopiedOrConvertedToAConstraint)
{
    QSignalSpy constraints(editor_.get(), &ColorEditorWidget::addColorConstraint);
    emit editor_->presetMenu()->aboutToShow();
    EXPECT_TRUE(editor_->presetMenu()->actions().contains(editor_->convertAction()));
    EXPECT_FALSE(editor_->convertAction()->isEnabled());
    EXPECT_FALSE(editor_->copyAction()->isEnabled());
    emit editor_->presetMenu()->aboutToHide();

    moveFromLuminance(30);
    emit editor_->presetMenu()->aboutToShow();
    ASSERT_TRUE(editor_->convertAction()->isEnabled());
    const int steps = undo_->size();
    editor_->copyAction()->trigger();
    ASSERT_EQ(constraints.size(), 1);
    EXPECT_EQ(editor_->colorEdits().numEdits(), 1);
    ColorEdit handed;
    handed.fromJson(constraints.last().first().toString());
    EXPECT_FLOAT_EQ(handed.from.lum.low(), 0.3f);

    // The only edit: reset, the list published empty.
    editor_->convertAction()->trigger();
    ASSERT_EQ(constraints.size(), 2);
    handed.fromJson(constraints.last().first().toString());
    EXPECT_FLOAT_EQ(handed.from.lum.low(), 0.3f);
    EXPECT_FLOAT_EQ(activeFromLow(), 0.0f);
    EXPECT_TRUE(window_.values.last().isEmpty());

    // One of two, the second active: moved out, the first active.
    QTest::mouseClick(editor_->addButton(), Qt::LeftButton);
    moveFromLuminance(20);
    const int afterAdd = undo_->size();
    editor_->convertAction()->trigger();
    EXPECT_EQ(editor_->colorEdits().numEdits(), 1);
    EXPECT_EQ(editor_->activeIndex(), 1);
    EXPECT_EQ(undo_->size(), afterAdd);
    EXPECT_EQ(undo_->size() - steps, 1); // the Add alone
}

// Show Overlay asks the preview for the active edit of the current layer;
// unchecked, or another display mode chosen elsewhere, it goes off; a layer
// switch turns it off at once and on for the new layer a turn later; an
// inactive editor asks for nothing.
TEST_F(ColorEditorExtrasTest, TheOverlayShowsTheActiveEditOfTheCurrentLayer)
{
    editor_->setModels(&model_, layers_.get());
    ASSERT_EQ(layers_->currentLayer(), 0);
    QCheckBox* overlay = editor_->showOverlayBox();
    QTest::mouseClick(overlay, Qt::LeftButton);
    ASSERT_TRUE(overlay->isChecked());
    EXPECT_EQ(window_.shown, QStringList { QStringLiteral("on") });
    EXPECT_EQ(model_.displayParamValue(MediaItemsModel::DisplayModeRole).toInt(), fourCharCode("PVce"));

    window_.shown.clear();
    QTest::mouseClick(editor_->addButton(), Qt::LeftButton);
    EXPECT_TRUE(window_.shown.contains(QStringLiteral("edit 1"))) << window_.shown.join(',').toStdString();
    EXPECT_FALSE(window_.shown.contains(QStringLiteral("off")));

    window_.shown.clear();
    layers_->setCurrentLayer(1);
    EXPECT_EQ(window_.shown, QStringList { QStringLiteral("off") });
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.shown, (QStringList { QStringLiteral("off"), QStringLiteral("layer 1"), QStringLiteral("on") }));

    // Another tool takes the preview's display: the box follows.
    model_.setData(model_.index(0, 0), fourCharCode("PVsa"), MediaItemsModel::DisplayModeRole);
    EXPECT_FALSE(overlay->isChecked());
    QTest::mouseClick(overlay, Qt::LeftButton);
    window_.shown.clear();
    QTest::mouseClick(overlay, Qt::LeftButton);
    EXPECT_FALSE(overlay->isChecked());
    EXPECT_EQ(window_.shown, QStringList { QStringLiteral("off") });
    // The bit form of the mode counts as shown as well.
    model_.setData(model_.index(0, 0), 0x8000, MediaItemsModel::DisplayModeRole);
    EXPECT_TRUE(overlay->isChecked());
    window_.shown.clear();
    QTest::mouseClick(overlay, Qt::LeftButton);
    EXPECT_EQ(window_.shown, QStringList { QStringLiteral("off") });
    UiGrab::of(*editor_, QStringLiteral("overlay"));

    window_.shown.clear();
    editor_->setActive(false);
    QTest::mouseClick(overlay, Qt::LeftButton);
    EXPECT_TRUE(window_.shown.isEmpty());
}

} // namespace

#include "ColorEditorPresets_test.moc"
