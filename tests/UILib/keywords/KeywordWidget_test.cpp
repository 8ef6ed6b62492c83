#include "KeywordTestPaths.h"
#include "KeywordWidget.h"
#include "StyleManager.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Which of the chip's requests one input sends; empty for none.
QStringList requestsOf(KeywordWidget& chip, const std::function<void()>& input)
{
    QStringList sent;
    const std::vector<QMetaObject::Connection> connections{
        QObject::connect(&chip, &KeywordWidget::addKeywordRequested, [&] { sent << QStringLiteral("add"); }),
        QObject::connect(&chip, &KeywordWidget::removeKeywordRequested, [&] { sent << QStringLiteral("remove"); }),
        QObject::connect(&chip, &KeywordWidget::selectRequested, [&] { sent << QStringLiteral("select"); }),
        QObject::connect(&chip, &KeywordWidget::toggleSelectRequested, [&] { sent << QStringLiteral("toggle"); }),
        QObject::connect(&chip, &KeywordWidget::extendSelectRequested, [&] { sent << QStringLiteral("extend"); }),
        QObject::connect(&chip, &KeywordWidget::dragRequested, [&] { sent << QStringLiteral("drag"); }),
    };
    input();
    for (const QMetaObject::Connection& connection : connections)
        QObject::disconnect(connection);
    return sent;
}

} // namespace

// A chip's clicks by mode, state and modifier: in check mode only a plain
// click asks (to add or to remove); in select mode a plain click on a
// selected chip asks nothing, Control toggles (with or without Shift),
// Shift alone extends, Alt alone does nothing.
TEST(KeywordWidget, ClicksAskByModeStateAndModifier)
{
    struct Case
    {
        bool checkable;
        bool on; // checked or selected
        Qt::KeyboardModifiers modifiers;
        QStringList expected;
    };
    const Case cases[] = {
        { true, false, Qt::NoModifier, { "add" } },
        { true, true, Qt::NoModifier, { "remove" } },
        { true, false, Qt::ControlModifier, {} },
        { true, true, Qt::ShiftModifier, {} },
        { false, false, Qt::NoModifier, { "select" } },
        { false, true, Qt::NoModifier, {} },
        { false, true, Qt::ControlModifier, { "toggle" } },
        { false, false, Qt::ControlModifier | Qt::ShiftModifier, { "toggle" } },
        { false, false, Qt::ShiftModifier, { "extend" } },
        { false, false, Qt::AltModifier, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("checkable %1, on %2, modifiers %3")
                         .arg(c.checkable)
                         .arg(c.on)
                         .arg(int(c.modifiers))
                         .toStdString());
        KeywordWidget chip;
        chip.setKeyword(kw({ "Sky", "Blue" }));
        chip.setCheckable(c.checkable);
        if (c.checkable)
            chip.setChecked(c.on);
        else
            chip.setSelected(c.on);
        chip.resize(80, 20);
        chip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chip));
        EXPECT_EQ(requestsOf(chip, [&] { QTest::mouseClick(&chip, Qt::LeftButton, c.modifiers, QPoint(5, 5)); }),
                  c.expected);
    }
}

// The release that ends a double-click is no click: in check mode a
// double-click adds the keyword once and does not take it off again.
TEST(KeywordWidget, ADoubleClickIsOneClick)
{
    KeywordWidget chip;
    chip.setKeyword(kw({ "Sea" }));
    chip.setCheckable(true);
    chip.resize(80, 20);
    chip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chip));
    const QStringList sent = requestsOf(chip, [&] {
        QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(5, 5));
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&chip, &twice);
        QTest::mouseRelease(&chip, Qt::LeftButton, {}, QPoint(5, 5));
    });
    EXPECT_EQ(sent, QStringList{ "add" });
}

// A drag starts only without a modifier, and the tool tip names the whole
// path, one level included.
TEST(KeywordWidget, ADragNeedsNoModifierAndTheToolTipNamesThePath)
{
    KeywordWidget chip;
    chip.setKeyword(kw({ "Sky", "Blue" }));
    chip.resize(80, 20);
    chip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chip));
    EXPECT_EQ(chip.toolTip(), QStringLiteral("Sky > Blue"));
    for (Qt::KeyboardModifiers modifiers : { Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                                             Qt::KeyboardModifiers(Qt::NoModifier) }) {
        SCOPED_TRACE(int(modifiers));
        const QStringList sent = requestsOf(chip, [&] {
            QTest::mousePress(&chip, Qt::LeftButton, modifiers, QPoint(5, 5));
            QMouseEvent move(QEvent::MouseMove, QPointF(60, 5), Qt::NoButton, Qt::LeftButton, modifiers);
            QApplication::sendEvent(&chip, &move);
            QTest::mouseRelease(&chip, Qt::LeftButton, modifiers, QPoint(60, 5));
        });
        EXPECT_EQ(sent.contains(QStringLiteral("drag")), modifiers == Qt::NoModifier);
    }
    chip.setKeyword(kw({ "Sea" }));
    EXPECT_EQ(chip.toolTip(), QStringLiteral("Sea"));
}

// A path that stands for nothing (no scheme, no levels, an empty search)
// leaves the chip blank, whatever it showed before.
TEST(KeywordWidget, AnUnusablePathLeavesTheChipBlank)
{
    const struct
    {
        const char* name;
        VirtualPath path;
    } cases[] = {
        { "no levels", VirtualPath(VirtualPath::KeywordScheme, VirtualPath::Fragments{}) },
        { "no scheme", VirtualPath(VirtualPath::SchemeType(0), VirtualPath::Fragments{ "Sky" }) },
        { "an empty search", VirtualPath(VirtualPath::CollectionScheme, VirtualPath::Fragments{ "Smart" },
                                         VirtualPath::Data::fromString(QStringLiteral("?:/"))) },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        KeywordWidget chip;
        chip.setKeyword(kw({ "Sea" }));
        chip.setKeyword(row.path);
        EXPECT_TRUE(chip.text().isEmpty());
        EXPECT_TRUE(chip.toolTip().isEmpty());
    }
}

// A new chip is in check mode, without a remove button. Select mode makes
// one button, however often it is asked for, and its click asks to remove;
// back in check mode the button is gone and the chip narrows again.
TEST(KeywordWidget, TheRemoveButtonComesWithSelectModeOnly)
{
    KeywordWidget chip;
    chip.setKeyword(kw({"Travel", "Rome"}));
    EXPECT_TRUE(chip.isCheckable());
    EXPECT_TRUE(chip.findChildren<QToolButton*>().isEmpty());
    const QSize checkSize = chip.sizeHint();

    chip.setCheckable(false);
    chip.setCheckable(false);
    const QList<QToolButton*> buttons = chip.findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_GT(chip.sizeHint().width(), checkSize.width());
    chip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chip));
    EXPECT_EQ(requestsOf(chip, [&] { QTest::mouseClick(buttons.first(), Qt::LeftButton); }),
              QStringList{"remove"});

    chip.setCheckable(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chip.findChildren<QToolButton*>().isEmpty());
    EXPECT_EQ(chip.sizeHint(), checkSize);
}

// Under the application's style sheet a picked chip keeps the unpicked
// chip's background and only its frame turns to the action colour.
TEST(KeywordWidget, APickedChipKeepsItsBackgroundAndGetsAnActionFrame)
{
    StyleManager style{QString()};
    QWidget holder;
    holder.setStyleSheet(style.styleSheet());
    KeywordWidget plain(&holder);
    KeywordWidget picked(&holder);
    for (KeywordWidget* chip : {&plain, &picked}) {
        chip->setKeyword(kw({"Animals", "Birds"}));
        chip->setCheckable(false);
    }
    picked.setSelected(true);
    picked.move(0, 40);
    holder.resize(200, 80);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    const UiGrab shot = UiGrab::of(holder, QStringLiteral("keyword-chips-picked"));
    const auto pixel = [&](const KeywordWidget& chip, QPoint at) { return shot.colorAt(chip.pos() + at); };
    const QPoint inside(2, 1); // above the name, inside the frame
    EXPECT_EQ(pixel(plain, inside), style.color(QStringLiteral("COLOR8")));
    EXPECT_EQ(pixel(picked, inside), style.color(QStringLiteral("COLOR8")));
    EXPECT_EQ(pixel(picked, QPoint(0, picked.height() / 2)), style.color(QStringLiteral("Action")));
    EXPECT_EQ(pixel(plain, QPoint(0, plain.height() / 2)), style.color(QStringLiteral("COLOR12")));
}
