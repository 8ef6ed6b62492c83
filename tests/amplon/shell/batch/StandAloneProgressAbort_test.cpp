#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

#include "StandAloneProgressAbort.h"

using amplon::StandAloneProgressAbort;

// One bar for one image, a second (the batch's) under it for several; a
// title bar without close or minimise buttons; at least 250 x 50.
TEST(StandAloneProgressAbort, OneBarForOneImageTwoForSeveral)
{
    for (bool several : {false, true})
    {
        StandAloneProgressAbort progress(several);
        progress.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        // A dialog whose hints are 0x02001000.
        EXPECT_EQ(progress.windowType(), Qt::Dialog);
        EXPECT_EQ(int(progress.windowFlags() & ~Qt::WindowType_Mask), 0x02001000) << several;
        EXPECT_EQ(progress.minimumSize(), QSize(250, 50));
        EXPECT_EQ(progress.findChildren<QProgressBar*>().size(), several ? 2 : 1);
        EXPECT_EQ(progress.overallBar != nullptr, several);
        if (several)
        {
            EXPECT_LT(progress.imageBar->geometry().top(), progress.overallBar->geometry().top());
        }
        // Qt's own range; the fraction is cut, not rounded.
        EXPECT_EQ(progress.imageBar->minimum(), 0);
        EXPECT_EQ(progress.imageBar->maximum(), 100);
        progress.UpdateProgress(0.567);
        EXPECT_EQ(progress.imageBar->value(), 56);
        progress.UpdateOverallProgress(0.999);
        if (several)
        {
            EXPECT_EQ(progress.overallBar->value(), 99);
        }
    }
}

// Cancel, clicked, makes every later abort question answer yes; before it
// they answer no. Progress may come from the batch's thread.
TEST(StandAloneProgressAbort, CancelIsAnsweredFromThenOn)
{
    StandAloneProgressAbort progress(true);
    progress.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    EXPECT_FALSE(progress.AbortRequested());
    std::unique_ptr<QThread> worker(QThread::create([&progress] { progress.UpdateProgress(0.25); }));
    worker->start();
    worker->wait();
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress.imageBar->value() == 25; }));
    auto* cancel = progress.findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(progress.AbortRequested());
}

// Escape and a close request (the title bar's close, the window manager's
// Alt+F4) are Cancel as the button is: every later abort question answers
// yes, and the window stays shown while the batch stops.
TEST(StandAloneProgressAbort, EscapeAndCloseAreCancel)
{
    struct Case
    {
        char const* way;
        std::function<void(StandAloneProgressAbort&)> ask;
    } const cases[] = {
        {"Escape", [](StandAloneProgressAbort& p) { QTest::keyClick(&p, Qt::Key_Escape); }},
        {"close", [](StandAloneProgressAbort& p) { p.close(); }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.way);
        StandAloneProgressAbort progress(false);
        progress.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        c.ask(progress);
        QCoreApplication::processEvents();
        EXPECT_TRUE(progress.AbortRequested());
        EXPECT_TRUE(progress.isVisible());
    }
}
