// The spinner's wait and spin: short jobs never show it, a caller that keeps
// starting it does not hold it back, and it never moves its neighbours.
#include "BusyWidget.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace {

struct Row
{
    QWidget window;
    BusyWidget* busy;
    QLabel* after;

    explicit Row(int delay)
    {
        auto* layout = new QHBoxLayout(&window);
        busy = new BusyWidget(delay, 22, &window);
        after = new QLabel(QStringLiteral("Working"), &window);
        layout->addWidget(busy);
        layout->addWidget(after);
        layout->addStretch(1);
        window.resize(200, 40);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QImage picture() const { return busy->grab().toImage(); }
};

TEST(BusyWidget, StartThenStopBeforeTheDelayNeverShows)
{
    Row row(600);
    const QImage idle = row.picture();
    const int labelX = row.after->x();
    row.busy->start();
    EXPECT_TRUE(row.busy->isActive());
    EXPECT_FALSE(row.busy->isSpinning());
    QTest::qWait(200);
    EXPECT_EQ(row.picture(), idle);
    row.busy->stop();
    EXPECT_FALSE(row.busy->isActive());
    QTest::qWait(700);
    EXPECT_FALSE(row.busy->isSpinning());
    EXPECT_EQ(row.picture(), idle);
    EXPECT_EQ(row.after->x(), labelX);
}

TEST(BusyWidget, AStartDuringTheWaitOrTheSpinChangesNothing)
{
    Row row(400);
    const QImage idle = row.picture();
    const int labelX = row.after->x();
    QElapsedTimer clock;
    clock.start();
    row.busy->start();
    QTest::qWait(300);
    // Started again before the wait is over: the wait still counts from the
    // first start (a restart would spin only at 700 ms).
    row.busy->start();
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return row.busy->isSpinning(); }, 2000));
    EXPECT_LT(clock.elapsed(), 650);
    EXPECT_NE(row.picture(), idle);
    // The spinner was in its place all along.
    EXPECT_EQ(row.after->x(), labelX);

    row.busy->start();
    EXPECT_TRUE(row.busy->isSpinning());
    row.busy->stop();
    EXPECT_FALSE(row.busy->isActive());
    EXPECT_EQ(row.picture(), idle);

    row.busy->setInitialDelay(0);
    EXPECT_EQ(row.busy->initialDelay(), 0);
    row.busy->start();
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return row.busy->isSpinning(); }, 1000));
}

} // namespace
