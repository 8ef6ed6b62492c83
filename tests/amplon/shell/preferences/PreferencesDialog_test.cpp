// The preferences dialog offscreen: its sections and controls, stored values
// out of their ranges, OK and Cancel, and the new-layer box that only a host
// with layers enables.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QtTest>

#include <memory>

#include "AmplonPreferencesDialog.h"
#include "GeneralFilter.h"
#include "IntSpinBox.h"
#include "PreferencesDialog.h"
#include "StandaloneHostAdapter.h"
#include "UiGrab.h"

using namespace amplon;

namespace {

// A host that can put the output on a new layer.
class LayeredHost : public StandaloneHostAdapter
{
public:
    bool outputOnNewLayerAvailable() override { return true; }
};

QStringList GroupTitles(QWidget const& dialog)
{
    QStringList titles;
    for (QGroupBox const* group : dialog.findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
        titles << group->title();
    return titles;
}

class PreferencesDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings;
        for (char const* key : {"Favor Speed Factor", "RSSFeed", "FilterDialog"})
            settings.remove(QLatin1String(key));
    }
    void TearDown() override { SetUp(); }
};

} // namespace

// The settings column holds performance, transparency and miscellaneous in
// that order, with the texts, ranges and tips of each control; OK (the
// default) and Cancel stand in a column to its right.
TEST_F(PreferencesDialogTest, TheDialogHasItsSectionsControlsAndButtonColumn)
{
    PreferencesDialog dialog(nullptr);
    dialog.LoadSettings();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preferences"));
    EXPECT_EQ(GroupTitles(dialog), (QStringList{"Performance", "Transparency Settings", "Miscellaneous"}));
    EXPECT_EQ(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);

    EXPECT_EQ(dialog.speedSlider->minimum(), 0);
    EXPECT_EQ(dialog.speedSlider->maximum(), 100);
    EXPECT_EQ(dialog.speedSlider->tickInterval(), 25);
    EXPECT_EQ(dialog.speedSlider->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(dialog.speedSlider->toolTip(), QStringLiteral("Favor Memory or Speed"));
    QStringList labels;
    for (QLabel const* label : dialog.speedSlider->parentWidget()->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{"Memory", "Speed"}));
    EXPECT_EQ(dialog.progressivePreviewBox->text(), QStringLiteral("Use progressive preview"));
    EXPECT_EQ(dialog.progressivePreviewBox->toolTip(),
              QStringLiteral("Uncheck this box if you want to disable the progressive refinement in the preview"));
    EXPECT_EQ(dialog.checkerSizeBox->minimum(), 2);
    EXPECT_EQ(dialog.checkerSizeBox->maximum(), 30);
    EXPECT_EQ(dialog.newLayerBox->toolTip(), QStringLiteral("Draw the output on a new layer above the original"));
    EXPECT_EQ(dialog.networkBox->text(), QStringLiteral("Allow network connection"));
    EXPECT_EQ(dialog.networkBox->toolTip(),
              QStringLiteral("This program can use an internet connection to check\n for product updates and special offers"));
    EXPECT_EQ(dialog.importButton->toolTip(), QStringLiteral("Import user settings from the previous version"));
    EXPECT_EQ(dialog.importStatusLabel->text(), QStringLiteral("Import user settings from the previous version."));

    EXPECT_TRUE(dialog.okButton->isDefault());
    EXPECT_EQ(dialog.okButton->toolTip(), QStringLiteral("Close the dialog and apply changes"));
    EXPECT_EQ(dialog.cancelButton->toolTip(), QStringLiteral("Close the dialog and discard changes"));
    QRect const column = dialog.transparencyGroup->geometry();
    EXPECT_GE(dialog.okButton->geometry().left(), column.right());
    EXPECT_LT(dialog.okButton->geometry().top(), dialog.cancelButton->geometry().top());
    dialog.grab().save(UiGrab::keptPath(QStringLiteral("amplon-preferences")));
}

// Stored preferences from outside: each value out of its range is shown at
// the nearest end of it, and OK stores what is shown.
TEST_F(PreferencesDialogTest, StoredValuesOutOfRangeAreHeldInTheirRanges)
{
    struct Case
    {
        char const* key;
        int stored;
        int shown;
    };
    Case const cases[] = {
        {"Favor Speed Factor", 250, 100},        {"Favor Speed Factor", -7, 0},
        {"FilterDialog/Preview Checkerboard Size", 1, 2}, {"FilterDialog/Preview Checkerboard Size", 999, 30},
        {"FilterDialog/Preview Matte", 9, 4},    {"FilterDialog/Preview Matte", -1, 0},
    };
    for (Case const& c : cases)
    {
        QSettings().setValue(QLatin1String(c.key), c.stored);
        PreferencesDialog dialog(nullptr);
        dialog.LoadSettings();
        int const shown = QLatin1String(c.key) == QLatin1String("Favor Speed Factor") ? dialog.speedSlider->value()
                          : QLatin1String(c.key).endsWith(QLatin1String("Size"))     ? dialog.checkerSizeBox->value()
                                                                                      : dialog.styleBox->currentIndex();
        EXPECT_EQ(shown, c.shown) << c.key << " " << c.stored;
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        EXPECT_EQ(QSettings().value(QLatin1String(c.key)).toInt(), c.shown) << c.key << " " << c.stored;
        QSettings().remove(QLatin1String(c.key));
    }
}

// Cancel, also after "Reset to Default", stores nothing; OK stores every
// control in its group.
TEST_F(PreferencesDialogTest, CancelStoresNothingAndOkStoresEveryControl)
{
    QSettings().setValue("FilterDialog/Preview Checkerboard Size", 20);
    {
        PreferencesDialog dialog(nullptr);
        dialog.LoadSettings();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.speedSlider->setValue(10);
        dialog.networkBox->setChecked(false);
        QTest::mouseClick(dialog.resetCheckerboardButton, Qt::LeftButton);
        EXPECT_EQ(dialog.checkerSizeBox->value(), 8);
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    QSettings settings;
    EXPECT_FALSE(settings.contains("Favor Speed Factor"));
    EXPECT_FALSE(settings.contains("RSSFeed/Allow Network Connection"));
    EXPECT_EQ(settings.value("FilterDialog/Preview Checkerboard Size").toInt(), 20);

    PreferencesDialog dialog(nullptr);
    dialog.LoadSettings();
    EXPECT_EQ(dialog.speedSlider->value(), 50);
    EXPECT_TRUE(dialog.networkBox->isChecked());
    EXPECT_TRUE(dialog.progressivePreviewBox->isChecked());
    EXPECT_TRUE(dialog.newLayerBox->isChecked());
    dialog.speedSlider->setValue(75);
    dialog.networkBox->setChecked(false);
    dialog.progressivePreviewBox->setChecked(false);
    dialog.newLayerBox->setChecked(false);
    dialog.checkerSizeBox->setValue(12);
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    settings.sync();
    EXPECT_EQ(settings.value("Favor Speed Factor").toInt(), 75);
    EXPECT_FALSE(settings.value("RSSFeed/Allow Network Connection").toBool());
    EXPECT_FALSE(settings.value("FilterDialog/Amplon/Use Progressive Preview").toBool());
    EXPECT_FALSE(settings.value("FilterDialog/Output On New Layer").toBool());
    EXPECT_EQ(settings.value("FilterDialog/Preview Checkerboard Size").toInt(), 12);
}

// "Output in New Layer" is enabled only for a host that can make layers;
// otherwise it shows its stored value, disabled.
TEST_F(PreferencesDialogTest, TheNewLayerBoxFollowsTheHost)
{
    QSettings().setValue("FilterDialog/Output On New Layer", false);
    {
        StandaloneHostAdapter files;
        std::unique_ptr<GeneralFilter> general(createGeneralFilter(&files));
        ASSERT_TRUE(general);
        PreferencesDialog dialog(nullptr);
        dialog.LoadSettings();
        EXPECT_FALSE(dialog.newLayerBox->isEnabled());
        EXPECT_FALSE(dialog.newLayerBox->isChecked());
    }
    LayeredHost layered;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&layered));
    ASSERT_TRUE(general);
    PreferencesDialog dialog(nullptr);
    dialog.LoadSettings();
    EXPECT_TRUE(dialog.newLayerBox->isEnabled());
    EXPECT_FALSE(dialog.newLayerBox->isChecked());
}

// The enlargement's preferences hide what it does not use (progressive
// preview, transparency, new layers) and add its own group after the
// common ones.
TEST_F(PreferencesDialogTest, TheEnlargementsPreferencesHideWhatItDoesNotUse)
{
    AmplonPreferencesDialog dialog(nullptr);
    dialog.LoadSettings();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(GroupTitles(dialog), (QStringList{"Performance", "Transparency Settings", "Miscellaneous", "Amplon"}));
    EXPECT_FALSE(dialog.transparencyGroup->isVisible());
    EXPECT_FALSE(dialog.progressivePreviewBox->isVisible());
    EXPECT_FALSE(dialog.newLayerBox->isVisible());
    EXPECT_TRUE(dialog.networkBox->isVisible());
    dialog.grab().save(UiGrab::keptPath(QStringLiteral("amplon-preferences-enlargement")));
}
