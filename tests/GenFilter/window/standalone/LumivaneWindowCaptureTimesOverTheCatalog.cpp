// Photographs whose Exif holds some of its three dates and the offsets their
// cameras recorded beside them (made by ImageMagick, tagged by exiftool), in
// the catalog program with its real catalog and scanner, and in its batch
// mode, each run in three zones of this computer (a run of this program of
// its own per zone): the capture time the Metadata panel and the info overlay
// show is the camera's clock, with its offset where it recorded one and no
// zone where it did not; the catalog stores the instant and the offset and
// sorts by the instant; the sidecar, a window export and a batch output
// carry each XMP date as the file has it, with its own offset, and only the
// dates the file has. A program of its own, since a process makes its pool once.
#include "BaseGraphicsApplication.h"
#include "CatalogWindowSession.h"
#include "ChildProgram.h"
#include "DialogExport.h"
#include "FilterSortSettings.h"
#include "InfoOverlay.h"
#include "LumivaneWindow.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "MetadataPanel.h"
#include "NextRunStep.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "TestGraphicsApplication.h"
#include "WaitFor.h"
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
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

enum class Stands { Original, Modified, NoDate };

struct DateCase
{
    const char* name; // the photograph's file name without ".jpg"
    QStringList tags;
    Stands capture;
    // Each XMP date as exiftool prints it; empty where there is none.
    const char* original;
    const char* digitized;
    const char* modified;
    // The offset the capture's clock recorded; empty where it recorded none.
    const char* offset;
};

const QString kOriginal = QStringLiteral("2021:03:04 05:06:07");
const QString kDigitized = QStringLiteral("2021:03:04 05:30:00");
const QString kModified = QStringLiteral("2022:08:09 10:11:12");

// Each photograph's dates, in the order their capture times sort here.
const DateCase kCases[] = {
    { "original-alone", { "-DateTimeOriginal=" + kOriginal }, Stands::Original, "2021:03:04 05:06:07", "", "", "" },
    { "original-digitized", { "-DateTimeOriginal=2021:03:05 05:06:07", "-CreateDate=" + kDigitized },
      Stands::Original, "2021:03:05 05:06:07", "2021:03:04 05:30:00", "", "" },
    { "original-subseconds-offset",
      { "-DateTimeOriginal=2021:03:06 05:06:07", "-SubSecTimeOriginal=25", "-OffsetTimeOriginal=+09:00" },
      Stands::Original, "2021:03:06 05:06:07.25+09:00", "", "", "+09:00" },
    { "all-three", { "-DateTimeOriginal=2021:03:07 05:06:07", "-CreateDate=" + kDigitized, "-ModifyDate=" + kModified },
      Stands::Original, "2021:03:07 05:06:07", "2021:03:04 05:30:00", "2022:08:09 10:11:12", "" },
    { "every-offset",
      { "-DateTimeOriginal=2021:03:08 10:02:00", "-OffsetTimeOriginal=+02:00", "-CreateDate=2021:03:08 10:02:30",
        "-OffsetTimeDigitized=-05:00", "-ModifyDate=2021:03:09 08:00:00", "-OffsetTime=+05:30" },
      Stands::Original, "2021:03:08 10:02:00+02:00", "2021:03:08 10:02:30-05:00", "2021:03:09 08:00:00+05:30",
      "+02:00" },
    { "modified-alone", { "-ModifyDate=" + kModified }, Stands::Modified, "", "", "2022:08:09 10:11:12", "" },
    { "digitized-modified-offset", { "-CreateDate=" + kDigitized, "-ModifyDate=2022:08:10 10:11:12", "-OffsetTime=-03:30" },
      Stands::Modified, "", "2021:03:04 05:30:00", "2022:08:10 10:11:12-03:30", "-03:30" },
    // No date at all: no capture time, not the file's own times.
    { "none", { "-Make=Lumicam" }, Stands::NoDate, "", "", "", "" },
    // Clocks whose wall time Berlin skips (02:00 to 03:00 on 2024-03-31) or
    // passes twice (02:00 to 03:00 on 2024-10-27), run in that zone too.
    { "gap-offset", { "-DateTimeOriginal=2024:03:31 02:30:00", "-OffsetTimeOriginal=+09:00" }, Stands::Original,
      "2024:03:31 02:30:00+09:00", "", "", "+09:00" },
    { "gap-alone", { "-DateTimeOriginal=2024:03:31 02:45:00" }, Stands::Original, "2024:03:31 02:45:00", "", "", "" },
    { "repeated-hour-offset", { "-DateTimeOriginal=2024:10:27 02:30:00", "-OffsetTimeOriginal=+01:00" },
      Stands::Original, "2024:10:27 02:30:00+01:00", "", "", "+01:00" },
};

// The XMP keys of each date, by exiftool's names.
const char* const kOriginalKeys[] = { "XMP-exif:DateTimeOriginal", "XMP-photoshop:DateCreated" };
const char* const kDigitizedKeys[] = { "XMP-exif:DateTimeDigitized", "XMP-xmp:CreateDate" };
const char* const kModifiedKeys[] = { "XMP-tiff:DateTime", "XMP-xmp:ModifyDate" };

// Seconds east of UTC of "+09:00".
int offsetSeconds(const QString& text)
{
    const int magnitude = text.mid(1, 2).toInt() * 3600 + text.mid(4, 2).toInt() * 60;
    return text.startsWith(QLatin1Char('-')) ? -magnitude : magnitude;
}

// An Exif date ("2021:03:04 05:06:07") on a clock: at the offset when one
// is given, else this computer's, where a wall time in its gap is read at
// the offset before the gap (a clock not yet put forward).
QDateTime exifDate(const QString& text, const QString& offset = QString())
{
    const QDate date = QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy:MM:dd"));
    const QTime time = QTime::fromString(text.trimmed().mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    const QDateTime wall(date, time, Qt::UTC);
    if (!offset.isEmpty())
        return wall.addSecs(-offsetSeconds(offset));
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local.toUTC();
    return wall.addSecs(-QDateTime(date.addDays(-1), time, Qt::LocalTime).offsetFromUtc());
}

// The tags of a file as exiftool reads them, by group and name.
QMap<QString, QString> exiftoolTags(const QString& file)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), { QStringLiteral("-G1"), QStringLiteral("-s"), QStringLiteral("-j"), file });
    exiftool.waitForFinished(30000);
    const QJsonObject object = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array().at(0).toObject();
    QMap<QString, QString> found;
    for (auto it = object.begin(); it != object.end(); ++it)
        found.insert(it.key(), it.value().toVariant().toString());
    return found;
}

// Each XMP date of the case in the tags: the expected text, or absent.
void expectXmpDates(const QMap<QString, QString>& tags, const DateCase& c)
{
    const struct {
        const char* const (&keys)[2];
        const char* expected;
    } dates[] = { { kOriginalKeys, c.original }, { kDigitizedKeys, c.digitized }, { kModifiedKeys, c.modified } };
    for (const auto& date : dates) {
        for (const char* key : date.keys) {
            if (*date.expected) {
                EXPECT_EQ(tags.value(key).toStdString(), date.expected) << key;
            } else {
                EXPECT_FALSE(tags.contains(key)) << key << " is " << tags.value(key).toStdString();
            }
        }
    }
}

bool run(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

struct Stored
{
    QDateTime time;
    QVariant offset;
};

// The capture times and offsets the catalog file holds, by file name, read
// on a connection of their own.
QMap<QString, Stored> catalogCaptureTimes()
{
    QMap<QString, Stored> times;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("captureTimes"));
        db.setDatabaseName(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db/lumivane.db")));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT f.FileName, m.CaptureTime, m.CaptureOffset FROM Media m "
                                           "JOIN MediaFiles f ON m.MediaFileId = f.Id"),
                            db);
            while (query.next())
                times.insert(QFileInfo(query.value(0).toString()).fileName(),
                             { QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs), query.value(2) });
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("captureTimes"));
    return times;
}

const char kZoneStep[] = "zone";

class LumivaneWindowCaptureTimes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qgetenv("LV_NEXT_RUN_STEP") != kZoneStep)
            GTEST_SKIP() << "a step of TheCamerasClockInEveryZone";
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
            const QString original = c.tags.filter("-DateTimeOriginal=").value(0).section('=', 1);
            const QString modified = c.tags.filter("-ModifyDate=").value(0).section('=', 1);
            expected_[QLatin1String(c.name) + ".jpg"] = c.capture == Stands::Original ? exifDate(original, c.offset)
                                                        : c.capture == Stands::Modified ? exifDate(modified, c.offset)
                                                                                        : QDateTime();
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

    static const DateCase& caseOf(const QString& fileName)
    {
        for (const DateCase& c : kCases)
            if (fileName == QLatin1String(c.name) + ".jpg")
                return c;
        return kCases[0];
    }

    // The capture on the camera's clock: at its offset, else this computer's.
    QDateTime clockOf(const QString& fileName) const
    {
        const QString offset = QLatin1String(caseOf(fileName).offset);
        const QDateTime instant = expected_.value(fileName);
        return offset.isEmpty() ? instant.toLocalTime() : instant.toOffsetFromUtc(offsetSeconds(offset));
    }

    QStringList namesInOrder() const
    {
        QStringList names;
        for (int row = 0; row < model()->mediaItemCount(); ++row)
            names << model()->indexForFlatRow(row).data(MediaItemsModel::FileNameRole).toString();
        return names;
    }

    // The photographs' folder through the batch mode of the real program,
    // in a home of its own and this zone, into `to`.
    void runBatch(const QString& to)
    {
        QTemporaryDir home;
        ASSERT_TRUE(QDir().mkpath(home.filePath("presets")));
        QFile preset(home.filePath("presets/same.r1o"));
        ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
        preset.write("[\n{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},\n"
                     "{\"layer0\": [[], {\"CFex\": 0, \"SEna\": \"Same\", \"SEca\": \"Tests\"}]}\n]\n");
        preset.close();
        QProcess batch;
        batch.setProcessEnvironment(ChildProgram::environmentIn(home.path()));
        batch.setProcessChannelMode(QProcess::MergedChannels);
        batch.start(ChildProgram::lumivane(),
                    { "-no-ui", QStringLiteral("-bulk=%1-=-%2-=-%3-=-jpg").arg(folder_, home.filePath("presets"), to) });
        ASSERT_TRUE(batch.waitForFinished(180000)) << "the batch did not end";
        EXPECT_EQ(batch.exitCode(), 0) << batch.readAll().toStdString();
    }

    std::unique_ptr<XMPLibInitContainer> xmp_;
    QTemporaryDir shots_{ TestGraphicsApplication::testHome() + QStringLiteral("/shots-XXXXXX") };
    QString folder_;
    QMap<QString, QDateTime> expected_;
    std::unique_ptr<CatalogWindowSession> session_;
    QPointer<LumivaneWindow> window_;
};

// One step: the whole table in this process's zone.
TEST_F(LumivaneWindowCaptureTimes, InThisZoneTheCamerasClockIsShownStoredSortedWrittenAndExported)
{
    const int photographs = int(std::size(kCases));
    ASSERT_TRUE(window_->importFiles({ folder_ }));
    ASSERT_TRUE(waitFor([&] { return session_->filledItems() == photographs; }, 60000))
        << session_->filledItems() << " of " << photographs << " photographs in the grid";

    // Shown: the panel's capture-time row of each photograph in turn, on
    // the camera's clock.
    MetadataPanel* panel = window_->metadataPanel();
    ASSERT_NE(panel, nullptr);
    QWidget* shown = panel->editorFor(MediaItemsModel::CaptureTimeRole);
    ASSERT_NE(shown, nullptr);
    const auto shownText = [shown] { return shown->property("text").toString(); };
    QItemSelectionModel* selection = model()->selectionModel();
    const QLocale locale;
    for (auto it = expected_.cbegin(); it != expected_.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QModelIndex index = indexOfFileName(*model(), it.key());
        ASSERT_TRUE(index.isValid());
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        EXPECT_EQ(index.data(MediaItemsModel::CaptureTimeRole).toDateTime(), it.value());
        if (!it.value().isValid()) {
            EXPECT_TRUE(waitFor([&] { return shownText().isEmpty(); }, 10000)) << "shown: " << shownText().toStdString();
            continue;
        }
        const QDateTime clock = clockOf(it.key());
        const QString day = locale.toString(clock.date(), QLocale::ShortFormat);
        const QString seconds = clock.time().toString(QStringLiteral(":mm:ss"));
        EXPECT_TRUE(waitFor([&] { return shownText().contains(day) && shownText().contains(seconds); }, 10000))
            << "shown: " << shownText().toStdString() << ", expected " << day.toStdString()
            << seconds.toStdString();
    }

    // The info overlay of the single view: the clock with its offset, or
    // with no zone at all.
    QApplication::setActiveWindow(window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    selection->setCurrentIndex(indexOfFileName(*model(), expected_.firstKey()), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(window_, Qt::Key_Return);
    MainWidget* preview = window_->previewArea();
    ASSERT_NE(preview, nullptr);
    preview->setDisplayState(InfoOverlay::InfoOverlayShown);
    const QString zoneName = QDateTime::currentDateTime().timeZoneAbbreviation();
    for (auto it = expected_.cbegin(); it != expected_.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        selection->setCurrentIndex(indexOfFileName(*model(), it.key()), QItemSelectionModel::ClearAndSelect);
        InfoOverlay* overlay = nullptr;
        EXPECT_TRUE(waitFor([&] {
            overlay = preview->mainView() ? preview->mainView()->infoOverlay() : nullptr;
            return overlay && overlay->text().contains(it.key());
        }, 10000)) << (overlay ? overlay->text().toStdString() : std::string("no overlay"));
        if (!overlay)
            continue;
        const QString text = overlay->text();
        const QDateTime clock = clockOf(it.key());
        EXPECT_TRUE(text.contains(clock.time().toString(QStringLiteral(":mm:ss")))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("UTC"))) << text.toStdString();
        const QString offset = QLatin1String(caseOf(it.key()).offset);
        if (!offset.isEmpty()) {
            EXPECT_TRUE(text.contains(QLatin1Char(' ') + offset)) << text.toStdString();
        } else if (!zoneName.isEmpty()) {
            EXPECT_FALSE(text.contains(zoneName)) << text.toStdString();
        }
    }
    QTest::keyClick(window_, Qt::Key_Escape);

    // Stored: the catalog file's capture instants and offsets, written by
    // its own thread.
    QMap<QString, Stored> stored;
    EXPECT_TRUE(waitFor([&] { return (stored = catalogCaptureTimes()).size() == photographs; }, 30000));
    for (auto it = expected_.cbegin(); it != expected_.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(stored.value(it.key()).time, it.value());
        const QString offset = QLatin1String(caseOf(it.key()).offset);
        if (offset.isEmpty()) {
            EXPECT_TRUE(stored.value(it.key()).offset.isNull());
        } else {
            EXPECT_EQ(stored.value(it.key()).offset.toInt(), offsetSeconds(offset));
        }
    }

    // Sorted: by capture instant, the table's order.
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

    // Written: one star for all makes each sidecar, which holds the file's
    // own dates.
    QTest::keyClick(window_, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return selection->selectedIndexes().size() == photographs; }));
    QTest::keyClick(window_, Qt::Key_1);
    const QString sidecars = folder_ + QStringLiteral("/Lumivane Software/Lumivane X7/");
    for (const DateCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString sidecar = sidecars + QLatin1String(c.name) + ".jpg.lumivanex7";
        QMap<QString, QString> tags;
        EXPECT_TRUE(waitFor([&] { return (tags = exiftoolTags(sidecar)).value("XMP-xmp:Rating") == "1"; }, 30000))
            << sidecar.toStdString();
        expectXmpDates(tags, c);
    }

    // Exported from the window: the same XMP dates, and the file's own Exif
    // dates, none made up.
    const QString exported = TestGraphicsApplication::testHome() + QStringLiteral("/Exports/capture-times");
    ASSERT_TRUE(QDir().mkpath(exported));
    EXPECT_TRUE(exportThroughTheDialog(*window_, exported, 3, 0, photographs));
    // And by the batch, which takes the sidecars the window wrote.
    const QString batched = TestGraphicsApplication::testHome() + QStringLiteral("/Exports/batch");
    runBatch(batched);
    for (const DateCase& c : kCases) {
        const QString name = QLatin1String(c.name);
        SCOPED_TRACE(c.name);
        for (const QString& folder : { exported, batched }) {
            SCOPED_TRACE(folder.toStdString());
            const QStringList files = QDir(folder).entryList({ name + "*" }, QDir::Files);
            ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
            const QMap<QString, QString> tags = exiftoolTags(QDir(folder).filePath(files.first()));
            expectXmpDates(tags, c);
            EXPECT_EQ(tags.value("XMP-xmp:Rating"), "1");
            for (const auto& [exif, tag] : { std::pair{ "ExifIFD:DateTimeOriginal", "-DateTimeOriginal=" },
                                             std::pair{ "ExifIFD:CreateDate", "-CreateDate=" },
                                             std::pair{ "ExifIFD:OffsetTimeOriginal", "-OffsetTimeOriginal=" } }) {
                const QString own = c.tags.filter(QLatin1String(tag)).value(0).section('=', 1);
                EXPECT_EQ(tags.value(exif), own) << exif;
            }
        }
    }
}

// The table in three zones of this computer, one run of this program each:
// a date the camera wrote without a zone never names one, and one it wrote
// with its offset keeps that offset in every zone, also where the zone
// skips or repeats its wall time.
TEST(LumivaneWindowCaptureTimesInZones, TheCamerasClockInEveryZone)
{
    if (!qgetenv("LV_NEXT_RUN_STEP").isEmpty())
        GTEST_SKIP() << "a step runs only its own test";
    if (!QFileInfo(ChildProgram::lumivane()).isExecutable())
        GTEST_SKIP() << "main program not built: " << ChildProgram::lumivane().toStdString();
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    for (const char* each : { "UTC", "America/New_York", "Europe/Berlin" }) {
        SCOPED_TRACE(each);
        QTemporaryDir home(TestGraphicsApplication::testHome() + QStringLiteral("/zone-XXXXXX"));
        qputenv("TZ", each);
        const ::testing::AssertionResult step = nextRunStepPasses(
            home.path(), QString(), kZoneStep,
            QStringLiteral("LumivaneWindowCaptureTimes.InThisZoneTheCamerasClockIsShownStoredSortedWrittenAndExported"),
            600000);
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        EXPECT_TRUE(step);
    }
}

} // namespace
