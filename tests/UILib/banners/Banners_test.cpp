// The banner column: filing by name, dividers between the visible banners,
// "Later", and the consent and update banners driven by real clicks and keys.
#include <gtest/gtest.h>

#include "AnalyticsBanner.h"
#include "Banner.h"
#include "BannerWidget.h"
#include "SharedSettings.h"
#include "UiTestApplication.h"
#include "UpdateBanner.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// The smallest banner the host can hold: a label and a "Later" button. The name handed to the base
// class is the key under which BannerWidget files it.
class PlainBanner : public Banner
{
public:
    explicit PlainBanner(const QString& name)
        : Banner(name)
    {
        rowLayout()->addWidget(new QLabel(name, this));
        addLaterButton();
    }
};

QToolButton* button(QWidget* parent, const char* name)
{
    // Searches all descendants by object name and gives null when nothing matches; the tests pass
    // the result straight to a click, so the name must exist.
    return parent->findChild<QToolButton*>(QLatin1String(name));
}

TEST(BannerWidget, FilesBannersByNameAndKeepsTheFirstOfAName)
{
    BannerWidget host;
    auto* first = new PlainBanner("one");
    auto* second = new PlainBanner("one");
    host.addBanner(first);
    host.addBanner(second);
    host.addBanner(nullptr);
    EXPECT_EQ(host.banner("one"), first);
    // A refused duplicate is not adopted. It still has no parent, so the test has to delete it
    // itself.
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_EQ(host.banner("none"), nullptr);
    EXPECT_EQ(host.takeBanner("none"), nullptr);
    delete second;

    // A taken banner is the caller's: the host no longer deletes it.
    QPointer<Banner> taken = host.takeBanner("one");
    EXPECT_EQ(taken, first);
    EXPECT_EQ(host.banner("one"), nullptr);
    {
        BannerWidget other;
        // The second host adopts the banner and is destroyed at the end of the inner scope. The
        // QPointer turning null afterwards proves that ownership had moved.
        other.addBanner(taken);
    }
    EXPECT_TRUE(taken.isNull());
}

TEST(BannerWidget, OneLineBetweenVisibleBannersAndNoneBelowTheLast)
{
    BannerWidget host;
    Banner* banners[3];
    for (int i = 0; i < 3; ++i) {
        banners[i] = new PlainBanner(QStringLiteral("b%1").arg(i));
        host.addBanner(banners[i]);
    }
    // The host is not shown in this test, so the dividers have to follow the banners' own shown
    // state and not what is visible on screen.
    EXPECT_TRUE(banners[0]->dividerVisible());
    EXPECT_TRUE(banners[1]->dividerVisible());
    EXPECT_FALSE(banners[2]->dividerVisible());
    banners[1]->setBannerShown(false);
    // With the middle banner hidden, the first still has the third below it and keeps its line.
    EXPECT_TRUE(banners[0]->dividerVisible());
    EXPECT_FALSE(banners[2]->dividerVisible());
    banners[2]->setBannerShown(false);
    // Now the first banner is the last one shown, so its line goes. Bringing the middle one back
    // makes that one the last: the first regains its line and the middle has none.
    EXPECT_FALSE(banners[0]->dividerVisible());
    banners[1]->setBannerShown(true);
    EXPECT_TRUE(banners[0]->dividerVisible());
    EXPECT_FALSE(banners[1]->dividerVisible());
}

TEST(BannerWidget, LaterHidesOnceAndRepeatedStatesSayNothing)
{
    BannerWidget host;
    host.show();
    auto* banner = new PlainBanner("b");
    host.addBanner(banner);
    QSignalSpy changes(banner, &Banner::bannerShownChanged);
    banner->setBannerShown(true);
    // A new PlainBanner already counts as shown, so setting the same state again must not emit.
    EXPECT_EQ(changes.count(), 0);
    QTest::mouseClick(button(banner, "laterButton"), Qt::LeftButton);
    ASSERT_EQ(changes.count(), 1);
    // The first argument of the first recorded emission: the new shown state.
    EXPECT_FALSE(changes.first().first().toBool());
    EXPECT_FALSE(banner->isVisible());
    banner->setBannerShown(false);
    EXPECT_EQ(changes.count(), 1);
}

TEST(BannerWidget, TestBannersCountUp)
{
    BannerWidget host;
    host.addTestBanner();
    host.addTestBanner();
    ASSERT_NE(host.banner("test1"), nullptr);
    ASSERT_NE(host.banner("test2"), nullptr);
    // The second test banner holds two buttons of the same object name, so findChildren has to
    // collect them all.
    EXPECT_EQ(host.banner("test2")->findChildren<QToolButton*>("laterButton").size(), 2);
}

// Escape and Close leave the consent dialog open; either button stores the
// answer and forgets when the question was first put off.
TEST(AnalyticsBanner, OnlyTheButtonsAnswerAndEitherAnswerIsStored)
{
    for (const char* choice : {"declineButton", "acceptButton"}) {
        SCOPED_TRACE(choice);
        // Each round starts with a time of postponement and no answer, so the second round cannot
        // pass on what the first one stored.
        SharedSettings().setValue("FilterDialog/AnalyticsBannerTime", "2026/12/01 10:00:00");
        SharedSettings().remove("FilterDialog/AnalyticsEnabled");
        BannerWidget host;
        host.show();
        auto* banner = new AnalyticsBanner;
        host.addBanner(banner);
        EXPECT_FALSE(banner->bannerShown());
        banner->setBannerShown(true);
        bool stillOpenAfterKeys = false;
        // Set up before the click, because the click opens a modal dialog and comes back only
        // after it has closed. The flag starts as false, so a callback that did not run fails the
        // test too.
        UiTestApplication::answerNextModal<QDialog>([&](QDialog* dialog) {
            // Keys reach the dialog's shortcuts once it is the active window.
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTest::sendKeyEvent(QTest::Click, dialog, Qt::Key_Close, QString(), Qt::NoModifier);
            stillOpenAfterKeys = dialog->isVisible();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(choice)), Qt::LeftButton);
        });
        QTest::mouseClick(button(banner, "moreInfoButton"), Qt::LeftButton);
        EXPECT_TRUE(stillOpenAfterKeys);
        EXPECT_FALSE(banner->bannerShown());
        SharedSettings settings;
        // The key's presence is checked first: a declined answer is stored as false, which
        // toBool() would also return for a missing key.
        ASSERT_TRUE(settings.contains("FilterDialog/AnalyticsEnabled"));
        // Wrapping the choice in a QByteArray compares the text; two char pointers would be
        // compared by address.
        EXPECT_EQ(settings.value("FilterDialog/AnalyticsEnabled").toBool(), QByteArray(choice) == "acceptButton");
        EXPECT_FALSE(settings.contains("FilterDialog/AnalyticsBannerTime"));
    }
}

TEST(AnalyticsBanner, LaterWritesNothing)
{
    SharedSettings().remove("FilterDialog/AnalyticsEnabled");
    BannerWidget host;
    auto* banner = new AnalyticsBanner;
    host.addBanner(banner);
    host.show();
    banner->setBannerShown(true);
    QTest::mouseClick(button(banner, "laterButton"), Qt::LeftButton);
    EXPECT_FALSE(banner->bannerShown());
    // Putting the question off leaves the key absent, so it is neither a yes nor a no.
    EXPECT_FALSE(SharedSettings().contains("FilterDialog/AnalyticsEnabled"));
}

TEST(UpdateBanner, MoreInfoAsksForTheDialogAndTheTextsReplaceEachOther)
{
    BannerWidget host;
    auto* banner = new UpdateBanner;
    host.addBanner(banner);
    host.show();
    // The update banner starts hidden, and setting either text leaves it so; it takes
    // setBannerShown to make its button clickable.
    EXPECT_FALSE(banner->bannerShown());
    EXPECT_TRUE(banner->message().isEmpty());
    banner->setMinorUpdateText();
    banner->setMajorUpdateText();
    EXPECT_EQ(banner->message(), "A new major version is available");
    banner->setMinorUpdateText();
    EXPECT_EQ(banner->message(), "An update is available");
    EXPECT_FALSE(banner->bannerShown());
    banner->setBannerShown(true);
    // The button only emits a request; opening a dialog is left to whoever listens, so a spy is
    // enough here.
    QSignalSpy asked(banner, &UpdateBanner::presentDialog);
    QTest::mouseClick(button(banner, "moreInfoButton"), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
}

} // namespace
