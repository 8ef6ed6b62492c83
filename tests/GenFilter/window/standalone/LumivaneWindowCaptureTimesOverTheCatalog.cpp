// Photographs whose Exif holds some of its three dates (made by ImageMagick,
// tagged by exiftool), in the catalog program with its real catalog and
// scanner: the capture time the Metadata panel shows, the one the catalog
// stores and sorts by, the one the sidecar records and the ones an export
// carries all follow the original date; the modified date stands in for a
// missing original, the file's own date only for a photograph without
// either. A program of its own, since a process makes its pool once.
#include "BaseGraphicsApplication.h"
#include "CatalogWindowSession.h"
#include "DestinationSettings.h"
#include "Exporter.h"
#include "FilterSortSettings.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "MetadataPanel.h"
#include "PicklistWidget.h"
#include "ProductFolders.h"
#include "SaveDialog.h"
#include "SharedSettings.h"
#include "TestGraphicsApplication.h"
#include "WaitFor.h"
#include "WhenModal.h"
#include "XMPLibInitContainer.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

enum class Stands { Original, Modified, FileDate };

struct DateCase
{
    const char* name; // the photograph's file name without ".jpg"
    QStringList tags;
    Stands capture;
};

const QString kOriginal = QStringLiteral("2021:03:04 05:06:07");
const QString kDigitized = QStringLiteral("2021:03:04 05:30:00");
const QString kModified = QStringLiteral("2022:08:09 10:11:12");

// Each photograph's dates, in the order their capture times sort.
const DateCase kCases[] = {
    { "original-alone", { "-DateTimeOriginal=" + kOriginal }, Stands::Original },
    { "original-digitized", { "-DateTimeOriginal=2021:03:05 05:06:07", "-CreateDate=" + kDigitized },
      Stands::Original },
    { "original-subseconds-offset",
      { "-DateTimeOriginal=2021:03:06 05:06:07", "-SubSecTimeOriginal=25", "-OffsetTimeOriginal=+09:00" },
      Stands::Original },
    { "all-three", { "-DateTimeOriginal=2021:03:07 05:06:07", "-CreateDate=" + kDigitized, "-ModifyDate=" + kModified },
      Stands::Original },
    { "modified-alone", { "-ModifyDate=" + kModified }, Stands::Modified },
    { "digitized-modified", { "-CreateDate=" + kDigitized, "-ModifyDate=2022:08:10 10:11:12" }, Stands::Modified },
    { "none", { "-Make=Lumicam" }, Stands::FileDate },
};

// An Exif or XMP date as exiftool prints it ("2021:03:04 05:06:07", with
// "Z" or "+09:00" after it in XMP); local time without an offset.
QDateTime exifDate(const QString& text)
{
    QString iso = text.trimmed();
    if (iso.size() < 19)
        return QDateTime();
    iso[4] = QLatin1Char('-');
    iso[7] = QLatin1Char('-');
    iso[10] = QLatin1Char('T');
    QDateTime time = QDateTime::fromString(iso, Qt::ISODate);
    if (iso.size() == 19)
        time.setTimeSpec(Qt::LocalTime);
    return time.toUTC();
}

// To the second, as sidecars and Exif keep a time.
// The capture time an XMP date stands for. A date with the camera's own
// offset keeps the camera's wall clock, which the catalog reads in the local
// zone as it reads a date without one; other dates are their instant.
QDateTime xmpCapture(const QString& text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression offset(QStringLiteral("[+-]\\d\\d:\\d\\d$"));
    const QDateTime time = exifDate(offset.match(trimmed).hasMatch() ? trimmed.left(19) : trimmed);
    return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch(), Qt::UTC);
}

QDateTime wholeSeconds(const QDateTime& time)
{
    return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch(), Qt::UTC);
}

QString exifText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

// The tags of a file as exiftool reads them, by group and name.
QMap<QString, QString> exiftoolTags(const QString& file, const QStringList& tags)
{
    QStringList arguments{ QStringLiteral("-G1"), QStringLiteral("-s"), QStringLiteral("-j") };
    for (const QString& tag : tags)
        arguments << QLatin1Char('-') + tag;
    arguments << file;
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), arguments);
    exiftool.waitForFinished(30000);
    const QJsonObject object = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array().at(0).toObject();
    QMap<QString, QString> found;
    for (auto it = object.begin(); it != object.end(); ++it)
        found.insert(it.key(), it.value().toVariant().toString());
    return found;
}

bool run(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

// The capture times the catalog file holds, by file name, read on a
// connection of their own.
QMap<QString, QDateTime> catalogCaptureTimes()
{
    QMap<QString, QDateTime> times;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("captureTimes"));
        db.setDatabaseName(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db/lumivane.db")));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT f.FileName, m.CaptureTime FROM Media m "
                                           "JOIN MediaFiles f ON m.MediaFileId = f.Id"),
                            db);
            while (query.next())
                times.insert(QFileInfo(query.value(0).toString()).fileName(),
                             QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("captureTimes"));
    return times;
}

class LumivaneWindowCaptureTimes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xmp_ = std::make_unique<XMPLibInitContainer>();
        // Sidecars follow a change after a few seconds instead of a minute.
        SharedSettings().setValue(QStringLiteral("FilterDialog/ForceQuickSidecarFlush"), true);
        folder_ = QDir(shots_.path()).canonicalPath();
        // Set on every file after tagging: the file's own modification time.
        const QString fileTime = QStringLiteral("2023-01-02T03:04:05");
        for (const DateCase& c : kCases) {
            const QString photo = path(c.name);
            ASSERT_TRUE(run("convert", { "-size", "120x80", "xc:#5080b0", photo })) << c.name;
            ASSERT_TRUE(run("exiftool", QStringList{ "-q", "-overwrite_original" } + c.tags + QStringList{ photo }));
            ASSERT_TRUE(run("touch", { "-d", fileTime, photo }));
            const QFileInfo info(photo);
            const QDateTime fileDate = (info.birthTime().isValid() ? info.birthTime() : info.lastModified()).toUTC();
            const QString original = c.tags.filter("-DateTimeOriginal=").value(0).section('=', 1);
            const QString modified = c.tags.filter("-ModifyDate=").value(0).section('=', 1);
            expected_[QLatin1String(c.name) + ".jpg"] = c.capture == Stands::Original ? exifDate(original)
                                                        : c.capture == Stands::Modified ? exifDate(modified)
                                                                                        : fileDate;
        }
        session_ = std::make_unique<CatalogWindowSession>();
        window_ = session_->start("7.0.test");
        ASSERT_TRUE(window_);
        window_->resize(1400, 900);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }

    void TearDown() override
    {
        if (session_) {
            EXPECT_TRUE(session_->end()) << session_->endFailure().toStdString();
        }
        session_.reset();
        xmp_.reset();
    }

    QString path(const char* name) const { return folder_ + QLatin1Char('/') + QLatin1String(name) + ".jpg"; }
    MediaItemsModel* model() const { return window_->mediaItemsModel(); }

    QStringList namesInOrder() const
    {
        QStringList names;
        for (int row = 0; row < model()->mediaItemCount(); ++row)
            names << model()->indexForFlatRow(row).data(MediaItemsModel::FileNameRole).toString();
        return names;
    }

    QModelIndex indexOf(const QString& name) const
    {
        for (int row = 0; row < model()->mediaItemCount(); ++row) {
            const QModelIndex index = model()->indexForFlatRow(row);
            if (index.data(MediaItemsModel::FileNameRole).toString() == name)
                return index;
        }
        return QModelIndex();
    }

    void exportAll(const QString& to)
    {
        DestinationSettings destination;
        destination.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        destination.setDestinationPath(to);
        QJsonObject json;
        destination.toJson(json);
        QSettings().setValue("SaveDialog/DestinationSettings", QJsonDocument(json).toJson(QJsonDocument::Compact));
        const std::shared_ptr<Exporter> exporter = BaseGraphicsApplication::app()->exporter();
        ASSERT_NE(exporter, nullptr);
        exporter->setLaunchModeQuery([] { return int(Exporter::Standalone); });
        bool answered = false;
        whenModal<SaveDialog>([&](SaveDialog* dialog) {
            answered = true;
            auto* type = dialog->findChild<PicklistWidget*>("fileTypePicklist");
            auto* button = dialog->findChild<QPushButton*>("exportButton");
            if (!type || !button) {
                dialog->reject();
                return;
            }
            type->editCurrentIndex(type->findData(3));
            QTest::mouseClick(button, Qt::LeftButton);
        });
        window_->onExport();
        EXPECT_TRUE(answered) << "the export dialog did not open";
        const int photographs = int(std::size(kCases));
        EXPECT_TRUE(waitFor([&] { return QDir(to).entryList(QDir::Files).size() == photographs && !exporter->isExporting(); },
                            120000))
            << QDir(to).entryList(QDir::Files).join(", ").toStdString();
        exporter->setLaunchModeQuery({});
    }

    std::unique_ptr<XMPLibInitContainer> xmp_;
    QTemporaryDir shots_{ TestGraphicsApplication::testHome() + QStringLiteral("/shots-XXXXXX") };
    QString folder_;
    QMap<QString, QDateTime> expected_;
    std::unique_ptr<CatalogWindowSession> session_;
    QPointer<LumivaneWindow> window_;
};

TEST_F(LumivaneWindowCaptureTimes, TheOriginalDateIsShownStoredSortedWrittenAndExported)
{
    const int photographs = int(std::size(kCases));
    ASSERT_TRUE(window_->importFiles({ folder_ }));
    ASSERT_TRUE(waitFor([&] { return session_->filledItems() == photographs; }, 60000))
        << session_->filledItems() << " of " << photographs << " photographs in the grid";

    // Shown: the panel's capture-time row of each photograph in turn.
    MetadataPanel* panel = window_->metadataPanel();
    ASSERT_NE(panel, nullptr);
    QWidget* shown = panel->editorFor(MediaItemsModel::CaptureTimeRole);
    ASSERT_NE(shown, nullptr);
    const auto shownText = [shown] { return shown->property("text").toString(); };
    QItemSelectionModel* selection = model()->selectionModel();
    const QLocale locale;
    for (auto it = expected_.cbegin(); it != expected_.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QModelIndex index = indexOf(it.key());
        ASSERT_TRUE(index.isValid());
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        EXPECT_EQ(index.data(MediaItemsModel::CaptureTimeRole).toDateTime(), it.value());
        const QDateTime local = it.value().toLocalTime();
        const QString day = locale.toString(local.date(), QLocale::ShortFormat);
        const QString seconds = local.time().toString(QStringLiteral(":mm:ss"));
        EXPECT_TRUE(waitFor([&] { return shownText().contains(day) && shownText().contains(seconds); }, 10000))
            << "shown: " << shownText().toStdString() << ", expected " << day.toStdString()
            << seconds.toStdString();
    }

    // Stored: the catalog file's capture times, written by its own thread.
    QMap<QString, QDateTime> stored;
    EXPECT_TRUE(waitFor([&] { return (stored = catalogCaptureTimes()).size() == photographs; }, 30000));
    for (auto it = expected_.cbegin(); it != expected_.cend(); ++it)
        EXPECT_EQ(stored.value(it.key()), it.value()) << it.key().toStdString();

    // Sorted: by capture time, the table's order.
    QStringList byCapture;
    for (const DateCase& c : kCases)
        byCapture << QLatin1String(c.name) + ".jpg";
    std::stable_sort(byCapture.begin(), byCapture.end(),
                     [&](const QString& a, const QString& b) { return expected_.value(a) < expected_.value(b); });
    FilterSortSettings* sorting = model()->filterSortSettings();
    ASSERT_NE(sorting, nullptr);
    sorting->setSortField(MediaItemsModel::CaptureTimeRole);
    sorting->setSortOrder(Qt::AscendingOrder);
    EXPECT_TRUE(waitFor([&] { return namesInOrder() == byCapture; }, 10000))
        << namesInOrder().join(", ").toStdString() << "\nexpected " << byCapture.join(", ").toStdString();

    // Written: one star for all makes each sidecar, which records the date.
    QApplication::setActiveWindow(window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    QTest::keyClick(window_, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return selection->selectedIndexes().size() == photographs; }));
    QTest::keyClick(window_, Qt::Key_1);
    const QString sidecars = folder_ + QStringLiteral("/Lumivane Software/Lumivane X7/");
    for (auto it = expected_.cbegin(); it != expected_.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QString sidecar = sidecars + it.key() + ".lumivanex7";
        QMap<QString, QString> tags;
        EXPECT_TRUE(waitFor([&] { return (tags = exiftoolTags(sidecar, { "XMP-xmp:Rating", "XMP-exif:DateTimeOriginal" }))
                                             .value("XMP-xmp:Rating") == "1"; },
                            30000))
            << sidecar.toStdString();
        EXPECT_EQ(xmpCapture(tags.value("XMP-exif:DateTimeOriginal")), wholeSeconds(it.value()))
            << tags.value("XMP-exif:DateTimeOriginal").toStdString();
    }

    // Exported: the XMP original date and the Exif creation date are the
    // capture time where the photograph has no date of its own there.
    const QString exported = TestGraphicsApplication::testHome() + QStringLiteral("/Exports/capture-times");
    ASSERT_TRUE(QDir().mkpath(exported));
    exportAll(exported);
    for (const DateCase& c : kCases) {
        const QString name = QLatin1String(c.name);
        SCOPED_TRACE(c.name);
        const QStringList files = QDir(exported).entryList({ name + "*" }, QDir::Files);
        ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
        const QMap<QString, QString> tags = exiftoolTags(
            QDir(exported).filePath(files.first()),
            { "XMP-exif:DateTimeOriginal", "ExifIFD:CreateDate", "ExifIFD:DateTimeOriginal" });
        const QDateTime capture = expected_.value(name + ".jpg");
        EXPECT_EQ(xmpCapture(tags.value("XMP-exif:DateTimeOriginal")), wholeSeconds(capture))
            << tags.value("XMP-exif:DateTimeOriginal").toStdString();
        const QString ownDigitized = c.tags.filter("-CreateDate=").value(0).section('=', 1);
        EXPECT_EQ(tags.value("ExifIFD:CreateDate"), ownDigitized.isEmpty() ? exifText(capture) : ownDigitized);
        const QString ownOriginal = c.tags.filter("-DateTimeOriginal=").value(0).section('=', 1);
        EXPECT_EQ(tags.value("ExifIFD:DateTimeOriginal"), ownOriginal.isEmpty() ? exifText(capture) : ownOriginal);
    }
}

} // namespace
