// Opening files whose XMP would hold Exiv2 for seconds, through the
// program's reader, which counts each packet first and leaves out what is
// over a bound (goal: each answered within 0.2 s, the file's Exif still
// read), beside a reference in the same run: Exiv2 reading the same file
// unchecked. Images carry the packet as exiftool writes it; a plain TIFF
// with 2,500 keywords and a photo-sized PNG show what the count costs files
// within the bounds. A refused JPEG with 512 MB after its end shows the
// memory its opening holds (heldMB), beside the same file read into memory
// whole and masked there. A PNG's compressed raw profile padded by 130 MB
// shows the memory its inflating takes (peakMB).
#include "MappedImageFile.h"
#include "MetaDataIO.h"
#include "XMPLibInitContainer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "XmpPacketText.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include <zlib.h>

#include <unistd.h>

namespace {

const QByteArray& kHead = XmpPacketText::head;
const QByteArray& kTail = XmpPacketText::tail;

using XmpPacketText::keywords;

using XmpPacketText::distinctNames;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An image made by ImageMagick with the packet written raw by exiftool.
QString image(const QString& name, const QByteArray& packet)
{
    const QString path = folder().filePath(name);
    const QString packetPath = path + ".packet";
    if (!write(packetPath, packet) || !run("convert", { "-size", "64x48", "xc:gray", path }) ||
        !run("exiftool", { "-q", "-q", "-overwrite_original", "-Artist=Someone", "-xmp<=" + packetPath, path })) {
        std::fprintf(stderr, "%s could not be made (convert and exiftool are needed)\n", qPrintable(name));
        return QString();
    }
    return path;
}

// A photo-sized PNG of noise, its pixels in thousands of chunks.
QString largePng()
{
    const QString path = folder().filePath("large.png");
    if (!run("convert", { "-size", "4000x3000", "xc:gray", "+noise", "Random", path }) ||
        !run("exiftool", { "-q", "-q", "-overwrite_original", "-XMP-dc:Title=Harbour", path }))
        return QString();
    return path;
}

// ImageMagick's JPEG with a segment of 5,001 names before its own, and
// 512 MB of zeros (a sparse file) after its end.
QString largeRefusedJpeg()
{
    const QString path = image("large-names.jpg", keywords(10));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadWrite))
        return QString();
    const QByteArray names = distinctNames(5001);
    const QByteArray signature("http://ns.adobe.com/xap/1.0/", 29);
    const int length = 2 + signature.size() + names.size();
    const QByteArray segment =
        QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + signature + names;
    const QByteArray bytes = file.readAll().insert(2, segment);
    if (!file.seek(0) || file.write(bytes) != bytes.size() || !file.resize(bytes.size() + (qint64(512) << 20)))
        return QString();
    return path;
}

qint64 residentBytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The peak resident size since the last resetPeak().
void resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 peakBytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// ImageMagick's PNG with a compressed raw profile of 10 keywords padded
// with 130 MB of line ends.
QString paddedRawProfilePng()
{
    const QString path = folder().filePath("padded.png");
    if (!run("convert", { "-size", "64x48", "xc:gray", path }))
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return QString();
    const QByteArray packet = keywords(10);
    QByteArray text = "\nxmp\n" + QByteArray::number(packet.size()).rightJustified(8, ' ') + "\n";
    const QByteArray hex = packet.toHex();
    for (int at = 0; at < hex.size(); at += 72)
        text += hex.mid(at, 72) + "\n";
    text += QByteArray(130 << 20, '\n');
    const QByteArray chunk = QByteArray("zTXtRaw profile type xmp") + '\0' + '\0' + qCompress(text, 9).mid(4);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size())));
    QByteArray bytes = file.readAll();
    QByteArray framed(4, '\0');
    qToBigEndian(quint32(chunk.size() - 4), framed.data());
    QByteArray crcBytes(4, '\0');
    qToBigEndian(crc, crcBytes.data());
    bytes.insert(8 + 25, framed + chunk + crcBytes);
    if (!file.seek(0) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QString sidecar(const QString& name, const QByteArray& packet)
{
    const QString path = folder().filePath(name);
    return write(path, packet) ? path : QString();
}

void BM_Reader(benchmark::State& state, const QString& path)
{
    if (path.isEmpty()) {
        state.SkipWithError("no file");
        return;
    }
    long xmp = 0;
    long exif = 0;
    qint64 held = 0;
    qint64 peak = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        resetPeak();
        const MetaDataIO::ImagePtr opened = MetaDataIO::OpenExiv(path);
        held = qMax(held, residentBytes() - before);
        peak = qMax(peak, peakBytes() - before);
        xmp = opened ? opened->xmpData().count() : -1;
        exif = opened ? opened->exifData().count() : -1;
        benchmark::DoNotOptimize(xmp);
    }
    state.counters["xmp"] = double(xmp);
    state.counters["exif"] = double(exif);
    state.counters["heldMB"] = double(held) / (1 << 20);
    state.counters["peakMB"] = double(peak) / (1 << 20);
}

void BM_ReferenceUncheckedExiv2Read(benchmark::State& state, const QString& path)
{
    if (path.isEmpty()) {
        state.SkipWithError("no file");
        return;
    }
    const std::string name = QFile::encodeName(path).toStdString();
    long xmp = 0;
    qint64 peak = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        resetPeak();
        try {
            auto opened = Exiv2::ImageFactory::open(name);
            opened->readMetadata();
            xmp = opened->xmpData().count();
        } catch (const Exiv2::AnyError&) {
            // Exiv2 gives up on the whole file.
            xmp = -1;
        }
        peak = qMax(peak, peakBytes() - before);
        benchmark::DoNotOptimize(xmp);
    }
    state.counters["xmp"] = double(xmp);
    state.counters["peakMB"] = double(peak) / (1 << 20);
}

// As the catalog's scan reads a file: mapped, then opened from memory.
void BM_ReaderFromMemory(benchmark::State& state, const QString& path)
{
    long xmp = 0;
    qint64 held = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        const MappedImageFile mapped(path);
        const MetaDataIO::ImagePtr opened =
            mapped.isMapped() ? OpenExivFromMemory(mapped.data(), long(mapped.size()), path) : nullptr;
        held = qMax(held, residentBytes() - before);
        xmp = opened ? opened->xmpData().count() : -1;
        benchmark::DoNotOptimize(xmp);
    }
    state.counters["xmp"] = double(xmp);
    state.counters["heldMB"] = double(held) / (1 << 20);
}

// The file read into memory whole, its refused segment masked there, and
// Exiv2 given a copy.
void BM_ReferenceMaskedCopy(benchmark::State& state, const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no file");
        return;
    }
    long xmp = 0;
    qint64 held = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        file.seek(0);
        QByteArray bytes = file.readAll();
        bytes[6] = 'x';
        Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo);
        io->write(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
        bytes.clear();
        auto opened = Exiv2::ImageFactory::open(io);
        opened->readMetadata();
        held = qMax(held, residentBytes() - before);
        xmp = opened->xmpData().count();
        benchmark::DoNotOptimize(xmp);
    }
    state.counters["xmp"] = double(xmp);
    state.counters["heldMB"] = double(held) / (1 << 20);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    XMPLibInitContainer xmp;
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    const QByteArray many = keywords(1500000);
    const QList<QPair<QString, QString>> files = {
        { "tiff-1.5M-keywords", image("keywords.tif", many) },
        { "png-1.5M-keywords", image("keywords.png", many) },
        { "psd-1.5M-keywords", image("keywords.psd", many) },
        { "webp-1.5M-keywords", image("keywords.webp", many) },
        { "jp2-1.5M-keywords", image("keywords.jp2", many) },
        { "jpeg-5001-names", image("names.jpg", distinctNames(5001)) },
        { "tiff-2500-keywords", image("plain.tif", keywords(2500)) },
        { "png-raw-profile-130MB-padded", paddedRawProfilePng() },
        { "png-12MP-plain", largePng() },
        { "sidecar-60MB-text",
          sidecar("text.jpg.xmp", kHead + "<my:a>" + QByteArray(60 << 20, 'x') + "</my:a>" + kTail) },
        { "sidecar-16MB-text",
          sidecar("bound.jpg.xmp", kHead + "<my:a>" + QByteArray(16 << 20, 'x') + "</my:a>" + kTail) },
        { "sidecar-10M-references",
          sidecar("refs.jpg.xmp", kHead + "<my:a>" + QByteArray("&#65;").repeated(10000000) + "</my:a>" + kTail) },
        { "sidecar-2M-references",
          sidecar("bound-refs.jpg.xmp", kHead + "<my:a>" + QByteArray("&#65;").repeated(2000000) + "</my:a>" + kTail) },
    };
    // Ours and the reference one after the other for each file.
    for (const auto& file : files) {
        benchmark::RegisterBenchmark(("Reader/" + file.first).toUtf8().constData(), BM_Reader, file.second)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Reference/" + file.first).toUtf8().constData(), BM_ReferenceUncheckedExiv2Read,
                                     file.second)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    const QString large = largeRefusedJpeg();
    benchmark::RegisterBenchmark("Reader/jpeg-5001-names-512MB", BM_Reader, large)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ReaderFromMemory/jpeg-5001-names-512MB", BM_ReaderFromMemory, large)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Reference/jpeg-5001-names-512MB-copied", BM_ReferenceMaskedCopy, large)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
