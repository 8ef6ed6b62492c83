// What the photographer set in the program is what every file the program
// writes says, read back with exiftool: the sidecar (also after exiftool
// rewrote it), the export in each file type and as "Original", the batch
// output of the real program and the card copy's sidecars. An "Original" of
// a DNG or PSD holds the values in its own metadata too, its image data the
// original's; one of a HEIF is the original's bytes. The photographs
// are made by ImageMagick and tagged by exiftool beforehand with other
// values everywhere a reader looks (XMP, IFD0, IPTC, Windows' XP tags), and
// their dates carry no zone, or the camera's offset. Then a fresh catalog
// reads a copy of the folder in another zone (a run of this program of its
// own, in New York): every value the user saw comes back.
#include "BFXmpPathInfo.h"
#include "BatchMetadataThreadWorker.h"
#include "CropRotateValue.h"
#include "EditParameterKeys.h"
#include "ExportBatch.h"
#include "ExternalTools.h"
#include "FOExport.h"
#include "FileManager.h"
#include "ImageIOWriteThreadWorker.h"
#include "ImageMediaItem.h"
#include "IngestMetadata.h"
#include "LocalWallClock.h"
#include "MetaDataIO.h"
#include "NextRunStep.h"
#include "RawTestFiles.h"
#include "RecordingRenderServer.h"
#include "TestFiles.h"
#include "VirtualMediaItem.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const char kFreshCatalogStep[] = "fresh-catalog";

// What the user set, as the program shows and writes it.
const char* const kTitle = "Harbour at dusk";
const char* const kCaption = "Boats coming in";
const char* const kCopyright = "(c) 2026 Ana Lima";
const char* const kCreator = "Ana Lima";
const char* const kEmail = "ana@example.org";
const int kStars = 5;
const char* const kLabel = "Yellow";
const QStringList kKeyword{"Trips", "Paris"};
// The crop of a.jpg: 10 % off each side, no angle.
const char* const kCrop = "{0,0.1,0.1,0.9,0.9}";
// a.jpg was taken at 19:30 by a camera that recorded no offset; the user
// moved it to 20:15. b.jpg's camera recorded +02:00.
const char* const kCameraClock = "2025:12:24 19:30:00";
const char* const kUserClock = "2025:12:24 20:15:00";
const char* const kOffsetClock = "2025:06:01 10:00:00";

// The tags exiftool reads, by group and name, values as numbers; arrays as
// their items joined by ", ".
QJsonObject exiftool(const QString& file)
{
    QByteArray output;
    // exiftool reads a sidecar by its content only under a name it knows.
    QString read = file;
    QTemporaryDir copy;
    if (!file.endsWith(QLatin1String(".xmp")) && file.contains(QLatin1String(".lumivanex7"))) {
        read = copy.filePath(QStringLiteral("sidecar.xmp"));
        QFile::copy(file, read);
    }
    if (!ExternalTools::run(QStringLiteral("exiftool"), {QStringLiteral("-G1"), QStringLiteral("-n"), QStringLiteral("-j"),
                                                         QStringLiteral("-sep"), QStringLiteral(", "), read},
                            &output))
        return {};
    return QJsonDocument::fromJson(output).array().at(0).toObject();
}

QString valueOf(const QJsonObject& tags, const char* key)
{
    const QJsonValue value = tags.value(QLatin1String(key));
    return value.isUndefined() ? QString() : value.toVariant().toString();
}

// The places a reader finds each value in, with what each must say; an
// empty text: the place must hold nothing. Places a file type has no room
// for are left out by `where`.
struct Place
{
    const char* key;
    QString expected;
};

std::vector<Place> renderPlaces(bool iptcAndExif)
{
    std::vector<Place> places = {
        {"XMP-xmp:Rating", QString::number(kStars)},
        {"XMP-microsoft:RatingPercent", QString::number(kStars * 20)},
        {"XMP-xmp:Label", kLabel},
        {"XMP-dc:Title", kTitle},
        {"XMP-dc:Description", kCaption},
        {"XMP-dc:Subject", kKeyword.last()},
        {"XMP-lr:HierarchicalSubject", kKeyword.join('|')},
        {"XMP-dc:Rights", kCopyright},
        {"XMP-dc:Creator", kCreator},
        {"XMP-iptcCore:CreatorWorkEmail", kEmail},
        {"XMP-exif:DateTimeOriginal", kUserClock},
        {"XMP-photoshop:DateCreated", kUserClock},
        {"XMP-brackenfoldlumivane:Edited_capture_time", kUserClock},
        {"XMP-brackenfoldlumivane:Capture_time", kCameraClock},
        {"XMP-tiff:Orientation", "1"},
        {"XMP-tiff:XResolution", "300"},
    };
    if (iptcAndExif) {
        const std::vector<Place> more = {
            {"IFD0:Rating", QString::number(kStars)},
            {"IFD0:RatingPercent", ""},
            {"IPTC:ObjectName", kTitle},
            {"IFD0:XPTitle", ""},
            {"IFD0:ImageDescription", kCaption},
            {"IPTC:Caption-Abstract", kCaption},
            {"IPTC:Keywords", kKeyword.last()},
            {"IFD0:XPKeywords", ""},
            {"IFD0:Copyright", kCopyright},
            {"IPTC:CopyrightNotice", kCopyright},
            {"IFD0:Artist", kCreator},
            {"IPTC:By-line", kCreator},
            {"ExifIFD:DateTimeOriginal", kUserClock},
            {"IFD0:Orientation", "1"},
            {"IFD0:XResolution", "300"},
        };
        places.insert(places.end(), more.begin(), more.end());
    }
    return places;
}

// A sidecar holds XMP alone: the values, the program's own, and the
// photograph's orientation and crop.
std::vector<Place> sidecarPlaces()
{
    std::vector<Place> places;
    for (const Place& place : renderPlaces(false)) {
        if (QLatin1String(place.key) != QLatin1String("XMP-tiff:Orientation")
            && QLatin1String(place.key) != QLatin1String("XMP-tiff:XResolution"))
            places.push_back(place);
    }
    places.push_back({"XMP-tiff:Orientation", QStringLiteral("6")});
    places.push_back({"XMP-crs:CropLeft", QStringLiteral("0.1")});
    return places;
}

// A copy of an original in its own metadata: the user's values as in a
// render, but the orientation the user sees, since its pixels are the
// original's, and no stamps of an export's own.
std::vector<Place> originalCopyPlaces()
{
    std::vector<Place> places;
    for (const Place& place : renderPlaces(true)) {
        const QLatin1String key(place.key);
        if (key != QLatin1String("XMP-tiff:Orientation") && key != QLatin1String("XMP-tiff:XResolution")
            && key != QLatin1String("IFD0:XResolution") && key != QLatin1String("IFD0:Orientation"))
            places.push_back(place);
    }
    places.push_back({"IFD0:Orientation", QStringLiteral("6")});
    return places;
}

// The copy shows what the original shows: a raw file's samples, a
// document's composite, and any other file's bytes.
void expectSameImage(const QString& original, const QString& copy)
{
    const QString suffix = QFileInfo(original).suffix().toLower();
    if (suffix == QLatin1String("dng")) {
        EXPECT_EQ(ExternalTools::rawSamplesDiffering(original, copy).toStdString(), "0");
    } else if (suffix == QLatin1String("psd")) {
        EXPECT_EQ(ExternalTools::pixelsDiffering(original, copy).toStdString(), "0");
    } else {
        QFile a(original);
        QFile b(copy);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(a.readAll() == b.readAll()) << copy.toStdString() << " is not the original's bytes";
    }
}

// Every place says what it must; and unless the file's own values may stay
// (keywords a card copy adds to), none says what exiftool wrote before.
void expectPlaces(const QJsonObject& tags, const std::vector<Place>& places, bool ownValuesStay = false)
{
    ASSERT_FALSE(tags.isEmpty());
    for (const Place& place : places) {
        if (place.expected.isEmpty()) {
            EXPECT_FALSE(tags.contains(QLatin1String(place.key)))
                << place.key << " is " << valueOf(tags, place.key).toStdString();
        } else {
            EXPECT_EQ(valueOf(tags, place.key).toStdString(), place.expected.toStdString()) << place.key;
        }
    }
    if (ownValuesStay)
        return;
    // Nothing of what exiftool put there beforehand shows anywhere.
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        const QString text = it.value().toVariant().toString();
        EXPECT_FALSE(text.contains(QLatin1String("Old"))) << it.key().toStdString() << " is " << text.toStdString();
    }
}

bool run(const QString& program, const QStringList& arguments)
{
    return ExternalTools::run(program, arguments);
}

// The main program built beside this test: the build folder's GenFilter/lumivane.
QString mainProgram()
{
    for (QDir dir(QCoreApplication::applicationDirPath()); !dir.isRoot(); dir.cdUp()) {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("CMakeCache.txt"))))
            return dir.filePath(QStringLiteral("GenFilter/lumivane"));
    }
    return QString();
}

class UserValuesInWrittenFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    void SetUp() override
    {
        if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
            GTEST_SKIP() << "convert and exiftool are needed";
        if (!qgetenv("LV_NEXT_RUN_STEP").isEmpty())
            GTEST_SKIP() << "a step of its own test";
    }

    QString shoot(const QString& name) const { return dir_.filePath(QStringLiteral("shoot/") + name); }

    // A photograph tagged beforehand with other values in every place.
    void makePhotograph(const QString& path, const QStringList& dates)
    {
        ASSERT_TRUE(run(QStringLiteral("convert"), {"-size", "120x80", "xc:#5080b0", path}));
        tagWithOldValues(path, dates);
    }

    void tagWithOldValues(const QString& path, const QStringList& dates)
    {
        ASSERT_TRUE(ExternalTools::exiftoolWrite(
            path, QStringList{"-XMP-xmp:Rating=2", "-XMP-xmp:Label=Green", "-IFD0:Rating=1", "-IFD0:RatingPercent=20",
                              "-XMP-dc:Title=Old title", "-IPTC:ObjectName=Old title", "-IFD0:XPTitle=Old title",
                              "-XMP-dc:Description=Old caption", "-IFD0:ImageDescription=Old caption",
                              "-IPTC:Caption-Abstract=Old caption", "-XMP-dc:Subject=Oldword", "-IPTC:Keywords=Oldword",
                              "-XMP-lr:HierarchicalSubject=Old|Oldword", "-IFD0:XPKeywords=Oldword",
                              "-XMP-digiKam:TagsList=Old/Oldword", "-XMP-microsoft:LastKeywordXMP=Old/Oldword",
                              "-IFD0:Copyright=Old owner", "-XMP-dc:Rights=Old owner", "-IPTC:CopyrightNotice=Old owner",
                              "-IFD0:Artist=Old artist", "-XMP-dc:Creator=Old artist", "-IPTC:By-line=Old artist",
                              "-XMP-iptcExt:PersonInImage=Bob"}
                + dates));
    }

    // The catalog item of a photograph, read as the scanner reads it, with
    // what the user then set.
    std::shared_ptr<ImageMediaItem> userItem(const QString& path, bool moveClock)
    {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
        item->setFilePath(FilePathString(path));
        item->mediaFile().setHash(QUuid::createUuid());
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 1) << path.toStdString();
        item->setStarRating(kStars);
        item->setColorLabel(QLatin1String(kLabel));
        ImageMediaItemMetadata values = item->metadata();
        values.title = QLatin1String(kTitle);
        values.description = QLatin1String(kCaption);
        values.copyright = QLatin1String(kCopyright);
        values.contactName = QLatin1String(kCreator);
        values.contactEmail = QLatin1String(kEmail);
        if (moveClock)
            values.editedCaptureTime = values.captureTime.addSecs(45 * 60);
        item->setMetadata(values);
        VirtualPaths paths;
        paths.insert(VirtualPath(VirtualPath::KeywordScheme, kKeyword));
        item->setVirtualPaths(paths);
        item->setOrientation(6);
        MediaParams params = item->params();
        params.setValue(EditKey::CropAndRotation, QLatin1String(kCrop));
        item->setParams(params);
        return item;
    }

    bool writeSidecar(const std::shared_ptr<ImageMediaItem>& item)
    {
        return MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{item}), nullptr) == MetaDataIO::SideCarWritten;
    }

    // The item's render written as the window's export writes it.
    QString exportRender(const std::shared_ptr<ImageMediaItem>& item, const QString& name, int fileType)
    {
        const QString out = dir_.filePath(QStringLiteral("exports/") + name);
        ImageSaveOptions options;
        options.fileType = fileType;
        options.resolution = 300;
        ImageIOWriteThreadWorker* writer = FileManager::createImageWriter(
            item->MediaItem::filePath().toString(), out, options, RecordingRenderServer::greyImage(80, 120), item);
        bool done = false;
        bool written = false;
        QObject::connect(writer, &ImageIOWriteThreadWorker::result, writer,
                         [&](QString, QString, MediaItemPtr, std::shared_ptr<BFImageBuffer>, bool success) {
                             written = success;
                             done = true;
                         },
                         Qt::DirectConnection);
        FileManager::startDetached(writer);
        EXPECT_TRUE(waitFor([&done] { return done; }));
        EXPECT_TRUE(written) << name.toStdString();
        return out;
    }

    // An original exported as "Original": the copy, with its sidecar.
    QString exportOriginal(const std::shared_ptr<ImageMediaItem>& item, const QString& name)
    {
        const QString out = dir_.filePath(QStringLiteral("exports/") + name);
        ExportBatch batch;
        batch.copyJobs.append({item, out});
        FOExport* op = FileManager::createExport(ImageSaveOptions(), batch);
        bool finished = false;
        QString problem;
        QObject::connect(op, &FileOp::finished, [&finished] { finished = true; });
        QObject::connect(op, &FileOp::problem,
                         [&problem](const BatchCopyErrorInfo& info) {
                             problem = info.errorText.isEmpty() ? QStringLiteral("failed") : info.errorText;
                         });
        FileManager::startDetached(op);
        EXPECT_TRUE(waitFor([&finished] { return finished; }));
        EXPECT_TRUE(problem.isEmpty()) << name.toStdString() << ": " << problem.toStdString();
        return out;
    }

    static QString sidecarOf(const QString& copy)
    {
        const QFileInfo file(copy);
        return file.dir().filePath(file.baseName() + QStringLiteral(".xmp"));
    }

    // The card copy's sidecar of a photograph, with the copy dialog's values.
    QString cardCopy(const QString& source, const QString& name)
    {
        auto metadata = std::make_shared<IngestMetadata>();
        metadata->alterMetadata = true;
        metadata->copyright = QLatin1String(kCopyright);
        metadata->name = QLatin1String(kCreator);
        metadata->email = QLatin1String(kEmail);
        metadata->title = QLatin1String(kTitle);
        metadata->description = QLatin1String(kCaption);
        metadata->keywords << VirtualPath(VirtualPath::KeywordScheme, kKeyword);
        const QString copy = dir_.filePath(QStringLiteral("card-copy/") + name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
        EXPECT_TRUE(QFile::copy(source, copy));
        auto* worker = new BatchMetadataThreadWorker(nullptr, {FileCopyEntry{QFileInfo(source), copy}}, metadata,
                                                     VirtualPath(VirtualPath::CollectionScheme, QStringList{"Last Copy From Card"}));
        bool finished = false;
        QObject::connect(worker, &FileOp::finished, [&finished] { finished = true; });
        FileManager::startDetached(worker);
        EXPECT_TRUE(waitFor([&finished] { return finished; }));
        return BFXmpPathInfo::xmpPathForVersion(FilePathString(copy), BFXmpPathInfo::XmpVersion7).toString();
    }

    // The folder through the real program's batch mode, into its own folder.
    QString batch(const QString& folder, const QString& format)
    {
        const QString program = mainProgram();
        if (!QFileInfo(program).isExecutable())
            return QString();
        QTemporaryDir home;
        const QString presets = home.filePath(QStringLiteral("presets"));
        EXPECT_TRUE(QDir().mkpath(presets));
        QFile preset(presets + QStringLiteral("/Same.r1o"));
        EXPECT_TRUE(preset.open(QIODevice::WriteOnly));
        preset.write("[\n{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},\n"
                     "{\"layer0\": [[], {\"CFex\": 0, \"SEna\": \"Same\", \"SEca\": \"Tests\"}]}\n]\n");
        preset.close();
        const QString out = dir_.filePath(QStringLiteral("batch-") + format);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {QStringLiteral("-no-ui"),
                                QStringLiteral("-bulk=%1-=-%2-=-%3-=-%4").arg(folder, presets, out, format)});
        EXPECT_TRUE(process.waitForFinished(240000)) << "the batch did not end";
        EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
        return out;
    }

    QTemporaryDir dir_;
};

// The writers, each against the places its file has; then the fresh
// catalog in New York on a copy of the folder.
TEST_F(UserValuesInWrittenFiles, EveryWriterSaysWhatTheUserSetEverywhere)
{
    ASSERT_TRUE(QDir().mkpath(shoot(QString())));
    ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("exports"))));
    makePhotograph(shoot("a.jpg"), {QStringLiteral("-DateTimeOriginal=%1").arg(kCameraClock)});
    makePhotograph(shoot("b.jpg"), {QStringLiteral("-DateTimeOriginal=%1").arg(kOffsetClock), "-OffsetTimeOriginal=+02:00"});
    ASSERT_TRUE(run(QStringLiteral("convert"), {"-size", "60x40", "gradient:#5080b0-#b08050", "-type", "TrueColor",
                                                 shoot("d.png")}));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(shoot("d.png"), {"-XMP-xmp:Rating=2", "-XMP-dc:Title=Old title"}));
    RawTestFiles::RawFileSpec raw;
    ASSERT_TRUE(RawTestFiles::writeRawFile(shoot("c.dng"), raw));
    tagWithOldValues(shoot("c.dng"), {QStringLiteral("-DateTimeOriginal=%1").arg(kCameraClock)});
    // Originals of other kinds, kept apart from the folder the batch and the
    // fresh catalog read.
    const QString others = dir_.filePath(QStringLiteral("others/"));
    ASSERT_TRUE(QDir().mkpath(others));
    ASSERT_TRUE(run(QStringLiteral("convert"), {"-size", "90x60", "gradient:#5080b0-#b08050", others + "e.psd"}));
    tagWithOldValues(others + "e.psd", {QStringLiteral("-DateTimeOriginal=%1").arg(kCameraClock)});
    ASSERT_TRUE(run(QStringLiteral("convert"), {"-size", "64x64", "gradient:#5080b0-#b08050", others + "f.heic"}));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(others + "f.heic", {"-XMP-xmp:Rating=2", "-XMP-xmp:Label=Green",
                                                                 QStringLiteral("-DateTimeOriginal=%1").arg(kCameraClock)}));

    // The sidecar, rewritten by exiftool (its own prefixes), read back and
    // written again by the program after the user set the rating once more.
    auto a = userItem(shoot("a.jpg"), true);
    ASSERT_TRUE(writeSidecar(a));
    const QString sidecar = MetaDataIO::SideCarWritePath(*a).toString();
    ASSERT_TRUE(run(QStringLiteral("exiftool"), {"-q", "-overwrite_original", "-XMP-xmp:Rating=3", sidecar}));
    {
        auto reread = userItem(shoot("a.jpg"), false);
        EXPECT_EQ(reread->metadata().editedCaptureTime, a->metadata().editedCaptureTime);
    }
    ASSERT_TRUE(writeSidecar(a));
    auto b = userItem(shoot("b.jpg"), false);
    ASSERT_TRUE(writeSidecar(b));
    auto c = userItem(shoot("c.dng"), true);
    ASSERT_TRUE(writeSidecar(c));
    auto d = userItem(shoot("d.png"), false);
    auto e = userItem(others + "e.psd", true);
    ASSERT_TRUE(writeSidecar(e));
    auto f = userItem(others + "f.heic", true);
    ASSERT_TRUE(writeSidecar(f));

    const std::vector<Place> renders = renderPlaces(true);
    const struct {
        const char* writer;
        std::function<QString()> write;
        std::vector<Place> places;
        // The original whose image the written file must show unchanged.
        QString original;
    } table[] = {
        {"sidecar", [&] { return sidecar; }, sidecarPlaces(), QString()},
        {"JPEG export", [&] { return exportRender(a, "a.jpg", 3); }, renders, QString()},
        {"TIFF export", [&] { return exportRender(a, "a.tif", 4); }, renders, QString()},
        {"PSD export", [&] { return exportRender(a, "a.psd", 9); }, renders, QString()},
        {"Original export of a JPEG", [&] { return exportRender(a, "a-original.jpg", 0); }, renders, QString()},
        // A PNG holds none of it, and so none of the values exiftool wrote.
        {"Original export of a PNG", [&] { return exportRender(d, "d-original.png", 0); },
         {{"XMP-xmp:Rating", ""}, {"XMP-dc:Title", ""}}, QString()},
        {"Original export of a DNG", [&] { return exportOriginal(c, "c.dng"); }, originalCopyPlaces(), shoot("c.dng")},
        {"Original export of a DNG: its sidecar", [&] { return sidecarOf(dir_.filePath("exports/c.dng")); },
         sidecarPlaces(), QString()},
        {"Original export of a PSD", [&] { return exportOriginal(e, "e.psd"); }, originalCopyPlaces(), others + "e.psd"},
        {"Original export of a PSD: its sidecar", [&] { return sidecarOf(dir_.filePath("exports/e.psd")); },
         sidecarPlaces(), QString()},
        // A HEIF is copied as it is (its metadata cannot be written); its
        // sidecar beside it says what the user set.
        {"Original export of a HEIF", [&] { return exportOriginal(f, "f.heic"); }, {}, others + "f.heic"},
        {"Original export of a HEIF: its sidecar", [&] { return sidecarOf(dir_.filePath("exports/f.heic")); },
         sidecarPlaces(), QString()},
        {"batch output", [&] {
             const QString out = batch(shoot(QString()), QStringLiteral("jpg"));
             return out.isEmpty() ? QString() : QDir(out).filePath(QDir(out).entryList({"a*.jpg"}, QDir::Files).value(0));
         }, renders, QString()},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.writer);
        const QString written = row.write();
        if (written.isEmpty()) {
            ADD_FAILURE() << "the main program is not built beside this test: " << mainProgram().toStdString();
            continue;
        }
        ASSERT_TRUE(QFileInfo::exists(written)) << written.toStdString();
        if (!row.places.empty())
            expectPlaces(exiftool(written), row.places);
        if (!row.original.isEmpty())
            expectSameImage(row.original, written);
    }

    // The card copy's sidecars: the copy dialog's texts over the file's, its
    // keywords beside the file's own, the camera's offset kept.
    {
        SCOPED_TRACE("card copy");
        const QJsonObject tags = exiftool(cardCopy(shoot("b.jpg"), "Trip_0001.jpg"));
        expectPlaces(tags,
                     {{"XMP-dc:Title", kTitle},
                      {"XMP-dc:Description", kCaption},
                      {"XMP-dc:Rights", kCopyright},
                      {"XMP-dc:Creator", kCreator},
                      {"XMP-iptcCore:CreatorWorkEmail", kEmail},
                      {"XMP-exif:DateTimeOriginal", QStringLiteral("%1+02:00").arg(kOffsetClock)},
                      {"XMP-photoshop:DateCreated", QStringLiteral("%1+02:00").arg(kOffsetClock)}},
                     true);
        EXPECT_TRUE(valueOf(tags, "XMP-dc:Subject").split(", ").contains(kKeyword.last()))
            << valueOf(tags, "XMP-dc:Subject").toStdString();
        EXPECT_TRUE(valueOf(tags, "XMP-lr:HierarchicalSubject").split(", ").contains(kKeyword.join('|')))
            << valueOf(tags, "XMP-lr:HierarchicalSubject").toStdString();
        for (const char* key : {"XMP-dc:Title", "XMP-dc:Description", "XMP-dc:Rights", "XMP-dc:Creator"})
            EXPECT_FALSE(valueOf(tags, key).contains(QLatin1String("Old"))) << key;
    }

    // A fresh catalog on a copy of the folder with its sidecars, in New York.
    const QString copy = dir_.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(run(QStringLiteral("cp"), {"-a", shoot(QString()), copy}));
    QTemporaryDir home;
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "America/New_York");
    const ::testing::AssertionResult fresh = nextRunStepPasses(
        home.path(), copy, kFreshCatalogStep,
        QStringLiteral("UserValuesInWrittenFilesFreshCatalog.EveryValueTheUserSawComesBack"), 180000);
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    EXPECT_TRUE(fresh);
}

// Stars taken away are gone from every place: no writer leaves the rating
// the file came with, in its XMP or its Exif.
TEST_F(UserValuesInWrittenFiles, ARatingTakenAwayIsInNoPlaceOfAWrittenFile)
{
    ASSERT_TRUE(QDir().mkpath(shoot(QString())));
    ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("exports"))));
    makePhotograph(shoot("a.jpg"), {QStringLiteral("-DateTimeOriginal=%1").arg(kCameraClock)});
    auto a = userItem(shoot("a.jpg"), false);
    a->setStarRating(0);
    ASSERT_TRUE(writeSidecar(a));
    const std::vector<Place> none = {{"XMP-xmp:Rating", ""}, {"XMP-microsoft:RatingPercent", ""}};
    std::vector<Place> noneAnywhere = none;
    noneAnywhere.push_back({"IFD0:Rating", ""});
    noneAnywhere.push_back({"IFD0:RatingPercent", ""});
    const struct {
        const char* writer;
        std::function<QString()> write;
        std::vector<Place> places;
    } table[] = {
        // The sidecar says none over the file's own.
        {"sidecar", [&] { return MetaDataIO::SideCarWritePath(*a).toString(); }, {{"XMP-xmp:Rating", "0"}}},
        {"JPEG export", [&] { return exportRender(a, "a.jpg", 3); }, noneAnywhere},
        {"TIFF export", [&] { return exportRender(a, "a.tif", 4); }, noneAnywhere},
        {"Original export of a JPEG", [&] { return exportRender(a, "a-original.jpg", 0); }, noneAnywhere},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.writer);
        const QString written = row.write();
        ASSERT_TRUE(QFileInfo::exists(written)) << written.toStdString();
        const QJsonObject tags = exiftool(written);
        expectPlaces(tags, row.places, true);
    }
}

// The step: the catalog reads every photograph of the copied folder.
TEST(UserValuesInWrittenFilesFreshCatalog, EveryValueTheUserSawComesBack)
{
    if (qgetenv("LV_NEXT_RUN_STEP") != kFreshCatalogStep)
        GTEST_SKIP() << "a step of EveryWriterSaysWhatTheUserSetEverywhere";
    static XMPLibInitContainer xmp;
    const QDir folder(QString::fromLocal8Bit(qgetenv("LV_NEXT_RUN_PHOTOS")));
    const auto read = [&folder](const char* name) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
        item->setFilePath(FilePathString(folder.filePath(QLatin1String(name))));
        item->mediaFile().setHash(QUuid::createUuid());
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 1) << name;
        return item;
    };
    // The wall time a capture is shown at: its offset's, or this zone's.
    const auto shown = [](const QDateTime& time, const ImageMediaItemMetadata& values) {
        if (values.hasCaptureOffset)
            return time.toOffsetFromUtc(values.captureOffset).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        QDate date;
        QTime wall;
        LocalWallClock::fromUtc(time, date, wall);
        return QDateTime(date, wall, Qt::UTC).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    };
    for (const char* name : {"a.jpg", "b.jpg", "c.dng"}) {
        SCOPED_TRACE(name);
        const auto item = read(name);
        const ImageMediaItemMetadata values = item->metadata();
        EXPECT_EQ(item->mediaFile().sidecarValidity(), 0);
        EXPECT_EQ(item->starRating(), kStars);
        EXPECT_EQ(item->colorLabel(), QLatin1String(kLabel));
        EXPECT_EQ(values.title, QLatin1String(kTitle));
        EXPECT_EQ(values.description, QLatin1String(kCaption));
        EXPECT_EQ(values.copyright, QLatin1String(kCopyright));
        EXPECT_EQ(values.contactName, QLatin1String(kCreator));
        EXPECT_EQ(values.contactEmail, QLatin1String(kEmail));
        EXPECT_TRUE(item->virtualPaths().toSet().contains(VirtualPath(VirtualPath::KeywordScheme, kKeyword)));
        EXPECT_EQ(item->orientation(), 6);
        const MediaParams& params = item->params();
        const QVariant crop = params.global().values.contains(EditKey::CropAndRotation)
                                  ? params.global().values.value(EditKey::CropAndRotation)
                                  : params.currentLayer().values.value(EditKey::CropAndRotation);
        const CropRotateValue cropped(crop.toString(), true);
        EXPECT_NEAR(cropped.left, 0.1, 1e-6) << crop.toString().toStdString();
        EXPECT_NEAR(cropped.top, 0.1, 1e-6);
        EXPECT_NEAR(cropped.right, 0.9, 1e-6);
        EXPECT_NEAR(cropped.bottom, 0.9, 1e-6);
        if (QLatin1String(name) == QLatin1String("b.jpg")) {
            EXPECT_TRUE(values.hasCaptureOffset);
            EXPECT_EQ(values.captureOffset, 2 * 3600);
            EXPECT_EQ(shown(values.captureTime, values).toStdString(), kOffsetClock);
            EXPECT_FALSE(values.editedCaptureTime.isValid());
        } else {
            EXPECT_FALSE(values.hasCaptureOffset);
            EXPECT_EQ(shown(values.captureTime, values).toStdString(), kCameraClock);
            EXPECT_EQ(shown(values.editedCaptureTime, values).toStdString(), kUserClock);
        }
    }
}

} // namespace
