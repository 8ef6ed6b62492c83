// The rating comparison button: its three characters in click order, the
// signals a click and a programmatic change send, and the menu's checked
// entry.
#include "RatingComparisonButton.h"
#include "RotatorButton.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(RatingComparisonButton, ClicksStepThroughTheComparisonsAndSetComparisonIsQuiet)
{
    QWidget parent;
    RatingComparisonButton button(&parent);
    EXPECT_EQ(button.text(), QStringLiteral("="));
    EXPECT_EQ(button.comparison(), RatingComparisonButton::ComparisonEqual);
    parent.show();
    QList<QString> order;
    // Both signals write into one list, because two separate spies would give the counts but not
    // the order between the signals.
    QObject::connect(&button, &RatingComparisonButton::comparisonChanged, &button,
            [&](RatingComparisonButton::Comparison c) { order << QStringLiteral("changed %1").arg(int(c)); });
    QObject::connect(&button, qOverload<RatingComparisonButton::Comparison>(&RatingComparisonButton::clicked), &button,
            [&](RatingComparisonButton::Comparison c) { order << QStringLiteral("clicked %1").arg(int(c)); });
    QStringList texts;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(&button, Qt::LeftButton);
        texts << button.text();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("\u2265"), QStringLiteral("\u2264"), QStringLiteral("=")}));
    // The numbers are the enum values, 1 for at least, 2 for at most and 0 for equal. Each click
    // reports the change first and the click second, both with the new value.
    EXPECT_EQ(order, (QStringList{"changed 1", "clicked 1", "changed 2", "clicked 2", "changed 0", "clicked 0"}));

    order.clear();
    button.setComparison(RatingComparisonButton::ComparisonAtMost);
    button.setComparison(RatingComparisonButton::ComparisonAtMost);
    button.setComparison(RatingComparisonButton::Comparison(7));
    EXPECT_EQ(button.text(), QStringLiteral("\u2264"));
    // Three calls leave one entry: the first changes the value, the second repeats it, and 7 names
    // no comparison and is ignored. None of them counts as a click.
    EXPECT_EQ(order, QStringList{"changed 2"});

    // The menu's checked entry changes nothing.
    order.clear();
    const QList<QAction*> entries = button.rotator()->actions();
    ASSERT_EQ(entries.size(), 3);
    // The comparison is still at most, value 2, and the entries stand in the same order as the
    // values, so the third one carries the check mark.
    EXPECT_TRUE(entries.at(2)->isChecked());
    entries.at(2)->trigger();
    EXPECT_TRUE(order.isEmpty());
}

} // namespace
