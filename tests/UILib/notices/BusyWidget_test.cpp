// The spinner's wait and spin: short jobs never show it, a caller that keeps
// starting it does not hold it back, and it never moves its neighbours.
#include "BusyNotification.h"
#include "BusyWidget.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QVector>
#include <QTest>

namespace {

// A shown window with the spinner and a label right after it, so a test can read the label's x to
// tell whether the spinner moved its neighbour. Both children belong to window, so the raw
// pointers hold only as long as the Row does.
struct Row
{
    QWidget window;
    BusyWidget* busy;
    QLabel* after;

    explicit Row(int delay)
    {
        auto* layout = new QHBoxLayout(&window);
        busy = new BusyWidget(&window);
        busy->setInitialDelay(delay);
        busy->setIconHeight(22);
        after = new QLabel(QStringLiteral("Working"), &window);
        layout->addWidget(busy);
        layout->addWidget(after);
        // The stretch takes the spare width, so the label keeps close to the spinner and its x
        // follows the spinner's width.
        layout->addStretch(1);
        window.resize(200, 40);
        window.show();
        // An EXPECT, because a fatal ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Grabs what is drawn on the widget, so two pictures compare by their pixels whether or not a
    // pixmap is set.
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
    // 200 ms before the stop and 700 after it make 900, well past the 600 ms delay, so a wait that
    // survived stop() would have ended in a spin by now.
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
    // The spin is due at 400 ms. The bound lies between that and the 700 ms of a restarted wait,
    // leaving 250 ms for a slow machine.
    EXPECT_LT(clock.elapsed(), 650);
    EXPECT_NE(row.picture(), idle);
    // The spinner was in its place all along.
    EXPECT_EQ(row.after->x(), labelX);

    row.busy->start();
    EXPECT_TRUE(row.busy->isSpinning());
    row.busy->stop();
    EXPECT_FALSE(row.busy->isActive());
    EXPECT_EQ(row.picture(), idle);

    // A delay set after a stop counts for the next start, which is now due at once instead of
    // after 400 ms.
    row.busy->setInitialDelay(0);
    EXPECT_EQ(row.busy->initialDelay(), 0);
    row.busy->start();
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return row.busy->isSpinning(); }, 1000));
}

// Copies of one pixmap share its cache key, while a pixmap drawn anew gets another even if its
// pixels are equal. Equal keys therefore mean a reused frame, not just a similar one.
qint64 shownFrame(const QLabel& label)
{
    return label.pixmap(Qt::ReturnByValue).cacheKey();
}

// Called by name through the meta-object and, being on the same thread, done before it returns.
// The name is a plain string, so a renamed method still compiles here and fails only at run time.
void step(BusyWidget& busy)
{
    QMetaObject::invokeMethod(&busy, "stepAnimation");
}

TEST(BusyWidget, TurnsInTwelveStepsAndDrawsEachFrameOncePerSpell)
{
    Row row(5000);
    // The widget takes the 40 by 40 icon's size; a smaller icon leaves it.
    EXPECT_EQ(row.busy->size(), QSize(40, 40));
    // From here the spinner is turned by hand through step(), so the angles do not hang on timing.
    row.busy->stop();
    QVector<int> angles;
    QVector<qint64> frames;
    for (int i = 0; i < 24; ++i) {
        step(*row.busy);
        angles << row.busy->angle();
        frames << shownFrame(*row.busy);
        EXPECT_EQ(row.busy->pixmap(Qt::ReturnByValue).height(), 22) << i;
    }
    // Twelve steps of 30 degrees make a turn. The first step already leads to 30, so angle 0 comes
    // last, when 330 + 30 wraps round.
    EXPECT_EQ(angles.mid(0, 12), QVector<int>({ 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 0 }));
    EXPECT_EQ(angles.mid(12), angles.mid(0, 12));
    // The second turn shows the frames of the first, each drawn once.
    EXPECT_EQ(frames.mid(12), frames.mid(0, 12));
    EXPECT_EQ(QSet<qint64>(frames.begin(), frames.end()).size(), 12);
    EXPECT_EQ(row.busy->size(), QSize(40, 40));

    // A stop forgets them, and so does a new icon height.
    row.busy->stop();
    EXPECT_EQ(row.busy->angle(), 0);
    EXPECT_TRUE(row.busy->pixmap(Qt::ReturnByValue).isNull());
    step(*row.busy);
    // One step after the stop is at 30 degrees again, the angle of frames[0], so a different key
    // can only come from a new drawing.
    EXPECT_NE(shownFrame(*row.busy), frames[0]);
    const qint64 redrawn = shownFrame(*row.busy);
    // Twelve steps lead back to the same angle: the first time the frame is reused, and after the
    // new icon height the same walk must give another one.
    for (int i = 0; i < 12; ++i)
        step(*row.busy);
    EXPECT_EQ(shownFrame(*row.busy), redrawn);
    row.busy->setIconHeight(30);
    for (int i = 0; i < 12; ++i)
        step(*row.busy);
    EXPECT_NE(shownFrame(*row.busy), redrawn);
    EXPECT_EQ(row.busy->pixmap(Qt::ReturnByValue).height(), 30);
    EXPECT_EQ(row.busy->size(), QSize(40, 40));
}

TEST(BusyWidget, NoDelayShowsTheIconOnTheNextPassAndSetActiveFollowsStartAndStop)
{
    Row row(1000);
    row.busy->setActive(false);
    EXPECT_FALSE(row.busy->isActive());
    row.busy->setInitialDelay(0);
    row.busy->setActive(true);
    EXPECT_TRUE(row.busy->isActive());
    // Even without a delay the call returns before anything is drawn; one pass of the event loop
    // then brings the icon.
    EXPECT_TRUE(row.busy->pixmap(Qt::ReturnByValue).isNull());
    QCoreApplication::processEvents();
    ASSERT_FALSE(row.busy->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(row.busy->pixmap(Qt::ReturnByValue).height(), 22);
    EXPECT_TRUE(row.busy->isSpinning());
    row.busy->setActive(false);
    EXPECT_FALSE(row.busy->isActive());
    EXPECT_TRUE(row.busy->pixmap(Qt::ReturnByValue).isNull());
}

TEST(BusyNotification, SpinsTheIconFromTheStartBesideItsMessage)
{
    QWidget parent;
    auto* notice = new BusyNotification(&parent);
    EXPECT_EQ(notice->objectName(), QStringLiteral("BusyNotification"));
    auto* holder = notice->findChild<QWidget*>(QStringLiteral("holder"));
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->property("BusyNotification").toBool());
    auto* spinner = notice->findChild<QLabel*>(QStringLiteral("spinner"));
    auto* message = notice->findChild<QLabel*>(QStringLiteral("message"));
    ASSERT_NE(spinner, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(spinner->size(), QSize(40, 40));
    // The icon is there as soon as the notice is built, before its parent is shown and without a
    // start() from the test.
    ASSERT_FALSE(spinner->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(message->text().isEmpty());
    notice->setMessage(QStringLiteral("Rendering"));
    EXPECT_EQ(message->text(), QStringLiteral("Rendering"));
    parent.show();
    const qint64 first = shownFrame(*spinner);
    // 60 degrees is two steps of 30, so the icon has really turned and its frame must differ from
    // the one taken just after showing.
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return notice->angle() == 60; }, 2000));
    EXPECT_NE(shownFrame(*spinner), first);
}

} // namespace
