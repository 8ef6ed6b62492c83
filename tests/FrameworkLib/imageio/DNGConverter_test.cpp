/*
 * Drives DNGConverter against a shell script that plays the converter, so a source file's name
 * decides its outcome. A run goes on in the event loop after convert() returns, so the tests wait
 * for the done signal with waitUntil and then read the signal spies. The script logs its arguments
 * beside itself, which shows how many files reached it and when one has started. Options and path
 * persist in QSettings under one group, so each test clears that group before it makes a
 * converter.
 */
#include "DNGConverter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "TestWaiting.h"

namespace {

// A folder with a fake converter script; it logs its arguments, then acts on
// the source's base name: "ok*" writes the DNG (named after -o) and exits 0,
// "bad*" prints a message with the converter's "unsupported" text and exits 3,
// "quiet*" exits 3 silently, "slow*" writes the DNG after a second, "hang*"
// sleeps.
class FakeConverter
{
public:
    FakeConverter()
    {
        script = dir.filePath(QStringLiteral("converter.sh"));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        // Each run appends one line to calls.txt, with a bar after every argument. The second loop
        // leaves the word after -o in out and the last argument in src, so the source path must
        // come last. The DNG is written to the source's folder, not the working directory. A name
        // that matches no pattern exits 0 without writing anything.
        f.write("#!/bin/sh\n"
                "log=\"$(dirname \"$0\")/calls.txt\"\n"
                "for a in \"$@\"; do printf '%s|' \"$a\" >> \"$log\"; done; echo >> \"$log\"\n"
                "out=''; prev=''; for a in \"$@\"; do [ \"$prev\" = -o ] && out=\"$a\"; prev=\"$a\"; src=\"$a\"; done\n"
                "case \"$(basename \"$src\")\" in\n"
                "  ok*) : > \"$(dirname \"$src\")/$out\"; exit 0;;\n"
                "  bad*) echo 'Error: Not a supported raw file, sorry'; exit 3;;\n"
                "  quiet*) exit 3;;\n"
                "  slow*) sleep 1; : > \"$(dirname \"$src\")/$out\"; exit 0;;\n"
                "  hang*) sleep 30;;\n"
                "esac\n");
        // Closed before any run, because Linux refuses to execute a file that is still open for
        // writing.
        f.close();
        // A newly created file is not executable, and without this bit the converter could not be
        // started.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // Creates an empty file, truncating one already there, and returns its full path. Empty is
    // enough, as the script looks only at the name.
    QString file(const QString& name) const
    {
        QString const path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    // One entry per converter run, in order. Before the first run there is no log and the list is
    // empty, which lets the cancel test poll it from the start.
    QStringList calls() const
    {
        QFile f(dir.filePath(QStringLiteral("calls.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Holds the script, its log and the source files, and is deleted with this object. The tests
    // declare the FakeConverter before the DNGConverter, so the folder outlives the converter.
    QTemporaryDir dir;
    QString script;
};

// Stored options outlive a converter object, so values left by one test would otherwise replace
// the defaults that the next one expects.
void resetSettings()
{
    QSettings().remove(QStringLiteral("DNGConverter"));
}

// Collects one argument from every recorded emission, in the order the signals came.
QStringList firstArguments(const QSignalSpy& spy, int index)
{
    QStringList out;
    for (const QList<QVariant>& call : spy)
        out << call.at(index).toString();
    return out;
}

}  // namespace

TEST(DNGConverter, ArgumentsFollowTheOptions)
{
    resetSettings();
    DNGConverter converter;
    EXPECT_EQ(converter.jpegOption(), DNGConverter::JPEGMedium);
    converter.setEmbedOriginalRAWFile(true);
    converter.setLossyCompression(true);
    converter.setFastLoadData(true);
    converter.setJPEGOption(DNGConverter::JPEGFull);
    // Each option that is on adds its flag, and the JPEG choice is sent as a -p flag. The name
    // after -o has no folder, and the source path comes last.
    EXPECT_EQ(converter.arguments(QStringLiteral("/cards/IMG_0001.CR2")),
              QStringList({"-e", "-lossy", "-fl", "-p2", "-o", "IMG_0001.DNG", "/cards/IMG_0001.CR2"}));
    converter.setEmbedOriginalRAWFile(false);
    converter.setLossyCompression(false);
    converter.setFastLoadData(false);
    converter.setJPEGOption(DNGConverter::JPEGNone);
    // Options that are off add nothing. Only the last suffix is replaced, so a.b.nef becomes
    // a.b.DNG.
    EXPECT_EQ(converter.arguments(QStringLiteral("/x/a.b.nef")), QStringList({"-p0", "-o", "a.b.DNG", "/x/a.b.nef"}));
    EXPECT_EQ(DNGConverter::outputPathFor(QStringLiteral("/x/a.b.nef")), QStringLiteral("/x/a.b.DNG"));
    // A bundle folder runs the program inside it; anything else runs as it is.
    QTemporaryDir bundle;
    converter.setPath(bundle.path());
    EXPECT_EQ(converter.program(), bundle.path() + "/Contents/MacOS/Adobe DNG Converter");
}

TEST(DNGConverter, ChangesSignalOnceAndSettingsPersist)
{
    resetSettings();
    {
        DNGConverter converter;
        QSignalSpy lossy(&converter, &DNGConverter::lossyCompressionChanged);
        QSignalSpy path(&converter, &DNGConverter::pathChanged);
        converter.setLossyCompression(true);
        // Setting the value it already has must not signal again, hence the count of 1.
        converter.setLossyCompression(true);
        EXPECT_EQ(lossy.count(), 1);
        QString const before = converter.path();
        // An empty path is ignored: the old one stays and no signal is sent.
        converter.setPath(QString());
        EXPECT_EQ(converter.path(), before);
        EXPECT_EQ(path.count(), 0);
        converter.setPath(QStringLiteral("/nowhere/converter"));
        ASSERT_EQ(path.count(), 1);
        // The second argument is false because nothing exists at the new path.
        EXPECT_FALSE(path.at(0).at(1).toBool());
    }
    // The first converter is gone by now, so these values can only come from the stored settings.
    DNGConverter again;
    EXPECT_TRUE(again.lossyCompression());
    EXPECT_EQ(again.path(), QStringLiteral("/nowhere/converter"));

    // An out-of-range stored JPEG option leaves the default.
    QSettings().setValue(QStringLiteral("DNGConverter/jpegOption"), 5);
    DNGConverter stored;
    EXPECT_EQ(stored.jpegOption(), DNGConverter::JPEGMedium);
}

TEST(DNGConverter, WithoutAConverterNothingStarts)
{
    resetSettings();
    DNGConverter converter;
    converter.setPath(QStringLiteral("/nowhere/Adobe DNG Converter.app"));
    QSignalSpy done(&converter, &DNGConverter::done);
    QSignalSpy failed(&converter, &DNGConverter::failed);
    EXPECT_FALSE(converter.installationFound());
    EXPECT_FALSE(converter.convert({QStringLiteral("/x/a.CR2")}));
    // Gives any signal queued for later the time to arrive before the counts are checked for zero.
    processEventsFor(50);
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_FALSE(converter.isBusy());
    EXPECT_FALSE(converter.convert({}));
}

TEST(DNGConverter, RunReportsEveryFileInOrder)
{
    resetSettings();
    FakeConverter fake;
    DNGConverter converter;
    converter.setPath(fake.script);
    QSignalSpy converted(&converter, &DNGConverter::converted);
    QSignalSpy failed(&converter, &DNGConverter::failed);
    QSignalSpy done(&converter, &DNGConverter::done);
    // Listed out of order on purpose: the reports below come sorted by path, capitals first.
    QStringList const files = {fake.file("quiet.NEF"), fake.file("photo.jpg"), fake.file("bad.CR2"),
                               fake.file("IMG.DNG"),   fake.file("ok.CR2"),    fake.file("exists.CR2")};
    // The output of exists.CR2 is there before the run, so that file is refused instead of
    // overwritten.
    fake.file("exists.DNG");
    ASSERT_TRUE(converter.convert(files));
    EXPECT_FALSE(converter.convert(files));  // busy
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
    // False means not cancelled; files that failed do not change it.
    EXPECT_FALSE(done.at(0).at(0).toBool());

    ASSERT_EQ(converted.count(), 1);
    EXPECT_EQ(converted.at(0).at(1).toString(), fake.dir.filePath("ok.DNG"));
    EXPECT_TRUE(QFile::exists(fake.dir.filePath("ok.DNG")));
    EXPECT_EQ(firstArguments(failed, 0), QStringList({fake.dir.filePath("IMG.DNG"), fake.dir.filePath("bad.CR2"),
                                                      fake.dir.filePath("exists.CR2"), fake.dir.filePath("photo.jpg"),
                                                      fake.dir.filePath("quiet.NEF")}));
    // For bad.CR2 the script's "Error:" prefix and the text after the message are left out and
    // exit code 3 is added in brackets. quiet.NEF printed nothing, so its message has only the
    // code.
    EXPECT_EQ(firstArguments(failed, 1),
              QStringList({"already a DNG file", "Error from DNG Converter: Not a supported raw file (3)",
                           "output file already exists", "not a RAW file",
                           "DNG Converter failed with exit code 3"}));
    // Three files reached the converter, each with its own argument list.
    EXPECT_EQ(fake.calls().size(), 3);
    // The runs are bad, ok and quiet in that order, so index 1 is ok.CR2. With the settings
    // cleared, the only option flag is -p1, for the default medium JPEG.
    EXPECT_EQ(fake.calls().at(1), QStringLiteral("-p1|-o|ok.DNG|%1|").arg(fake.dir.filePath("ok.CR2")));
}

// A cancel lets the file being converted finish and report its own result;
// the files after it never start. During the last file it changes nothing.
TEST(DNGConverter, CancelDropsTheFilesNotYetStarted)
{
    resetSettings();
    FakeConverter fake;
    DNGConverter converter;
    converter.setPath(fake.script);
    QSignalSpy converted(&converter, &DNGConverter::converted);
    QSignalSpy failed(&converter, &DNGConverter::failed);
    QSignalSpy done(&converter, &DNGConverter::done);
    // doneCancelled is the expected argument of done: true when slow2.CR2 is dropped, false for
    // slow3.CR2 alone, where nothing was left to drop.
    struct Case
    {
        QStringList files;
        bool doneCancelled;
    };
    for (const Case& c : {Case{{"slow1.CR2", "slow2.CR2"}, true}, Case{{"slow3.CR2"}, false}}) {
        SCOPED_TRACE(c.files.join(' ').toStdString());
        // The log grows over both cases, so runs are counted from here. The failed spy is not
        // cleared, so the check after the loop covers both cases.
        const int callsBefore = fake.calls().size();
        converted.clear();
        done.clear();
        QStringList paths;
        for (const QString& name : c.files)
            paths << fake.file(name);
        ASSERT_TRUE(converter.convert(paths));
        // The script logs its arguments before it sleeps for a second, so the cancel falls while
        // the first file is being converted.
        ASSERT_TRUE(waitUntil([&] { return fake.calls().size() == callsBefore + 1; }));
        converter.cancel();
        ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }, 20000));
        EXPECT_EQ(done.at(0).at(0).toBool(), c.doneCancelled);
        ASSERT_EQ(converted.count(), 1);
        EXPECT_EQ(converted.at(0).at(0).toString(), paths.first());
        EXPECT_TRUE(QFile::exists(converted.at(0).at(1).toString()));
        EXPECT_EQ(fake.calls().size(), callsBefore + 1);  // the second file never started
    }
    EXPECT_EQ(failed.count(), 0);
}

TEST(DNGConverter, ATimeoutStopsAHangingConverter)
{
    resetSettings();
    FakeConverter fake;
    DNGConverter converter;
    converter.setPath(fake.script);
    QSignalSpy failed(&converter, &DNGConverter::failed);
    QSignalSpy done(&converter, &DNGConverter::done);
    // Far below the script's 30-second sleep, so the time limit ends the run, not the script.
    converter.setTimeoutMs(300);
    ASSERT_TRUE(converter.convert({fake.file("hang3.CR2")}));
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }, 20000));
    // A timeout is reported as that file's failure, not as a cancelled run.
    EXPECT_FALSE(done.at(0).at(0).toBool());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("process timed out"));
}
