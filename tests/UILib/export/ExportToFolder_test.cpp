// A user's export end to end: two JPEGs chosen, "Export to Folder" filled
// in with real input (JPEG, a templated subfolder, a text watermark) and
// accepted, rendered by the real media cache and written by the exporter;
// the files are checked with ImageMagick.
#include "BuiltInIccProfiles.h"
#include "DestinationSettings.h"
#include "Exporter.h"
#include "FileNamingSettings.h"
#include "FilePathString.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "Picklist.h"
#include "PicklistWidget.h"
#include "SaveDialog.h"
#include "SharedSettings.h"
#include "WatermarkPreset.h"
#include "WatermarkPresetManager.h"
#include "XMPLibInitContainer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The XMP library is set up once on the main thread before the exports'
// writer threads encode packets, as the program's main does.
class XmpLibrary : public ::testing::Environment
{
public:
    // The function-local static is built by the first call and destroyed only when the process
    // exits, so the library outlives every test and no TearDown is needed.
    void SetUp() override { static XMPLibInitContainer xmp; }
};
// Namespace-scope initialisation runs before main, so the environment is registered before any
// test starts. GoogleTest takes ownership of the object and deletes it itself; the pointer exists
// only to make the registration happen.
[[maybe_unused]] ::testing::Environment* const xmpLibrary = ::testing::AddGlobalTestEnvironment(new XmpLibrary);

// The program's output; "failed" when it did not run to a good end.
QString run(const QString& program, const QStringList& arguments)
{
    // Only standard output is returned, and it is trimmed because a trailing newline would break
    // the exact string comparisons in the tests. A program that cannot be started also ends up as
    // "failed", since waitForFinished then returns false.
    QProcess process;
    process.start(program, arguments);
    // The exit status is tested before the exit code because the code means nothing after a crash.
    // The limit is 60000 ms, so a hanging tool fails the test instead of blocking it.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("failed");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The catalog item of a 240 x 160 photograph that convert makes with the arguments.
std::shared_ptr<ImageMediaItem> photo(const QString& folder, const QString& name, int fileType,
                                      const QStringList& convertArguments)
{
    const QString path = QDir(folder).filePath(name);
    // The size has to come before the arguments, as ImageMagick applies it to the image created
    // after it. The path comes last as the output, and its extension picks the format. EXPECT is
    // used because ASSERT cannot return from a function with a result.
    EXPECT_NE(run("convert", QStringList{"-size", "240x160"} + convertArguments + QStringList{path}), "failed");
    auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), fileType, 1, QSize(240, 160));
    // The item is its own master: both ids are the same.
    image->setMasterId(image->id());
    image->setFolder(folder);
    image->setFileName(name);
    image->setFilePath(FilePathString(path));
    // A random hash per item keeps harbour.jpg and dunes.jpg apart although convert makes both
    // from the same grey.
    image->mediaFile().setHash(QUuid::createUuid());
    // The size is read from disk, so convert must already have written the file.
    image->mediaFile().setFileSize(QFileInfo(path).size());
    return image;
}

// #808080 is 128 in each channel, the value changedBox() measures against; change both together.
// File type 3 is JPEG.
std::shared_ptr<ImageMediaItem> jpeg(const QString& folder, const QString& name)
{
    return photo(folder, name, 3, {"xc:#808080", "-quality", "95"});
}

// A photograph carrying the Adobe RGB profile, embedded by ImageMagick.
std::shared_ptr<ImageMediaItem> adobeRgbPhoto(const QString& folder, const QString& name, int fileType)
{
    // The profile is written beside the photographs because convert takes it by path. A second
    // call for the same folder simply overwrites it with the same bytes.
    const QString icc = QDir(folder).filePath("adobe.icc");
    QFile profile(icc);
    const std::vector<uint8_t> bytes = BuiltInIccProfiles::adobeRgb();
    EXPECT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    // Closing flushes the buffered bytes; convert, a separate process, could otherwise read a
    // short profile.
    profile.close();
    // From top to bottom red falls from 192 to 32 while blue rises from 32 to 192, so the picture
    // has strong colours that a colour conversion would visibly move. The source has no profile
    // yet, so the option attaches this one without converting pixels.
    return photo(folder, name, fileType, {"gradient:#c04020-#2080c0", "-depth", "8", "-profile", icc});
}

// The rectangle of pixels far from the flat grey of the sources.
QRect changedBox(const QImage& image)
{
    // A default QRect is null, and uniting it with a pixel's rectangle gives just that rectangle.
    // The box therefore starts at the first differing pixel and stays empty when there is none.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The margin of 24 absorbs JPEG noise: a channel at 152 still counts as grey, one at
            // 153 does not. White text, at 255, is 127 away and is found easily. One channel over
            // the margin is enough.
            if (std::abs(qRed(p) - 128) > 24 || std::abs(qGreen(p) - 128) > 24 || std::abs(qBlue(p) - 128) > 24)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

// Runs the whole chain: stored destination, dialog, exporter, cache, files. The destination
// reaches the dialog through the settings, the dialog's options reach the exporter through the
// runner, and the watermark's items are looked up by id.
TEST(ExportToFolder, TwoImagesGoToATemplatedSubfolderWithTheirWatermark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shots = dir.filePath("shots");
    const QString out = dir.filePath("out");
    QDir().mkpath(shots);
    QDir().mkpath(out);
    // The dialog's state lies in two stores, the destination in QSettings and the other options in
    // SharedSettings. Both are cleared so that values left by another test cannot alter the
    // defaults this test relies on.
    SharedSettings::updateFilePath();
    QSettings().remove("SaveDialog");
    SharedSettings().remove("SaveDialog");

    // Where the last export went: a chosen folder with a subfolder made of
    // a text and the file's own name.
    {
        DestinationSettings destination;
        destination.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        destination.setDestinationPath(out);
        // The new level is empty and becomes subdirectories().first(). Its two components are
        // joined without a separator, so harbour.jpg goes to "web-harbour".
        destination.appendSubdirectory();
        destination.subdirectories().first()->appendComponent(FileNamingSettings::customTextComponent("web-"));
        destination.subdirectories().first()->appendComponent(FileNamingSettings::originalNameComponent());
        QJsonObject json;
        destination.toJson(json);
        // The dialog reads the destination as compact JSON from this key, so it must be stored
        // before the runner opens one.
        QSettings().setValue("SaveDialog/DestinationSettings", QJsonDocument(json).toJson(QJsonDocument::Compact));
    }

    // Declared before the exporter, whose lookup and runner hold references to it; locals are
    // destroyed in reverse order, so it outlives them.
    WatermarkPresetManager watermarks;
    watermarks.updateImageFolder(dir.filePath("WatermarkPreset"));
    auto* preset = static_cast<WatermarkPreset*>(watermarks.createPreset(true));
    preset->setPresetName("Signature");
    // The item created here gets index 0, the index all the setters below use. It has to exist
    // before they are called.
    preset->prependWatermarkItem();
    preset->setType(0, WatermarkText);
    // U+2588 is a full block, a solid rectangle that gives changedBox() a clear area of white
    // besides the thin strokes of the letters.
    preset->setText(0, QString(QChar(0x2588)) + "Lumivane");
    preset->setFont(0, "DejaVu Sans");
    preset->setColor(0, Qt::white);
    preset->setSize(0, 25);
    preset->setAnchor(0, 33, 0, 0);

    MediaCache::Options cacheOptions;
    cacheOptions.workerCount = 2;
    cacheOptions.renderThreads = 2;
    cacheOptions.ramCacheBytes = 256LL * 1048576;
    MediaCache cache(cacheOptions);
    // The exporter keeps a pointer to the cache, so it is declared later and destroyed earlier.
    Exporter exporter;
    exporter.setRenderServer(&cache);
    exporter.setFinishDelayMs(0);
    exporter.setLaunchModeQuery([] { return int(Exporter::Standalone); });
    // The test creates no main window; this answer stands in for one.
    exporter.setMainWindowQuery([] { return true; });
    // qobject_cast gives null both for an unknown id and for a preset of another class, and either
    // case yields an empty list, meaning no watermark items.
    exporter.setWatermarkLookup([&watermarks](const QUuid& id) {
        auto* found = qobject_cast<WatermarkPreset*>(watermarks.findPreset(id));
        return found ? found->items() : QList<WatermarkItemSettings>();
    });
    // The runner takes the place of a user at the dialog. It uses show() rather than exec(), so
    // control returns at once and the test can work the controls itself. The options are filled in
    // only when the dialog was accepted.
    exporter.setSaveDialogRunner([&](const QList<MediaItemPtr>& items, ImageSaveOptions& options) {
        SaveDialog dialog(nullptr, items, nullptr, nullptr, nullptr, &watermarks, nullptr, nullptr);
        dialog.show();
        auto* type = dialog.findChild<PicklistWidget*>("fileTypePicklist");
        auto* watermark = dialog.findChild<Picklist*>("watermarkPicklist");
        auto* exportButton = dialog.findChild<QPushButton*>("exportButton");
        EXPECT_TRUE(type && watermark && exportButton);
        // EXPECT records a failure but goes on, so this check is what keeps the lines below from
        // using a null pointer.
        if (!type || !watermark || !exportButton)
            return false;
        // The entry is found by its data, not its row, so reordering the list does not break the
        // test.
        type->editCurrentIndex(type->findData(3));
        Picklist::actionWithData(watermark->menu(), QVariant::fromValue(preset->uuid()))->trigger();
        EXPECT_EQ(dialog.summary("Metadata"), "Remove location info; watermark: Signature");
        // The click is handled before mouseClick returns, so the result can be read on the next
        // line.
        QTest::mouseClick(exportButton, Qt::LeftButton);
        if (dialog.result() != QDialog::Accepted)
            return false;
        // Assigned while the dialog still lives, since it is a local that goes away when the
        // runner returns.
        options = dialog.saveOptions();
        return true;
    });

    // The spy is connected before the export starts, or a quick finish could be missed.
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    ASSERT_TRUE(exporter.exportItems({jpeg(shots, "harbour.jpg"), jpeg(shots, "dunes.jpg")}, false));
    // qWaitFor keeps the event loop running while it waits, so signals queued from other threads
    // are still delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 30000));
    cache.shutdown();

    for (const QString& name : {QStringLiteral("harbour"), QStringLiteral("dunes")}) {
        // No naming was stored, so the default applies and adds "-Lumivane": the first file is
        // web-harbour/harbour-Lumivane.jpg.
        const QString file = QDir(out).filePath("web-" + name + "/" + name + "-Lumivane.jpg");
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        // The source's own size is expected, as no resizing was stored.
        EXPECT_EQ(run("identify", {"-format", "%m %w %h", file}), "JPEG 240 160");
        const QImage written(file);
        ASSERT_FALSE(written.isNull());
        const QRect box = changedBox(written);
        // Only the watermark, at the bottom left, differs from the source.
        ASSERT_FALSE(box.isEmpty()) << name.toStdString();
        // 120 and 80 are half the width and half the height, so the box's centre must lie in the
        // bottom left quarter.
        EXPECT_LT(box.center().x(), 120) << name.toStdString();
        EXPECT_GT(box.center().y(), 80) << name.toStdString();
        // The limit is 12800 of the 38400 pixels; a change spread over the whole picture would
        // exceed it.
        EXPECT_LT(box.width() * box.height(), 240 * 160 / 3);
    }
}

// An unedited photograph exported in its own colour space ("Original")
// keeps its embedded profile, in every file type the dialog offers.
TEST(ExportToFolder, TheOriginalColorSpaceKeepsTheSourcesProfile)
{
    if (run("exiftool", {"-ver"}) == "failed")
        GTEST_SKIP() << "exiftool is needed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shots = dir.filePath("shots");
    QDir().mkpath(shots);
    SharedSettings::updateFilePath();
    QSettings().remove("SaveDialog");
    SharedSettings().remove("SaveDialog");
    // lake.png is the lossless source whose means are compared later; field.jpg makes the
    // "original type" case cover two extensions.
    const QList<MediaItemPtr> photos{adobeRgbPhoto(shots, "lake.png", 5), adobeRgbPhoto(shots, "field.jpg", 3)};
    // Makes sure the source really carries the profile, without which the checks on the exports
    // would prove nothing.
    ASSERT_EQ(run("exiftool", {"-s3", "-ICC_Profile:ProfileDescription", QDir(shots).filePath("lake.png")}),
              "Adobe RGB (1998)");
    // The mean red and blue as stored, unconverted, on a 0..255 scale: the
    // profile describes the source's own values.
    const auto storedMean = [](const QString& file) {
        // The fx means run from 0 to 1, hence the factor 255. The space in the format string is
        // what split() relies on.
        const QStringList means = run("convert", {file, "-format", "%[fx:255*mean.r] %[fx:255*mean.b]", "info:"}).split(' ');
        return means.size() == 2 ? QPointF(means[0].toDouble(), means[1].toDouble()) : QPointF(-100, -100);
    };
    const QPointF sourceMean = storedMean(QDir(shots).filePath("lake.png"));

    MediaCache::Options cacheOptions;
    cacheOptions.workerCount = 2;
    cacheOptions.renderThreads = 2;
    cacheOptions.ramCacheBytes = 256LL * 1048576;
    // One cache serves all three cases, while each case gets a new exporter that is destroyed
    // before it.
    MediaCache cache(cacheOptions);
    const struct {
        const char* what;
        int fileType;
        QStringList written;
    } cases[] = {
        {"JPEG", 3, {"lake-Lumivane.jpg", "field-Lumivane.jpg"}},
        {"TIFF", 4, {"lake-Lumivane.tif", "field-Lumivane.tif"}},
        {"the original type", 0, {"lake-Lumivane.png", "field-Lumivane.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each type has its own folder, out3, out4 and out0, so the count of two files below sees
        // only this case's output.
        const QString out = dir.filePath(QStringLiteral("out%1").arg(c.fileType));
        QDir().mkpath(out);
        {
            DestinationSettings destination;
            destination.setBaseLocation(DestinationSettings::DestinationOtherLocation);
            // No subfolder is appended this time, so the files lie directly in this folder, where
            // entryList looks for them.
            destination.setDestinationPath(out);
            QJsonObject json;
            destination.toJson(json);
            QSettings().setValue("SaveDialog/DestinationSettings", QJsonDocument(json).toJson(QJsonDocument::Compact));
        }
        Exporter exporter;
        exporter.setRenderServer(&cache);
        exporter.setFinishDelayMs(0);
        exporter.setLaunchModeQuery([] { return int(Exporter::Standalone); });
        exporter.setMainWindowQuery([] { return true; });
        exporter.setSaveDialogRunner([&](const QList<MediaItemPtr>& items, ImageSaveOptions& options) {
            SaveDialog dialog(nullptr, items, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            dialog.show();
            auto* type = dialog.findChild<PicklistWidget*>("fileTypePicklist");
            auto* space = dialog.findChild<PicklistWidget*>("colorSpacePicklist");
            auto* exportButton = dialog.findChild<QPushButton*>("exportButton");
            EXPECT_TRUE(type && space && exportButton);
            if (!type || !space || !exportButton)
                return false;
            type->editCurrentIndex(type->findData(c.fileType));
            // 9999 is the data of the "Original" colour space; the check on the options below
            // confirms that the choice reached them.
            space->editCurrentIndex(space->findData(9999));
            QTest::mouseClick(exportButton, Qt::LeftButton);
            if (dialog.result() != QDialog::Accepted)
                return false;
            options = dialog.saveOptions();
            EXPECT_EQ(options.colorSpace, 9999);
            return true;
        });
        QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
        ASSERT_TRUE(exporter.exportItems(photos, false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 30000));
        const QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(files.size(), 2) << files.join(", ").toStdString();
        for (const QString& name : c.written) {
            const QString file = QDir(out).filePath(name);
            ASSERT_TRUE(QFileInfo::exists(file)) << files.join(", ").toStdString();
            EXPECT_EQ(run("exiftool", {"-s3", "-ICC_Profile:ProfileDescription", file}), "Adobe RGB (1998)")
                << name.toStdString();
            // Only lake.png was measured as a source. Pixels converted to another space with the
            // old profile still attached would pass the name check but shift these means; the
            // tolerance of 1.0 on the 0..255 scale leaves room for JPEG loss.
            if (name.startsWith("lake")) {
                const QPointF mean = storedMean(file);
                EXPECT_NEAR(mean.x(), sourceMean.x(), 1.0) << name.toStdString();
                EXPECT_NEAR(mean.y(), sourceMean.y(), 1.0) << name.toStdString();
            }
        }
    }
    cache.shutdown();
}
