// Flag filter buttons: any combination, the signal order of a click, and a
// selection set from outside.
#include "FlagMultiSelect.h"
#include "UiTestApplication.h"

#include <QIcon>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(FlagMultiSelect, ClicksToggleOneButtonEachAndSignalInOrder)
{
    FlagMultiSelect flags;
    flags.show();
    QStringList order;
    QObject::connect(&flags, qOverload<QSet<int>>(&FilterMultiSelect::selectionChanged), &flags,
                     [&](const QSet<int>& s) { order << QStringLiteral("int changed %1").arg(s.size()); });
    QObject::connect(&flags, qOverload<QSet<FlagPicker::FlagState>>(&FlagMultiSelect::selectionChanged), &flags,
                     [&](const QSet<FlagPicker::FlagState>& s) { order << QStringLiteral("flag changed %1").arg(s.size()); });
    QObject::connect(&flags, qOverload<QSet<int>>(&FilterMultiSelect::clicked), &flags,
                     [&](const QSet<int>& s) { order << QStringLiteral("int clicked %1").arg(s.size()); });
    QObject::connect(&flags, qOverload<QSet<FlagPicker::FlagState>>(&FlagMultiSelect::clicked), &flags,
                     [&](const QSet<FlagPicker::FlagState>& s) { order << QStringLiteral("flag clicked %1").arg(s.size()); });
    auto* pick = flags.findChild<QToolButton*>("selectionPick");
    auto* reject = flags.findChild<QToolButton*>("selectionReject");
    auto* unset = flags.findChild<QToolButton*>("selectionUnset");
    ASSERT_TRUE(pick && reject && unset);
    // The program's flag images, as the style may override them.
    const std::pair<QToolButton*, const char*> icons[] = {
        { pick, "res:flag-on-20x20.png" }, { reject, "res:flag-off-20x20.png" }, { unset, "res:flag-unset-20x20.png" } };
    for (const auto& c : icons) {
        const QImage expected = QIcon(QLatin1String(c.second)).pixmap(20, 20).toImage();
        ASSERT_FALSE(expected.isNull()) << c.second;
        EXPECT_EQ(c.first->icon().pixmap(20, 20).toImage(), expected) << c.second;
    }
    QTest::mouseClick(pick, Qt::LeftButton);
    QTest::mouseClick(unset, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(flags.selection(), (QSet<int>{FlagPicker::FlagPick, FlagPicker::FlagUnset}));
    // The flag signals are sent from within the integer ones, so a later
    // listener hears each flag signal before its integer one.
    EXPECT_EQ(order.mid(0, 4), (QStringList{"flag changed 1", "int changed 1", "flag clicked 1", "int clicked 1"}));
    order.clear();
    QTest::mouseClick(pick, Qt::LeftButton);
    QTest::mouseClick(unset, Qt::LeftButton);
    EXPECT_TRUE(flags.selection().isEmpty());
    EXPECT_EQ(order.last(), QStringLiteral("int clicked 0"));

    // From outside: values without buttons are dropped, no click is told.
    order.clear();
    flags.setSelection(QSet<FlagPicker::FlagState>{FlagPicker::FlagPick, FlagPicker::FlagUnset});
    EXPECT_TRUE(pick->isChecked());
    EXPECT_FALSE(reject->isChecked());
    EXPECT_TRUE(unset->isChecked());
    flags.setSelection(QSet<int>{FlagPicker::FlagReject, 9});
    EXPECT_EQ(flags.selection(), QSet<int>{FlagPicker::FlagReject});
    flags.setSelection(QSet<int>{FlagPicker::FlagReject});
    EXPECT_EQ(order, (QStringList{"flag changed 2", "int changed 2", "flag changed 1", "int changed 1",
                                  "flag changed 1", "int changed 1"}));
}

} // namespace
