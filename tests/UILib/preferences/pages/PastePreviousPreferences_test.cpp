// The "Paste Previous" page over the real manager: the choice is shown from
// the manager, written back on hide, reset at once, and the label names the
// command's current key.
#include "LvPushButton.h"
#include "PastePreviousManager.h"
#include "PastePreviousPreferences.h"
#include "SelectAdjustmentsSettings.h"
#include "SelectSettingsWidget.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The editor's check boxes that show.
QList<QCheckBox*> boxes(SelectSettingsWidget* widget)
{
    // isVisibleTo asks whether a box would show once the widget itself does, so the answer doesn't
    // depend on the page being open. The order is that of the object tree, which lets last() find
    // the same box again after a hide and show.
    QList<QCheckBox*> found;
    for (QCheckBox* box : widget->findChildren<QCheckBox*>())
        if (box->isVisibleTo(widget))
            found << box;
    return found;
}

TEST(PastePreviousPreferences, TheChoiceIsTheManagersAndResetActsAtOnce)
{
    SharedSettings().remove("PastePreviousManager");
    PastePreviousManager manager;
    PastePreviousPreferences page(&manager);
    page.show();
    UiGrab::of(page, "shown");
    QList<QCheckBox*> all = boxes(page.selectSettingsWidget());
    // Stops the test here, because last() below must not be called on an empty list.
    ASSERT_GT(all.size(), 2);
    // The layer choice is not offered here.
    auto* perLayer = page.selectSettingsWidget()->findChild<QRadioButton*>("perLayerRadioButton");
    ASSERT_TRUE(perLayer);
    EXPECT_FALSE(perLayer->isVisibleTo(&page));

    SelectAdjustmentsSettings before;
    page.selectSettingsWidget()->getSelection(&before);
    QCheckBox* changed = all.last();
    const bool was = changed->isChecked();
    // The click lands near the left edge, on the indicator. A check box wider than its text
    // ignores a click in the empty space at its middle.
    QTest::mouseClick(changed, Qt::LeftButton, {}, QPoint(4, 4));
    page.hide();
    SelectAdjustmentsSettings after;
    {
        // The manager holds the edit now.
        SelectSettingsWidget probe;
        // The manager's settings pass through a second editor, so both snapshots come out of
        // getSelection and their JSON can be compared field by field.
        probe.setSelection(manager.selectAdjustmentsSettings());
        probe.getSelection(&after);
    }
    QJsonObject beforeJson, afterJson;
    before.toJson(beforeJson);
    after.toJson(afterJson);
    EXPECT_NE(beforeJson, afterJson);

    page.show();
    // Showing the page fills the boxes from the manager, so the flipped state must come back.
    EXPECT_EQ(boxes(page.selectSettingsWidget()).last()->isChecked(), !was);
    QTest::mouseClick(page.factoryDefaultsButton(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(boxes(page.selectSettingsWidget()).last()->isChecked(), was);
    PastePreviousManager fresh;
    // A new manager may start from what the first one stored, so it is reset before it serves as
    // the reference.
    fresh.resetToDefaults();
    QJsonObject managerJson, defaultsJson;
    manager.selectAdjustmentsSettings()->toJson(managerJson);
    fresh.selectAdjustmentsSettings()->toJson(defaultsJson);
    EXPECT_EQ(managerJson, defaultsJson);
}

TEST(PastePreviousPreferences, TheLabelNamesTheCommandsKeyAsItIsNow)
{
    QAction paste;
    QAction* registered = ShortcutManager::instance()->addAction(
        "pasteSettingsFromPrevious", "Paste Settings from Previous", QKeySequence("Ctrl+Alt+V"), &paste);
    ASSERT_EQ(registered, &paste);
    PastePreviousManager manager;
    {
        // The first page is gone before the key changes. The second is built afterwards and
        // checked without being shown, so the label must be filled in during construction.
        PastePreviousPreferences page(&manager);
        EXPECT_TRUE(page.infoLabel()->text().contains(QKeySequence("Ctrl+Alt+V").toString(QKeySequence::NativeText)));
    }
    ShortcutManager::instance()->setShortcuts("pasteSettingsFromPrevious", { QKeySequence("Ctrl+Shift+B") });
    PastePreviousPreferences page(&manager);
    EXPECT_TRUE(page.infoLabel()->text().contains(QKeySequence("Ctrl+Shift+B").toString(QKeySequence::NativeText)));
    EXPECT_FALSE(page.infoLabel()->text().contains(QStringLiteral("%1")));
}

} // namespace
