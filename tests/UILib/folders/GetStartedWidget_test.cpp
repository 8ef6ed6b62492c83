// The page of an empty catalog: folded instructions that name the present
// shortcuts, standard locations offered as root folders, and the video
// links opened in the browser.
#include "ClickableLabel.h"
#include "GetStartedWidget.h"
#include "LinkButton.h"
#include "PicklistWidget.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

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
    page.show();
    EXPECT_FALSE(page.bookmarkMessage()->isVisible());

    // The icon beside "Learn More" opens the same page as the button.
    QTest::mouseClick(page.cameraCardLink(), Qt::LeftButton);
    OpenedUrls urls;
    QTest::mouseClick(page.cameraCardLearnMoreButton(), Qt::LeftButton);
    QTest::mouseClick(page.cameraCardLearnMoreIcon(), Qt::LeftButton);
    ASSERT_EQ(urls.opened.size(), 2);
    EXPECT_EQ(urls.opened.at(0), urls.opened.at(1));
    EXPECT_EQ(urls.opened.at(0).toString(), page.cameraCardLearnMoreButton()->property("URL").toString());
}

TEST(GetStartedWidget, AStandardLocationPickedIsAskedForOnceAndThePickerResets)
{
    GetStartedWidget page;
    QList<int> requested;
    QObject::connect(&page, &GetStartedWidget::requestStandardRootFolder, &page,
                     [&](QStandardPaths::StandardLocation location) { requested << int(location); });
    PicklistWidget* locations = page.locationPicklist();
    EXPECT_EQ(locations->currentText(), QStringLiteral("Select..."));
    locations->editCurrentIndex(locations->findText(QStringLiteral("Downloads")));
    EXPECT_EQ(requested, QList<int>{int(QStandardPaths::DownloadLocation)});
    EXPECT_EQ(locations->currentIndex(), 0);
    locations->editCurrentIndex(0);
    EXPECT_EQ(requested.size(), 1);
}

} // namespace

#include "GetStartedWidget_test.moc"
