/*
 * Checks how setting files and setting text are read and written through SettingsFile's static
 * functions. Small helpers build the XML by hand, so that reading is tested against fixed text and
 * not only against what the writer produces; later tests write a parameter map, read it back and
 * compare. The fixture fills the shared parameter registry once, since values are converted by
 * their registered type, and gives each test a German default locale, on which the choice of
 * language depends. The last two tests work on the file system itself: what happens to links at a
 * setting's path, and whose files are read.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <iostream>

#include "CreateFilter.h"
#include "FilterParameterRegistry.h"
#include "FourCharCode.h"
#include "OtherUsersLinks.h"
#include "ParameterKeys.h"
#include "PlantedLinks.h"
#include "SettingsFile.h"

using namespace amplon;

namespace {

// The version is passed as a whole attribute, so an empty string leaves it out altogether. All
// five texts go into a single arg call, which replaces the markers in one pass: a percent sign
// inside a value is not taken for a marker.
QString Setting(QString const& version, QString const& languages, QString const& parameters,
                QString const& set = "Amplon 3", QString const& filter = "Amplon")
{
    return QStringLiteral("<?xml version=\"1.0\"?><setting set=\"%1\" filter=\"%2\" %3><languages>%4</languages>"
                          "<parameters>%5</parameters></setting>")
        .arg(set, filter, version, languages, parameters);
}

// The text goes in unescaped, so it must already be valid XML content. The key is printed as a
// signed int; keys with the top bit set need their unsigned form spelled out by the caller.
QString Param(int key, QString const& text)
{
    return QStringLiteral("<param keyid=\"%1\">%2</param>").arg(key).arg(text);
}

QString const kEnglish = "<lang locale=\"en_US\" name=\"Big\" category=\"Mine\" desc=\"Twice\"/>";

class SettingsFileTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. The registry is one shared instance, so these
    // definitions stay for all the tests here, which may rely on them but must not redefine them.
    static void SetUpTestSuite()
    {
        CreateFilter();
        FilterParameterRegistry::Instance().defineParameter(FourCharCode("Tmd3"), QMetaType::Int, 0, "Mode three only");
        // The attribute 3 ties the key to a mode: it is left out of written settings when
        // keys::FilterMode is 3, and written when the map holds no mode.
        FilterParameterRegistry::Instance().addParameterAttribute(FourCharCode("Tmd3"), 3);
        FilterParameterRegistry::Instance().defineParameter(kHighKey, QMetaType::Int, 0, "High key");
    }
    // A key whose first character is past ASCII: negative as an int.
    static constexpr int kHighKey = int(0xA9747374u);
    // German is neither of the languages most texts here carry, so the fallback order comes into
    // play. It also writes decimals with a comma, so reading 2400.5 below shows that numbers in a
    // setting do not follow the user's locale.
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
    // The default locale belongs to the whole process; without this, tests that run later would
    // inherit German.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(SettingsFileTest, VersionAndValuesByTheirRegisteredType)
{
    // The version is compared as a number, since 1.0 and 1 both pass, but not cut to an integer
    // first, or 1.5 would pass as 1. A missing version is refused like a wrong one.
    for (auto const& c : {std::make_pair("bfxml_version=\"1.0\"", true), std::make_pair("bfxml_version=\"1\"", true),
                          std::make_pair("bfxml_version=\"1.5\"", false), std::make_pair("bfxml_version=\"2\"", false),
                          std::make_pair("", false)})
    {
        FilterParameters map;
        EXPECT_EQ(SettingsFile::readSettingsTextParameters(map, Setting(c.first, kEnglish, "")), c.second) << c.first;
    }
    FilterParameters map;
    // One text holds a value for each kind of conversion. A value that does not convert drops only
    // its own key; the read as a whole still succeeds.
    ASSERT_TRUE(SettingsFile::readSettingsTextParameters(
        map, Setting("bfxml_version=\"1\"", kEnglish,
                Param(keys::AutoRotate, "True") + Param(keys::SharpenAmount, "2.7") + Param(keys::GrainAmount, "-2.7") +
                    Param(keys::TextureAmount, "lots") + Param(keys::Width, "2400.5") +
                    Param(keys::DocumentSize, "Harbour"))));
    // The capital matters: "True" is not read as true.
    EXPECT_EQ(map.value(keys::AutoRotate), QVariant(false));
    EXPECT_EQ(map.value(keys::SharpenAmount), QVariant(2));
    // Cut towards zero, not rounded down: -2.7 gives -2, where rounding down would give -3.
    EXPECT_EQ(map.value(keys::GrainAmount), QVariant(-2));
    // Absent rather than 0, so a caller can tell an unreadable value from a stored zero.
    EXPECT_FALSE(map.contains(keys::TextureAmount));
    EXPECT_EQ(map.value(keys::Width), QVariant(2400.5));
    EXPECT_EQ(map.value(keys::DocumentSize), QVariant(QStringLiteral("Harbour")));

    // A key that is no number empties the map; so does malformed XML.
    FilterParameters kept{{keys::Width, 5.0}};
    EXPECT_FALSE(SettingsFile::readSettingsTextParameters(
        kept, Setting("bfxml_version=\"1\"", kEnglish, "<param keyid=\"x\">1</param>")));
    EXPECT_TRUE(kept.isEmpty());
    // The failed read above emptied the map, so it is filled again; otherwise the next check for
    // emptiness would prove nothing.
    kept.insert(keys::Width, 5.0);
    EXPECT_FALSE(SettingsFile::readSettingsTextParameters(kept, "<setting bfxml_version=\"1\"><lang"));
    EXPECT_TRUE(kept.isEmpty());
}

// With the locale de_DE: en_US wins over fr_FR; without en_US the first
// language in order; languages without names give none.
TEST_F(SettingsFileTest, HeaderAndItsLanguage)
{
    QTemporaryDir dir;
    // Writes the text over the same file each time and reads its header back. The file is closed
    // before reading, as buffered bytes might not have reached the disk yet.
    auto header = [&](QString const& text, QString& name, QString& category, QString& description) {
        QFile f(dir.filePath("s.r1o"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        f.close();
        return SettingsFile::readSettingsFileHeader(f.fileName(), "Amplon", name, category, description);
    };
    QString const fr = "<lang locale=\"fr_FR\" name=\"Grand\" category=\"A moi\" desc=\"Deux fois\"/>";
    QString const it = "<lang locale=\"it_IT\" name=\"Grande\" category=\"Mio\" desc=\"Doppio\"/>";
    QString name, category, description;
    // English stands second in the text and still wins, so the place in the file does not decide.
    ASSERT_TRUE(header(Setting("bfxml_version=\"1\"", fr + kEnglish, ""), name, category, description));
    EXPECT_EQ(name, "Big");
    EXPECT_EQ(category, "Mine");
    // Italian comes first in the text, yet French is taken: the order is that of the locale names,
    // and fr_FR sorts before it_IT.
    ASSERT_TRUE(header(Setting("bfxml_version=\"1\"", it + fr, ""), name, category, description));
    EXPECT_EQ(name, "Grand");
    EXPECT_EQ(description, "Deux fois");
    // Old values are put in so that the check below shows a failed read clears them, including the
    // category, although this text does give one.
    name = category = "old";
    EXPECT_FALSE(header(Setting("bfxml_version=\"1\"", "<lang locale=\"en_US\" category=\"x\"/>", ""), name, category,
                        description));
    EXPECT_TRUE(name.isEmpty() && category.isEmpty());
    name = "old";
    // The language entry is complete here; the set name alone, Amplon 2 instead of the default
    // Amplon 3, makes the header refused.
    EXPECT_FALSE(header(Setting("bfxml_version=\"1\"", kEnglish, "", "Amplon 2"), name, category, description));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_FALSE(SettingsFile::readSettingsFileHeader(dir.filePath("missing.r1o"), "Amplon", name, category, description));
}

// On de_DE a file in English only takes its name and category from en_US;
// the description stays as its own parameter gave it.
TEST_F(SettingsFileTest, EnglishFallbackKeepsTheDescriptionParameter)
{
    // The text holds two descriptions, "Twice" in the language entry and "Own words" as a
    // parameter, so the result shows which one won. The parameter reader and the header reader
    // must agree on it.
    QString const text = Setting("bfxml_version=\"1\"", kEnglish, Param(keys::SettingDescription, "Own words"));
    FilterParameters map;
    ASSERT_TRUE(SettingsFile::readSettingsTextParameters(map, text));
    EXPECT_EQ(map.value(keys::SettingName).toString(), "Big");
    EXPECT_EQ(map.value(keys::SettingCategory).toString(), "Mine");
    EXPECT_EQ(map.value(keys::SettingDescription).toString(), "Own words");

    QTemporaryDir dir;
    QFile f(dir.filePath("s.r1o"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    QString name, category, description;
    ASSERT_TRUE(SettingsFile::readSettingsFileHeader(f.fileName(), "Amplon", name, category, description));
    EXPECT_EQ(name, "Big");
    EXPECT_EQ(description, "Own words");

    // With the system's own language present, all three come from it.
    QString const german = "<lang locale=\"de_DE\" name=\"Gross\" category=\"Meins\" desc=\"Doppelt\"/>";
    FilterParameters both;
    ASSERT_TRUE(SettingsFile::readSettingsTextParameters(
        both, Setting("bfxml_version=\"1\"", german + kEnglish, Param(keys::SettingDescription, "Own words"))));
    EXPECT_EQ(both.value(keys::SettingName).toString(), "Gross");
    // Here the parameter loses: "Own words" is replaced by the description of the matching
    // language.
    EXPECT_EQ(both.value(keys::SettingDescription).toString(), "Doppelt");
}

// Files leave out the state flags, text keeps them; "DNSe" keys never, a
// key of mode 3 only in other modes; params in ascending key order, each
// after a comment with its name; everything read back.
TEST_F(SettingsFileTest, WritingLeavesOutWhatIsNotStoredAndReadsBack)
{
    // Holds ordinary values of several types beside a state flag, a key that is never written and
    // the key tied to mode 3. Names, categories and descriptions are maps from locale to text.
    FilterParameters map{{keys::Width, 2400.5},
                     {keys::SharpenAmount, 40},
                     {keys::AutoRotate, false},
                     {keys::DocumentSize, QStringLiteral("Harbour")},
                     {keys::SettingModified, true},
                     {keys::RenderRun, true},
                     {FourCharCode("Tmd3"), 7},
                     {keys::SettingNames, QVariantMap{{"en_US", "Big"}}},
                     {keys::SettingCategories, QVariantMap{{"en_US", "Mine"}}},
                     {keys::SettingDescriptions, QVariantMap{{"en_US", "Twice"}}}};
    QString const text = SettingsFile::writeSettingsXmlText(map);
    EXPECT_TRUE(text.contains(QStringLiteral("keyid=\"%1\"").arg(keys::SettingModified)));
    EXPECT_FALSE(text.contains(QStringLiteral("keyid=\"%1\"").arg(keys::RenderRun)));
    EXPECT_TRUE(text.contains("<!--Width-->")) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("keyid=\"%1\"").arg(keys::SharpenAmount)),
              text.indexOf(QStringLiteral("keyid=\"%1\"").arg(keys::Width)));
    EXPECT_TRUE(text.contains(QStringLiteral("keyid=\"%1\"").arg(FourCharCode("Tmd3"))));
    // Keys are written as unsigned numbers; a signed one still reads.
    map.insert(kHighKey, 9);
    EXPECT_TRUE(SettingsFile::writeSettingsXmlText(map).contains(QStringLiteral("keyid=\"2842981236\"")));
    // Both spellings are the same 32 bits, 0xA9747374: 2842981236 less 2 to the 32nd, 4294967296,
    // is -1451986060. Each must land on the same int key.
    for (char const* written : {"2842981236", "-1451986060"})
    {
        FilterParameters high;
        ASSERT_TRUE(SettingsFile::readSettingsTextParameters(
            high, Setting("bfxml_version=\"1\"", kEnglish, QStringLiteral("<param keyid=\"%1\">9</param>").arg(written))));
        EXPECT_EQ(high.value(kHighKey), QVariant(9)) << written;
    }
    map.remove(kHighKey);
    map.insert(keys::FilterMode, 3);
    QString const moded = SettingsFile::writeSettingsXmlText(map);
    EXPECT_FALSE(moded.contains(QStringLiteral("keyid=\"%1\"").arg(FourCharCode("Tmd3"))));
    map.remove(keys::FilterMode);

    QTemporaryDir dir;
    QString const path = dir.filePath("Big.r1o");
    ASSERT_TRUE(SettingsFile::writeSettingsFile(path, map, "Amplon"));
    // These bytes are kept for the end of the test, where a failed write must have left them
    // unchanged.
    QByteArray const file = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_FALSE(file.contains(QStringLiteral("keyid=\"%1\"").arg(keys::SettingModified).toUtf8()));
    FilterParameters back;
    ASSERT_TRUE(SettingsFile::readSettingsFileParameters(path, back));
    for (int key : {keys::Width, keys::SharpenAmount, keys::AutoRotate, keys::DocumentSize, keys::SettingNames})
        EXPECT_EQ(back.value(key), map.value(key)) << key;
    // This key was not in the written map: reading derives it from the names by language, here the
    // English one, as there is no German.
    EXPECT_EQ(back.value(keys::SettingName), QVariant(QStringLiteral("Big")));

    // A path the file cannot take (its folder is a file): false, and the
    // file there is as it was.
    EXPECT_FALSE(SettingsFile::writeSettingsFile(path + "/inside.r1o", FilterParameters{{keys::Width, 1.0}}, "Amplon"));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), file);
}

// A setting file is written in a fresh file beside it and renamed into
// place: a link at its name (to a file or to none) is replaced, never
// written through, and a link swapped in for the fresh file is not renamed
// into place.
TEST_F(SettingsFileTest, AWrittenSettingNeverGoesThroughALink)
{
    // With swapNewFiles off, a link is placed at the setting's own path before writing; with it
    // on, new files in the folder are swapped for links while the write runs.
    struct Case
    {
        char const* name;
        bool victimExists;
        bool swapNewFiles;
    } const cases[] = {
        {"a link at the name to a file", true, false},
        {"a link at the name to no file", false, false},
        {"each new hidden file swapped for a link", true, true},
    };
    FilterParameters const map{{keys::SharpenAmount, 40}, {keys::SettingNames, QVariantMap{{"en_US", "Big"}}}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QString const victim = dir.filePath("victim");
        if (c.victimExists)
        {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("victim's");
        }
        ASSERT_TRUE(QDir().mkpath(dir.filePath("settings")));
        QString const path = dir.filePath("settings/Big.r1o");
        PlantedLinks attacker(victim);
        if (c.swapNewFiles)
            attacker.swapNewFilesIn(dir.filePath("settings"));
        else
            ASSERT_TRUE(QFile::link(victim, path));
        attacker.start();
        bool const written = SettingsFile::writeSettingsFile(path, map, "Amplon");
        attacker.stop();
        // A swap may make the write fail, and that is an accepted outcome; with only a link at the
        // name, the write must succeed.
        EXPECT_TRUE(written || c.swapNewFiles);
        // For the link to no file this must stay false: writing through such a link would have
        // created its target.
        EXPECT_EQ(QFileInfo::exists(victim), c.victimExists);
        if (c.victimExists)
        {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("victim's"));
        }
        // After a refused write there is no setting to inspect; the checks on the linked file
        // above have already been made.
        if (!written)
            continue;
        EXPECT_FALSE(PlantedLinks::isLink(path));
        FilterParameters back;
        ASSERT_TRUE(SettingsFile::readSettingsFileParameters(path, back));
        EXPECT_EQ(back.value(keys::SharpenAmount), QVariant(40));
    }
}

// The program's setting files are read only as the user's own regular
// files (or the install's, root's): a link at the name or another user's
// file is not read. A file the user named is read as named.
TEST_F(SettingsFileTest, OnlyOwnSettingFilesAreReadUnlessTheUserNamedOne)
{
    struct Case
    {
        char const* name;
        bool link;
        bool anotherUsers;
        bool namedByUser;
        bool read;
    } const cases[] = {
        {"the user's own file", false, false, false, true},
        {"a link at the name", true, false, false, false},
        {"another user's file", false, true, false, false},
        {"a link the user named", true, false, true, true},
    };
    QTemporaryDir dir;
    QString const real = dir.filePath("real.r1o");
    FilterParameters const map{{keys::SharpenAmount, 40}, {keys::SettingNames, QVariantMap{{"en_US", "Big"}}}};
    ASSERT_TRUE(SettingsFile::writeSettingsFile(real, map, "Amplon"));
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Skips just this case when the test cannot act as another user; the remaining cases still
        // run.
        if (c.anotherUsers && !OtherUsersLinks::canPlayAnotherUser())
        {
            std::cout << "skipped: " << OtherUsersLinks::skipReason() << '\n';
            continue;
        }
        // Each case gets its own path, named after it, so that links and copies do not collide in
        // the shared folder.
        QString const path = dir.filePath(QString::fromLatin1(c.name) + ".r1o");
        // The link leads to a readable file of the user's own, so a refusal can only come from the
        // link itself.
        if (c.link)
            ASSERT_TRUE(QFile::link(real, path));
        else
            ASSERT_TRUE(QFile::copy(real, path));
        if (c.anotherUsers)
            ASSERT_TRUE(OtherUsersLinks::giveAway(path));
        FilterParameters back;
        EXPECT_EQ(SettingsFile::readSettingsFileParameters(path, back, c.namedByUser), c.read);
        // A refused read leaves the map without the key, for which value() returns an invalid
        // QVariant.
        EXPECT_EQ(back.value(keys::SharpenAmount), c.read ? QVariant(40) : QVariant());
        // The header reader is called without a flag for a file the user named, so that case has
        // no counterpart below.
        if (c.namedByUser)
            continue;
        QString name, category, description;
        EXPECT_EQ(SettingsFile::readSettingsFileHeader(path, "Amplon", name, category, description), c.read);
    }
}
