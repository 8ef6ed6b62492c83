// The introduction of new features: which versions count as unseen, the
// dialog's paging with real clicks, the banner's two buttons, and the
// shortcut tokens of the pages' texts.
#include <gtest/gtest.h>

#include "BannerWidget.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "UiTestApplication.h"
#include "WhatsNewBanner.h"
#include "WhatsNewDialog.h"
#include "WhatsNewPane.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Exercises the new-features dialog, its banner and its pages through a static pane registry and
// the seen version kept in SharedSettings. A fixture test starts with an empty registry, no
// translation in use and no stored WhatsNewDialog settings, and registers its panes before it
// builds a dialog or a banner. Where a click opens the dialog, a callback is set up first; it
// drives the dialog and copies what it sees into locals that are checked after the click returns.
// The shortcut text test needs none of that state and does without the fixture.
class WhatsNewTest : public ::testing::Test
{
protected:
    WhatsNewTest()
    {
        // The registry is static and would carry panes over from one test to the next. The
        // destructor clears it again but leaves the translation flag, so that is reset here.
        WhatsNewDialog::clearRegistry();
        WhatsNewDialog::setTranslationInUse(false);
        // Removing the group drops the keys beneath it, both seen version numbers included.
        SharedSettings().remove("WhatsNewDialog");
    }
    ~WhatsNewTest() override { WhatsNewDialog::clearRegistry(); }

    static void storeSeen(int major, int minor)
    {
        SharedSettings().setValue("WhatsNewDialog/seenMajorVersion", major);
        SharedSettings().setValue("WhatsNewDialog/seenMinorVersion", minor);
    }
    // The title spells out the arguments, so 7, 1, 0 gives "7.1 #0" and the banner label tells
    // which pane is current. The pane is returned without a parent.
    static WhatsNewPane* plainPane(int major, int minor, int index)
    {
        return new WhatsNewPane(major, minor, index, QStringLiteral("%1.%2 #%3").arg(major).arg(minor).arg(index));
    }
};

TEST_F(WhatsNewTest, ANewerRegisteredVersionIsUnseenUnlessATranslationIsInUse)
{
    // With nothing registered there is nothing unseen, even though no seen version is stored.
    EXPECT_FALSE(WhatsNewDialog::hasUnseenPanes());
    WhatsNewDialog::registerPanes();
    // 6.5 counts as older than the registered panes and 7.0 does not, so the major number decides
    // before the minor one. The last row repeats the first with a translation in use, which alone
    // turns the answer to false.
    struct Case
    {
        int major, minor;
        bool translated;
        bool unseen;
    } const cases[] = {
        {-1, -1, false, true}, {6, 5, false, true}, {7, 0, false, false},
        {7, 1, false, false},  {8, 0, false, false}, {-1, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << (c.translated ? " translated" : ""));
        storeSeen(c.major, c.minor);
        WhatsNewDialog::setTranslationInUse(c.translated);
        EXPECT_EQ(WhatsNewDialog::hasUnseenPanes(), c.unseen);
    }
}

// The first run: the banner opens the dialog on the first page of this
// version; closing the dialog marks it seen.
TEST_F(WhatsNewTest, TheBannerOpensTheFirstPageAndClosingMarksTheVersionSeen)
{
    WhatsNewDialog::registerPanes();
    BannerWidget host;
    auto* banner = new WhatsNewBanner(QStringLiteral("Lumivane X7"));
    host.addBanner(banner);
    host.show();
    EXPECT_EQ(banner->findChild<QLabel*>()->text(), "See what's new in Lumivane X7");
    // Without this the closing check for no unseen panes could pass though the dialog had marked
    // nothing.
    ASSERT_TRUE(WhatsNewDialog::hasUnseenPanes());
    banner->setBannerShown(true);

    struct Seen
    {
        QString title, section;
        bool hint, back, forward, firstChecked;
        int pages;
    } seen{};
    struct Last
    {
        QString title;
        bool forward;
    } last{};
    // Set up before the click on the banner's button, because the checks right after that click
    // rely on the callback having run.
    UiTestApplication::answerNextModal<WhatsNewDialog>([&](WhatsNewDialog* dialog) {
        auto* back = dialog->findChild<QToolButton*>("backButton");
        auto* forward = dialog->findChild<QToolButton*>("forwardButton");
        const QList<QRadioButton*> pages = dialog->findChildren<QRadioButton*>();
        seen = {dialog->findChild<QLabel*>("bannerLabel")->text(),
                dialog->findChild<QWidget*>("WhatsNew70Selection") ? QStringLiteral("selection") : QString(),
                dialog->findChild<QLabel*>("helpMenuLabel")->isVisible(),
                back->isEnabled(),
                forward->isEnabled(),
                !pages.isEmpty() && pages.first()->isChecked(),
                dialog->pageCount()};
        // Four pages, starting at index 0: three clicks reach index 3, the last one, where the
        // forward button must be disabled.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(forward, Qt::LeftButton);
        last = {dialog->findChild<QLabel*>("bannerLabel")->text(), forward->isEnabled()};
        // A page button goes straight to its page.
        QTest::mouseClick(pages[1], Qt::LeftButton);
        EXPECT_EQ(dialog->currentPage(), 1);
        QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
    });
    QTest::mouseClick(banner->findChild<QToolButton*>("whatsNewButton"), Qt::LeftButton);
    EXPECT_FALSE(banner->bannerShown());
    EXPECT_EQ(seen.title, "What's New in Lumivane X7");
    EXPECT_EQ(seen.section, "selection");
    EXPECT_TRUE(seen.hint);
    EXPECT_FALSE(seen.back);
    EXPECT_TRUE(seen.forward);
    EXPECT_TRUE(seen.firstChecked);
    EXPECT_EQ(seen.pages, 4);
    EXPECT_EQ(last.title, "What's New in Lumivane X7");
    EXPECT_FALSE(last.forward);
    EXPECT_FALSE(WhatsNewDialog::hasUnseenPanes());
}

TEST_F(WhatsNewTest, CloseOnTheBannerMarksTheVersionSeenWithoutTheDialog)
{
    // The newer version is registered first, so the stored 7.2 shows that the highest version is
    // marked seen and not the one registered last.
    WhatsNewDialog::registerPane(7, 2, 0, plainPane);
    WhatsNewDialog::registerPane(7, 1, 0, plainPane);
    BannerWidget host;
    auto* banner = new WhatsNewBanner(QStringLiteral("Lumivane X7"));
    host.addBanner(banner);
    host.show();
    banner->setBannerShown(true);
    QTest::mouseClick(banner->findChild<QToolButton*>("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(banner->bannerShown());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(SharedSettings().value("WhatsNewDialog/seenMajorVersion").toInt(), 7);
    EXPECT_EQ(SharedSettings().value("WhatsNewDialog/seenMinorVersion").toInt(), 2);
}

// Pages go oldest first; the dialog starts at the first page of the newest
// version, and only where the first page has index 0.
TEST_F(WhatsNewTest, PagesAreSortedAndTheStartIsTheNewestVersionsFirstPage)
{
    // Sorted, these are 6.5 #0, 7.1 #0 and 7.1 #1. The newest version therefore starts at position
    // 1, not at either end of the list.
    WhatsNewDialog::registerPane(7, 1, 1, plainPane);
    WhatsNewDialog::registerPane(6, 5, 0, plainPane);
    WhatsNewDialog::registerPane(7, 1, 0, plainPane);
    {
        // The inner scope destroys the dialog before the seen version is read back and before the
        // registry is changed.
        WhatsNewDialog dialog;
        EXPECT_EQ(dialog.pageCount(), 3);
        EXPECT_EQ(dialog.currentPage(), 1);
        EXPECT_EQ(dialog.findChild<QLabel*>("bannerLabel")->text(), "7.1 #0");
    }
    EXPECT_EQ(SharedSettings().value("WhatsNewDialog/seenMinorVersion").toInt(), 1);
    WhatsNewDialog::clearRegistry();
    // Sorted, these are 7.3 #1 and 7.3 #2. Neither has index 0, and the dialog stays at position
    // 0.
    WhatsNewDialog::registerPane(7, 3, 2, plainPane);
    WhatsNewDialog::registerPane(7, 3, 1, plainPane);
    WhatsNewDialog dialog;
    EXPECT_EQ(dialog.currentPage(), 0);
}

TEST_F(WhatsNewTest, AStoredGeometryGivesThePlaceButNotTheSize)
{
    WhatsNewDialog::registerPanes();
    QSize formSize;
    {
        WhatsNewDialog first;
        // Taken before the resize, so it is the dialog's own size and not 300 by 200.
        formSize = first.size();
        first.move(40, 50);
        first.resize(300, 200);
    }
    // Built after the first dialog is gone, so it can only know the place 40, 50 from what was
    // stored.
    WhatsNewDialog again;
    EXPECT_EQ(again.pos(), QPoint(40, 50));
    EXPECT_EQ(again.size(), formSize);
}

// Each page as the style draws it: the page's picture stands out of its
// light background, in the page's middle.
TEST_F(WhatsNewTest, EveryPageShowsItsPicture)
{
    WhatsNewDialog::registerPanes();
    WhatsNewDialog dialog;
    dialog.show();
    auto* forward = dialog.findChild<QToolButton*>("forwardButton");
    for (int page = 0; page < dialog.pageCount(); ++page) {
        SCOPED_TRACE(page);
        const UiGrab grab = UiGrab::of(dialog, QStringLiteral("page%1").arg(page));
        const QRect stack = dialog.findChild<QWidget*>("stack")->geometry();
        // The searched area is the stack less 40 pixels at the left and right and 60 at the top
        // and bottom, which keeps things drawn near its edges from passing for the picture.
        const QRect drawn = grab.drawnBounds(QColor("#f5f5f5"), 8, stack.adjusted(40, 60, -40, -60));
        EXPECT_GT(drawn.width(), 100);
        EXPECT_GT(drawn.height(), 100);
        // Turns to the page that the next round grabs. On the last page the button is disabled and
        // the click has no effect.
        QTest::mouseClick(forward, Qt::LeftButton);
    }
}

TEST(WhatsNewPane, ShortcutTokensBecomeTheDesktopsKeyText)
{
    // The text between braces is read as a key sequence, so the modifiers come out in a fixed
    // order: Shift+Ctrl+S becomes Ctrl+Shift+S. A brace that is not closed stays as it is, also
    // after a token that was replaced.
    struct Case
    {
        const char* text;
        const char* shown;
    } const cases[] = {
        {"Press {Ctrl+K} to find", "Press Ctrl+K to find"},
        {"{Shift+Ctrl+S} or {Ctrl+,}", "Ctrl+Shift+S or Ctrl+,"},
        {"an open { brace", "an open { brace"},
        {"{Ctrl+K} then { alone", "Ctrl+K then { alone"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WhatsNewPane::expandShortcutTokens(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;

    WhatsNewPane pane(7, 0, 0, QStringLiteral("t"));
    auto* content = new QWidget;
    auto* inner = new QWidget(content);
    // The label is a grandchild of the content, so setContent has to reach beyond the direct
    // children. It also makes the pane the parent, which then deletes the content.
    auto* label = new QLabel(QStringLiteral("Undo with {Ctrl+Z}"), inner);
    pane.setContent(content);
    EXPECT_EQ(label->text(), "Undo with Ctrl+Z");
    EXPECT_EQ(content->parent(), &pane);
}

} // namespace
