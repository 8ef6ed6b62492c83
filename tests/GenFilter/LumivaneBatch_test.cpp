// Batch mode of the built main program, end to end: images made by
// ImageMagick and exiftool and a small DNG go through "-bulk=" with presets
// on disk, and the written files are checked with ImageMagick and exiftool.

#include "CameraProfileFiles.h"
#include "ChildProgram.h"
#include "ExternalTools.h"
#include "OtherUsersLinks.h"
#include "RawTestFiles.h"
#include "RepeatedReasons.h"
#include "SanitizerTiming.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// A preset that sets only the exposure, with its name and category.
QByteArray presetText(double exposure, const QString& name)
{
    return QStringLiteral("[\n{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},\n"
                          "{\"layer0\": [[], {\"CFex\": %1, \"SEna\": \"%2\", \"SEca\": \"Tests\"}]}\n]\n")
        .arg(exposure)
        .arg(name)
        .toUtf8();
}

struct Facts
{
    int width = 0;
    int height = 0;
    int depth = 0;
    double linearMean = -1;
};

// Size, bit depth and mean linear value of the first image of a file, as
// ImageMagick reads it.
Facts factsOf(const QString& path)
{
    QByteArray output;
    Facts facts;
    if (!ExternalTools::run("convert", {path + "[0]", "-colorspace", "RGB", "-format", "%w %h %z %[fx:mean]", "info:"},
                            &output))
        return facts;
    const QList<QByteArray> parts = output.trimmed().split(' ');
    if (parts.size() == 4) {
        facts.width = parts[0].toInt();
        facts.height = parts[1].toInt();
        facts.depth = parts[2].toInt();
        facts.linearMean = parts[3].toDouble();
    }
    return facts;
}

// The peak signal-to-noise ratio of b against a, in dB, as ImageMagick's
// compare measures it; infinity for equal images, -1 when it cannot say.
double psnr(const QString& a, const QString& b)
{
    QProcess compare;
    compare.start("compare", {"-metric", "PSNR", a, b, "null:"});
    if (!compare.waitForFinished(60000))
        return -1;
    // compare ends with 1 when the images differ and writes the figure to stderr.
    const QString text = QString::fromLatin1(compare.readAllStandardError()).trimmed();
    if (text == "inf")
        return INFINITY;
    bool ok = false;
    const double value = text.section(' ', 0, 0).toDouble(&ok);
    return ok ? value : -1;
}

// The root mean square difference of the grey versions of two images, 0..1,
// as ImageMagick's compare measures it; -1 when it cannot say.
double greyRmse(const QString& a, const QString& b, const QDir& scratch)
{
    const QString greyA = scratch.filePath("a.pgm");
    const QString greyB = scratch.filePath("b.pgm");
    if (!ExternalTools::run("convert", {a, "-colorspace", "Gray", greyA}) ||
        !ExternalTools::run("convert", {b, "-colorspace", "Gray", greyB}))
        return -1;
    QProcess compare;
    compare.start("compare", {"-metric", "RMSE", greyA, greyB, "null:"});
    if (!compare.waitForFinished(60000))
        return -1;
    // "979.5 (0.0149)": the figure in parentheses is the normalised one.
    const QString text = QString::fromLatin1(compare.readAllStandardError());
    bool ok = false;
    const double value = text.section('(', 1).section(')', 0, 0).toDouble(&ok);
    QFile::remove(greyA);
    QFile::remove(greyB);
    return ok ? value : -1;
}

// The tags of a file as exiftool reads them, by their plain names.
QJsonObject exiftoolTags(const QString& path)
{
    QByteArray output;
    if (!ExternalTools::run("exiftool", {"-j", "-n", path}, &output))
        return QJsonObject();
    const QJsonArray rows = QJsonDocument::fromJson(output).array();
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

// Whether ImageMagick reads the whole file as an image.
bool isCompleteImage(const QString& path)
{
    QProcess identify;
    identify.start("identify", {"-regard-warnings", path});
    return identify.waitForFinished(60000) && identify.exitStatus() == QProcess::NormalExit &&
           identify.exitCode() == 0;
}

// A sidecar of other programs' form holding a rating and flat keywords.
void writeSidecar(const QString& path, int rating, int keywords = 0, const QString& prefix = QString())
{
    QByteArray items;
    for (int i = 0; i < keywords; ++i)
        items += QStringLiteral("<rdf:li>%1%2</rdf:li>").arg(prefix).arg(i).toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
               "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
               "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmp:Rating=\"");
    file.write(QByteArray::number(rating));
    file.write("\">");
    if (keywords > 0)
        file.write("<dc:subject><rdf:Bag>" + items + "</rdf:Bag></dc:subject>");
    file.write("</rdf:Description></rdf:RDF></x:xmpmeta>");
}

// Every entry below folder, hidden ones and folders too, by its path
// relative to folder, sorted.
QStringList treeOf(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

class LumivaneBatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = ChildProgram::lumivane();
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "main program not built: " << program.toStdString();
        if (!ExternalTools::present("convert") || !ExternalTools::present("exiftool"))
            GTEST_SKIP() << "ImageMagick's convert and exiftool are needed";
        process.setProcessEnvironment(ChildProgram::environmentIn(root.path()));
        QFile log(root.filePath("lumivane.log"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        ASSERT_TRUE(base().mkpath("in") && base().mkpath("presets"));
    }

    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    }

    QDir base() const { return QDir(root.path()); }
    QString in(const QString& name = QString()) const { return base().filePath("in/" + name); }

    void addPreset(const QString& file, double exposure, const QString& name)
    {
        QFile preset(base().filePath("presets/" + file));
        ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
        preset.write(presetText(exposure, name));
    }

    void makeImage(const QStringList& arguments)
    {
        ASSERT_TRUE(ExternalTools::run("convert", arguments)) << arguments.join(' ').toStdString();
    }

    QString bulk(const QString& input, const QString& output, const QString& format,
                 const QString& presets = QString()) const
    {
        return QStringLiteral("-bulk=%1-=-%2-=-%3-=-%4")
            .arg(input, presets.isEmpty() ? base().filePath("presets") : presets, output, format);
    }

    // Starts a batch of the input folder into `output` and returns once it
    // reads its input.
    void startReading(const QString& output)
    {
        process.start(program, {"-no-ui", bulk(in(), output, "jpg")});
        ASSERT_TRUE(process.waitForStarted());
        QDeadlineTimer reading(60000);
        while (!log().contains("Batch: reading") && !reading.hasExpired() && process.state() == QProcess::Running)
            QThread::msleep(10);
        ASSERT_TRUE(log().contains("Batch: reading")) << log().toStdString();
    }

    // Runs one batch; false when the program did not end in time.
    bool runBatch(const QString& input, const QString& output, const QString& format,
                  const QString& presets = QString())
    {
        process.start(program, {"-no-ui", bulk(input, output, format, presets)});
        return process.waitForFinished(120000);
    }

    // A photograph-like picture: smooth structure with some fine detail.
    void makePhoto(const QString& path, const QString& size, int seed)
    {
        makeImage({"-size", size, "-seed", QString::number(seed), "plasma:fractal", "-blur", "0x1", "-depth", "8",
                   path});
    }

    QString log() const
    {
        QFile file(base().filePath("lumivane.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString error() { return QString::fromLocal8Bit(process.readAllStandardError()); }

    QStringList written(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    // Hidden files too: the temporaries of writers.
    QStringList everything(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QTemporaryDir root;
    QString program;
    QProcess process;
};

} // namespace

TEST_F(LumivaneBatch, EveryImageWithEveryPresetInEachFormat)
{
    makeImage({"-size", "300x200", "gradient:gray10-gray35", in("dark.jpg")});
    makeImage({"-size", "240x160", "-depth", "16", "gradient:#400000-#000040", in("deep.tif")});
    RawTestFiles::RawFileSpec raw;
    raw.width = 128;
    raw.height = 96;
    ASSERT_TRUE(RawTestFiles::writeRawFile(in("sensor.dng"), raw));
    addPreset("brighter.r1o", 1.0, "Brighter");
    addPreset("same.r1o", 0.0, "Same");
    const QMap<QString, QSize> sizes{{"dark", {300, 200}}, {"deep", {240, 160}}, {"sensor", {128, 96}}};

    // JPEG is 8 bits and PSD 16, a JPEG source's 8 bits widened; a TIFF
    // keeps its source's depth, so a raw and a 16-bit TIFF give 16 bits and
    // a JPEG 8.
    struct Case
    {
        QString format;
        QMap<QString, int> depth;
    };
    const QMap<QString, int> eight{{"dark", 8}, {"deep", 8}, {"sensor", 8}};
    const QMap<QString, int> asTheSource{{"dark", 8}, {"deep", 16}, {"sensor", 16}};
    const QMap<QString, int> sixteen{{"dark", 16}, {"deep", 16}, {"sensor", 16}};
    for (const Case& c : {Case{"jpg", eight}, Case{"tif", asTheSource}, Case{"psd", sixteen}}) {
        SCOPED_TRACE(c.format.toStdString());
        const QString out = base().filePath("out-" + c.format);
        ASSERT_TRUE(runBatch(in(), out, c.format));
        EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
        const QStringList files = written(out);
        ASSERT_EQ(files.size(), 6) << files.join(", ").toStdString();

        // Each output: "<image> - Tests__<preset>.r1o <n>.<format>", n running 1 to 6.
        QSet<int> numbers;
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString());
            const QString image = name.section(" - ", 0, 0);
            ASSERT_TRUE(sizes.contains(image));
            EXPECT_TRUE(name.endsWith("." + c.format));
            numbers.insert(name.section(' ', -1).section('.', 0, 0).toInt());
            const Facts facts = factsOf(QDir(out).filePath(name));
            EXPECT_EQ(QSize(facts.width, facts.height), sizes.value(image));
            EXPECT_EQ(facts.depth, c.depth.value(image));
        }
        EXPECT_EQ(numbers, (QSet<int>{1, 2, 3, 4, 5, 6}));

        // One stop more light at least doubles the linear values; the basic
        // panel's tone shaping lifts dark tones by up to about three times.
        for (const QString& image : {QString("dark"), QString("deep")}) {
            const QStringList brighter = QDir(out).entryList({image + " - Tests__Brighter*"}, QDir::Files);
            const QStringList same = QDir(out).entryList({image + " - Tests__Same*"}, QDir::Files);
            ASSERT_EQ(brighter.size(), 1);
            ASSERT_EQ(same.size(), 1);
            const double ratio = factsOf(QDir(out).filePath(brighter[0])).linearMean
                / factsOf(QDir(out).filePath(same[0])).linearMean;
            EXPECT_GT(ratio, 1.8) << image.toStdString();
            EXPECT_LT(ratio, 3.5) << image.toStdString();
        }
    }
    const QString text = log();
    EXPECT_EQ(text.count("Time Taken ^^"), 18);
    EXPECT_EQ(text.count("Batch: 6 files written, 0 skipped, 0 failed"), 3);
    // Nothing was written beside the originals.
    EXPECT_EQ(treeOf(in()), (QStringList{"dark.jpg", "deep.tif", "sensor.dng"}));
}

// A preset laying a texture over the picture names the texture by its plain
// file name: a batch, which opens no editing window, finds it in the user's
// textures folder all the same, and the outputs show it.
TEST_F(LumivaneBatch, APresetsTextureNamedByItsFileNameIsLaidOverTheOutput)
{
    makeImage({"-size", "120x80", "xc:gray50", in("grey.png")});
    const QString textures = ChildProgram::productDataFolder(root.path()) + "/Textures/";
    ASSERT_TRUE(QDir().mkpath(textures));
    makeImage({"-size", "120x80", "pattern:checkerboard", "-auto-level", "-type", "TrueColor", "PNG24:" + textures + "checks.png"});
    struct Layer
    {
        const char* name;
        QString file;
    };
    // A layer of normal blending at full opacity, over the whole picture.
    const QString fields = QStringLiteral("*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0");
    for (const Layer& layer : {Layer{"Plain", QString()}, Layer{"Checks", "checks.png"}, Layer{"Missing", "none.png"}}) {
        QFile preset(base().filePath(QStringLiteral("presets/%1.r1o").arg(QLatin1String(layer.name))));
        ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
        const QString texture = layer.file.isEmpty() ? QString()
                                                     : QStringLiteral(", \"TXen\": true, \"TLLy\": \"%1%2\"").arg(layer.file, fields);
        preset.write(QStringLiteral("[\n{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},\n"
                                    "{\"layer0\": [[], {\"SEna\": \"%1\", \"SEca\": \"Tests\"%2}]}\n]\n")
                         .arg(QLatin1String(layer.name), texture)
                         .toUtf8());
    }
    const QString out = base().filePath("out");
    ASSERT_TRUE(runBatch(in(), out, "tif"));
    EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
    auto output = [&](const char* name) {
        const QStringList files = QDir(out).entryList({QStringLiteral("grey - Tests__%1.r1o *").arg(QLatin1String(name))});
        return files.size() == 1 ? QDir(out).filePath(files[0]) : QString();
    };
    ASSERT_FALSE(output("Plain").isEmpty()) << written(out).join(", ").toStdString();
    ASSERT_FALSE(output("Checks").isEmpty());
    ASSERT_FALSE(output("Missing").isEmpty());
    // The checkerboard's black and white squares against an even grey.
    EXPECT_GT(greyRmse(output("Plain"), output("Checks"), base()), 0.25) << log().toStdString();
    // A texture found in no folder leaves the picture as it is.
    EXPECT_LT(greyRmse(output("Plain"), output("Missing"), base()), 0.01);
}

// Images with several edits in one run, among them edits that hand the
// decoded image on unchanged (manual noise reduction, lens corrections all
// off): no render leaves anything behind that changes the next one. Each
// output is byte for byte the one of a run with that preset alone, in
// whichever order the presets come.
TEST_F(LumivaneBatch, EachPresetOfAnImageComesOutAsInARunOfItsOwn)
{
    makeImage({"-size", "640x480", "-depth", "16", "gradient:#400000-#000040", in("deep.tif")});
    RawTestFiles::RawFileSpec raw;
    raw.width = 800;
    raw.height = 600;
    ASSERT_TRUE(RawTestFiles::writeRawFile(in("sensor.dng"), raw));
    struct Preset
    {
        const char* name;
        const char* edit;
    };
    const Preset presets[] = {
        {"NR", R"("CFds": 60, "CFdd": 40, "CFdc": 50)"},
        {"Lens", R"("LCep": 3, "LMdb": 30, "LCev": 3, "LMvc": 60)"},
        {"Off", R"("LCep": 0, "LCec": 0, "LCev": 0, "CFex": 0.5)"},
        {"Plain", R"("CFex": -0.5)"},
    };
    const int count = int(std::size(presets));
    auto write = [&](const QString& folder, const QString& file, const Preset& preset) {
        ASSERT_TRUE(base().mkpath(folder));
        QFile text(base().filePath(folder + "/" + file));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write(QStringLiteral("[{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": "
                                  "\"Lumivane X7\"}},{\"layer0\": [[], {%1, \"SEna\": \"%2\", \"SEca\": \"Tests\"}]}]")
                       .arg(QString::fromLatin1(preset.edit), QString::fromLatin1(preset.name))
                       .toUtf8());
    };
    // The presets run in the order of their file names.
    for (int i = 0; i < count; ++i) {
        write("forward", QStringLiteral("%1.r1o").arg(i), presets[i]);
        write("backward", QStringLiteral("%1.r1o").arg(count - i), presets[i]);
        write(QStringLiteral("alone-%1").arg(i), "p.r1o", presets[i]);
    }
    auto output = [&](const QString& folder, const QString& image, const Preset& preset) {
        const QStringList found =
            QDir(base().filePath(folder)).entryList({QStringLiteral("%1 - Tests__%2.r1o *").arg(image, preset.name)});
        if (found.size() != 1)
            return QByteArray();
        QFile file(QDir(base().filePath(folder)).filePath(found[0]));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const QString& run : {QString("forward"), QString("backward")}) {
        ASSERT_TRUE(runBatch(in(), base().filePath("out-" + run), "tif", base().filePath(run)));
        EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
    }
    for (int i = 0; i < count; ++i) {
        const QString alone = QStringLiteral("alone-%1").arg(i);
        ASSERT_TRUE(runBatch(in(), base().filePath("out-" + alone), "tif", base().filePath(alone)));
        EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
    }
    for (const QString& image : {QString("sensor"), QString("deep")}) {
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE((image + " " + presets[i].name).toStdString());
            const QByteArray own = output(QStringLiteral("out-alone-%1").arg(i), image, presets[i]);
            ASSERT_FALSE(own.isEmpty());
            EXPECT_TRUE(output("out-forward", image, presets[i]) == own);
            EXPECT_TRUE(output("out-backward", image, presets[i]) == own);
            // Every preset changes the picture its own way.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(output(QStringLiteral("out-alone-%1").arg(j), image, presets[j]) == own)
                    << presets[j].name;
        }
    }
}

TEST_F(LumivaneBatch, OneFileInCapitalsNeverReplacesAnExistingOutput)
{
    makeImage({"-size", "64x48", "xc:gray40", in("only.jpg")});
    addPreset("p.r1o", 0.5, "Half");
    const QString out = base().filePath("out");
    ASSERT_TRUE(base().mkpath("out"));
    QFile existing(out + "/only - Tests__Half.r1o 1.JPG");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the user's own file");
    existing.close();

    ASSERT_TRUE(runBatch(in("only.jpg"), out, "JPG"));
    EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
    EXPECT_EQ(written(out), (QStringList{"only - Tests__Half.r1o 1 (1).JPG", "only - Tests__Half.r1o 1.JPG"}));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("the user's own file"));
    EXPECT_EQ(factsOf(out + "/only - Tests__Half.r1o 1 (1).JPG").width, 64);
}

TEST_F(LumivaneBatch, AnInvalidImageIsSkippedAndTheRunSaysSo)
{
    makeImage({"-size", "64x48", "xc:gray40", in("good.jpg")});
    QFile broken(in("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a jpeg at all");
    broken.close();
    addPreset("p.r1o", 0.0, "Plain");
    const QString out = base().filePath("out");

    ASSERT_TRUE(runBatch(in(), out, "tif"));
    EXPECT_EQ(process.exitCode(), 5);
    const QString text = error();
    EXPECT_TRUE(text.contains("lumivane: skipped " + in("broken.jpg") + ": unreadable: not a valid jpg file\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("lumivane: Batch: 1 files written, 1 skipped, 0 failed\n")) << text.toStdString();
    EXPECT_EQ(log().count("broken.jpg is invalid. Not rendering it."), 1);
    const QStringList files = written(out);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("good - Tests__Plain.r1o ")) << files[0].toStdString();
}

TEST_F(LumivaneBatch, ABatchThatCannotStartWritesNothingAndEnds)
{
    makeImage({"-size", "64x48", "xc:gray40", in("a.jpg")});
    const QString out = base().filePath("out/made/by/the/run");

    // A missing input, a missing preset folder.
    ASSERT_TRUE(runBatch(base().filePath("nowhere"), out, "jpg"));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(error().contains("the input " + base().filePath("nowhere") + " does not exist"));
    ASSERT_TRUE(runBatch(in(), out, "jpg", base().filePath("no-presets")));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(error().contains("the preset folder " + base().filePath("no-presets") + " does not exist"));

    // No presets at all.
    ASSERT_TRUE(runBatch(in(), out, "jpg"));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(error().contains("no *.r1o presets"));

    // One preset that cannot be read stops the whole batch.
    addPreset("good.r1o", 1.0, "Good");
    QFile bad(base().filePath("presets/bad.r1o"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("[ { \"header\": ");
    bad.close();
    ASSERT_TRUE(runBatch(in(), out, "jpg"));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(error().contains("bad.r1o cannot be read"));

    // An input folder without images.
    ASSERT_TRUE(bad.remove());
    ASSERT_TRUE(base().mkpath("empty"));
    ASSERT_TRUE(runBatch(base().filePath("empty"), out, "jpg"));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(error().contains("no images found"));

    // An input of a type the program does not read.
    QFile text(base().filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    ASSERT_TRUE(runBatch(base().filePath("notes.txt"), out, "jpg"));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(error().contains("cannot import " + base().filePath("notes.txt") + ": unsupported format"));

    // The output folders the runs made are gone again.
    EXPECT_FALSE(QFileInfo::exists(base().filePath("out")));
}

TEST_F(LumivaneBatch, EveryOrientationComesOutUprightAsImageMagickTurnsIt)
{
    // A landscape picture stored in each of the eight orientations, as JPEG
    // and as TIFF; what is shown of each is what auto-orient makes of it.
    makePhoto(base().filePath("photo.png"), "120x80", 7);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (const char* format : {"jpg", "tif"}) {
            const QString path = in(QStringLiteral("%1%2.%3")
                                        .arg(QLatin1Char(format[0]))
                                        .arg(orientation)
                                        .arg(QLatin1String(format)));
            makeImage({base().filePath("photo.png"), "-quality", "95", path});
            ASSERT_TRUE(ExternalTools::exiftoolWrite(path, {QStringLiteral("-Orientation#=%1").arg(orientation)}));
        }
    }
    addPreset("same.r1o", 0.0, "Same");

    for (const char* outputFormat : {"jpg", "tif"}) {
        SCOPED_TRACE(outputFormat);
        const QString out = base().filePath(QStringLiteral("out-%1").arg(QLatin1String(outputFormat)));
        ASSERT_TRUE(runBatch(in(), out, outputFormat));
        EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
        const QStringList files = written(out);
        ASSERT_EQ(files.size(), 16) << files.join(", ").toStdString();
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString());
            // "j3 - ..." comes from j3.jpg, "t3 - ..." from t3.tif.
            const QString source = in(name.section(" - ", 0, 0) + (name.startsWith('j') ? ".jpg" : ".tif"));
            const int orientation = name.mid(1, 1).toInt();
            const QString output = QDir(out).filePath(name);
            const QString reference = base().filePath("reference.png");
            makeImage({source, "-auto-orient", reference});
            const Facts facts = factsOf(output);
            EXPECT_EQ(QSize(facts.width, facts.height), orientation >= 5 ? QSize(80, 120) : QSize(120, 80));
            EXPECT_GT(psnr(reference, output), 35.0);
            // Upright pixels: the output's own orientation is normal, or absent.
            const QJsonValue tag = exiftoolTags(output).value("Orientation");
            EXPECT_TRUE(tag.isUndefined() || tag.toInt() == 1) << tag.toInt();
        }
    }
}

TEST_F(LumivaneBatch, TheSourcesMetadataGoesIntoEveryFormatWithoutTheLocation)
{
    makePhoto(in("tagged.jpg"), "90x60", 3);
    ASSERT_TRUE(ExternalTools::exiftoolWrite(
        in("tagged.jpg"),
        {"-Make=Canon", "-Model=EOS R5", "-DateTimeOriginal=2023:01:02 03:04:05", "-XMP-dc:Subject=tree",
         "-XMP-dc:Subject=lake", "-XMP-xmp:Rating=4", "-XMP-xmp:Label=Red", "-Artist=Ana Lima",
         "-Copyright=(c) Ana Lima", "-GPSLatitude=48.1", "-GPSLatitudeRef=N", "-GPSLongitude=11.5",
         "-GPSLongitudeRef=E"}));
    addPreset("same.r1o", 0.0, "Same");

    for (const char* format : {"jpg", "tif", "psd"}) {
        SCOPED_TRACE(format);
        const QString out = base().filePath(QStringLiteral("out-%1").arg(QLatin1String(format)));
        ASSERT_TRUE(runBatch(in(), out, format));
        EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
        ASSERT_EQ(written(out).size(), 1);
        const QJsonObject tags = exiftoolTags(QDir(out).filePath(written(out).first()));
        EXPECT_EQ(tags.value("Make").toString(), "Canon");
        EXPECT_EQ(tags.value("Model").toString(), "EOS R5");
        EXPECT_EQ(tags.value("DateTimeOriginal").toString(), "2023:01:02 03:04:05");
        // A bag: the order is not kept.
        QStringList subject;
        for (const QJsonValue& keyword : tags.value("Subject").toArray())
            subject << keyword.toString();
        subject.sort();
        EXPECT_EQ(subject, (QStringList{"lake", "tree"}));
        EXPECT_EQ(tags.value("Rating").toInt(), 4);
        EXPECT_EQ(tags.value("Label").toString(), "Red");
        EXPECT_EQ(tags.value("Artist").toString(), "Ana Lima");
        EXPECT_EQ(tags.value("Copyright").toString(), "(c) Ana Lima");
        EXPECT_EQ(tags.value("Software").toString(), "Lumivane Software Lumivane X7");
        // The export dialog's default: the location stays behind.
        EXPECT_FALSE(tags.contains("GPSLatitude"));
        EXPECT_FALSE(tags.contains("GPSLongitude"));
    }
}

// A rendered raw is a TIFF or JPEG with the camera's description, not a DNG:
// none of the sensor's tags, no sub-directory with the raw's preview.
TEST_F(LumivaneBatch, ARawRenderedToEveryFormatCarriesNoneOfItsRawTags)
{
    RawTestFiles::RawFileSpec raw;
    raw.width = 128;
    raw.height = 96;
    raw.previewWidth = 64;
    raw.previewHeight = 48;
    raw.serialNumber = "SN 4711";
    ASSERT_TRUE(RawTestFiles::writeRawFile(in("sensor.dng"), raw));
    ASSERT_EQ(exiftoolTags(in("sensor.dng")).value("FileType").toString(), "DNG");
    addPreset("same.r1o", 0.0, "Same");

    const char* const rawTags[] = {"DNGVersion",    "DNGBackwardVersion", "UniqueCameraModel", "CFALayout",
                                   "WhiteLevel",    "ColorMatrix1",       "AsShotNeutral",     "CalibrationIlluminant1",
                                   "CFAPattern2",   "CFARepeatPatternDim", "CameraSerialNumber", "SubfileType"};
    struct Case
    {
        const char* format;
        const char* fileType;
        const char* mimeType;
    };
    for (const Case& c : {Case{"tif", "TIFF", "image/tiff"}, Case{"jpg", "JPEG", "image/jpeg"}}) {
        SCOPED_TRACE(c.format);
        const QString out = base().filePath(QStringLiteral("out-%1").arg(QLatin1String(c.format)));
        ASSERT_TRUE(runBatch(in(), out, c.format));
        EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
        ASSERT_EQ(written(out).size(), 1);
        const QString file = QDir(out).filePath(written(out).first());
        const QJsonObject tags = exiftoolTags(file);
        EXPECT_EQ(tags.value("FileType").toString().toStdString(), c.fileType);
        EXPECT_EQ(tags.value("MIMEType").toString().toStdString(), c.mimeType);
        for (const char* tag : rawTags)
            EXPECT_FALSE(tags.contains(tag)) << tag;
        EXPECT_EQ(tags.value("Make").toString(), "Testcam");
        EXPECT_EQ(tags.value("Model").toString(), "TC-1");
        EXPECT_EQ(tags.value("SerialNumber").toString().toStdString(), "SN 4711");
        // One image in the file: the rendered one, at the raw's size.
        QByteArray frames;
        ASSERT_TRUE(ExternalTools::run("identify", {"-format", "%wx%h\\n", file}, &frames));
        EXPECT_EQ(frames.trimmed(), "128x96");
    }
}

// A raw's sidecar made from its Exif, as raw tools and Exiv2 make one,
// describes the mosaic (a colour filter array of one 16-bit sample, stored
// uncompressed): a written file's XMP gives its own size and layout, as its
// own tags do, or none, and keeps what the photograph says of its capture.
TEST_F(LumivaneBatch, ARawsOutputsXmpDescribesTheWrittenPictureNotTheMosaic)
{
    RawTestFiles::RawFileSpec raw;
    raw.width = 128;
    raw.height = 96;
    ASSERT_TRUE(RawTestFiles::writeRawFile(in("sensor.dng"), raw));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(in("sensor.dng"), {"-DateTimeOriginal=2024:05:06 07:08:09"}));
    ASSERT_TRUE(ExternalTools::run("exiftool", {"-q", "-tagsFromFile", in("sensor.dng"), "-XMP-tiff:all<EXIF:all",
                                                "-XMP-exif:all<EXIF:all", "-o", in("sensor.dng.xmp")}));
    ASSERT_EQ(exiftoolTags(in("sensor.dng.xmp")).value("PhotometricInterpretation").toInt(), 32803);
    addPreset("same.r1o", 0.0, "Same");

    const struct
    {
        const char* name;
        int value;
    } sizes[] = {{"XMP-tiff:ImageWidth", 128},
                 {"XMP-tiff:ImageHeight", 96},
                 {"XMP-exif:ExifImageWidth", 128},
                 {"XMP-exif:ExifImageHeight", 96}};
    // A JPEG's Exif tells where its own chroma samples sit.
    const struct
    {
        const char* name;
        bool tiffOnly;
    } layouts[] = {{"BitsPerSample", true},       {"Compression", true},          {"PhotometricInterpretation", true},
                   {"SamplesPerPixel", true},     {"PlanarConfiguration", true}, {"YCbCrSubSampling", false},
                   {"YCbCrPositioning", false}};
    for (const char* format : {"tif", "jpg", "psd"}) {
        SCOPED_TRACE(format);
        const QString out = base().filePath(QStringLiteral("out-%1").arg(QLatin1String(format)));
        ASSERT_TRUE(runBatch(in(), out, format));
        EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
        ASSERT_EQ(written(out).size(), 1);
        QByteArray output;
        ASSERT_TRUE(ExternalTools::run("exiftool", {"-j", "-G1", "-n", QDir(out).filePath(written(out).first())},
                                       &output));
        const QJsonArray rows = QJsonDocument::fromJson(output).array();
        ASSERT_FALSE(rows.isEmpty());
        const QJsonObject tags = rows.first().toObject();
        const auto text = [&tags](const QString& name) {
            return tags.value(name).toVariant().toString().toStdString();
        };
        for (const auto& size : sizes) {
            if (tags.contains(size.name)) {
                EXPECT_EQ(text(size.name), std::to_string(size.value)) << size.name;
            }
        }
        // A TIFF's layout is in its first directory; a JPEG and a PSD keep
        // theirs in their own headers, so neither their Exif nor their XMP
        // holds tags of these names.
        const bool tiff = QLatin1String(format) == QLatin1String("tif");
        for (const auto& layout : layouts) {
            const QString exifName = QStringLiteral("IFD0:%1").arg(QLatin1String(layout.name));
            const QString xmpName = QStringLiteral("XMP-tiff:%1").arg(QLatin1String(layout.name));
            if (!tiff && layout.tiffOnly) {
                EXPECT_FALSE(tags.contains(exifName)) << exifName.toStdString();
            }
            if (tags.contains(xmpName)) {
                EXPECT_EQ(text(xmpName), text(exifName)) << xmpName.toStdString();
            }
        }
        EXPECT_FALSE(tags.contains("XMP-exif:ComponentsConfiguration"));
        EXPECT_FALSE(tags.contains("XMP-exif:CompressedBitsPerPixel"));
        EXPECT_EQ(text("XMP-exif:ColorSpace"), text("ExifIFD:ColorSpace"));
        EXPECT_EQ(text("ExifIFD:DateTimeOriginal"), "2024:05:06 07:08:09");
        EXPECT_EQ(text("XMP-exif:DateTimeOriginal").substr(0, 19), "2024:05:06 07:08:09");
        for (const char* group : {"IFD0", "XMP-tiff"}) {
            EXPECT_EQ(text(QStringLiteral("%1:Make").arg(QLatin1String(group))), "Testcam") << group;
            EXPECT_EQ(text(QStringLiteral("%1:Model").arg(QLatin1String(group))), "TC-1") << group;
        }
    }
}

// A raw's bright saturated colours, rendered to sRGB (which does not hold
// them all), keep their shading: along ramps of a red and an orange up to
// near the camera's white, red ends at the top in hardly a pixel and keeps
// rising to the end, where a channel-by-channel clip flattens it at 65535;
// a grey ramp stays grey.
TEST_F(LumivaneBatch, ARawsSaturatedColoursKeepTheirShadingInSRGB)
{
    const int width = 240;
    const int band = 40;
    // Camera values of each band at full brightness, in the file's white
    // balance (red at half, blue at three quarters of green for white).
    const double colours[3][3] = {{0.45, 0.05, 0.04}, {0.45, 0.30, 0.05}, {0.5, 1.0, 0.75}};
    RawTestFiles::RawFileSpec raw;
    raw.width = width;
    raw.height = 3 * band;
    raw.sample = [&](int x, int y, int) {
        const int colour = raw.cfa[size_t((y % 2) * 2 + x % 2)];
        const double level = (x + 0.5) / width * colours[y / band][colour];
        return uint16_t(std::lround(std::min(1.0, level) * 4095));
    };
    ASSERT_TRUE(RawTestFiles::writeRawFile(in("ramps.dng"), raw));
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");
    // PSD: the format the batch writes at 16 bits, which the shading needs.
    ASSERT_TRUE(runBatch(in(), out, "psd"));
    ASSERT_EQ(process.exitCode(), 0) << error().toStdString();
    ASSERT_EQ(written(out).size(), 1);
    QByteArray samples;
    ASSERT_TRUE(ExternalTools::run(
        "convert", {QDir(out).filePath(written(out).first()) + "[0]", "-depth", "16", "-endian", "MSB", "rgb:-"},
        &samples));
    ASSERT_EQ(samples.size(), width * 3 * band * 6);
    auto at = [&](int x, int y, int c) { return qFromBigEndian<quint16>(samples.constData() + ((y * width + x) * 3 + c) * 2); };
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        const int y = b * band + band / 2;
        int atTop = 0;
        for (int x = 8; x < width - 8; ++x)
            atTop += at(x, y, 0) == 65535 ? 1 : 0;
        if (b < 2) {
            EXPECT_LE(atTop, 2);
            // Still rising over the brightest quarter.
            EXPECT_GT(at(width - 10, y, 0), at(3 * width / 4, y, 0));
            EXPECT_GT(at(width - 10, y, 0), 3 * at(width - 10, y, 1) / 2);  // still red or orange
        } else {
            for (int x : {width / 4, width / 2})
                EXPECT_NEAR(at(x, y, 0), at(x, y, 1), 300) << x;
        }
    }
}

// Luminance noise reduction at half strength on a noisy photograph-like
// picture: the denoise is steered by the noise it measures in the image, and
// takes more than a quarter of the noise away.
TEST_F(LumivaneBatch, NoiseReductionAtHalfStrengthTakesAwayAQuarterOfTheNoise)
{
    const QString clean = base().filePath("clean.png");
    makeImage({"-size", "1600x1200", "-seed", "3", "plasma:fractal", "-blur", "0x6", "-depth", "8", clean});
    makeImage({clean, "-seed", "5", "-attenuate", "0.25", "+noise", "Gaussian", "-quality", "100", in("noisy.jpg")});
    for (const auto& [file, amount] : {std::pair<const char*, int>{"0.r1o", 0}, {"50.r1o", 50}}) {
        QFile preset(base().filePath(QStringLiteral("presets/%1").arg(QLatin1String(file))));
        ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
        preset.write(QStringLiteral("[{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": "
                                    "\"Lumivane X7\"}},{\"layer0\": [[], {\"CFds\": %1, \"SEna\": \"NR%1\", "
                                    "\"SEca\": \"Tests\"}]}]")
                         .arg(amount)
                         .toUtf8());
    }
    const QString out = base().filePath("out");
    ASSERT_TRUE(runBatch(in(), out, "tif"));
    ASSERT_EQ(process.exitCode(), 0) << error().toStdString();
    const QStringList files = written(out);
    ASSERT_EQ(files.size(), 2);
    ASSERT_EQ(files.filter("NR0.r1o ").size(), 1) << files.join(", ").toStdString();
    ASSERT_EQ(files.filter("NR50.r1o ").size(), 1) << files.join(", ").toStdString();
    const double noisy = greyRmse(clean, QDir(out).filePath(files.filter("NR0.r1o ").first()), base());
    const double denoised = greyRmse(clean, QDir(out).filePath(files.filter("NR50.r1o ").first()), base());
    ASSERT_GT(noisy, 0.01);
    EXPECT_LT(denoised, 0.75 * noisy) << denoised << " of " << noisy;
}

TEST_F(LumivaneBatch, TheTerminalNamesEveryFileSkippedOrFailedWithItsReason)
{
    makePhoto(in("good.jpg"), "200x150", 5);
    QFile whole(in("good.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    QFile cut(in("cut.jpg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    QFile(in("empty.jpg")).open(QIODevice::WriteOnly);
    QFile notes(in("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("what the shoot was about\n");
    notes.close();
    makeImage({"-size", "32x32", "xc:red", in("web.webp")});
    // Refused by the readers: no CMYK road here.
    makeImage({"-size", "32x32", "plasma:", "-colorspace", "CMYK", in("print.jpg")});
    makeImage({"-size", "32x32", "plasma:", "-colorspace", "CMYK", in("print.tif")});
    // Beside the images, not reported: their sidecars and hidden files.
    QFile(in("good.xmp")).open(QIODevice::WriteOnly);
    QFile(in(".DS_Store")).open(QIODevice::WriteOnly);
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");

    ASSERT_TRUE(runBatch(in(), out, "jpg"));
    EXPECT_EQ(process.exitCode(), 5);
    QStringList lines = error().split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The start's first line says where the log is.
    EXPECT_TRUE(lines.takeFirst().startsWith("lumivane: log: "));
    const QString summary = lines.takeLast();
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"lumivane: failed " + in("cut.jpg") + ": truncated",
                                  "lumivane: skipped " + in("empty.jpg") + ": unreadable: the file is empty",
                                  "lumivane: skipped " + in("notes.txt") + ": unsupported format (plain text document)",
                                  "lumivane: skipped " + in("print.jpg") + ": CMYK images are not supported",
                                  "lumivane: skipped " + in("print.tif") + ": CMYK images are not supported",
                                  "lumivane: skipped " + in("web.webp") + ": unsupported format (WebP image)"}));
    EXPECT_EQ(summary, "lumivane: Batch: 1 files written, 5 skipped, 1 failed");
    // Its running number depends on the order the folder lists the files.
    ASSERT_EQ(written(out).size(), 1);
    EXPECT_TRUE(written(out).first().startsWith("good - Tests__Same.r1o ")) << written(out).first().toStdString();
}

// Entries named like images that are no image files to read are named with
// why, as a damaged PNG header is, and nothing reaches the terminal without
// the name of its file.
TEST_F(LumivaneBatch, AFifoALinkLoopADanglingLinkAndABadHeaderAreNamedWithWhy)
{
    makePhoto(in("good.jpg"), "200x150", 5);
    ASSERT_EQ(::mkfifo(QFile::encodeName(in("pipe.jpg")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(in("nowhere.jpg"), in("dangling.jpg")));
    ASSERT_TRUE(QFile::link(in("loop2.jpg"), in("loop1.jpg")));
    ASSERT_TRUE(QFile::link(in("loop1.jpg"), in("loop2.jpg")));
    // A header that says the image is 0 pixels wide, with a checksum that fits.
    makeImage({"-size", "16x16", "xc:blue", "PNG24:" + in("header.png")});
    QFile png(in("header.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadWrite));
    QByteArray bytes = png.readAll();
    qToBigEndian<quint32>(0, bytes.data() + 16);
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    qToBigEndian<quint32>(~crc, bytes.data() + 29);
    ASSERT_TRUE(png.seek(0) && png.write(bytes) == bytes.size());
    png.close();
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");

    ASSERT_TRUE(runBatch(in(), out, "jpg"));
    EXPECT_EQ(process.exitCode(), 5);
    QStringList lines = error().split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.takeFirst().startsWith("lumivane: log: "));
    ASSERT_FALSE(lines.isEmpty());
    const QString summary = lines.takeLast();
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"lumivane: skipped " + in("dangling.jpg") + ": a dangling symbolic link (to " +
                                      in("nowhere.jpg") + ")",
                                  "lumivane: skipped " + in("header.png") + ": unreadable: not a valid png file",
                                  "lumivane: skipped " + in("loop1.jpg") + ": a symbolic link loop",
                                  "lumivane: skipped " + in("loop2.jpg") + ": a symbolic link loop",
                                  "lumivane: skipped " + in("pipe.jpg") + ": a FIFO (named pipe), not a file"}));
    EXPECT_EQ(summary, "lumivane: Batch: 1 files written, 5 skipped, 0 failed");
    EXPECT_EQ(log().count("The file " + in("header.png") + " cannot be read: libpng: Invalid IHDR data"), 1) << log().toStdString();
}

// An input and an output folder everyone may write in (sticky, as /tmp is),
// where another user (the stand-in 65534, root only) put links: one named
// like a photo, to the photographer's private photo, and one under the name
// of an output folder, to a private folder. Neither is followed: the linked
// photo is named and skipped, an output folder through the link is refused
// and nothing lands in the private folder. A link of the user's own is
// followed as ever.
TEST_F(LumivaneBatch, AnotherUsersLinksInSharedFoldersAreNeitherReadNorWrittenThrough)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    ASSERT_TRUE(base().mkpath("victim/private"));
    const QString secret = base().filePath("victim/secret.jpg");
    makePhoto(secret, "120x90", 7);
    ASSERT_TRUE(ExternalTools::run("exiftool", {"-q", "-overwrite_original", "-IPTC:Keywords=PrivateKeyword",
                                                "-XMP-dc:Subject=PrivateKeyword", "-ExifIFD:SerialNumber=SN-PRIVATE",
                                                secret}));
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    makePhoto(base().filePath("victim/mine.jpg"), "120x90", 8);
    makePhoto(in("good.jpg"), "120x90", 5);
    ASSERT_TRUE(OtherUsersLinks::share(in()));
    ASSERT_TRUE(OtherUsersLinks::plant(in("ZZ_linked.jpg"), secret));
    ASSERT_TRUE(QFile::link(base().filePath("victim/mine.jpg"), in("mine.jpg")));
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("shared");
    ASSERT_TRUE(base().mkpath("shared"));
    ASSERT_TRUE(OtherUsersLinks::share(out));

    ASSERT_TRUE(runBatch(in(), out, "jpg"));
    EXPECT_EQ(process.exitCode(), 5);
    const QString text = error();
    EXPECT_TRUE(text.contains("lumivane: skipped " + in("ZZ_linked.jpg") +
                              ": a link another user made in a folder others may write in; it is not followed\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("lumivane: Batch: 2 files written, 1 skipped, 0 failed")) << text.toStdString();
    const QStringList files = written(out);
    ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
    for (const QString& name : files) {
        EXPECT_TRUE(name.startsWith("good - ") || name.startsWith("mine - ")) << name.toStdString();
        QFile output(out + "/" + name);
        ASSERT_TRUE(output.open(QIODevice::ReadOnly));
        const QByteArray bytes = output.readAll();
        EXPECT_FALSE(bytes.contains("PrivateKeyword") || bytes.contains("SN-PRIVATE")) << name.toStdString();
    }

    // An output folder under a link another user put in the shared folder,
    // or one to be made below it.
    const QString planted = out + "/planted";
    ASSERT_TRUE(OtherUsersLinks::plant(planted, base().filePath("victim/private")));
    for (const QString& output : {planted, planted + "/new"}) {
        ASSERT_TRUE(runBatch(in(), output, "jpg"));
        EXPECT_EQ(process.exitCode(), 3) << output.toStdString();
        const QString refusal = error();
        EXPECT_TRUE(refusal.contains("the output folder " + output + " cannot be used: " + planted +
                                     " is a link another user made in a folder others may write in; it is not "
                                     "followed; nothing was exported"))
            << refusal.toStdString();
        EXPECT_TRUE(QDir(base().filePath("victim/private"))
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
}

// Root reads every file whatever its mode: the program then runs without the
// capabilities that let it, as a user's batch would.
TEST_F(LumivaneBatch, FilesAndFoldersItMayNotReadAreNamedAsSuch)
{
    QStringList prefix;
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            GTEST_SKIP() << "root passes over permissions and setpriv is not here to drop that";
        prefix = QStringList{setpriv, "--inh-caps=-dac_override,-dac_read_search",
                             "--bounding-set=-dac_override,-dac_read_search", program};
    }
    auto runAsUser = [&](const QString& input, const QString& output) {
        QStringList arguments = prefix.mid(1);
        arguments << "-no-ui" << bulk(input, output, "jpg");
        process.start(prefix.isEmpty() ? program : prefix.first(), arguments);
        return process.waitForFinished(120000);
    };
    makePhoto(in("open.jpg"), "120x90", 1);
    makePhoto(in("locked.jpg"), "120x90", 2);
    ASSERT_TRUE(base().mkpath("in/private"));
    makePhoto(in("private/inside.jpg"), "120x90", 3);
    addPreset("same.r1o", 0.0, "Same");
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(in("locked.jpg"), QFileDevice::Permissions()));
    ASSERT_TRUE(QFile::setPermissions(in("private"), QFileDevice::Permissions()));
    const QString out = base().filePath("out");

    const bool ended = runAsUser(in(), out);
    QFile::setPermissions(in("locked.jpg"), owner);
    QFile::setPermissions(in("private"), owner);
    ASSERT_TRUE(ended);
    EXPECT_EQ(process.exitCode(), 5);
    QStringList lines = error().split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The start's first line says where the log is.
    EXPECT_TRUE(lines.takeFirst().startsWith("lumivane: log: "));
    const QString summary = lines.takeLast();
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"lumivane: skipped " + in("locked.jpg") + ": permission denied",
                                  "lumivane: skipped folder " + base().filePath("in/private") +
                                      ": permission denied; none of its files was looked at"}));
    EXPECT_EQ(summary, "lumivane: Batch: 1 files written, 1 skipped, 0 failed, 1 folders not read");
    ASSERT_EQ(written(out).size(), 1);
    EXPECT_TRUE(written(out).first().startsWith("open - ")) << written(out).first().toStdString();

    // An input folder it may not list at all cannot start.
    ASSERT_TRUE(QFile::setPermissions(in("private"), QFileDevice::Permissions()));
    const bool endedToo = runAsUser(base().filePath("in/private"), base().filePath("out2"));
    QFile::setPermissions(in("private"), owner);
    ASSERT_TRUE(endedToo);
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(error().contains("the input folder " + base().filePath("in/private") +
                                 " cannot be read (permission denied); nothing was exported"));
    EXPECT_FALSE(QFileInfo::exists(base().filePath("out2")));
}

TEST_F(LumivaneBatch, ARunThatWritesNothingLeavesNoOutputFolder)
{
    QFile(in("empty.jpg")).open(QIODevice::WriteOnly);
    addPreset("same.r1o", 0.0, "Same");
    ASSERT_TRUE(runBatch(in(), base().filePath("new/out"), "tif"));
    EXPECT_EQ(process.exitCode(), 5);
    EXPECT_TRUE(error().contains("Batch: 0 files written, 1 skipped, 0 failed"));
    EXPECT_FALSE(QFileInfo::exists(base().filePath("new")));
}

// The names a folder holds, as the file system's bytes.
QList<QByteArray> rawNames(const QString& folder)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Names as a shared disk or an old archive holds them: Latin-1 bytes that are
// no UTF-8, a line feed and a terminal's escape. Each photograph is rendered
// under its own bytes (control characters made "_"), and no name splits a
// line of the log or of the terminal, where each shows escaped.
TEST_F(LumivaneBatch, NamesThatAreNoUtf8OrHoldControlCharactersAreRenderedAndLoggedOnOneLine)
{
    makePhoto(in("plain.jpg"), "64x48", 3);
    const QByteArray folder = QFile::encodeName(in());
    const QByteArray odd[] = {"caf\xE9.jpg", "two\nlumivane: forged.jpg", "esc\x1B[2J.jpg"};
    for (const QByteArray& name : odd)
        ASSERT_TRUE(QFile::copy(in("plain.jpg"), QFile::decodeName(folder + name)));
    for (const QByteArray& name : odd)
        ASSERT_EQ(::access((folder + name).constData(), F_OK), 0) << name.toHex().toStdString();
    QFile notes(QFile::decodeName(folder + "notes\nlumivane: Batch: 9 files written.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not an image\n");
    notes.close();
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");

    ASSERT_TRUE(runBatch(in(), out, "jpg"));
    EXPECT_EQ(process.exitCode(), 5);
    QStringList lines = error().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.at(1), "lumivane: skipped " + in() + "notes\\nlumivane: Batch: 9 files written.txt: "
                           "unsupported format (plain text document)");
    EXPECT_EQ(lines.at(2), "lumivane: Batch: 4 files written, 1 skipped, 0 failed");

    QList<QByteArray> made = rawNames(out);
    for (QByteArray& name : made)
        name = name.left(name.indexOf(" - "));
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (QList<QByteArray>{"caf\xE9", "esc_[2J", "plain", "two_lumivane: forged"}));

    const QStringList logged = log().split('\n', Qt::SkipEmptyParts);
    for (const QString& line : logged)
        EXPECT_TRUE(line.startsWith('[')) << "a line the log did not write: " << line.toStdString();
    const QString text = log();
    EXPECT_TRUE(text.contains("in/caf\\xE9.jpg")) << text.toStdString();
    EXPECT_TRUE(text.contains("in/two\\nlumivane: forged.jpg")) << text.toStdString();
    EXPECT_TRUE(text.contains("in/esc\\x1B[2J.jpg")) << text.toStdString();
}

// A folder of a thousand and more empty files (a card's failed copy): the
// terminal names each, the log names the first ten with their reason and
// counts the rest, at 1,000 and at the end, beside one "is invalid" line per
// file, and the good photograph beside them is rendered.
TEST_F(LumivaneBatch, ThousandsOfEmptyFilesAreNamedOnTheTerminalAndCountedInTheLog)
{
    constexpr int kEmpty = 1200;
    for (int i = 0; i < kEmpty; ++i)
        ASSERT_TRUE(QFile(in(QStringLiteral("empty%1.jpg").arg(i))).open(QIODevice::WriteOnly));
    makePhoto(in("good.jpg"), "64x48", 4);
    addPreset("same.r1o", 0.0, "Same");

    ASSERT_TRUE(runBatch(in(), base().filePath("out"), "jpg"));
    EXPECT_EQ(process.exitCode(), 5);
    const QString terminal = error();
    EXPECT_EQ(terminal.count(": unreadable: the file is empty\n"), kEmpty);
    EXPECT_TRUE(terminal.endsWith("lumivane: Batch: 1 files written, 1200 skipped, 0 failed\n"));
    const QString text = log();
    EXPECT_EQ(text.count(": unreadable: the file is empty\n"), RepeatedReasons::kNamedPerReason) << text.toStdString();
    // Every invalid file has its own line.
    EXPECT_EQ(text.count(" is invalid. Not rendering it."), kEmpty);
    EXPECT_TRUE(text.contains("1,000 input files skipped: unreadable: the file is empty (the first 10 are named above, "
                              "990 more not named)"));
    EXPECT_TRUE(text.contains("1,200 input files skipped: unreadable: the file is empty (the first 10 are named above, "
                              "1,190 more not named)"));
    EXPECT_LT(text.size(), 20000 + kEmpty * 200);
}

// A sidecar of 10,000 keywords makes more XMP than one JPEG segment holds:
// the output keeps it all, the rating and creator tool in the main packet
// and the keywords in extended XMP, as exiftool reads them back.
TEST_F(LumivaneBatch, TenThousandKeywordsOfASidecarAllReachTheJpegsXmpWithItsRating)
{
    makePhoto(in("kw.jpg"), "64x48", 6);
    writeSidecar(in("kw.jpg.xmp"), 4, 10000, "keyword");
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");
    ASSERT_TRUE(runBatch(in(), out, "jpg"));
    ASSERT_EQ(process.exitCode(), 0) << error().toStdString();
    ASSERT_EQ(written(out).size(), 1);
    const QString file = QDir(out).filePath(written(out).first());
    EXPECT_TRUE(isCompleteImage(file));

    QByteArray output;
    // -m: exiftool lists more than 1,000 items of a list only so.
    ASSERT_TRUE(ExternalTools::run("exiftool", {"-j", "-m", "-XMP:Rating", "-XMP:CreatorTool", "-XMP:Subject",
                                                "-XMP:HasExtendedXMP", file},
                                   &output));
    const QJsonObject tags = QJsonDocument::fromJson(output).array().first().toObject();
    EXPECT_EQ(tags.value("Rating").toInt(), 4) << output.left(400).toStdString();
    EXPECT_TRUE(tags.value("CreatorTool").toString().contains("Lumivane X7")) << output.left(400).toStdString();
    EXPECT_EQ(tags.value("HasExtendedXMP").toString().size(), 32);
    const QJsonArray keywords = tags.value("Subject").toArray();
    ASSERT_EQ(keywords.size(), 10000);
    QSet<QString> distinct;
    for (const QJsonValue& keyword : keywords)
        distinct.insert(keyword.toVariant().toString());
    EXPECT_TRUE(distinct.contains("keyword0") && distinct.contains("keyword9999"));
    EXPECT_EQ(distinct.size(), 10000);
    EXPECT_TRUE(log().contains("written as extended XMP"));
}

// Dated names with dots stay told apart: each output keeps its image's
// name up to the last extension.
TEST_F(LumivaneBatch, NamesKeepTheImagesNameUpToItsLastExtension)
{
    makeImage({"-size", "40x30", "xc:gray50", in("2024.06.01-0042.jpg")});
    makeImage({"-size", "40x30", "xc:gray60", in("2024.07.12-0007.jpg")});
    addPreset("same.r1o", 0.0, "Same");
    ASSERT_TRUE(runBatch(in(), base().filePath("out"), "jpg"));
    EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
    EXPECT_EQ(written(base().filePath("out")),
              (QStringList{"2024.06.01-0042 - Tests__Same.r1o 1.jpg", "2024.07.12-0007 - Tests__Same.r1o 2.jpg"}));
}

TEST_F(LumivaneBatch, TwoBatchesIntoOneFolderKeepEveryFileOfBoth)
{
    for (int i = 1; i <= 6; ++i)
        makePhoto(in(QStringLiteral("shot%1.jpg").arg(i)), "400x300", i);
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("shared");

    // Another user's run (one home runs one copy at a time).
    QTemporaryDir otherHome;
    QProcess other;
    other.setProcessEnvironment(ChildProgram::environmentIn(otherHome.path()));
    process.start(program, {"-no-ui", bulk(in(), out, "jpg")});
    other.start(program, {"-no-ui", bulk(in(), out, "jpg")});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_TRUE(other.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();

    const QStringList files = everything(out);
    EXPECT_EQ(files.size(), 12) << files.join(", ").toStdString();
    for (const QString& name : files)
        EXPECT_TRUE(isCompleteImage(QDir(out).filePath(name))) << name.toStdString();
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(QDir(out).entryList({QStringLiteral("shot%1 - *").arg(i)}, QDir::Files).size(), 2) << i;
    }
}

// The next file renders while the one before is written: the outputs still
// follow the folder's order, image by image and preset by preset, each with
// its own number and its own preset's edit.
TEST_F(LumivaneBatch, FilesRenderedBesideTheWriteBeforeKeepTheirOrderNumbersAndPresets)
{
    const QStringList images{"alder", "birch", "cedar"};
    for (int i = 0; i < images.size(); ++i)
        makePhoto(in(images[i] + ".jpg"), "1600x1200", i + 1);
    addPreset("brighter.r1o", 1.0, "Brighter");
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");
    ASSERT_TRUE(runBatch(in(), out, "jpg"));
    EXPECT_EQ(process.exitCode(), 0) << error().toStdString();

    QStringList expected;
    int number = 1;
    for (const QString& image : images)
        for (const QString& preset : {QStringLiteral("Brighter"), QStringLiteral("Same")})
            expected.append(QStringLiteral("%1 - Tests__%2.r1o %3.jpg").arg(image, preset).arg(number++));
    expected.sort();
    EXPECT_EQ(everything(out), expected);
    for (const QString& image : images) {
        SCOPED_TRACE(image.toStdString());
        const Facts brighter = factsOf(QDir(out).filePath(QDir(out).entryList({image + " - Tests__Brighter*"})[0]));
        const Facts same = factsOf(QDir(out).filePath(QDir(out).entryList({image + " - Tests__Same*"})[0]));
        EXPECT_EQ(QSize(brighter.width, brighter.height), QSize(1600, 1200));
        EXPECT_GT(brighter.linearMean / same.linearMean, 1.8);
        EXPECT_LT(brighter.linearMean / same.linearMean, 3.5);
    }
    EXPECT_EQ(log().count("Time Taken ^^"), 6);

    // The same pixels as a batch of that image alone.
    const QString alone = base().filePath("alone");
    ASSERT_TRUE(runBatch(in("birch.jpg"), alone, "jpg"));
    EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
    for (const QString& preset : {QStringLiteral("Brighter"), QStringLiteral("Same")}) {
        const QStringList batched = QDir(out).entryList({"birch - Tests__" + preset + ".r1o *"});
        const QStringList made = QDir(alone).entryList({"birch - Tests__" + preset + ".r1o *"});
        ASSERT_EQ(batched.size(), 1);
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(psnr(QDir(out).filePath(batched[0]), QDir(alone).filePath(made[0])), INFINITY)
            << preset.toStdString();
    }
}

TEST_F(LumivaneBatch, SigtermEndsTheBatchAfterTheFileInHandWithItsSummary)
{
    for (int i = 1; i <= 8; ++i)
        makePhoto(in(QStringLiteral("big%1.tif").arg(i)), "1800x1200", i);
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");
    process.start(program, {"-no-ui", bulk(in(), out, "tif")});
    ASSERT_TRUE(process.waitForStarted());
    QDeadlineTimer deadline(120000);
    while (written(out).isEmpty() && !deadline.hasExpired() && process.state() == QProcess::Running)
        QThread::msleep(10);
    ASSERT_FALSE(written(out).isEmpty());
    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(120000));

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 6);
    const QString text = error();
    const QStringList files = everything(out);
    ASSERT_LT(files.size(), 8) << "the batch ended before the signal";
    EXPECT_TRUE(text.contains(
        QStringLiteral("lumivane: Batch interrupted by SIGTERM: %1 files written, 0 skipped, 0 failed; %2 left undone")
            .arg(files.size())
            .arg(8 - files.size())))
        << text.toStdString();
    // Whole files only, and no temporaries.
    for (const QString& name : files) {
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
        EXPECT_TRUE(isCompleteImage(QDir(out).filePath(name))) << name.toStdString();
    }
}

// The second file is decoded while the first renders; its decode fails, and
// the batch names it and renders the third.
TEST_F(LumivaneBatch, AFileWhoseDecodeAheadFailsIsNamedAndTheBatchGoesOn)
{
    makePhoto(in("alder.jpg"), "1600x1200", 1);
    makePhoto(in("cedar.jpg"), "1600x1200", 3);
    QFile whole(in("cedar.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(in("birch.jpg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");
    ASSERT_TRUE(runBatch(in(), out, "jpg"));
    EXPECT_EQ(process.exitCode(), 5);

    EXPECT_TRUE(log().contains("Decoding " + in("birch.jpg") + " ahead")) << log().toStdString();
    EXPECT_TRUE(log().contains(in("birch.jpg") + " was decoded ahead")) << log().toStdString();
    QStringList lines = error().split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.last(), "lumivane: Batch: 2 files written, 0 skipped, 1 failed");
    EXPECT_TRUE(lines.contains("lumivane: failed " + in("birch.jpg") + ": truncated")) << lines.join('\n').toStdString();
    const QStringList files = everything(out);
    ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
    EXPECT_TRUE(files[0].startsWith("alder - Tests__Same.r1o ")) << files[0].toStdString();
    EXPECT_TRUE(files[1].startsWith("cedar - Tests__Same.r1o ")) << files[1].toStdString();
    for (const QString& name : files) {
        const Facts facts = factsOf(QDir(out).filePath(name));
        EXPECT_EQ(QSize(facts.width, facts.height), QSize(1600, 1200)) << name.toStdString();
    }
}

// The signal lands while the next file is decoded ahead: that file is not in
// hand, so its decode stops and nothing of it is written.
TEST_F(LumivaneBatch, SigtermDuringADecodeAheadLeavesWholeFilesOnlyAndTheSummary)
{
    makePhoto(in("a.jpg"), "1800x1200", 1);
    makeImage({"-size", "7000x5000", "-seed", "2", "plasma:fractal", in("b.jpg")});
    makePhoto(in("c.jpg"), "1800x1200", 3);
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");
    process.start(program, {"-no-ui", bulk(in(), out, "jpg")});
    ASSERT_TRUE(process.waitForStarted());
    const QString decoding = "Decoding " + in("b.jpg") + " ahead";
    QDeadlineTimer deadline(120000);
    while (!log().contains(decoding) && !deadline.hasExpired() && process.state() == QProcess::Running)
        QThread::msleep(2);
    ASSERT_TRUE(log().contains(decoding)) << log().toStdString();
    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(60000));

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 6);
    const QStringList files = everything(out);
    EXPECT_TRUE(files.filter(QRegularExpression("^c - ")).isEmpty()) << "c was never in hand";
    const QString text = error();
    EXPECT_TRUE(text.contains(
        QStringLiteral("lumivane: Batch interrupted by SIGTERM: %1 files written, 0 skipped, 0 failed; %2 left undone")
            .arg(files.size())
            .arg(3 - files.size())))
        << text.toStdString();
    for (const QString& name : files) {
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
        EXPECT_TRUE(isCompleteImage(QDir(out).filePath(name))) << name.toStdString();
    }
    EXPECT_FALSE(log().contains("Decoding " + in("c.jpg") + " ahead"));
}

// photo.xmp, as raw tools write it, is a raw's: a JPEG never reads it, and
// reads photo.jpg.xmp.
TEST_F(LumivaneBatch, AJpegReadsItsFileNameSidecarAndNeverTheBaseNameOne)
{
    makePhoto(in("plain.jpg"), "60x40", 1);
    writeSidecar(in("plain.xmp"), 4);
    makePhoto(in("both.jpg"), "60x40", 2);
    writeSidecar(in("both.xmp"), 2);
    writeSidecar(in("both.jpg.xmp"), 5);
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");
    ASSERT_TRUE(runBatch(in(), out, "jpg"));
    EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
    QMap<QString, int> ratings;
    for (const QString& name : written(out))
        ratings.insert(name.section(' ', 0, 0), exiftoolTags(QDir(out).filePath(name)).value("Rating").toInt());
    EXPECT_EQ(ratings, (QMap<QString, int>{{"both", 5}, {"plain", 0}}));
}

// The reading of thousands of keywords per photograph answers SIGTERM: the
// batch ends within 2 s (longer under a sanitizer) with its summary, having
// rendered nothing.
TEST_F(LumivaneBatch, SigtermWhileKeywordHeavySidecarsAreReadEndsTheBatchWithinTwoSeconds)
{
    process.setProcessEnvironment(SanitizerTiming::withFastUnwinding(process.processEnvironment()));
    makePhoto(in("photo0.jpg"), "64x48", 1);
    writeSidecar(in("photo0.jpg.xmp"), 3, 10000, "p0 k");
    for (int i = 1; i < 40; ++i) {
        ASSERT_TRUE(QFile::copy(in("photo0.jpg"), in(QStringLiteral("photo%1.jpg").arg(i))));
        writeSidecar(in(QStringLiteral("photo%1.jpg.xmp").arg(i)), 3, 10000, QStringLiteral("p%1 k").arg(i));
    }
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");
    ASSERT_NO_FATAL_FAILURE(startReading(out));
    // Well inside the reading: 40 such photographs take several seconds.
    QThread::msleep(1000);
    ASSERT_EQ(process.state(), QProcess::Running) << "the reading ended before the signal";
    QElapsedTimer answered;
    answered.start();
    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(30000));
    const qint64 elapsed = answered.elapsed();
    const QString text = error();
    EXPECT_LT(elapsed, SanitizerTiming::scaled(2000)) << text.toStdString() << log().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 6) << text.toStdString() << log().toStdString();
    EXPECT_TRUE(text.contains("lumivane: Batch interrupted by SIGTERM while the input was read: 0 files written, "
                              "0 skipped, 0 failed; nothing was rendered"))
        << text.toStdString();
    EXPECT_TRUE(written(out).isEmpty());
}

// Sidecars of tens of thousands of distinct properties, or of structures in
// a list, would hold their readers in the XMP parser for seconds: each is
// refused before the parser sees it with one warning naming the file and why,
// and left as it was; the photograph beside it with 10,000 keywords is read
// and rendered.
TEST_F(LumivaneBatch, HostileSidecarsAreRefusedAtOnce)
{
    const QByteArray head = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                            "<rdf:Description rdf:about=\"\" xmlns:my=\"http://example.com/my/\">";
    const QByteArray tail = "</rdf:Description></rdf:RDF></x:xmpmeta>";
    QByteArray properties;
    for (int i = 0; i < 40000; ++i)
        properties += "<my:p" + QByteArray::number(i) + ">v</my:p" + QByteArray::number(i) + ">";
    const QByteArray region = "<rdf:li rdf:parseType=\"Resource\"><my:name>n</my:name><my:type>Face</my:type></rdf:li>";
    const QMap<QString, QByteArray> hostile = {
        { "names", head + properties + tail },
        { "regions", head + "<my:regions><rdf:Bag>" + region.repeated(80000) + "</rdf:Bag></my:regions>" + tail },
    };
    const QMap<QString, QString> why = {
        { "names", "names more than 5000 distinct properties" },
        { "regions", "holds more than 50000 properties, structures and lists" },
    };
    for (auto it = hostile.constBegin(); it != hostile.constEnd(); ++it) {
        makePhoto(in(it.key() + ".jpg"), "64x48", 1);
        QFile sidecar(in(it.key() + ".jpg.xmp"));
        ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
        sidecar.write(it.value());
    }
    makePhoto(in("keywords.jpg"), "64x48", 2);
    writeSidecar(in("keywords.jpg.xmp"), 4, 10000, "k");
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");
    ASSERT_NO_FATAL_FAILURE(startReading(out));
    QElapsedTimer sinceReading;
    sinceReading.start();
    const auto refusal = [&](const QString& name) {
        return QStringLiteral("the sidecar %1 is not read: it %2").arg(in(name + ".jpg.xmp"), why.value(name));
    };
    // How fast the refusal comes is the benchmark's to measure; here it must
    // come, within a limit no loaded machine reaches.
    while (!(log().contains(refusal("names")) && log().contains(refusal("regions"))) &&
           sinceReading.elapsed() < SanitizerTiming::scaled(60000))
        QThread::msleep(20);
    EXPECT_TRUE(log().contains(refusal("names")) && log().contains(refusal("regions"))) << log().toStdString();
    ASSERT_TRUE(process.waitForFinished(SanitizerTiming::scaled(60000)));
    const QString text = error();
    for (auto it = hostile.constBegin(); it != hostile.constEnd(); ++it) {
        EXPECT_EQ(log().count(refusal(it.key())), 1) << log().toStdString();
        QFile sidecar(in(it.key() + ".jpg.xmp"));
        ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
        EXPECT_EQ(sidecar.readAll(), it.value()) << it.key().toStdString();
    }
    QMap<QString, int> ratings;
    for (const QString& name : written(out))
        ratings.insert(name.section(' ', 0, 0), exiftoolTags(QDir(out).filePath(name)).value("Rating").toInt());
    // The photographs of the refused sidecars are rendered from their own metadata.
    EXPECT_EQ(ratings, (QMap<QString, int>{{"keywords", 4}, {"names", 0}, {"regions", 0}})) << text.toStdString() << log().toStdString();
    EXPECT_EQ(process.exitCode(), 0) << text.toStdString();
}

// Presets no control could have made: a name of a million characters (no
// file name holds it; cutting it once took minutes) and an exposure of
// 1e308 (every render failed, told as a failed write). Each is refused as it
// is read, named with the value at fault, and nothing is exported.
TEST_F(LumivaneBatch, APresetNoFileNameCanHoldOrWithAnExposureNoSliderSetsIsRefusedWhenRead)
{
    makePhoto(in("a.jpg"), "64x48", 1);
    const QString out = base().filePath("out");
    const struct
    {
        double exposure;
        QString name;
        QString why;
    } cases[] = {
        {0.5, QString(1000000, QLatin1Char('n')),
         "its name of 1000000 characters (in category \"Tests\") is longer than a file name can hold"},
        {1e308, "Bright", "its Exposure is 1e+308, outside the -5 to 5 its slider sets"},
    };
    for (const auto& c : cases) {
        QFile::remove(base().filePath("presets/hostile.r1o"));
        addPreset("hostile.r1o", c.exposure, c.name);
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(runBatch(in(), out, "jpg"));
        EXPECT_LT(timer.elapsed(), SanitizerTiming::scaled(60000));
        EXPECT_EQ(process.exitCode(), 3);
        const QString text = error();
        EXPECT_TRUE(text.contains("the preset " + base().filePath("presets/hostile.r1o") + " cannot be read (" + c.why))
            << text.left(2000).toStdString();
        EXPECT_LT(text.size(), 2000);
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// A photograph on a volume that stopped answering keeps its reader in the
// opening of the file, which nothing stops, longer than the shut-down waits
// for the workers: the batch still ends with the interrupted code.
TEST_F(LumivaneBatch, SigtermWhileAReaderOutlastsTheShutdownWaitsStillEndsAsInterrupted)
{
    makePhoto(in("photo.tif"), "64x48", 1);
    addPreset("same.r1o", 0.0, "Same");
    QProcessEnvironment environment = process.processEnvironment();
    environment.insert("LD_PRELOAD", LV_STALLED_OPEN_LIBRARY);
    environment.insert("LV_STALLED_OPEN", "/in/photo.tif");
    environment.insert("LV_STALLED_OPEN_SECONDS", "60");
    // The sanitizer's runtime would otherwise insist on coming first.
    const QString sanitizer = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", sanitizer + (sanitizer.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    process.setProcessEnvironment(environment);
    const QString out = base().filePath("out");
    ASSERT_NO_FATAL_FAILURE(startReading(out));
    QThread::msleep(500);
    ASSERT_EQ(process.state(), QProcess::Running) << "the reading ended before the signal";
    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(40000)) << "the program waited for the stalled reader";
    const QString text = error();
    ASSERT_TRUE(log().contains("Global thread pool not empty on shutdown"))
        << "the reader ended within the waits: " << log().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 6) << text.toStdString();
    EXPECT_TRUE(text.contains("lumivane: Batch interrupted by SIGTERM while the input was read: 0 files written, "
                              "0 skipped, 0 failed; nothing was rendered"))
        << text.toStdString();
    EXPECT_TRUE(written(out).isEmpty());
}

TEST_F(LumivaneBatch, TheTemporaryOfAKilledWriteIsClearedByTheNextOne)
{
    makeImage({"-size", "40x30", "xc:gray50", in("a.jpg")});
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");
    ASSERT_TRUE(base().mkpath("out"));
    // What a write killed two days ago left, and one of a write still going
    // elsewhere (an hour old).
    const auto leave = [&](const QString& name, qint64 ageSeconds) {
        QFile file(QDir(out).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("II*\0", 4);
        file.close();
        const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - ageSeconds);
        const struct utimbuf times = {when, when};
        ASSERT_EQ(::utime(QFile::encodeName(file.fileName()).constData(), &times), 0);
    };
    leave(".old - P.r1o 1.tif.Ab12Cd", 2 * 24 * 3600);
    leave(".young - P.r1o 2.tif.Xy34Zw", 3600);

    ASSERT_TRUE(runBatch(in(), out, "tif"));
    EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
    EXPECT_EQ(everything(out), (QStringList{".young - P.r1o 2.tif.Xy34Zw", "a - Tests__Same.r1o 1.tif"}));
}

// An output folder on a disk that is full (a small tmpfs of the batch's own
// mount namespace, filled before the batch starts; root only): each image
// fails with "the disk is full" on the terminal, and the log says so too.
TEST_F(LumivaneBatch, AFullOutputDiskIsNamedAsSuch)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a disk of its own (mount) needs root";
    makePhoto(in("a.jpg"), "400x300", 3);
    addPreset("p.r1o", 0.0, "Plain");
    const QString out = base().filePath("out");
    ASSERT_TRUE(base().mkpath("out"));
    const QString script = "mount --make-rprivate / && mount -t tmpfs -o size=256k tmpfs \"$1\" || exit 97; "
                           "dd if=/dev/zero of=\"$1\"/fill bs=4k 2>/dev/null; shift; exec \"$@\"";
    process.start("unshare", {"-m", "sh", "-c", script, "sh", out, program, "-no-ui", bulk(in(), out, "jpg")});
    ASSERT_TRUE(process.waitForFinished(120000));
    if (process.exitCode() == 97)
        GTEST_SKIP() << "no tmpfs could be mounted: " << error().toStdString();
    EXPECT_EQ(process.exitCode(), 5);
    const QString text = error();
    EXPECT_TRUE(text.contains(QRegularExpression("lumivane: failed " + QRegularExpression::escape(in("a.jpg"))
                                                 + ": a - Tests__Plain\\.r1o 1\\.jpg could not be written: the disk is full\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains("lumivane: Batch: 0 files written, 0 skipped, 1 failed")) << text.toStdString();
    EXPECT_TRUE(log().contains(QRegularExpression("Writing .*a - Tests__Plain\\.r1o 1\\.jpg failed: the disk is full")))
        << log().toStdString();
}

// A render that fails is no failed write: under an address-space limit of
// 3 GB (ulimit -v) an 80-megapixel render does not fit. That image fails as
// "could not be rendered", naming the limit, on the terminal and in the
// log, with the render's own cause; the small one beside it is written and
// the batch ends with its summary.
TEST_F(LumivaneBatch, ARenderThatFailsIsNamedAsSuchAndNeverAsAFailedWrite)
{
    // One colour compresses to little on disk; decoded, its working copies
    // are far above what the limit leaves. Made here: ImageMagick's resource
    // limits refuse a picture this large.
    {
        QImage large(10000, 8000, QImage::Format_RGB888);
        ASSERT_FALSE(large.isNull());
        large.fill(QColor(128, 128, 128));
        ASSERT_TRUE(large.save(in("large.png"), "PNG"));
    }
    makePhoto(in("small.jpg"), "200x150", 2);
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");
    process.start("sh", {"-c", "ulimit -v 3145728 && exec \"$@\"", "sh", program, "-no-ui", bulk(in(), out, "jpg")});
    ASSERT_TRUE(process.waitForFinished(int(SanitizerTiming::scaled(240000))));
    const QString text = error();
    EXPECT_EQ(process.exitCode(), 5) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("lumivane: failed " + QRegularExpression::escape(in("large.png"))
                                                 + ": large - Tests__Same\\.r1o \\d\\.jpg could not be rendered under "
                                                   "the address-space limit of this process \\(ulimit -v, 3072 MB\\): "
                                                   "out of memory\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains("could not be written")) << text.toStdString();
    EXPECT_FALSE(text.contains("the log tells why")) << text.toStdString();
    EXPECT_TRUE(log().contains("Export: " + in("large.png") + " could not be rendered: ")) << log().right(4000).toStdString();
    EXPECT_FALSE(log().contains("could not be written")) << log().right(4000).toStdString();
    EXPECT_TRUE(text.contains("lumivane: Batch: 1 files written, 0 skipped, 1 failed")) << text.toStdString();
    ASSERT_EQ(everything(out).size(), 1) << everything(out).join(", ").toStdString();
    EXPECT_TRUE(everything(out).first().startsWith("small - Tests__Same.r1o "));
}

// A batch writes only into its output folder: a DNG whose edit the window's
// export would keep in a sidecar beside it (the first job of the batch,
// here the only image) leaves its folder as it was, and so are the preset
// folder and the data of the program's installation (a copy of its own in
// a prefix: its camera-profile database is only read, never made).
TEST_F(LumivaneBatch, NothingIsWrittenBesideTheOriginalsThePresetsOrTheProgram)
{
    const QString prefix = base().filePath("prefix");
    program = ChildProgram::installedIn(prefix);
    ASSERT_FALSE(program.isEmpty());
    RawTestFiles::RawFileSpec raw;
    raw.width = 64;
    raw.height = 48;
    ASSERT_TRUE(RawTestFiles::writeRawFile(in("sensor.dng"), raw));
    addPreset("same.r1o", 0.0, "Same");
    const QStringList prefixBefore = treeOf(prefix);

    ASSERT_TRUE(runBatch(in(), base().filePath("out"), "jpg"));
    EXPECT_EQ(process.exitCode(), 0) << error().toStdString();
    EXPECT_EQ(written(base().filePath("out")), QStringList{"sensor - Tests__Same.r1o 1.jpg"});
    EXPECT_EQ(treeOf(in()), QStringList{"sensor.dng"});
    EXPECT_EQ(treeOf(base().filePath("presets")), QStringList{"same.r1o"});
    EXPECT_EQ(treeOf(prefix), prefixBefore);
}

// Under a file-size limit (RLIMIT_FSIZE, set by "ulimit -f" in the shell that
// starts the program) that the small image's output fits and the large
// ones' do not: each large one fails with why, its temporary is removed, the
// batch goes on to its summary and ends with 5, never by SIGXFSZ.
TEST_F(LumivaneBatch, OutputsPastTheFileSizeLimitFailWithWhyAndTheBatchGoesOn)
{
    // Noise does not compress: each large TIFF holds about 4 MB.
    makeImage({"-size", "1200x1000", "xc:gray", "+noise", "Random", "-type", "TrueColor", in("large1.png")});
    makeImage({"-size", "1200x1000", "xc:gray", "+noise", "Random", "-type", "TrueColor", in("large2.png")});
    makeImage({"-size", "80x60", "gradient:red-blue", in("small.png")});
    addPreset("same.r1o", 0.0, "Same");
    const QString out = base().filePath("out");

    process.start("sh", {"-c", "ulimit -f 2048 && exec \"$@\"", "sh", program, "-no-ui", bulk(in(), out, "tif")});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString text = error();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << text.toStdString();
    EXPECT_EQ(process.exitCode(), 5) << text.toStdString();
    for (const QString& name : {QString("large1"), QString("large2")})
        EXPECT_TRUE(text.contains(QRegularExpression(
            "lumivane: failed " + QRegularExpression::escape(in(name + ".png")) + ": " + name +
            " - Tests__Same\\.r1o \\d\\.tif could not be written: the file would be larger than the file-size limit "
            "\\(ulimit -f\\) or the file system allows\n")))
            << text.toStdString();
    EXPECT_TRUE(text.contains("lumivane: Batch: 1 files written, 0 skipped, 2 failed")) << text.toStdString();
    ASSERT_EQ(everything(out).size(), 1) << everything(out).join(", ").toStdString();
    EXPECT_TRUE(everything(out).first().startsWith("small - Tests__Same.r1o "));
}

// A folder below the input whose path is longer than the system takes
// (PATH_MAX) is named as an unreadable entry is, and the rest renders.
TEST_F(LumivaneBatch, AFolderTooDeepToNameIsSkippedAndNamed)
{
    makeImage({"-size", "40x30", "xc:gray50", in("a.jpg")});
    addPreset("same.r1o", 0.0, "Same");
    // Made step by step from the folder above, as no path can name its end.
    const QString segment(200, QLatin1Char('d'));
    QString deep = in().chopped(1);
    int folder = ::open(QFile::encodeName(deep).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    while (deep.size() <= PATH_MAX) {
        ASSERT_EQ(::mkdirat(folder, QFile::encodeName(segment).constData(), 0755), 0);
        const int below = ::openat(folder, QFile::encodeName(segment).constData(), O_RDONLY | O_DIRECTORY);
        ::close(folder);
        ASSERT_GE(below, 0);
        folder = below;
        deep += '/' + segment;
    }
    QFile whole(in("a.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const int file = ::openat(folder, "b.jpg", O_WRONLY | O_CREAT, 0644);
    ::close(folder);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(file);

    const bool ended = runBatch(in(), base().filePath("out"), "jpg");
    const QString text = error();
    // QTemporaryDir cannot remove what no path names; rm walks it by folders.
    ExternalTools::run("rm", {"-rf", in(segment)});
    ASSERT_TRUE(ended);
    EXPECT_EQ(process.exitCode(), 5) << text.toStdString();
    QString named = in().chopped(1);
    while (!text.contains("lumivane: skipped " + named + ": ") && named.size() <= deep.size())
        named += '/' + segment;
    EXPECT_TRUE(text.contains("lumivane: skipped " + named + ": unreadable: File name too long\n")) << text.toStdString();
    EXPECT_GE(named.size(), PATH_MAX);
    EXPECT_TRUE(text.contains("lumivane: Batch: 1 files written, 1 skipped, 0 failed")) << text.toStdString();
    EXPECT_EQ(written(base().filePath("out")), QStringList{"a - Tests__Same.r1o 1.jpg"});
}

// The program's own folders in an input (its sidecars and what it keeps
// beside them) and Lightroom's previews are left out as the window's folder
// tree leaves them out: nothing in them is counted as skipped. One of them
// that holds a photograph is walked, as the window shows it.
TEST_F(LumivaneBatch, TheProgramsOwnFoldersInTheInputAreLeftOutAsTheWindowLeavesThemOut)
{
    makeImage({"-size", "40x30", "xc:gray50", in("a.jpg")});
    ASSERT_TRUE(base().mkpath("in/Lumivane Software/Lumivane X7") && base().mkpath("in/Catalog Previews.lrdata/0") &&
                base().mkpath("in/kept/Lumivane Software"));
    for (const QString& name : {QString("Lumivane Software/Lumivane X7/a.jpg.lumivanex7"),
                                QString("Lumivane Software/Lumivane X7/a.jpg.lumivanex7.old"),
                                QString("Lumivane Software/notes.txt"), QString("Catalog Previews.lrdata/0/x.lrprev")}) {
        QFile file(in(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept by other runs");
    }
    makeImage({"-size", "40x30", "xc:gray60", in("kept/Lumivane Software/b.jpg")});
    addPreset("same.r1o", 0.0, "Same");

    ASSERT_TRUE(runBatch(in(), base().filePath("out"), "jpg"));
    const QString text = error();
    EXPECT_EQ(process.exitCode(), 0) << text.toStdString();
    EXPECT_TRUE(text.contains("lumivane: Batch: 2 files written, 0 skipped, 0 failed")) << text.toStdString();
    EXPECT_EQ(written(base().filePath("out")).size(), 2);
}

// An entry of the preset folder named like a preset that is no preset file
// (a folder "Adir.r1o") is named on standard error; the presets beside it
// are applied.
TEST_F(LumivaneBatch, AFolderNamedLikeAPresetIsNamedAndThePresetsBesideItApply)
{
    makeImage({"-size", "40x30", "xc:gray50", in("a.jpg")});
    addPreset("same.r1o", 0.0, "Same");
    ASSERT_TRUE(base().mkpath("presets/Adir.r1o"));

    ASSERT_TRUE(runBatch(in(), base().filePath("out"), "jpg"));
    const QString text = error();
    EXPECT_EQ(process.exitCode(), 0) << text.toStdString();
    EXPECT_TRUE(text.contains("lumivane: skipped preset " + base().filePath("presets/Adir.r1o") + ": a folder\n"))
        << text.toStdString();
    EXPECT_EQ(written(base().filePath("out")), QStringList{"a - Tests__Same.r1o 1.jpg"});
}

// A batch serves no host: its PSD inputs are read as the window reads them,
// and one whose composite is cut short is named as the window's thumbnail of
// it is refused, as truncated or damaged.
TEST_F(LumivaneBatch, PsdInputsAreReadAndADamagedOneIsNamedWithWhy)
{
    makeImage({"-size", "120x80", "gradient:red-blue", in("good.psd")});
    QFile good(in("good.psd"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QFile cut(in("cut.psd"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() * 3 / 4));
    cut.close();
    addPreset("same.r1o", 0.0, "Same");

    ASSERT_TRUE(runBatch(in(), base().filePath("out"), "jpg"));
    const QString text = error();
    EXPECT_EQ(process.exitCode(), 5) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("lumivane: (skipped|failed) " + QRegularExpression::escape(in("cut.psd"))
                                                 + ": truncated or damaged\n")))
        << text.toStdString();
    ASSERT_EQ(written(base().filePath("out")).size(), 1) << text.toStdString();
    EXPECT_TRUE(written(base().filePath("out")).first().startsWith("good - Tests__Same.r1o "));
}

namespace {

// A camera profile of the test raw files' camera (a Testcam TC-1, which the
// raw decoder's colour data do not know), its DCP beside it.
void writeTestcamProfile(const QString& folder)
{
    ASSERT_TRUE(CameraProfileFiles::writeFile(
        folder + "/testcam.cameraProfile",
        CameraProfileFiles::profileXml({{"Testcam", "TC-1"}}, "Testcam TC-1", "Standard")));
    ASSERT_TRUE(CameraProfileFiles::writeFile(folder + "/DCP/testcam.dcp",
                                              CameraProfileFiles::dcpBytes("Testcam TC-1", "Standard")));
}

} // namespace

// The user's own camera profiles are read by a program run from anywhere (here
// the build tree, where no machine-wide database exists): a raw file of a
// camera only such a profile knows develops once it is there.
TEST_F(LumivaneBatch, TheUsersOwnCameraProfilesAreUsedWithoutAMachineWideDatabase)
{
    ASSERT_TRUE(RawTestFiles::writeRawFile(in("shot.nef"), RawTestFiles::RawFileSpec()));
    addPreset("same.r1o", 0.0, "Same");

    ASSERT_TRUE(runBatch(in(), base().filePath("without"), "jpg"));
    EXPECT_TRUE(written(base().filePath("without")).isEmpty()) << error().toStdString();

    writeTestcamProfile(ChildProgram::productDataFolder(root.path()) + "/CameraProfiles");
    ASSERT_TRUE(runBatch(in(), base().filePath("with"), "jpg"));
    EXPECT_EQ(process.exitCode(), 0) << error().toStdString() << log().toStdString();
    EXPECT_EQ(written(base().filePath("with")), QStringList{"shot - Tests__Same.r1o 1.jpg"});
}

// A factory database an earlier version built among the installation's data
// (share/.../CameraProfiles.db) is still read, and only read, while the
// machine-wide one of the variable-data folder is missing.
TEST_F(LumivaneBatch, AFactoryDatabaseAtItsEarlierPlaceIsReadWhileTheMachineWideOneIsMissing)
{
    const QString prefix = base().filePath("prefix");
    program = ChildProgram::installedIn(prefix);
    ASSERT_FALSE(program.isEmpty());
    const QString profiles = base().filePath("profiles");
    writeTestcamProfile(profiles);
    const QString earlier = prefix + "/share/Lumivane Software/Lumivane X7";
    process.start(program, {"--importCameraProfiles=" + profiles, "--dcpdir=" + profiles,
                            "--cameraProfileOutputDir=" + earlier});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 1) << error().toStdString();
    ASSERT_TRUE(QFileInfo(earlier + "/CameraProfiles.db").isFile());
    ASSERT_TRUE(RawTestFiles::writeRawFile(in("shot.nef"), RawTestFiles::RawFileSpec()));
    addPreset("same.r1o", 0.0, "Same");
    const QStringList prefixBefore = treeOf(prefix);
    const QByteArray database = CameraProfileFiles::readFile(earlier + "/CameraProfiles.db");

    ASSERT_TRUE(runBatch(in(), base().filePath("out"), "jpg"));
    EXPECT_EQ(process.exitCode(), 0) << error().toStdString() << log().toStdString();
    EXPECT_EQ(written(base().filePath("out")), QStringList{"shot - Tests__Same.r1o 1.jpg"});
    EXPECT_EQ(treeOf(prefix), prefixBefore);
    EXPECT_EQ(CameraProfileFiles::readFile(earlier + "/CameraProfiles.db"), database);
}
