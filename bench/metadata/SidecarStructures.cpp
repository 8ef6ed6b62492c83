// Opening a sidecar of many structures in a list (face regions of two
// fields), of many plain keywords or of heavy brush work (masks of seven
// settings and a list of dabs each) through the program's reader, which
// counts the packet first and refuses what would hold it for seconds (goal:
// every sidecar answered within 1 s, brush work of 100,000 dabs read),
// beside a reference in the same run: Exiv2 reading the same sidecar
// unchecked.
#include "BrushWorkSidecar.h"
#include "MetaDataIO.h"
#include "XMPLibInitContainer.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QMap>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <benchmark/benchmark.h>

namespace {

enum Kind
{
    Regions,
    Keywords,
    MasksOf30Dabs,
    MasksOf100Dabs,
};

QByteArray packet(Kind kind, int count)
{
    if (kind == MasksOf30Dabs || kind == MasksOf100Dabs)
        return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\">" +
               brushWorkProperty(count, kind == MasksOf30Dabs ? 30 : 100) + "</rdf:Description></rdf:RDF></x:xmpmeta>";
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += kind == Regions ? "<rdf:li rdf:parseType=\"Resource\"><my:name>p" + QByteArray::number(i) +
                                       "</my:name><my:type>Face</my:type></rdf:li>"
                                 : "<rdf:li>keyword " + QByteArray::number(i) + "</rdf:li>";
    const QByteArray list = kind == Regions ? "<my:regions><rdf:Bag>" + items + "</rdf:Bag></my:regions>"
                                            : "<dc:subject><rdf:Bag>" + items + "</rdf:Bag></dc:subject>";
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:my=\"http://example.com/my/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
           list + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

const QString& sidecar(Kind kind, int count)
{
    static QTemporaryDir dir;
    static QMap<QPair<int, int>, QString> made;
    const QPair<int, int> key(kind, count);
    if (!made.contains(key)) {
        const QString path = dir.filePath(QStringLiteral("photo-%1-%2.jpg.xmp").arg(kind).arg(count));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(packet(kind, count));
        made.insert(key, path);
    }
    return made[key];
}

void BM_SidecarOpenedByTheReader(benchmark::State& state, Kind kind, int count)
{
    const QString& path = sidecar(kind, count);
    bool opened = false;
    for (auto _ : state) {
        const MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(path);
        opened = bool(image);
        benchmark::DoNotOptimize(opened);
    }
    state.counters["opened"] = opened;
}

void BM_ReferenceUncheckedExiv2Read(benchmark::State& state, Kind kind, int count)
{
    const std::string path = QFile::encodeName(sidecar(kind, count)).toStdString();
    long entries = 0;
    for (auto _ : state) {
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        entries = image->xmpData().count();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    XMPLibInitContainer xmp;
    Exiv2::XmpProperties::registerNs("http://example.com/my/", "my");
    // Ours and the reference one after the other at each size.
    // The largest accepted: 16,600 regions of three entries, 399,000 keywords.
    const QList<QPair<Kind, int>> sizes = {
        { Regions, 1000 },        { Regions, 16600 },        { Regions, 20000 },         { Regions, 80000 },
        { Keywords, 10000 },      { Keywords, 399000 },      { Keywords, 500000 },       { MasksOf30Dabs, 3000 },
        { MasksOf100Dabs, 1000 }, { MasksOf100Dabs, 2000 },
    };
    const char* const kinds[] = { "regions", "keywords", "masks-of-30-dabs", "masks-of-100-dabs" };
    for (const auto& size : sizes) {
        const char* kind = kinds[size.first];
        benchmark::RegisterBenchmark(QStringLiteral("Reader/%1/%2").arg(kind).arg(size.second).toUtf8().constData(),
                                     BM_SidecarOpenedByTheReader, size.first, size.second)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(QStringLiteral("Reference/%1/%2").arg(kind).arg(size.second).toUtf8().constData(),
                                     BM_ReferenceUncheckedExiv2Read, size.first, size.second)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
