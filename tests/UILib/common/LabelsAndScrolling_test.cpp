// Elided and engraved labels, the scroll buttons of an overflowing strip and
// the scroll area the wheel passes through, and the one sized to its content.
#include "ContentSizedScrollArea.h"
#include "ElidedLabel.h"
#include "EngravedLabel.h"
#include "ScrollButtons.h"
#include "UiGrab.h"
#include "WheellessScrollArea.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {

void paintNow(QWidget& widget)
{
    widget.grab();
}

TEST(ElidedLabel, CutsTheLastLineAndSaysSoOnlyWhenItChanges)
{
    const QString text = QStringLiteral("A rather long name of a folder of holiday pictures");
    ElidedLabel label(text);
    QSignalSpy changes(&label, &ElidedLabel::elisionChanged);
    const int full = label.fontMetrics().horizontalAdvance(text);
    const int line = label.fontMetrics().lineSpacing();
    label.resize(full / 3, line + 4);
    paintNow(label);
    EXPECT_TRUE(label.isElided());
    ASSERT_EQ(changes.count(), 1);
    paintNow(label);
    EXPECT_EQ(changes.count(), 1);
    label.resize(full + 10, line + 4);
    paintNow(label);
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(changes.count(), 2);
    // Taller: the text wraps over the lines that fit before anything is cut.
    label.resize(full / 2 + 20, 3 * line + 4);
    paintNow(label);
    EXPECT_FALSE(label.isElided());
    label.setText(text + text + text);
    paintNow(label);
    EXPECT_TRUE(label.isElided());
    // One word longer than the line is cut too.
    label.setText(QString(200, QLatin1Char('M')));
    label.resize(full / 3, line + 4);
    paintNow(label);
    EXPECT_TRUE(label.isElided());
}

TEST(EngravedLabel, DrawsALightRimBelowRightAndAFainterOneAboveLeft)
{
    EngravedLabel label;
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, QColor(40, 40, 40));
    palette.setColor(QPalette::Window, Qt::black);
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    label.resize(60, 30);
    const QImage empty = label.grab().toImage();
    label.setText(QStringLiteral("I"));
    label.setAlignment(Qt::AlignCenter);
    const QImage drawn = label.grab().toImage();
    // Nothing but the background without a text.
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            ASSERT_EQ(empty.pixelColor(x, y), empty.pixelColor(0, 0));
    // The brightest pixel is the 900 % rim, brighter than the text itself.
    int brightest = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            brightest = qMax(brightest, drawn.pixelColor(x, y).value());
    EXPECT_GT(brightest, QColor(40, 40, 40).lighter(500).value());
}

TEST(ScrollButtons, ShowWhileTheStripOverflowsAndDisableAtEitherEnd)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* area = new QScrollArea;
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    for (int i = 0; i < 10; ++i) {
        auto* cell = new QLabel(QStringLiteral("cell %1").arg(i));
        cell->setMinimumWidth(60);
        row->addWidget(cell);
    }
    area->setWidget(strip);
    area->setWidgetResizable(true);
    layout->addWidget(area);
    ScrollButtons buttons;
    layout->addWidget(&buttons);
    window.resize(300, 80);
    window.show();
    QCoreApplication::processEvents();
    buttons.attach(area, area);
    EXPECT_FALSE(buttons.isHidden());
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
    buttons.updateEnabled();
    EXPECT_FALSE(buttons.leftButton()->isEnabled());
    EXPECT_TRUE(buttons.rightButton()->isEnabled());
    buttons.rightButton()->click();
    EXPECT_GT(area->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(buttons.leftButton()->isEnabled());
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    EXPECT_FALSE(buttons.rightButton()->isEnabled());
    window.resize(1200, 80);
    QCoreApplication::processEvents();
    EXPECT_TRUE(buttons.isHidden());
    layout->removeWidget(&buttons);
    buttons.setParent(nullptr);
}

TEST(ScrollButtons, StandOnTheDarkBackgroundWithARimOnTheLeft)
{
    QWidget window;
    auto* buttons = new ScrollButtons(&window);
    buttons->resize(73, 26);
    window.resize(100, 40);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(buttons->objectName(), QStringLiteral("ScrollButtons"));
    const UiGrab grab = UiGrab::of(*buttons);
    // A column with no button on it shows the holder.
    const int free = std::max(buttons->leftButton()->geometry().right(), buttons->rightButton()->geometry().right()) + 2;
    ASSERT_LT(free, 72);
    EXPECT_EQ(grab.colorAtLogical(QPoint(0, 13)), QColor(0x19, 0x19, 0x19));
    EXPECT_EQ(grab.colorAtLogical(QPoint(free, 13)), QColor(0x1d, 0x1d, 0x1d));
}

TEST(WheellessScrollArea, TheWheelIsLeftForTheAreaAroundIt)
{
    QScrollArea outer;
    auto* inside = new QWidget;
    auto* column = new QVBoxLayout(inside);
    auto* inner = new WheellessScrollArea;
    auto* tall = new QWidget;
    tall->setMinimumSize(100, 2000);
    inner->setWidget(tall);
    inner->setFixedHeight(100);
    column->addWidget(inner);
    auto* filler = new QWidget;
    filler->setMinimumHeight(2000);
    column->addWidget(filler);
    outer.setWidget(inside);
    outer.resize(200, 300);
    outer.show();
    QCoreApplication::processEvents();
    const QPoint at = inner->viewport()->rect().center();
    QWheelEvent wheel(at, inner->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Refused, so Qt hands it on to the enclosing widgets; the area itself
    // stays where it is.
    QApplication::sendEvent(inner->viewport(), &wheel);
    EXPECT_EQ(inner->verticalScrollBar()->value(), 0);
    // A plain area in its place scrolls with the same wheel.
    QScrollArea plain;
    plain.setWidget(new QWidget);
    plain.widget()->setMinimumSize(100, 2000);
    plain.resize(200, 100);
    plain.show();
    QCoreApplication::processEvents();
    QWheelEvent again(at, plain.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(plain.viewport(), &again);
    EXPECT_GT(plain.verticalScrollBar()->value(), 0);
}

} // namespace

// The hint is the content's whole, beyond the plain area's bound; made
// smaller the area scrolls and the content keeps its minimum.
TEST(ContentSizedScrollArea, HintsAtItsWholeContentAndScrollsWhenSmaller)
{
    ContentSizedScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* big = new QWidget;
    big->setMinimumSize(1200, 900);
    column->addWidget(big);
    area.setWidget(content);
    EXPECT_EQ(area.sizeHint(), content->sizeHint());
    EXPECT_GE(area.sizeHint().width(), 1200);
    EXPECT_GE(area.sizeHint().height(), 900);
    QScrollArea plain;
    plain.setWidget(new QWidget);
    plain.widget()->setMinimumSize(1200, 900);
    plain.widget()->resize(1200, 900);
    EXPECT_LT(plain.sizeHint().width(), 1200);
    area.resize(300, 200);
    area.show();
    QCoreApplication::processEvents();
    EXPECT_GE(content->height(), 900);
    EXPECT_GT(area.verticalScrollBar()->maximum(), 0);
    EXPECT_GT(area.horizontalScrollBar()->maximum(), 0);
}
