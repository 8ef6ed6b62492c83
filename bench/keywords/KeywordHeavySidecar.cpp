// Reading one photograph whose sidecar holds 1,000 or 10,000 flat keywords
// (dc:subject) into its item, the keywords registered in the catalog's tree
// (goal for 10,000: below 1 s), beside a reference in the same run: a bare
// Exiv2 read of the same sidecar with every keyword's text taken out, the
// least any read needs. Each read starts from an empty keyword tree, as the
// first scan of a catalog does, with a client of the tree listening.
#include "ImageMediaItem.h"
#include "MetaDataIO.h"
#include "VirtualPathsPool.h"
#include "VirtualPathsPoolPrivate.h"
#include "XMPLibInitContainer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <benchmark/benchmark.h>

namespace {

// A photograph made by ImageMagick with a sidecar of `count` keywords.
QString photographWithKeywords(const QTemporaryDir& dir, int count)
{
    const QString photo = dir.filePath(QStringLiteral("photo%1.jpg").arg(count));
    QProcess::execute(QStringLiteral("convert"),
                      {QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("plasma:"), photo});
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += QStringLiteral("<rdf:li>Keyword %1</rdf:li>").arg(i).toUtf8();
    QFile sidecar(photo + QStringLiteral(".xmp"));
    if (sidecar.open(QIODevice::WriteOnly)) {
        sidecar.write("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:subject><rdf:Bag>");
        sidecar.write(items);
        sidecar.write("</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>");
    }
    return photo;
}

const QString& photograph(int count)
{
    static QTemporaryDir dir;
    static QHash<int, QString> made;
    if (!made.contains(count))
        made.insert(count, photographWithKeywords(dir, count));
    return made[count];
}

void BM_PhotographWithKeywordsRead(benchmark::State& state)
{
    const QString& photo = photograph(int(state.range(0)));
    MetaDataIO reader;
    VirtualPathsPool client;
    int keywords = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VirtualPathsPoolPrivate::reset();
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
        item->setFilePath(FilePathString(photo));
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.PushMetaData(item));
        // The client hears of every new keyword on its own thread.
        QCoreApplication::processEvents();
        keywords = item->virtualPaths().keywords().size();
    }
    state.counters["keywords"] = keywords;
}

void BM_ReferenceBareExiv2SidecarRead(benchmark::State& state)
{
    const QString sidecar = photograph(int(state.range(0))) + QStringLiteral(".xmp");
    int keywords = 0;
    for (auto _ : state) {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(sidecar).toStdString());
        image->readMetadata();
        const Exiv2::XmpData& xmp = image->xmpData();
        const auto subject = xmp.findKey(Exiv2::XmpKey("Xmp.dc.subject"));
        QStringList texts;
        if (subject != xmp.end()) {
            for (long i = 0; i < subject->count(); ++i)
                texts << QString::fromStdString(subject->toString(i));
        }
        keywords = texts.size();
        benchmark::DoNotOptimize(texts);
    }
    state.counters["keywords"] = keywords;
}

BENCHMARK(BM_PhotographWithKeywordsRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceBareExiv2SidecarRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    XMPLibInitContainer xmp;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
