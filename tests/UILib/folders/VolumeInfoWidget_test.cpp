/*
 * Checks the widget that draws a volume or header row, from its number formatting up to its
 * painted picture. Some tests call the static helpers with fixed numbers or with volumes. The
 * fixture tests push a row into the widget through setVolume or setHeader and read the result back
 * from its child widgets. A mounted volume is built on the machine's real temporary storage, so
 * its sizes vary and the expected usage is worked out from that same storage. The last test paints
 * five rows into one image and hands it to UiGrab.
 */
#include "StyleManager.h"
#include "VolumeInfo.h"
#include "VolumeInfoWidget.h"

#include <gtest/gtest.h>

#include "UiGrab.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

namespace {

struct SizeCase {
    qint64 bytes;
    const char* text;
};

TEST(VolumeInfoWidgetUnits, SizeTextUsesDecimalUnits)
{
    // The unit is chosen from the exact byte count, before rounding to one decimal. So 999999999
    // is still below the 1000000000 needed for GB, is divided by 1000000 to 999.999999 and prints
    // as 1000.0 MB.
    const SizeCase cases[] = {
        {1000000000LL, "1.0 GB"},
        {999999999LL, "1000.0 MB"},
        {999, "999.0 B"},
        {1000, "1.0 KB"},
        {999999, "1000.0 KB"},
        {1000000, "1.0 MB"},
        {2000000000000LL, "2.0 TB"},
        {0, "0.0 B"},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(VolumeInfoWidget::sizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

struct UsageCase {
    qint64 total;
    qint64 available;
    int percent;
};

TEST(VolumeInfoWidgetUnits, UsedPercentTruncatesAndSurvivesZeroTotal)
{
    // The used share is cut, not rounded: total 3 with 1 available gives 2 * 100 / 3 = 66.67,
    // hence 66. A zero total must give 0 instead of dividing, and more available than total gives
    // 0 rather than -100.
    const UsageCase cases[] = {
        {100, 25, 75},
        {3, 1, 66},
        {1000000000000LL, 0, 100},
        {0, 0, 0},
        {100, 200, 0},
    };
    for (const UsageCase& c : cases)
        EXPECT_EQ(VolumeInfoWidget::usedPercent(c.total, c.available), c.percent) << c.total << " " << c.available;
}

QStyleOptionViewItem optionWith(QStyle::State state)
{
    QStyleOptionViewItem option;
    option.state = state;
    return option;
}

// Keeps the real byte counts of the temporary directory's storage but replaces name and root, so
// that labels and paths can be compared with fixed strings and the root need not exist.
StorageVolume tempStorage(const QString& name, const QString& root)
{
    StorageVolume storage{QStorageInfo(QDir::tempPath())};
    storage.displayName = name;
    storage.rootPath = root;
    return storage;
}

class VolumeInfoWidgetTest : public ::testing::Test
{
protected:
    // The lookups go by object name: renaming one of these children in the widget makes its lookup
    // return null.
    QProgressBar* bar() const { return widget_.findChild<QProgressBar*>(QStringLiteral("diskUsage")); }
    QLabel* label(const char* name) const { return widget_.findChild<QLabel*>(QString::fromLatin1(name)); }
    QWidget* holder() const { return widget_.findChild<QWidget*>(QStringLiteral("holder")); }

    VolumeInfoWidget widget_;
};

TEST_F(VolumeInfoWidgetTest, MountedVolumeShowsNameAndUsage)
{
    const VolumeInfo volume(tempStorage(QStringLiteral("Card"), QStringLiteral("/media/me/Card")));
    widget_.setVolume(&volume, optionWith(QStyle::State_Enabled | QStyle::State_Selected));

    const QStorageInfo storage = volume.storageInfo();
    EXPECT_EQ(label("volumeLabel")->text(), QStringLiteral("Card"));
    // isHidden, not isVisible: the widget is not shown in this test, so isVisible would be false
    // for its children whatever setVolume did.
    EXPECT_FALSE(bar()->isHidden());
    EXPECT_EQ(bar()->format(), VolumeInfoWidget::sizeText(storage.bytesTotal()));
    EXPECT_EQ(bar()->value(), VolumeInfoWidget::usedPercent(storage.bytesTotal(), storage.bytesAvailable()));
    EXPECT_TRUE(label("collectionLabel")->isHidden());
    EXPECT_TRUE(holder()->property("Enabled").toBool());
    EXPECT_TRUE(holder()->property("Selected").toBool());
    EXPECT_FALSE(holder()->property("Hover").toBool());
}

TEST_F(VolumeInfoWidgetTest, DisabledRowAndOfflineVolumeHideTheBar)
{
    const VolumeInfo mounted(tempStorage(QStringLiteral("Card"), QStringLiteral("/media/me/Card")));
    // Without the Enabled bit the bar must go even though the volume is mounted.
    widget_.setVolume(&mounted, optionWith(QStyle::State_None));
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_FALSE(widget_.isEnabled());
    EXPECT_FALSE(holder()->property("Enabled").toBool());

    const VolumeInfo offline(QStringLiteral("Backup"), QStringLiteral("/media/me/Backup"));
    // The widget is reused, so a name or usage figure left over from the mounted volume would show
    // up in the checks below.
    widget_.setVolume(&offline, optionWith(QStyle::State_Enabled | QStyle::State_MouseOver));
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_TRUE(bar()->format().isEmpty());
    EXPECT_EQ(label("volumeLabel")->text(), QStringLiteral("Backup"));
    EXPECT_TRUE(holder()->property("Hover").toBool());
}

TEST_F(VolumeInfoWidgetTest, HeaderShowsTheCollectionsIcon)
{
    widget_.setHeader(QStringLiteral("Collections"), optionWith(QStyle::State_Enabled));
    EXPECT_EQ(label("volumeLabel")->text(), QStringLiteral("Collections"));
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_FALSE(label("collectionLabel")->isHidden());
    EXPECT_FALSE(label("collectionLabel")->pixmap(Qt::ReturnByValue).isNull());
}

TEST(VolumeInfoWidgetToolTip, OfflineVolumeShowsItsPathAlone)
{
    const VolumeInfo offline(QStringLiteral("Backup"), QStringLiteral("/media/me/Backup"));
    EXPECT_EQ(VolumeInfoWidget::volumeToolTip(&offline), QStringLiteral("/media/me/Backup"));
}

TEST(VolumeInfoWidgetToolTip, MountedVolumeListsPathsThenUsage)
{
    VolumeInfo volume(tempStorage(QStringLiteral("Card"), QStringLiteral("/media/me/Card")));
    volume.addPath(QStringLiteral("/media/me/Card1"));
    const QString text = VolumeInfoWidget::volumeToolTip(&volume);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // An assertion that stops the test, since the lines are indexed up to 3 below.
    ASSERT_EQ(lines.size(), 4) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("/media/me/Card; /media/me/Card1"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Used: ")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Free: ")));
    const qint64 total = volume.storageInfo().bytesTotal();
    const VolumeInfoWidget::SizeUnit unit = VolumeInfoWidget::unitFor(total);
    // The tooltip gives two decimals, where sizeText gives one.
    EXPECT_EQ(lines[3], QStringLiteral("Total: %1 %2").arg(QString::number(total / unit.divisor, 'f', 2), unit.name));
}

// Renders the rows as the folder delegate does, with the application style
// sheet applied, into /tmp/volume-info-widget.png for a visual check.
TEST(VolumeInfoWidgetPicture, RendersStyledRows)
{
    const VolumeInfo mounted(tempStorage(QStringLiteral("Card"), QStringLiteral("/media/me/Card")));
    const VolumeInfo offline(QStringLiteral("Backup"), QStringLiteral("/media/me/Backup"));
    struct Row {
        const VolumeInfo* volume;
        QStyle::State state;
    };
    // A null volume stands for the header row, which goes through setHeader in the loop.
    const Row rows[] = {
        {&mounted, QStyle::State_Enabled},
        {&mounted, QStyle::State_Enabled | QStyle::State_Selected},
        {&mounted, QStyle::State_Enabled | QStyle::State_MouseOver},
        {&offline, QStyle::State_Enabled},
        {nullptr, QStyle::State_Enabled},
    };

    const QSize rowSize(300, 40);
    QImage sheet(rowSize.width(), rowSize.height() * int(std::size(rows)), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x1d, 0x1d, 0x1d));
    QPainter painter(&sheet);
    VolumeInfoWidget widget;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        if (rows[i].volume)
            widget.setVolume(rows[i].volume, optionWith(rows[i].state));
        else
            widget.setHeader(QStringLiteral("Collections"), optionWith(rows[i].state));
        widget.resize(rowSize);
        QImage row(rowSize, QImage::Format_ARGB32_Premultiplied);
        row.fill(Qt::transparent);
        // The row starts transparent and DrawChildren alone leaves out the widget's own window
        // background, so a painted pixel can only come from its children.
        widget.render(&row, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.drawImage(0, i * rowSize.height(), row);

        // The holder paints its own background: the row is not left empty.
        EXPECT_NE(row.pixelColor(150, 20).alpha(), 0) << i;
    }
    // Source Sans Pro where installed, else the packaged fallback.
    const QString family = QFontInfo(widget.findChild<QLabel*>(QStringLiteral("volumeLabel"))->font()).family();
    // QFontInfo names the family really in use, which can differ from the one requested.
    EXPECT_TRUE(family == QLatin1String("Source Sans Pro") || family == QLatin1String("DejaVu Sans")) << family.toStdString();
    // Painting must be finished before the image is handed on; the painter would otherwise stay
    // active on it until the end of the test.
    painter.end();
    UiGrab::ofImage(sheet, QStringLiteral("rows"));
}

} // namespace
