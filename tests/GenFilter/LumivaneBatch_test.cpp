// Batch mode of the built main program, end to end: images made by
// ImageMagick and a small DNG go through "-bulk=" with presets on disk, and
// the written files are opened again by ImageMagick.

#include "ChildProgram.h"
#include "ExternalTools.h"
#include "RawTestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSize>
#include <QTemporaryDir>

#include <cmath>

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

class LumivaneBatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = ChildProgram::lumivane();
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "main program not built: " << program.toStdString();
        if (!ExternalTools::present("convert"))
            GTEST_SKIP() << "ImageMagick's convert is not installed";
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

    // Runs one batch; false when the program did not end in time.
    bool runBatch(const QString& input, const QString& output, const QString& format)
    {
        const QString bulk =
            QStringLiteral("-bulk=%1-=-%2-=-%3-=-%4").arg(input, base().filePath("presets"), output, format);
        process.start(program, {"-no-ui", bulk});
        return process.waitForFinished(120000);
    }

    QString log() const
    {
        QFile file(base().filePath("lumivane.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString error() { return QString::fromLocal8Bit(process.readAllStandardError()); }

    QStringList written(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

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

    struct Case
    {
        QString format;
        int depth;
    };
    for (const Case& c : {Case{"jpg", 8}, Case{"tif", 8}, Case{"psd", 16}}) {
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
            EXPECT_EQ(facts.depth, c.depth);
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
    EXPECT_EQ(text.count("Batch: 6 files written, 0 failed"), 3);
    // Nothing was written beside the originals.
    EXPECT_EQ(written(in()), (QStringList{"dark.jpg", "deep.tif", "sensor.dng"}));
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
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(error().contains("1 files written, 1 failed"));
    EXPECT_EQ(log().count("broken.jpg is invalid. Not rendering it."), 1);
    const QStringList files = written(out);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("good - Tests__Plain.r1o ")) << files[0].toStdString();
}

TEST_F(LumivaneBatch, ABatchThatCannotStartWritesNothingAndEnds)
{
    makeImage({"-size", "64x48", "xc:gray40", in("a.jpg")});
    const QString out = base().filePath("out");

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
    EXPECT_TRUE(error().contains("cannot import"));

    EXPECT_TRUE(written(out).isEmpty());
}
