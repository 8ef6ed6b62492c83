// The "DNG" page over a real converter object: the options go both ways,
// and a missing converter is watched for until it is installed.
#include "ChooseApplication.h"
#include "DNGConverter.h"
#include "DNGPreferences.h"
#include "PicklistWidget.h"
#include "StyleManager.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(DNGPreferences, OptionsGoBothWays)
{
    QSettings().remove("DNGConverter");
    DNGConverter converter;
    DNGPreferences page(&converter);
    EXPECT_FALSE(page.embedOriginalCheckBox()->isChecked());
    EXPECT_EQ(page.jpegPreviewPicklist()->currentData().toInt(), int(DNGConverter::JPEGMedium));
    page.embedOriginalCheckBox()->click();
    EXPECT_TRUE(converter.embedOriginalRAWFile());
    converter.setLossyCompression(true);
    EXPECT_TRUE(page.lossyCompressionCheckBox()->isChecked());
    page.jpegPreviewPicklist()->editCurrentIndex(2);
    EXPECT_EQ(converter.jpegOption(), DNGConverter::JPEGFull);
    converter.setJPEGOption(DNGConverter::JPEGNone);
    EXPECT_EQ(page.jpegPreviewPicklist()->currentIndex(), 0);
}

TEST(DNGPreferences, AMissingConverterIsWatchedForUntilItIsInstalled)
{
    QTemporaryDir root;
    const QString program = root.filePath("opt/dng/dngconverter");
    DNGConverter converter;
    converter.setPath(program);
    DNGPreferences page(&converter);
    EXPECT_FALSE(page.notFoundLabel()->isHidden());
    EXPECT_TRUE(page.watchedFolders().isEmpty());
    page.show();
    // The nearest folder on the way that exists.
    EXPECT_EQ(page.watchedFolders(), QStringList{root.path()});
    QDir().mkpath(root.filePath("opt"));
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return page.watchedFolders() == QStringList{root.filePath("opt")}; },
                                             10000));
    QDir().mkpath(root.filePath("opt/dng"));
    ASSERT_TRUE(UiTestApplication::waitUntil(
        [&] { return page.watchedFolders() == QStringList{root.filePath("opt/dng")}; }, 10000));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return page.notFoundLabel()->isHidden(); }, 10000));
    EXPECT_TRUE(page.watchedFolders().isEmpty());

    // Hidden: no watching; a path that is gone again is watched on show.
    page.hide();
    QFile::remove(program);
    converter.setPath(root.filePath("elsewhere/dngconverter"));
    EXPECT_TRUE(page.watchedFolders().isEmpty());
    page.show();
    EXPECT_EQ(page.watchedFolders(), QStringList{root.path()});
    EXPECT_EQ(page.converterLineEdit()->text(), root.filePath("elsewhere/dngconverter"));

    // A click on the location row asks for the program.
    setApplicationChooser([&] { return program; });
    // The field lets the click through to its row.
    auto* row = page.findChild<QWidget*>("converterHolder");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(page.converterLineEdit()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, page.converterLineEdit()->geometry().center());
    setApplicationChooser({});
    EXPECT_EQ(converter.path(), program);
    QSettings().remove("DNGConverter");
}

} // namespace

// The download link takes the style's link look, and the folder button its
// hover image.
TEST(DNGPreferences, TheDownloadLinkTakesTheStylesLinkLook)
{
    QTemporaryDir root;
    DNGConverter converter;
    converter.setPath(root.filePath("missing/dngconverter"));
    DNGPreferences page(&converter);
    page.show();
    const QString link = StyleManager::instance()->textStyle("link");
    ASSERT_TRUE(link.startsWith("color:")) << link.toStdString();
    const QString text = page.notFoundLabel()->text();
    EXPECT_TRUE(text.contains(QString("<a style='%1' href=").arg(link))) << text.toStdString();
    EXPECT_FALSE(text.contains("<a href="));
    auto* browse = page.findChild<QToolButton*>("browseFilesButton");
    ASSERT_NE(browse, nullptr);
    const QSize size(24, 24);
    const QImage hovered = QIcon(":/res/folder_active.png").pixmap(size).toImage();
    ASSERT_FALSE(hovered.isNull());
    EXPECT_EQ(browse->icon().pixmap(size, QIcon::Active).toImage().convertToFormat(QImage::Format_ARGB32),
              hovered.convertToFormat(QImage::Format_ARGB32));
    UiGrab::of(page, "dng-not-found");
}
