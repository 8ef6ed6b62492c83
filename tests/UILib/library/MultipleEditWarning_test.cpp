/*
 * Drives the picklist and close button of a MultipleEditWarning and watches what comes back
 * through its callback and its close signal.
 */
#include "MultipleEditWarning.h"
#include "PicklistWidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(MultipleEditWarning, ShowsTheHostsModeAndHandsTheUsersChoiceBackAtOnce)
{
    QList<int> modes;
    MultipleEditWarning warning(2, [&](int mode) { modes << mode; });
    auto* picklist = warning.findChild<PicklistWidget*>(QStringLiteral("editMultiplePicklist"));
    ASSERT_NE(picklist, nullptr);
    // The mode passed to the constructor, 2, selects the entry "Briefly".
    EXPECT_EQ(picklist->currentText(), QStringLiteral("Briefly"));
    // A change made by the program is not the user's choice.
    picklist->setCurrentIndex(0);
    EXPECT_TRUE(modes.isEmpty());
    // Unlike setCurrentIndex(), editCurrentIndex() counts as the user's choice, so the callback
    // runs once, before the call returns.
    picklist->editCurrentIndex(picklist->findData(3));
    EXPECT_EQ(modes, QList<int>{ 3 });
    EXPECT_TRUE(warning.findChild<QLabel*>(QStringLiteral("tipLabel"))->text().contains(QStringLiteral("will\nbe")));
    QSignalSpy closed(&warning, &MultipleEditWarning::close);
    warning.findChild<QToolButton*>(QStringLiteral("closeButton"))->click();
    EXPECT_EQ(closed.count(), 1);
    // An unknown mode selects nothing.
    MultipleEditWarning unknown(7, nullptr);
    // The null callback is accepted here too, as long as no choice is made.
    EXPECT_EQ(unknown.findChild<PicklistWidget*>(QStringLiteral("editMultiplePicklist"))->currentIndex(), -1);
}
