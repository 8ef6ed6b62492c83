// Reading what the catalog keeps of 1,000 JPEGs, 1,000 16-bit TIFFs and
// 1,000 DNGs (16-bit TIFFs with DNG's version tags and a raw's camera
// model, named .dng) into their items, beside two references in the same run: bare Exiv2 reads of the
// same files (open and readMetadata, the least any read needs) and one
// `exiftool -fast` over the folder. The files are made by ImageMagick and
// given their metadata through Exiv2 once, before the timing.
#include "BFXmpPathInfo.h"
#include "ImageMediaItem.h"
#include "MetaDataIO.h"
#include "XMPLibInitContainer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kFiles = 1000;

struct Files
{
    QTemporaryDir dir;
    QStringList jpegs;
    QStringList tiffs;
    QStringList dngs;
};

QString makeOne(const QString& folder, const char* suffix)
{
    // A DNG starts as a TIFF; its tags are added with the rest.
    const bool dng = qstrcmp(suffix, "dng") == 0;
    const QString made = folder + QStringLiteral("/seed.") + QLatin1String(dng ? "dng.tif" : suffix);
    QProcess::execute(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("64x48"),
                                                  QStringLiteral("gradient:orange-blue"), QStringLiteral("-depth"),
                                                  QStringLiteral("16"), made});
    if (!dng)
        return made;
    const QString path = folder + QStringLiteral("/seed.dng");
    QFile::rename(made, path);
    return path;
}

QStringList copiesWithMetadata(const QString& seed, const QString& folder, const char* suffix)
{
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = QStringLiteral("%1/%2-%3.%4").arg(folder, QLatin1String(suffix)).arg(i).arg(QLatin1String(suffix));
        QFile::copy(seed, path);
        try {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            Exiv2::ExifData& exif = image->exifData();
            exif["Exif.Image.Make"] = "NIKON CORPORATION";
            exif["Exif.Image.Model"] = "NIKON D850";
            exif["Exif.Image.Orientation"] = uint16_t(1 + i % 8);
            exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
            exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
            exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
            exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
            exif["Exif.Photo.LensSpecification"] = "24/1 70/1 28/10 28/10";
            if (qstrcmp(suffix, "dng") == 0) {
                Exiv2::DataValue version(Exiv2::unsignedByte);
                version.read("1 4 0 0");
                exif.add(Exiv2::ExifKey("Exif.Image.DNGVersion"), &version);
                Exiv2::DataValue backward(Exiv2::unsignedByte);
                backward.read("1 1 0 0");
                exif.add(Exiv2::ExifKey("Exif.Image.DNGBackwardVersion"), &backward);
                exif["Exif.Image.UniqueCameraModel"] = "Nikon D850";
            }
            image->xmpData()["Xmp.xmp.Rating"] = std::to_string(i % 6);
            image->xmpData()["Xmp.dc.title"] = "lang=x-default A title";
            image->writeMetadata();
        } catch (const Exiv2::AnyError&) {
        }
        paths << path;
    }
    return paths;
}

Files& files()
{
    static Files* made = [] {
        auto* f = new Files;
        const QString folder = f->dir.path();
        f->jpegs = copiesWithMetadata(makeOne(folder, "jpg"), folder, "jpg");
        f->tiffs = copiesWithMetadata(makeOne(folder, "tif"), folder, "tif");
        f->dngs = copiesWithMetadata(makeOne(folder, "dng"), folder, "dng");
        return f;
    }();
    return *made;
}

const QStringList& filesOf(int kind)
{
    return kind == 0 ? files().jpegs : kind == 1 ? files().tiffs : files().dngs;
}

// Bytes the process has read through read() and its kin, from the page cache
// or the disk alike: what a read costs on a card, where the disk is the limit.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

void BM_PushMetaData(benchmark::State& state)
{
    const QStringList& paths = filesOf(int(state.range(0)));
    MetaDataIO reader;
    const qint64 before = bytesRead();
    std::vector<MediaItemPtr> items;
    items.reserve(size_t(paths.size()));
    for (auto _ : state) {
        // The items are made and freed outside the timing, as the scanner
        // makes them before its read: a random id each costs a system call
        // that bare Exiv2's reads do not make.
        state.PauseTiming();
        items.clear();
        for (const QString& path : paths) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
            item->setFilePath(FilePathString(path));
            items.push_back(item);
        }
        state.ResumeTiming();
        for (const MediaItemPtr& item : items)
            benchmark::DoNotOptimize(reader.PushMetaData(item));
    }
    items.clear();
    state.SetItemsProcessed(state.iterations() * paths.size());
    // Beside the file's own size, below.
    state.counters["read_kB_per_file"] = double(bytesRead() - before) / 1024.0 / double(state.iterations() * paths.size());
    state.counters["file_kB"] = double(QFileInfo(paths.first()).size()) / 1024.0;
}

void BM_ReferenceBareExiv2(benchmark::State& state)
{
    const QStringList& paths = filesOf(int(state.range(0)));
    for (auto _ : state) {
        for (const QString& path : paths) {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            benchmark::DoNotOptimize(image->exifData().count());
        }
    }
    state.SetItemsProcessed(state.iterations() * paths.size());
}

void BM_ReferenceExiftoolFast(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty()) {
        state.SkipWithError("exiftool is not installed");
        return;
    }
    const QStringList& paths = filesOf(int(state.range(0)));
    QStringList arguments = {QStringLiteral("-fast"), QStringLiteral("-q"), QStringLiteral("-j")};
    arguments << paths;
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("exiftool"), arguments);
        process.waitForFinished(-1);
        benchmark::DoNotOptimize(process.readAllStandardOutput().size());
    }
    state.SetItemsProcessed(state.iterations() * paths.size());
}

// 0: JPEG, 1: TIFF, 2: DNG. Wall time: exiftool works in a process of its own.
BENCHMARK(BM_PushMetaData)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceBareExiv2)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceExiftoolFast)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    XMPLibInitContainer xmp;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
