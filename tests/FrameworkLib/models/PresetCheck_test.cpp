#include "PresetCheck.h"

#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "MediaParams.h"
#include "OtherUsersLinks.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A preset file as the program writes one, with the layer's values given
// as JSON text.
QByteArray presetText(const QByteArray& values, const QByteArray& name, const QByteArray& category = "Tests")
{
    return "[\n{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},\n"
           "{\"layer0\": [[], {" + values + (values.isEmpty() ? "" : ", ") + "\"SEna\": \"" + name +
           "\", \"SEca\": \"" + category + "\"}]}\n]\n";
}

class PresetCheckTest : public ::testing::Test
{
protected:
    void SetUp() override { registerEditParameters(); }

    // Reads the text through a real file; the reason when refused.
    bool read(const QByteArray& text, QString* why)
    {
        QFile file(folder.filePath("p.r1o"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        MediaParams preset;
        return PresetCheck::read(file.fileName(), preset, false, why);
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(PresetCheckTest, ValuesNoSliderSetsAreRefusedByName)
{
    struct Case
    {
        QByteArray values;
        bool usable;
        const char* named; // what the refusal must say
    };
    const Case cases[] = {
        {"\"CFex\": 1.5", true, ""},
        {"\"CFex\": 5", true, ""},
        {"\"CFex\": -5", true, ""},
        {"\"CFex\": 1e308", false, "its Exposure is 1e+308, outside the -5 to 5 its slider sets"},
        {"\"CFex\": 5.01", false, "its Exposure is 5.01"},
        {"\"CFex\": -1e308", false, "its Exposure is -1e+308"},
        {"\"CFbc\": 100", true, ""},
        {"\"CFbc\": 101", false, "its Contrast is 101, outside the -100 to 100"},
        {"\"20hi\": -250.5", false, "its Highlights is -250.5"},
        // An integer no int holds is refused by the reader itself.
        {"\"BAsa\": 1e300", false, "the value of \"BAsa\" is out of range"},
        {"\"BAsa\": -101", false, "its Saturation is -101"},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(read(presetText(c.values, "Look"), &why), c.usable) << c.values.constData();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.named))) << why.toStdString();
    }
}

// A name a million characters long: no file can be named after it, so the
// preset is refused as it is read, quickly and with its length.
TEST_F(PresetCheckTest, ANameNoFileNameCanHoldIsRefusedAtOnce)
{
    QString why;
    EXPECT_TRUE(read(presetText("", QByteArray(240, 'n'), "C"), &why)) << why.toStdString();

    // 3 for "C__" and 4 for ".r1o" make 256 bytes.
    EXPECT_FALSE(read(presetText("", QByteArray(249, 'n'), "C"), &why));
    EXPECT_TRUE(why.contains("its name of 249 characters")) << why.toStdString();

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(read(presetText("", QByteArray(1000000, 'n')), &why));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(why.contains("its name of 1000000 characters (in category \"Tests\") is longer than a file name can "
                             "hold (1000011 of 255 bytes)"))
        << why.left(300).toStdString();
    EXPECT_LT(why.size(), 300);
}

// The user's own presets are read only from the user's own regular files: a
// link planted under a preset's name, or another user's file there, is
// refused with the reason. A file the user names is read as named.
TEST_F(PresetCheckTest, OwnPresetsAreReadOnlyFromTheUsersOwnFiles)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    ASSERT_TRUE(OtherUsersLinks::share(folder.path()));
    const auto write = [&](const QString& name) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(presetText("", "Look"));
        return file.fileName();
    };
    const QString own = write("own.r1o");
    const QString theirs = write("theirs.r1o");
    ASSERT_TRUE(OtherUsersLinks::giveAway(theirs));
    ASSERT_TRUE(OtherUsersLinks::plant(folder.filePath("their link.r1o"), theirs));
    ASSERT_EQ(::symlink(QFile::encodeName(own).constData(), QFile::encodeName(folder.filePath("own link.r1o")).constData()), 0);

    struct Case
    {
        const char* name;
        bool own;
        bool read;
        const char* why;
    };
    const Case cases[] = {
        {"own.r1o", true, true, ""},
        {"their link.r1o", true, false, "their link.r1o is a link to "},
        {"own link.r1o", true, false, "own link.r1o is a link to "},
        {"theirs.r1o", true, false, "theirs.r1o belongs to another user (uid 65534); it is not read"},
        {"own link.r1o", false, true, ""},
        {"theirs.r1o", false, true, ""},
    };
    for (const Case& c : cases) {
        MediaParams preset;
        QString why;
        EXPECT_EQ(PresetCheck::read(folder.filePath(c.name), preset, false, &why, c.own), c.read)
            << c.name << " " << c.own;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
        if (c.read) {
            EXPECT_EQ(preset.value(EditKey::SettingName).toString(), QStringLiteral("Look")) << c.name;
        }
    }
}
