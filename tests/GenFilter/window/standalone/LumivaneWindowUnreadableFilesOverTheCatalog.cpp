// The catalog window over a folder of damaged files: each one's thumbnail
// shows the picture of its reason and says it in its tool tip, and the log
// names each file once with why, however often the scanner and the
// thumbnails meet it. A program of its own, since a process makes its pool
// once.
#include "ConsoleLines.h"
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "LumivaneWindow.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "SharedSettings.h"
#include "TestGraphicsApplication.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "WindowOverTheCatalog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// PNG's chunk checksum (CRC-32, polynomial 0xEDB88320).
quint32 pngCrc(const char* data, int size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG file whose header says the image is 0 pixels wide, with a checksum
// that fits: libpng refuses it as "Invalid IHDR data".
QByteArray pngWithAZeroWidth()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    qToBigEndian<quint32>(0, bytes.data() + 16);
    qToBigEndian<quint32>(pngCrc(bytes.constData() + 12, 17), bytes.data() + 29);
    return bytes;
}

// The cell showing the file, or null.
ThumbnailGraphicsWidget* cellOf(ThumbnailGroupView& grid, const QString& name)
{
    for (int i = 0; ThumbnailGraphicsWidget* cell = grid.cellAt(i); ++i) {
        if (cell->model() && cell->model()->currentImageItem()->fileName() == name)
            return cell;
    }
    return nullptr;
}

} // namespace

TEST(LumivaneWindowUnreadableFilesOverTheCatalog, EachDamagedFileIsNamedOnceWithItsReasonInTheLogAndOnItsThumbnail)
{
    SharedSettings::updateFilePath();
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    auto service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
    Scanner::installService(service);

    QTemporaryDir dir(TestGraphicsApplication::testHome() + QStringLiteral("/window-unreadable-XXXXXX"));
    const QString folder = QDir::cleanPath(dir.path());
    QImage photo(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7) & 0xff, (y * 5) & 0xff, ((x ^ y) * 3) & 0xff));
    ASSERT_TRUE(photo.save(folder + QStringLiteral("/good.jpg"), "JPEG", 95));
    const QByteArray whole = bytesOf(folder + QStringLiteral("/good.jpg"));
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/cut.jpg"), whole.left(whole.size() / 3)));
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/notes.jpg"), "what the shoot was about\n"));
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/empty.jpg"), QByteArray()));
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/header.png"), pngWithAZeroWidth()));
    const QStringList damaged { "cut.jpg", "empty.jpg", "header.png", "notes.jpg" };

    ConsoleLines log;
    {
        WindowOverTheCatalog catalogWindow;
        ASSERT_TRUE(catalogWindow.open());
        LumivaneWindow& window = catalogWindow.window;
        ASSERT_TRUE(catalogWindow.showFolder(folder, 5));
        ThumbnailGroupView* grid = window.gridView();
        ASSERT_NE(grid, nullptr);
        // The tool tip of a cell, and what it adds when its render failed.
        const auto tipOf = [&](ThumbnailGraphicsWidget* cell) {
            return grid->model()->toolTip(cell->model()->persistentIndex()) + QLatin1Char('\n')
                   + cell->model()->renderProblem();
        };
        const auto saysWhy = [](const QString& tip) {
            return tip.contains(QStringLiteral("Invalid file")) || tip.contains(QStringLiteral("Corrupted file"))
                   || tip.contains(QStringLiteral("could not be read"));
        };
        for (const QString& name : damaged) {
            SCOPED_TRACE(name.toStdString());
            ThumbnailGraphicsWidget* cell = nullptr;
            // The placeholder is a picture, not an empty tile, once the file
            // has been looked at.
            EXPECT_TRUE(waitFor([&] {
                cell = cellOf(*grid, name);
                return cell && cell->model()->isShowingPlaceholder() && !cell->model()->displayPixmap().isNull()
                       && saysWhy(tipOf(cell));
            }, 60000)) << (cell ? tipOf(cell).toStdString() : std::string("no cell"));
        }
        ThumbnailGraphicsWidget* good = cellOf(*grid, QStringLiteral("good.jpg"));
        ASSERT_NE(good, nullptr);
        EXPECT_TRUE(waitFor([&] {
            return !good->model()->isShowingPlaceholder() && !good->model()->displayPixmap().isNull();
        }, 60000));
        EXPECT_FALSE(saysWhy(tipOf(good))) << tipOf(good).toStdString();
        // The thumbnails are asked for again, as scrolling and resizing do.
        for (const QString& name : damaged)
            if (ThumbnailGraphicsWidget* cell = cellOf(*grid, name))
                cell->model()->refresh();
        QTest::qWait(2000);
        window.close();
    }
    Scanner::shutdown();
    Scanner::installService(nullptr);
    DBManager::shutdown();

    const QString text = log.text();
    for (const QString& name : damaged) {
        const QString line = QStringLiteral("The file %1/%2 cannot be read: ").arg(folder, name);
        EXPECT_EQ(text.count(line), 1) << name.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("The file %1/header.png cannot be read: libpng: Invalid IHDR data").arg(folder)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("good.jpg cannot be read")));
}
