// Copy Settings and Paste Previous: a three-layer edit reduced to the chosen
// adjustments, through the dialog's real buttons and through the stored
// paste-previous choice.
#include "AdjustmentCategory.h"
#include "CopySettingsDialog.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "PastePreviousManager.h"
#include "SelectAdjustmentsSettings.h"
#include "SelectSettingsWidget.h"
#include "SharedSettings.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

constexpr int kAmount = fourCharCode("EXva");

// The category list is initialized on each lookup, so this works before a dialog exists. An id
// that matches no category gives a null string, and box() then finds no check box by that name.
QString label(int id)
{
    SelectAdjustmentsSettings::initializeCategories();
    for (AdjustmentCategory* c : SelectAdjustmentsSettings::categories()) {
        if (c->id() == id)
            return c->label();
    }
    return QString();
}

// The object name is built from the category label and a block number that starts at 1, so the
// lookup follows the label text. The result is null when nothing matches.
QCheckBox* box(QWidget& dialog, int id, int block = 1)
{
    // A widget given to deleteLater() stays a child of the dialog until its deferred delete is
    // delivered. Flushing those events first keeps findChild from returning a check box that is
    // about to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dialog.findChild<QCheckBox*>(label(id) + QStringLiteral(" CheckBox %1").arg(block));
}

void click(QWidget& dialog, const char* name)
{
    // QAbstractButton is the common base, so push buttons and radio buttons are both found by
    // name.
    auto* button = dialog.findChild<QAbstractButton*>(QLatin1String(name));
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(button) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Layer 0: a vignette; layer 1 holds the crop; layer 2 a weaker vignette.
MediaParams threeLayers()
{
    MediaParams edit;
    while (edit.layerCount() < 3)
        edit.appendLayer();
    for (int i = 0; i < 3; ++i)
        edit.setValue(i, EditKey::ProcessEngineVersion, 5);
    edit.setValue(0, kAmount, 40);
    edit.setValue(1, EditKey::Transform, QStringLiteral("Crop"));
    // Layer 1 carries no amount, so a result that holds 40 and 10 shows that layers 0 and 2
    // survived.
    edit.setValue(2, kAmount, 10);
    return edit;
}

class CopySettingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }
    void SetUp() override
    {
        // Both stores outlive a single test and hold the remembered choices, so they are emptied
        // before and after each one. A leftover choice would change which boxes start checked.
        QSettings().clear();
        SharedSettings().clear();
    }
    void TearDown() override
    {
        QSettings().clear();
        SharedSettings().clear();
    }
};

TEST_F(CopySettingsTest, CopyDropsUncheckedCategoriesAndKeepsAnAllLayersChoice)
{
    MediaParams copied;
    {
        // The inner scope destroys the dialog before the settings are read below, so anything it
        // writes while closing is included.
        CopySettingsDialog dialog;
        dialog.setMediaParams(threeLayers(), 0);
        dialog.show();
        QCheckBox* vignette = box(dialog, 16);
        QCheckBox* sharpening = box(dialog, 10);
        ASSERT_TRUE(vignette && sharpening);
        // Changed in a layer: marked and checked, the crop too.
        QCheckBox* crop = box(dialog, 6);
        ASSERT_TRUE(crop);
        EXPECT_TRUE(vignette->isChecked());
        EXPECT_TRUE(crop->isChecked());
        // mouseClick aims at the widget's centre by default, which may miss the indicator and
        // label of a wide check box. A point 5 pixels from the left edge at half height lands on
        // the indicator.
        QTest::mouseClick(crop, Qt::LeftButton, {}, QPoint(5, crop->height() / 2));
        QTest::mouseClick(vignette, Qt::LeftButton, {}, QPoint(5, vignette->height() / 2));
        QTest::mouseClick(sharpening, Qt::LeftButton, {}, QPoint(5, sharpening->height() / 2));
        // Confirms that the click took effect; otherwise the checks on the copied values would
        // prove nothing.
        ASSERT_FALSE(vignette->isChecked());
        dialog.grab().save(QDir::temp().filePath(QStringLiteral("copy-settings-dialog.png")));
        click(dialog, "copyButton");
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        copied = dialog.selectedMediaParams();
    }
    // The crop layer goes with "Crop and Transform" off; the vignette values go too.
    ASSERT_EQ(copied.layerCount(), 2);
    // Three layers less the crop leave two, the former 0 and 2. Their amounts 40 and 10 must be
    // absent, not merely zero, while both layers still carry the modified mark.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(copied.layer(i).values.contains(kAmount)) << i;
        EXPECT_TRUE(copied.layer(i).values.value(EditKey::SettingModified).toBool()) << i;
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("CopySettingsDialog"));
    EXPECT_TRUE(settings.contains(QStringLiteral("geometry")));
    const QJsonObject stored =
        QJsonDocument::fromJson(settings.value(QStringLiteral("selectAdjustmentsSettings")).toByteArray()).object();
    // The fallback is true, so a missing key fails the check instead of passing as false.
    EXPECT_FALSE(stored.value(QStringLiteral("perLayer")).toBool(true));
    const QJsonObject layer = stored.value(QStringLiteral("layerAdjustments")).toArray().at(0).toObject();
    EXPECT_FALSE(layer.value(QStringLiteral("adjustments")).toObject().value(QStringLiteral("AdjustmentSharpening")).toBool(true));

    // The next run shows the stored choice, but the image's own changes checked.
    CopySettingsDialog again;
    // Sharpening is untouched by this edit, so its stored unchecked state shows. The vignette was
    // stored unchecked too, but the edit changes it, so it comes up checked.
    again.setMediaParams(threeLayers(), 0);
    again.show();
    EXPECT_FALSE(box(again, 10)->isChecked());
    EXPECT_TRUE(box(again, 16)->isChecked());
    click(again, "defaultsButton");
    EXPECT_TRUE(box(again, 10)->isChecked());
    click(again, "cancelButton");
    EXPECT_EQ(again.result(), int(QDialog::Rejected));
}

TEST_F(CopySettingsTest, APerLayerCopyDropsExcludedLayersAndIsNotStored)
{
    // The broken text has two uses: it forces the defaults now, and finding it unchanged at the
    // end proves that the per-layer copy wrote nothing.
    QSettings().setValue(QStringLiteral("CopySettingsDialog/selectAdjustmentsSettings"), QByteArray("{not json"));
    CopySettingsDialog dialog;
    dialog.setMediaParams(threeLayers(), 0);
    dialog.show();
    // Unparsable: the defaults.
    EXPECT_TRUE(box(dialog, 10)->isChecked());
    click(dialog, "perLayerRadioButton");
    // The top layer out.
    auto* include = dialog.findChild<QCheckBox*>(QStringLiteral("Include3CheckBox"));
    ASSERT_TRUE(include);
    // The name counts layers from 1, so Include3 is layer index 2, the one with amount 10.
    include->click();
    click(dialog, "copyButton");
    ASSERT_EQ(dialog.result(), int(QDialog::Accepted));
    // The crop the image changed stays checked, so its layer stays.
    const MediaParams copied = dialog.selectedMediaParams();
    ASSERT_EQ(copied.layerCount(), 2);
    EXPECT_EQ(copied.layer(0).values.value(kAmount).toInt(), 40);
    EXPECT_EQ(copied.layer(1).values.value(EditKey::Transform).toString(), QStringLiteral("Crop"));
    EXPECT_EQ(QSettings().value(QStringLiteral("CopySettingsDialog/selectAdjustmentsSettings")).toByteArray(),
              QByteArray("{not json"));
}

TEST_F(CopySettingsTest, PastePreviousStartsWithTheMaskChoiceAndRefusesStoredPerLayerOrJunk)
{
    const struct
    {
        const char* stored;
    } cases[] = {{""}, {"junk"}, {"[1,2]"}, {R"({"perLayer":true,"layerAdjustments":[{"include":true,"adjustments":{}}]})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The manager of the previous pass has saved its own choice, which would otherwise be the
        // starting point of this case.
        SharedSettings().clear();
        // A case with empty text writes nothing, so the manager starts with no stored choice.
        if (*c.stored)
            SharedSettings().setValue(QStringLiteral("PastePreviousManager/selectAdjustmentsSettings"),
                                      QByteArray(c.stored));
        {
            // The manager must be gone before the store is read back, so that a save made on
            // destruction counts.
            PastePreviousManager manager;
            SelectAdjustmentsSettings* settings = manager.selectAdjustmentsSettings();
            EXPECT_FALSE(settings->perLayer());
            ASSERT_EQ(settings->layerAdjustments().size(), 1);
            EXPECT_TRUE(settings->layerAdjustments().at(0).include());
            // In memory the adjustments are looked up by category id; the saved JSON uses names.
            EXPECT_TRUE(settings->layerAdjustments().at(0).adjustments().value(7));
        }
        const QJsonObject saved = QJsonDocument::fromJson(
            SharedSettings().value(QStringLiteral("PastePreviousManager/selectAdjustmentsSettings")).toByteArray()).object();
        EXPECT_FALSE(saved.value(QStringLiteral("perLayer")).toBool(true));
        const QJsonArray layers = saved.value(QStringLiteral("layerAdjustments")).toArray();
        ASSERT_EQ(layers.size(), 1);
        EXPECT_TRUE(layers.at(0).toObject().value(QStringLiteral("adjustments")).toObject().value(
            QStringLiteral("AdjustmentMask")).toBool());
    }
    // The default choice pastes every layer but the crop's, each marked changed.
    PastePreviousManager manager;
    // Layers 0 and 2 become 0 and 1, with amounts 40 and 10.
    const MediaParams pasted = manager.pasteParams(threeLayers());
    ASSERT_EQ(pasted.layerCount(), 2);
    EXPECT_EQ(pasted.layer(0).values.value(kAmount).toInt(), 40);
    EXPECT_EQ(pasted.layer(1).values.value(kAmount).toInt(), 10);
    EXPECT_TRUE(pasted.layer(1).values.value(EditKey::SettingModified).toBool());
}

} // namespace

// The dialog opens wide enough for its columns: every setting is reached
// without a horizontal scroll bar.
TEST_F(CopySettingsTest, TheDialogOpensWithoutAHorizontalScrollBar)
{
    CopySettingsDialog dialog;
    dialog.setMediaParams(threeLayers(), 0);
    dialog.show();
    // isVisible() is false for any child of a hidden window, so without an exposed dialog the
    // scroll bar check would pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Runs the event loop briefly so that pending layout work settles before the scroll bar is
    // checked.
    QTest::qWait(50);
    auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
        << "contents " << scroll->widget()->minimumSizeHint().width() << " in a viewport of "
        << scroll->viewport()->width();
    UiGrab::of(dialog, QStringLiteral("dialog"));
}
