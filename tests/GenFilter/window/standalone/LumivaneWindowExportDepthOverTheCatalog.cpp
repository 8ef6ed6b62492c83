// The bit depth of a TIFF exported from the catalog program's window is the
// one its export dialog chose, for an 8-bit JPEG, a 16-bit TIFF and a DNG
// (made by ImageMagick and the raw test files), as exiftool reads it; a
// JPEG rendered at its own 8 bits is widened to a 16-bit choice. The batch
// mode of the real program writes the depths its README gives: a TIFF that
// of its source, a PSD 16 bits. A program of its own, since a process makes
// its pool once.
#include "CatalogWindowSession.h"
#include "ChildProgram.h"
#include "DialogExport.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "RawTestFiles.h"
#include "TestGraphicsApplication.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The bits of every sample as exiftool reads them ("16 16 16"; "16" for a
// PSD).
QString depthOf(const QString& file)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"),
                   { QStringLiteral("-j"), QStringLiteral("-BitsPerSample"), QStringLiteral("-BitDepth"), file });
    exiftool.waitForFinished(30000);
    const QJsonObject tags = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array().at(0).toObject();
    // A PSD's header names one depth for all its channels.
    return tags.contains(QStringLiteral("BitDepth")) ? tags.value(QStringLiteral("BitDepth")).toVariant().toString()
                                                     : tags.value(QStringLiteral("BitsPerSample")).toVariant().toString();
}

bool run(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

// The samples of a file as ImageMagick decodes them, at its own depth, big
// end first.
QByteArray samplesOf(const QString& file, int depth)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"), { file, QStringLiteral("-depth"), QString::number(depth),
                                               QStringLiteral("-endian"), QStringLiteral("MSB"), QStringLiteral("rgb:-") });
    convert.waitForFinished(30000);
    return convert.readAllStandardOutput();
}

class LumivaneWindowExportDepth : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As the program sets the metadata library up: an export carries the
        // item's values under the program's own namespace.
        static XMPLibInitContainer xmp;
        folder_ = QDir(shots_.path()).canonicalPath();
        ASSERT_TRUE(run("convert", { "-size", "96x64", "gradient:#203040-#c0a080", "-depth", "8", path("eight.jpg") }));
        ASSERT_TRUE(run("convert", { "-size", "96x64", "-depth", "16", "gradient:#400000-#0000c0", path("deep.tif") }));
        RawTestFiles::RawFileSpec raw;
        raw.width = 96;
        raw.height = 64;
        ASSERT_TRUE(RawTestFiles::writeRawFile(path("sensor.dng"), raw));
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
    }

    QString path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }
    MediaItemsModel* model() const { return window_->mediaItemsModel(); }

    // The selected photograph through the export dialog as a TIFF of the
    // chosen bytes per sample into the folder; the file written.
    QString exportTiff(int bytes, const QString& folder)
    {
        EXPECT_TRUE(exportThroughTheDialog(*window_, folder, 4, bytes, 1, 60000));
        const QStringList files = QDir(folder).entryList(QDir::Files);
        return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
    }

    QTemporaryDir shots_{ TestGraphicsApplication::testHome() + QStringLiteral("/depth-XXXXXX") };
    QString folder_;
    std::unique_ptr<CatalogWindowSession> session_;
    QPointer<LumivaneWindow> window_;
};

TEST_F(LumivaneWindowExportDepth, AnExportedTiffHasTheDepthTheDialogChoseForEverySource)
{
    ASSERT_TRUE(window_->importFiles({ folder_ }));
    ASSERT_TRUE(waitFor([&] { return session_->filledItems() == 3; }, 60000))
        << session_->filledItems() << " of 3 photographs in the grid";
    QItemSelectionModel* selection = model()->selectionModel();
    const QString exports = TestGraphicsApplication::testHome() + QStringLiteral("/Exports/depth");
    int n = 0;
    QMap<QString, QString> written;
    for (const char* source : { "eight.jpg", "deep.tif", "sensor.dng" }) {
        for (const auto& [bytes, depth] : { std::pair{ 1, "8 8 8" }, std::pair{ 2, "16 16 16" } }) {
            SCOPED_TRACE(std::string(source) + " at " + depth);
            const QModelIndex index = indexOfFileName(*model(), QString::fromLatin1(source));
            ASSERT_TRUE(index.isValid());
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            const QString folder = exports + QStringLiteral("/%1").arg(++n);
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString file = exportTiff(bytes, folder);
            ASSERT_FALSE(file.isEmpty());
            EXPECT_EQ(depthOf(file), QString::fromLatin1(depth)) << file.toStdString();
            written.insert(QStringLiteral("%1 %2").arg(QLatin1String(source)).arg(bytes), file);
        }
    }
    // The JPEG's 8 bits widened: each 16-bit sample is 257 times the one the
    // 8-bit export has, the whole range from 0 to 65535.
    const QByteArray eight = samplesOf(written.value("eight.jpg 1"), 8);
    const QByteArray sixteen = samplesOf(written.value("eight.jpg 2"), 16);
    ASSERT_FALSE(eight.isEmpty());
    ASSERT_EQ(sixteen.size(), 2 * eight.size());
    int differing = 0;
    for (int i = 0; i < eight.size(); ++i) {
        const int wide = (uchar(sixteen[2 * i]) << 8) | uchar(sixteen[2 * i + 1]);
        differing += wide != 257 * uchar(eight[i]);
    }
    EXPECT_EQ(differing, 0) << "of " << eight.size() << " samples";
}

TEST(LumivaneBatchDepth, ATiffHasItsSourcesDepthAndAPsdSixteenBits)
{
    const QString program = ChildProgram::lumivane();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "main program not built: " << program.toStdString();
    QTemporaryDir home;
    QDir base(home.path());
    ASSERT_TRUE(base.mkpath("in") && base.mkpath("presets"));
    ASSERT_TRUE(run("convert", { "-size", "96x64", "gradient:#203040-#c0a080", "-depth", "8", base.filePath("in/eight.jpg") }));
    ASSERT_TRUE(run("convert", { "-size", "96x64", "-depth", "16", "gradient:#400000-#0000c0", base.filePath("in/deep.tif") }));
    RawTestFiles::RawFileSpec raw;
    raw.width = 96;
    raw.height = 64;
    ASSERT_TRUE(RawTestFiles::writeRawFile(base.filePath("in/sensor.dng"), raw));
    QFile preset(base.filePath("presets/same.r1o"));
    ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
    preset.write("[\n{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},\n"
                 "{\"layer0\": [[], {\"CFex\": 0, \"SEna\": \"Same\", \"SEca\": \"Tests\"}]}\n]\n");
    preset.close();
    const struct {
        const char* format;
        const char* eight;
        const char* deep;
        const char* sensor;
    } formats[] = { { "tif", "8 8 8", "16 16 16", "16 16 16" }, { "psd", "16", "16", "16" } };
    for (const auto& format : formats) {
        SCOPED_TRACE(format.format);
        const QString out = base.filePath(QStringLiteral("out-%1").arg(format.format));
        QProcess batch;
        batch.setProcessEnvironment(ChildProgram::environmentIn(home.path()));
        batch.setProcessChannelMode(QProcess::MergedChannels);
        batch.start(program, { "-no-ui", QStringLiteral("-bulk=%1-=-%2-=-%3-=-%4")
                                             .arg(base.filePath("in"), base.filePath("presets"), out, format.format) });
        ASSERT_TRUE(batch.waitForFinished(180000));
        EXPECT_EQ(batch.exitCode(), 0) << batch.readAll().toStdString();
        for (const auto& [source, depth] :
             { std::pair{ "eight", format.eight }, std::pair{ "deep", format.deep }, std::pair{ "sensor", format.sensor } }) {
            const QStringList files = QDir(out).entryList({ QLatin1String(source) + "*" }, QDir::Files);
            ASSERT_EQ(files.size(), 1) << source;
            EXPECT_EQ(depthOf(QDir(out).filePath(files.first())), QString::fromLatin1(depth)) << source;
        }
    }
}

} // namespace
