// The migration confirmation: what is listed, in which order, and which
// keys accept or refuse it.
#include "LvPushButton.h"
#include "MigrationReport.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Builds reports from bookmark folders and a set of collections, then reads the labels, or runs
// the dialog and compares its result code. A QSet has no order of its own, so the collections'
// order must come from the report, while the bookmarks are expected just as given.
TEST(MigrationReport, BookmarksInTheirOrderAndCollectionsSortedWithTheirSets)
{
    const QSet<VirtualPath> collections{VirtualPath(VirtualPath::CollectionScheme, QStringList{"Trips", "Paris"}),
                                        VirtualPath(VirtualPath::CollectionScheme, QStringList{"Archive"})};
    MigrationReport report({"/photos/zoo", "/photos/alps"}, collections);
    EXPECT_EQ(report.windowTitle(), QStringLiteral("Migration Report"));
    // "zoo" is passed ahead of "alps" on purpose: a sorted list would fail here.
    EXPECT_EQ(report.bookmarksLabel()->text(), QStringLiteral("/photos/zoo\n/photos/alps"));
    EXPECT_EQ(report.collectionsLabel()->text(), QStringLiteral("Archive\nTrips \u25B9 Paris"));
    EXPECT_EQ(report.collectionsSectionLabel()->text(), QStringLiteral("Collections sent from Lightroom:"));
    // A folder name is shown as it is, never as markup.
    MigrationReport marked({"<b>bold</b>"}, {});
    EXPECT_EQ(marked.bookmarksLabel()->textFormat(), Qt::PlainText);

    MigrationReport empty({}, {});
    // isVisible is false for any child of a window not yet shown, so without this the heading
    // check would fail and the hidden checks would prove nothing.
    empty.show();
    EXPECT_FALSE(empty.bookmarksLabel()->isVisible());
    auto* bookmarksHeading = empty.findChild<QLabel*>(QStringLiteral("bookmarksSectionLabel"));
    ASSERT_NE(bookmarksHeading, nullptr);
    EXPECT_TRUE(bookmarksHeading->isVisible());
    EXPECT_EQ(bookmarksHeading->text(), QStringLiteral("Bookmarks sent from Lightroom:"));
    EXPECT_FALSE(empty.collectionsSectionLabel()->isVisible());
    EXPECT_FALSE(empty.collectionsLabel()->isVisible());
}

TEST(MigrationReport, ReturnAcceptsAndEscapeOrCancelRefuse)
{
    struct Case
    {
        const char* name;
        std::function<void(MigrationReport&)> act;
        int result;
    };
    const QList<Case> cases = {
        {"return", [](MigrationReport& r) { QTest::keyClick(&r, Qt::Key_Return); }, QDialog::Accepted},
        {"escape", [](MigrationReport& r) { QTest::keyClick(&r, Qt::Key_Escape); }, QDialog::Rejected},
        {"cancel", [](MigrationReport& r) { QTest::mouseClick(r.cancelButton(), Qt::LeftButton); }, QDialog::Rejected},
        {"ok", [](MigrationReport& r) { QTest::mouseClick(r.okButton(), Qt::LeftButton); }, QDialog::Accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MigrationReport report({"/photos"}, {});
        // exec() blocks in its own event loop, so the input is queued first and runs once that
        // loop turns. Capturing by reference holds because exec() returns before the loop
        // variables go.
        QTimer::singleShot(0, &report, [&] { c.act(report); });
        EXPECT_EQ(report.exec(), c.result);
    }
}

} // namespace
