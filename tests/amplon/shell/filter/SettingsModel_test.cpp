// The parameter model's settings texts, the stored-setting references the
// host keeps, setting file names and the drag payload: no window.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>

#include "FilterParameterRegistry.h"
#include "FourCharCode.h"
#include "GeneralFilter.h"
#include "IGeneralFilter.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "SettingDragPayload.h"
#include "SettingFiles.h"
#include "SettingsFile.h"
#include "SettingsTreeWidget.h"

using namespace amplon;

namespace {

QString Param(int key, QString const& text)
{
    return QStringLiteral("<param keyid=\"%1\">%2</param>").arg(uint(key)).arg(text);
}

QString Text(QString const& body, QString const& version = QStringLiteral("1"))
{
    return QStringLiteral("<setting set=\"Amplon 3\" filter=\"Amplon\" bfxml_version=\"%1\">%2</setting>").arg(version, body);
}

class SettingsModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        general.reset(createGeneralFilter(nullptr));
        ASSERT_TRUE(general);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // A valid settings file of one name, category and sharpen amount.
    static void WriteSetting(QString const& path, QString const& name, QString const& category, int sharpen)
    {
        FilterParameters p = emptySettingParameters();
        p.insert(keys::SharpenAmount, sharpen);
        SettingFiles::setSettingTexts(p, name, category, QString());
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(SettingsFile::writeSettingsFile(path, p, QStringLiteral("Amplon")));
    }

    std::unique_ptr<GeneralFilter> general;
};

} // namespace

// The reader converts by the type of the value already present and reports
// each refusal in its own words.
TEST_F(SettingsModelTest, SettingsTextConvertsByThePresentValueAndNamesEachRefusal)
{
    // An int the enlargement's own conversions leave alone.
    int const intKey = keys::ResizeUnit;
    int const boolKey = keys::AutoRotate;     // bool
    int const doubleKey = keys::Width;        // double
    struct Case
    {
        QString body;
        bool ok;
        QString errors;
    };
    Case const cases[] = {
        // 12.7 is no decimal integer: read as a number, truncated toward 0.
        {Param(intKey, "12.7"), true, ""},
        {Param(intKey, "abc"), false, QStringLiteral("could not convert \"abc\" to int for key %1\n").arg(intKey)},
        {Param(doubleKey, "1,5"), false, QStringLiteral("could not convert \"1,5\" to double for key %1\n").arg(doubleKey)},
        {"<param keyid=\"x7\">1</param>", false, "keyid \"x7\" was not a number\n"},
        // A key the values do not hold is skipped and reported; the read goes on.
        {Param(FourCharCode("Zzzz"), "1") + Param(intKey, "40"), true,
         QStringLiteral("keyid %1 does not exist in the new settings\n").arg(uint(FourCharCode("Zzzz")))},
        {QStringLiteral("<param keyid=\"%1\"/>").arg(intKey), false,
         QStringLiteral("There were no characters for keyid \"%1\" \n").arg(intKey)},
        {QStringLiteral("<param keyid=\"%1\">1").arg(intKey), false, "Error found while trying to read setting\n"},
    };
    for (Case const& c : cases)
    {
        FilterParameters values = general->currentParameters;
        QString errors;
        EXPECT_EQ(general->filter->readSettingsText(Text(c.body), values, errors), c.ok) << c.body.toStdString();
        EXPECT_EQ(errors, c.errors) << c.body.toStdString();
    }
    FilterParameters values = general->currentParameters;
    QString errors;
    ASSERT_TRUE(general->filter->readSettingsText(Text(Param(intKey, "12.7")), values, errors));
    EXPECT_EQ(values.value(intKey), QVariant(12));

    // Bools in a settings text: only "", "0" and "false" in any case are false.
    for (auto const& b : {std::make_pair("FALSE", false), std::make_pair("no", true), std::make_pair("0", false),
                          std::make_pair("yes", true)})
    {
        FilterParameters v = general->currentParameters;
        ASSERT_TRUE(general->filter->readSettingsText(Text(Param(boolKey, b.first)), v, errors));
        EXPECT_EQ(v.value(boolKey).toBool(), b.second) << b.first;
    }
    // The file readers take only "true": "no" and "FALSE" are both false.
    for (char const* t : {"no", "FALSE"})
    {
        FilterParameters v;
        ASSERT_TRUE(SettingsFile::readSettingsTextParameters(
            v, Text("<lang locale=\"en_US\" name=\"n\"/>" + Param(boolKey, t))));
        EXPECT_FALSE(v.value(boolKey).toBool()) << t;
    }
}

// A previous version's text names its setting on the root element, filed
// under the current locale; a language without a name is ignored.
TEST_F(SettingsModelTest, VersionZeroNamesTheSettingUnderTheDefaultLocale)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    FilterParameters values = general->currentParameters;
    QString errors;
    QString const text = "<setting bfxml_version=\"0\" name=\"Soft\" category=\"Portrait\">"
                         "<lang locale=\"fr_FR\" name=\"\" category=\"x\"/></setting>";
    ASSERT_TRUE(general->filter->readSettingsText(text, values, errors)) << errors.toStdString();
    EXPECT_EQ(values.value(keys::SettingNames).toMap(), (QVariantMap{{"de_DE", "Soft"}}));
    EXPECT_EQ(values.value(keys::SettingCategories).toMap(), (QVariantMap{{"de_DE", "Portrait"}}));
}

// What is written leaves out the names, the never-stored keys and the state
// flags; it reads back as it was, description included.
TEST_F(SettingsModelTest, WrittenFileLeavesOutNamesFlagsAndNeverStoredKeysAndReadsBack)
{
    QTemporaryDir dir;
    FilterParameters p = general->parametersToSave();
    EXPECT_FALSE(p.contains(keys::CreateNewLayer));
    EXPECT_FALSE(p.contains(keys::SuppressFinalRendering));
    p.insert(keys::SettingModified, true);
    p.insert(keys::SharpenAmount, 70);
    SettingFiles::setSettingTexts(p, "Poster", "Prints", "Large & sharp");
    QString const path = dir.filePath("s.r1o");
    ASSERT_TRUE(SettingsFile::writeSettingsFile(path, p, "Amplon"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString const xml = QString::fromUtf8(f.readAll());
    for (int key : {keys::SettingName, keys::SettingModified, keys::CreateNewLayer, keys::SettingCategory})
        EXPECT_FALSE(xml.contains(QStringLiteral("keyid=\"%1\"").arg(key))) << key;
    EXPECT_TRUE(xml.contains(QStringLiteral("keyid=\"%1\"").arg(keys::SettingDescription)));
    EXPECT_TRUE(xml.contains("<!--Sharpen Amount-->"));

    FilterParameters back = emptySettingParameters();
    ASSERT_TRUE(SettingsFile::readSettingsFileParameters(path, back));
    EXPECT_EQ(back.value(keys::SharpenAmount), QVariant(70));
    EXPECT_EQ(back.value(keys::SettingName).toString(), "Poster");
    EXPECT_EQ(back.value(keys::SettingCategory).toString(), "Prints");
    EXPECT_EQ(back.value(keys::SettingDescription).toString(), "Large & sharp");
}

// File names from category and name: the Part's own examples.
TEST(SettingFileNames, ReplacementsInTheirOrder)
{
    struct Case
    {
        char const* category;
        char const* name;
        char const* file;
    };
    Case const cases[] = {
        {"", "  My: set? ", "My-2- set-9-.r1o"},
        {"Portraits", "a/b", "Portraits__a-5-b.r1o"},
        {"Big  Prints", "x", "Big_Prints__x.r1o"},
        {"", "a   b", "a_ b.r1o"},
        {"", "a    b", "a__b.r1o"},
        {" X", "y", " X__y.r1o"},
        {"", "   ", ".r1o"},
        {"C", "  ", "C__.r1o"},
        {"", "\\:<>/|\"*?'", "-1--2--3--4--5--6--7--8--9--10-.r1o"},
        {"..", "..", "..__...r1o"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(SettingFiles::settingFileName(c.category, c.name), QString(c.file)) << c.name;
    EXPECT_EQ(SettingFiles::settingFilePath("P", "n", "/base", "Amplon"), QString("/base/Amplon/P__n.r1o"));
}

// Tool tips break after the space that brings a line to 41 characters.
TEST(SettingsToolTips, WrapAfterTheFortyFirstCharacter)
{
    QString const text = "Soft enlargement for large canvas prints and posters";
    // "Soft enlargement for large canvas prints " is 41 characters.
    EXPECT_EQ(SettingsTreeWidget::wrapToolTip(text), QString("Soft enlargement for large canvas prints \nand posters "));
    QString const short39 = QString(39, QLatin1Char('a'));
    EXPECT_EQ(SettingsTreeWidget::wrapToolTip(short39), short39);
}

// A stored reference of four entries reads its file from the chosen base;
// names that climb out of it are refused and change nothing.
TEST_F(SettingsModelTest, ReferencesReadTheirFileAndStayInsideTheirFolder)
{
    QTemporaryDir system;
    qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
    QString const factory = system.filePath("Brackenfold/Amplon 3");
    WriteSetting(factory + "/Amplon/Portrait__Soft.r1o", "Soft", "Portrait", 80);
    EXPECT_EQ(general->factorySettingsFolder(), factory);
    QString const user = general->userSettingsFolder();
    ASSERT_FALSE(user.isEmpty());
    EXPECT_TRUE(QFileInfo(user).isDir());
    EXPECT_TRUE(user.endsWith("/Brackenfold/Amplon 3"));

    FilterParameters const reference{{keys::SettingCategory, "Portrait"},
                                 {keys::SettingName, "Soft"},
                                 {keys::SettingUserMade, false},
                                 {keys::SettingModified, false}};
    ASSERT_EQ(general->loadSetting(reference), 0);
    EXPECT_EQ(general->currentParameters.value(keys::SharpenAmount), QVariant(80));
    EXPECT_EQ(general->currentParameters.value(keys::SettingUserMade), QVariant(false));
    EXPECT_EQ(general->currentParameters.value(keys::SettingName).toString(), "Soft");

    // A secret beside the settings folder, in the same format.
    WriteSetting(system.filePath("Brackenfold/Amplon/secret.r1o"), "Secret", "", 5);
    FilterParameters const before = general->currentParameters;
    for (auto const& escape : {std::make_pair("..", "secret"), std::make_pair("", "../../Amplon/secret"),
                               std::make_pair("Missing", "Soft")})
    {
        FilterParameters bad = reference;
        bad.insert(keys::SettingCategory, escape.first);
        bad.insert(keys::SettingName, escape.second);
        EXPECT_EQ(general->loadSetting(bad), -1) << escape.second;
        EXPECT_EQ(general->currentParameters, before);
    }
    // A link inside the folder that leads out of it is refused too.
    ASSERT_TRUE(QFile::link(system.filePath("Brackenfold/Amplon/secret.r1o"), factory + "/Amplon/Linked.r1o"));
    FilterParameters linked = reference;
    linked.insert(keys::SettingCategory, "");
    linked.insert(keys::SettingName, "Linked");
    EXPECT_EQ(general->loadSetting(linked), -1);

    // Five entries apply one by one without a file.
    FilterParameters five = reference;
    five.insert(keys::SharpenAmount, 3);
    ASSERT_EQ(general->loadSetting(five), 0);
    EXPECT_EQ(general->currentParameters.value(keys::SharpenAmount), QVariant(3));
    qunsetenv("XDG_DATA_DIRS");
}

// Map-typed values given as text become maps by their type names.
TEST_F(SettingsModelTest, MapTextsBecomeMaps)
{
    FilterParameters values{{keys::SettingNames, "en_US -=- Soft -=- QString -=- de_DE -=- Weich -=- QString"},
                        {keys::SettingCategories, "en_US -=- Prints"}};
    ASSERT_EQ(general->loadSetting(values), 0);
    EXPECT_EQ(general->currentParameters.value(keys::SettingNames).toMap(), (QVariantMap{{"en_US", "Soft"}, {"de_DE", "Weich"}}));
    EXPECT_EQ(general->currentParameters.value(keys::SettingCategories).toMap(), QVariantMap());
    EXPECT_EQ(mapFromSettingText("a -=- 5 -=- int").value("a").type(), QVariant::Int);
}

// The drag payload: four fields, a blank for no category; anything else is
// refused.
TEST(SettingDragPayloads, FourFieldsOrNothing)
{
    SettingDragPayload p;
    p.fromFactory = true;
    p.name = "Soft";
    p.path = "/s/Soft.r1o";
    EXPECT_EQ(p.encode(), QByteArray("Factory*!* *!*Soft*!*/s/Soft.r1o"));
    SettingDragPayload back;
    ASSERT_TRUE(SettingDragPayload::decode(p.encode() + QByteArray("\0junk", 5), back));
    EXPECT_TRUE(back.fromFactory);
    EXPECT_EQ(back.category, QString());
    EXPECT_EQ(back.path, p.path);
    for (QByteArray const& bad : {QByteArray("User*!*a*!*b"), QByteArray("User*!*a*!*b*!*c*!*d"),
                                 QByteArray("Other*!*a*!*b*!*c"), QByteArray()})
        EXPECT_FALSE(SettingDragPayload::decode(bad, back)) << bad.constData();
}

// The common parameters as the filter defines them: description, type,
// default and attributes; a key never defined answers nothing.
TEST_F(SettingsModelTest, CommonParametersCarryTheirDescriptionTypeDefaultAndAttributes)
{
    FilterParameterRegistry const& r = FilterParameterRegistry::Instance();
    int const doNotStore = FourCharCode("DNSe");
    struct Case
    {
        char key[5];
        char const* description;
        int type;
        QVariant value;
        bool neverStored;
    } const cases[] = {
        {"NLnl", "Create New Layer", QMetaType::Bool, true, true},
        {"BFsf", "Suppress final rendering", QMetaType::Bool, false, true},
        {"SEus", "Is a User Setting", QMetaType::Bool, false, false},
        {"SEls", "Multi-language Setting Name", QMetaType::QVariantMap, QVariantMap(), false},
        {"Sscl", "Crop Left", QMetaType::Double, 0.0, false},
        {"Sscb", "Crop Bottom", QMetaType::Double, 1.0, false},
    };
    FilterParameters const defaults = r.Defaults();
    for (Case const& c : cases)
    {
        int const key = FourCharCode(c.key);
        EXPECT_EQ(r.parameterDescription(key), QString::fromLatin1(c.description)) << c.key;
        EXPECT_EQ(r.parameterType(key), c.type) << c.key;
        EXPECT_EQ(defaults.value(key), c.value) << c.key;
        EXPECT_EQ(r.parameterAttributes(key).contains(doNotStore), c.neverStored) << c.key;
    }
    int const unknown = FourCharCode("Zzz9");
    EXPECT_EQ(r.parameterType(unknown), 0);
    EXPECT_TRUE(r.parameterDescription(unknown).isEmpty());
    EXPECT_TRUE(r.parameterAttributes(unknown).isEmpty());
}

// Both settings folders end in the product's subfolder: the user's under
// the data home, made when missing.
TEST_F(SettingsModelTest, SettingsFoldersEndInTheProductSubfolder)
{
    EXPECT_EQ(GeneralFilter::productSubfolder(), QStringLiteral("Brackenfold/Amplon 3"));
    QString const user = general->userSettingsFolder();
    EXPECT_TRUE(user.endsWith(QStringLiteral("/Brackenfold/Amplon 3"))) << user.toStdString();
    EXPECT_TRUE(QFileInfo(user).isDir());
}

// The rest of the application reaches the general filter through its
// interface, found by name; the enlargement's answers come through, and the
// interface deletes the whole object.
TEST_F(SettingsModelTest, TheGeneralFilterAnswersThroughItsInterfaceAndGoesWhole)
{
    auto* found = static_cast<IGeneralFilter*>(general->qt_metacast("IGeneralFilter"));
    ASSERT_EQ(found, qobject_cast<IGeneralFilter*>(general.get()));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->displayName(), QStringLiteral("Amplon"));
    EXPECT_EQ(found->fullProductName(), QStringLiteral("Brackenfold Amplon 3"));
    EXPECT_EQ(found->newLayerMode(), 4);
    // The enlargement answers true to the first query and the fifth and
    // sixth, false to the others it passes on; the seventh is not passed.
    struct
    {
        int operation;
        int answer;
    } const queries[] = {{1, 1}, {4, 0}, {5, 1}, {6, 1}, {14, 0}, {3, 0}, {2, 0}, {7, 0}};
    for (auto const& q : queries)
        EXPECT_EQ(found->filterQuery(q.operation), q.answer) << q.operation;

    bool gone = false;
    QObject::connect(general.get(), &QObject::destroyed, [&gone] { gone = true; });
    destroyGeneralFilter(found);
    general.release();
    EXPECT_TRUE(gone);
    EXPECT_EQ(GeneralFilter::instance(), nullptr);
    destroyGeneralFilter(nullptr);
}
