// Batch mode as a user runs it: the whole program renders four 24-megapixel
// JPEGs with one preset (+1 EV) into JPEG files, beside ImageMagick doubling
// the same files' values and writing JPEGs, in the same run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

constexpr int kImages = 4;

struct Inputs
{
    QTemporaryDir root;
    bool ready = false;

    Inputs()
    {
        const QDir base(root.path());
        base.mkpath("in");
        base.mkpath("presets");
        for (int i = 0; i < kImages; ++i) {
            if (QProcess::execute("convert", {"-size", "6000x4000", "plasma:fractal", "-seed", QString::number(i),
                                              "-quality", "92", base.filePath(QStringLiteral("in/img%1.jpg").arg(i))})
                != 0)
                return;
        }
        QFile preset(base.filePath("presets/plus1.r1o"));
        if (!preset.open(QIODevice::WriteOnly))
            return;
        preset.write("[{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},"
                     "{\"layer0\": [[], {\"CFex\": 1.0, \"SEna\": \"Plus\", \"SEca\": \"Bench\"}]}]");
        ready = true;
    }
};

Inputs& inputs()
{
    static Inputs instance;
    return instance;
}

QString freshOutput(const char* name)
{
    QDir out(QDir(inputs().root.path()).filePath(name));
    out.removeRecursively();
    QDir().mkpath(out.path());
    return out.path();
}

void BM_BatchModeWholeProgram(benchmark::State& state)
{
#ifdef LV_LUMIVANE_PROGRAM
    if (!inputs().ready) {
        state.SkipWithError("convert could not make the inputs");
        return;
    }
    const QDir base(inputs().root.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", base.filePath("home"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (auto _ : state) {
        const QString out = freshOutput("out");
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(LV_LUMIVANE_PROGRAM,
                      {"-no-ui", QStringLiteral("-bulk=%1-=-%2-=-%3-=-jpg")
                                     .arg(base.filePath("in"), base.filePath("presets"), out)});
        if (!process.waitForFinished(600000) || process.exitCode() != 0
            || QDir(out).entryList(QDir::Files).size() != kImages)
            state.SkipWithError("the batch did not write every file");
    }
    state.counters["images"] = kImages;
#else
    state.SkipWithError("the main program is not part of this build");
#endif
}

void BM_ImageMagickReference(benchmark::State& state)
{
    if (!inputs().ready) {
        state.SkipWithError("convert could not make the inputs");
        return;
    }
    const QDir base(inputs().root.path());
    for (auto _ : state) {
        const QDir out(freshOutput("reference"));
        for (int i = 0; i < kImages; ++i) {
            const QString name = QStringLiteral("img%1.jpg").arg(i);
            QProcess::execute("convert", {base.filePath("in/" + name), "-evaluate", "multiply", "2", "-quality",
                                          "100", out.filePath(name)});
        }
    }
    state.counters["images"] = kImages;
}

} // namespace

BENCHMARK(BM_BatchModeWholeProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImageMagickReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
