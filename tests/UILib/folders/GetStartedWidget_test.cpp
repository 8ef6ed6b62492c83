// The page of an empty catalog: folded instructions that name the present
// shortcuts, standard locations offered as root folders, and the video
// links opened in the browser.
#include "ClickableLabel.h"
#include "GetStartedWidget.h"
#include "LinkButton.h"
#include "PicklistWidget.h"
#include "ShortcutManager.h"
#include "UiGrab.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the page by clicking its links and pickers as a user would and reading back visibility,
// label text, pictures and the signals or addresses that result. A shortcut is registered before
// the page is built, so that the page has it to name. Web links never reach a browser: while an
// OpenedUrls lives, Qt hands https addresses to its slot, which Qt finds by name, so the class
// needs its moc data and a public slot taking a QUrl. That handler is process-wide, which is why
// the destructor takes it away again.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST(GetStartedWidget, InstructionsUnfoldOnTheirLinkAndNameTheCommandsShortcut)
{
    auto card = std::make_unique<QAction>(QStringLiteral("Copy Photos From Card..."));
    ShortcutManager::instance()->addAction(QStringLiteral("copyPhotosFromCard"), QStringLiteral("Copy Photos From Card"),
                                           QKeySequence(QStringLiteral("Ctrl+Shift+I")), card.get());
    GetStartedWidget page;
    page.resize(700, 560);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_FALSE(page.cameraCardMessage()->isVisible());
    EXPECT_FALSE(page.bookmarkMessage()->isVisible());
    // The expected text is formatted with NativeText because the same key sequence is spelled
    // differently on each platform, for instance with symbols on macOS.
    EXPECT_EQ(page.cameraCardMessageLabel()->text(),
              QStringLiteral("From the \"File\" menu, select \"Copy Photos From Card\" (%1)")
                  .arg(QKeySequence(QStringLiteral("Ctrl+Shift+I")).toString(QKeySequence::NativeText)));
    // A command with no registered action reads bare.
    EXPECT_EQ(page.bookmarkMessageLabel()->text(),
              QStringLiteral("From the \"File\" menu, select \"Bookmark a Folder/Drive\""));
    page.grab().save(QDir::temp().filePath(QStringLiteral("layout-get-started-folded.png")));

    QTest::mouseClick(page.cameraCardLink(), Qt::LeftButton);
    EXPECT_TRUE(page.cameraCardMessage()->isVisible());
    QTest::mouseClick(page.bookmarkLink(), Qt::LeftButton);
    EXPECT_TRUE(page.bookmarkMessage()->isVisible());
    page.grab().save(QDir::temp().filePath(QStringLiteral("layout-get-started.png")));
    QTest::mouseClick(page.cameraCardLink(), Qt::LeftButton);
    EXPECT_FALSE(page.cameraCardMessage()->isVisible());
    // Shown again, everything is folded.
    page.hide();
    // The bookmark text was still unfolded when the page was hidden, so the check below passes
    // only if hiding or showing folds it. The card text proves nothing here, as its second click
    // had already closed it.
    page.show();
    EXPECT_FALSE(page.bookmarkMessage()->isVisible());

    // The icon beside "Learn More" opens the same page as the button.
    QTest::mouseClick(page.cameraCardLink(), Qt::LeftButton);
    // Must exist before the clicks, or the links would go to the desktop's real browser.
    OpenedUrls urls;
    QTest::mouseClick(page.cameraCardLearnMoreButton(), Qt::LeftButton);
    QTest::mouseClick(page.cameraCardLearnMoreIcon(), Qt::LeftButton);
    // Stops the test here if a click opened nothing, since reading entries 0 and 1 of a shorter
    // list would abort the program.
    ASSERT_EQ(urls.opened.size(), 2);
    EXPECT_EQ(urls.opened.at(0), urls.opened.at(1));
    EXPECT_EQ(urls.opened.at(0).toString(), page.cameraCardLearnMoreButton()->property("URL").toString());
}

// Each sentence starts with the program's triangle, and each "Learn More"
// has the video picture beside it.
TEST(GetStartedWidget, TheSentencesAndVideoLinksShowTheProgramsPictures)
{
    GetStartedWidget page;
    page.resize(700, 560);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(page.cameraCardLink(), Qt::LeftButton);
    const struct {
        QLabel* label;
        const char* picture;
    } rows[] = {
        {page.findChild<QLabel*>(QStringLiteral("label_5")), ":/res/triangle_right.png"},
        {page.findChild<QLabel*>(QStringLiteral("label_6")), ":/res/triangle_right.png"},
        {page.cameraCardLearnMoreIcon(), ":/res/youtube.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.picture);
        // findChild gives null when no label has that object name, so this has to come before the
        // first use of the pointer.
        ASSERT_NE(row.label, nullptr);
        // A missing resource loads as a null image, and two null images compare equal. Both sides
        // are therefore checked for null before the comparison.
        const QImage expected = QPixmap(QLatin1String(row.picture)).toImage();
        ASSERT_FALSE(expected.isNull());
        ASSERT_FALSE(row.label->pixmap(Qt::ReturnByValue).isNull());
        EXPECT_EQ(row.label->pixmap(Qt::ReturnByValue).toImage(), expected);
        EXPECT_TRUE(row.label->text().isEmpty());
    }
    page.grab().save(UiGrab::keptPath(QStringLiteral("get-started-pictures")));
}

TEST(GetStartedWidget, AStandardLocationPickedIsAskedForOnceAndThePickerResets)
{
    GetStartedWidget page;
    QList<int> requested;
    // The locations are stored as int so that they compare with a plain QList<int>.
    QObject::connect(&page, &GetStartedWidget::requestStandardRootFolder, &page,
                     [&](QStandardPaths::StandardLocation location) { requested << int(location); });
    PicklistWidget* locations = page.locationPicklist();
    EXPECT_EQ(locations->currentText(), QStringLiteral("Select..."));
    locations->editCurrentIndex(locations->findText(QStringLiteral("Downloads")));
    EXPECT_EQ(requested, QList<int>{int(QStandardPaths::DownloadLocation)});
    EXPECT_EQ(locations->currentIndex(), 0);
    // Picking the placeholder itself must ask for nothing: the count stays at the 1 left by
    // "Downloads".
    locations->editCurrentIndex(0);
    EXPECT_EQ(requested.size(), 1);
}

} // namespace

#include "GetStartedWidget_test.moc"
