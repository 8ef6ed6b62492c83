/*
 * Writes edits as text and reads them back, in the present JSON form and in the older XML and flat
 * JSON forms, and checks that nothing is lost. The builder functions make sample edits, which the
 * parameterised tests send through toXmlString or saveToFile and back through fromBytes,
 * fromXmlString or loadFromFile; expectSame compares the two ends. A second parameterised suite
 * feeds in malformed texts and checks that a failed read leaves the edit as it was. Tests that
 * change the locale or install conversion hooks undo this before they assert, because those are
 * shared by the whole program.
 */
#include "AppEnvironment.h"
#include "FakeEditValues.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "MediaParamsServices.h"
#include "ParameterRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>

#include <gtest/gtest.h>

namespace {
const int EXva = fourCharCode("EXva");
const int CrRt = fourCharCode("CrRt");
const int BRst = fourCharCode("BRst");
const int SptF = fourCharCode("SptF");

struct EditCase
{
    const char *name;
    // A function rather than an edit, so that the namespace-level table kEdits builds no
    // MediaParams until a test calls make().
    std::function<MediaParams()> make;
};

MediaParams cropOnly()
{
    MediaParams edit;
    edit.setValue(CrRt, QStringLiteral("{0,0,0,0.65,0.65}"));
    return edit;
}

// One layer with a value of each kind the text has to carry, chosen where a careless writer or
// reader would lose something.
MediaParams everyValueType()
{
    MediaParams edit;
    edit.setValue(fourCharCode("CFs1"), true);
    edit.setValue(fourCharCode("LyVi"), false);
    edit.setValue(EXva, -25);
    // The largest 32-bit int; a reader whose limit is off by one would refuse it.
    edit.setValue(fourCharCode("Lutc"), 2147483647);
    // The sum is 0.30000000000000004, not 0.3, so it comes back equal only if all 17 significant
    // digits are written.
    edit.setValue(fourCharCode("CFex"), 0.1 + 0.2);
    edit.setValue(fourCharCode("CFbx"), 1e-7);
    // Holds JSON inside a text, quotation marks and characters of two and three UTF-8 bytes, so
    // escaping and encoding are both put to the test.
    edit.setValue(fourCharCode("CHel"), QString::fromUtf8("{\"edits\":[1,2]} \"quoted\" \xc3\xa9\xe2\x82\xac"));
    // The value is itself a four-character code, stored as a plain int.
    edit.setValue(fourCharCode("FiMO"), fourCharCode("e4bw"));
    edit.setValue(BRst, strokes(QStringLiteral("[[1,0,0],[0.5,0.25]]")));
    edit.setValue(SptF, spots(QJsonArray{QJsonObject{{QStringLiteral("x"), 0.5}}}));
    edit.setValue(fourCharCode("NPlm"), 12.5); // global
    edit.setValue(fourCharCode("Tfvp"), 7);    // global
    return edit;
}

// Five layers in all. Each setValue goes to the layer appended just before it, so masks sit on
// layers 1 and 2, the transform on layer 3 and BKmb on layer 4.
MediaParams severalLayers()
{
    MediaParams edit = cropOnly();
    edit.setValue(EXva, 10);
    edit.setValue(fourCharCode("pLUU"), QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    edit.appendLayer();
    edit.setValue(fourCharCode("CFex"), 1.25);
    edit.setValue(BRst, strokes(QStringLiteral("[[2,0,1]]")));
    edit.setValue(fourCharCode("pLNa"), QStringLiteral("Sky"));
    edit.appendLayer();
    edit.setValue(fourCharCode("LyIn"), 40);
    edit.setValue(BRst, strokes(QStringLiteral("[[3,1,0]]")));
    edit.appendLayer();
    edit.setValue(fourCharCode("CrTx"), QStringLiteral("{\"verticalKeystone\":0.2}"));
    edit.appendLayer();
    edit.setValue(fourCharCode("BKmb"), 55);
    // Appending left index 4 current. Choosing 1 makes the reader take the index from the text, as
    // falling back to the last layer would give 4.
    edit.setCurrentLayer(1);
    return edit;
}

MediaParams withSetting()
{
    MediaParams edit = severalLayers();
    edit.setSettingInfo(QStringLiteral("Warm Film"), QStringLiteral("Film"), QStringLiteral("A warm look"));
    // severalLayers leaves index 1 current, so SEus and SEmo are stored in that layer alone.
    edit.setValue(fourCharCode("SEus"), 1);
    edit.setValue(fourCharCode("SEmo"), 1);
    return edit;
}

const EditCase kEdits[] = {
    {"new", [] { return MediaParams(); }},
    {"crop", cropOnly},
    {"every value type", everyValueType},
    {"several layers", severalLayers},
    {"setting information", withSetting},
};

class TextFormRoundTrip : public ::testing::TestWithParam<EditCase>
{
};

// The hash and the current layer are compared besides the edits themselves. The filter name is
// not, so tests that care about it check it on their own.
void expectSame(const MediaParams &read, const MediaParams &written)
{
    EXPECT_EQ(read, written);
    EXPECT_EQ(read.renderHash(), written.renderHash());
    EXPECT_EQ(read.currentLayerIndex(), written.currentLayerIndex());
    EXPECT_TRUE(read.isValid());
}

TEST_P(TextFormRoundTrip, StoredForm)
{
    const MediaParams edit = GetParam().make();
    // Each edit is read four times: both settings of raw, each with the kind named and with the
    // kind detected from the text.
    for (bool raw : {false, true}) {
        const QString text = edit.toXmlString(false, QString(), raw);
        for (int kind : {MediaParams::JsonText, MediaParams::DetectText}) {
            MediaParams read;
            QString error;
            ASSERT_TRUE(MediaParams::fromBytes(text.toUtf8(), read, kind, false, &error))
                << qPrintable(error);
            expectSame(read, edit);
        }
    }
}

TEST_P(TextFormRoundTrip, FileForm)
{
    // The file form leaves out bookkeeping of the current layer.
    MediaParams edit = GetParam().make();
    // These two do not come back from a file, so they are taken out first; otherwise the edit with
    // setting information would not compare equal.
    edit.removeValue(fourCharCode("SEus"));
    edit.removeValue(fourCharCode("SEmo"));
    QTemporaryDir folder;
    // The folders sub and dir do not exist yet, so saveToFile has to create them.
    const QString path = folder.filePath(QStringLiteral("sub/dir/edit.r1o"));
    QString error;
    ASSERT_TRUE(edit.saveToFile(path, QStringLiteral("Lumivane"), &error)) << qPrintable(error);
    MediaParams read;
    ASSERT_TRUE(MediaParams::loadFromFile(path, read, false, &error)) << qPrintable(error);
    expectSame(read, edit);
    // The name was handed to saveToFile and never set on the edit, so it must have travelled
    // through the file's header.
    EXPECT_EQ(read.filterName(), QStringLiteral("Lumivane"));
}

TEST_P(TextFormRoundTrip, ReadingReplacesTheWholeEdit)
{
    const MediaParams edit = GetParam().make();
    // The target starts with five layers, setting information and CGst in layer 1. Reading the new
    // edit, for example, must bring it down to one layer and leave none of these behind.
    MediaParams target = withSetting();
    target.setValue(fourCharCode("CGst"), 9.0);
    ASSERT_TRUE(MediaParams::fromXmlString(edit.toXmlString(false, QString(), false), target,
                                           MediaParams::DetectText));
    expectSame(target, edit);
}

INSTANTIATE_TEST_SUITE_P(Edits, TextFormRoundTrip, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase> &info) {
                             // GoogleTest does not accept blanks in the name of a parameterised
                             // test, so "every value type" becomes "everyvaluetype". The names in
                             // the table must still differ once their blanks are gone.
                             QString name = QString::fromLatin1(info.param.name);
                             name.remove(QLatin1Char(' '));
                             return name.toStdString();
                         });

// The older forms are read only; write them here for single-layer edits.
QString xmlOf(const MediaParams &edit)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?><settings><setting set=\"Lumivane X7\" "
                                  "filter=\"\" bfxml_version=\"%1\"/>")
                       .arg(edit.version());
    // The XML form has a single list of params without layers, so the global values and those of
    // layer 0 are put into one table. Values of further layers would be lost, hence the use for
    // single-layer edits.
    QHash<int, QVariant> values = edit.global().values;
    const QHash<int, QVariant> &layer = edit.layer(0).values;
    for (auto it = layer.begin(); it != layer.end(); ++it)
        values.insert(it.key(), it.value());
    for (auto it = values.begin(); it != values.end(); ++it) {
        // 17 significant digits are enough to get any double back exactly: 0.1 + 0.2 is written as
        // 0.30000000000000004.
        QString value = it.value().userType() == QMetaType::Double
            ? QString::number(it.value().toDouble(), 'g', 17)
            : it.value().toString();
        // The ampersand has to go first. In the other order "a<b" would become "a&lt;b" and then
        // "a&amp;lt;b", which reads back as "a&lt;b".
        value.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
        // The key is written as an unsigned decimal number with the first character in the highest
        // byte: EXva is 0x45587661, which gives 1163425377.
        text += QStringLiteral("<param keyid=\"%1\">%2</param>").arg(unsigned(it.key())).arg(value);
    }
    return text + QStringLiteral("</settings>");
}

// Global values and those of layer 0 become members of one object under their key strings. As in
// xmlOf, further layers have no place in it.
QByteArray flatOf(const MediaParams &edit)
{
    QJsonObject object;
    QHash<int, QVariant> values = edit.global().values;
    const QHash<int, QVariant> &layer = edit.layer(0).values;
    for (auto it = layer.begin(); it != layer.end(); ++it)
        values.insert(it.key(), it.value());
    for (auto it = values.begin(); it != values.end(); ++it)
        object.insert(MediaParams::keyToString(it.key()), QJsonValue::fromVariant(it.value()));
    // The reader needs this member to accept a flat object: the same form without it is among the
    // malformed texts below.
    object.insert(QStringLiteral("setting"),
                  QJsonObject{{QStringLiteral("set"), QStringLiteral("Lumivane X7")},
                              {QStringLiteral("filter"), QString()},
                              {QStringLiteral("bfxml_version"), QStringLiteral("20210901")}});
    return QJsonDocument(object).toJson();
}

// Only numbers, flags and texts in a single layer, because xmlOf and flatOf have no way to write
// masks, spot lists or more layers.
MediaParams scalarEdit()
{
    MediaParams edit;
    edit.setValue(fourCharCode("CFs1"), true);
    edit.setValue(EXva, -25);
    edit.setValue(fourCharCode("CFex"), 0.1 + 0.2);
    // The < and & make the XML round trip depend on the escaping in xmlOf.
    edit.setValue(fourCharCode("CHel"), QString::fromUtf8("a<b & \xc3\xa9"));
    edit.setValue(CrRt, QStringLiteral("{0,0,0,0.65,0.65}"));
    edit.setValue(fourCharCode("NPlm"), 12.5);
    return edit;
}

// The kind is left to detection, so this also checks that the text is recognised as XML.
TEST(TextFormOlderForms, XmlRoundTrip)
{
    const MediaParams edit = scalarEdit();
    MediaParams read;
    QString error;
    ASSERT_TRUE(MediaParams::fromXmlString(xmlOf(edit), read, MediaParams::DetectText, &error))
        << qPrintable(error);
    expectSame(read, edit);
}

TEST(TextFormOlderForms, FlatObjectRoundTrip)
{
    MediaParams edit = scalarEdit();
    edit.removeValue(fourCharCode("CHel")); // flat texts are taken as the JSON library gives them
    MediaParams read;
    QString error;
    ASSERT_TRUE(MediaParams::fromBytes(flatOf(edit), read, MediaParams::DetectText, false, &error))
        << qPrintable(error);
    expectSame(read, edit);
}

TEST(TextFormOlderForms, XmlParamByKeyId)
{
    MediaParams read;
    // The second param is cut out before reading, so the text holds just keyid 1163425377, which
    // is EXva. Its content "25" must come back as the int 25, not as a text.
    ASSERT_TRUE(MediaParams::readXml(
        QStringLiteral("<r><setting set=\"s\" filter=\"f\" bfxml_version=\"20210901\"/>"
                       "<param keyid=\"1163425377\">25</param><param keyid=\"1163425377x\"/></r>")
            .replace(QLatin1String("<param keyid=\"1163425377x\"/>"), QString()),
        read));
    EXPECT_EQ(read.value(EXva), QVariant(25));
    EXPECT_EQ(read.filterName(), QStringLiteral("f"));
}

// This text has no setting element at all and is still accepted.
TEST(TextFormOlderForms, XmlDoesNotKeepValuesOfTheFormerEdit)
{
    MediaParams target;
    target.setValue(fourCharCode("CGst"), 9.0);
    ASSERT_TRUE(MediaParams::readXml(QStringLiteral("<r><param keyid=\"1163425377\">25</param></r>"), target));
    EXPECT_FALSE(target.layer(0).values.contains(fourCharCode("CGst")));
    EXPECT_EQ(target.value(EXva), QVariant(25));
}

// The locale en_US is turned into the map key en-us, and the name is also copied to the plain
// SEna.
TEST(TextFormOlderForms, XmlLanguages)
{
    MediaParams read;
    ASSERT_TRUE(MediaParams::fromXmlString(
        QStringLiteral("<r><lang locale=\"en_US\" name=\"Warm\" category=\"Film\" desc=\"D\"/></r>"), read,
        MediaParams::XmlText));
    EXPECT_EQ(read.value(fourCharCode("SEls")).toMap().value(QStringLiteral("en-us")),
              QVariant(QStringLiteral("Warm")));
    EXPECT_EQ(read.value(fourCharCode("SEna")), QVariant(QStringLiteral("Warm")));
}

// The label stands under the key with a blank added, "EXva ", beside the real entry "EXva". The
// reader has to pass over it, or the edit read back would differ.
TEST(TextForm, FileFormCarriesLabels)
{
    MediaParams edit;
    edit.setValue(EXva, 25);
    const QString text = edit.toXmlString(true, QString(), false);
    EXPECT_TRUE(text.contains(QStringLiteral("\"EXva \": \"--- Vignette Amount ---\""))) << qPrintable(text);
    MediaParams read;
    ASSERT_TRUE(MediaParams::fromXmlString(text, read, MediaParams::JsonText));
    EXPECT_EQ(read, edit);
}

// Pins the exact text. Members of an object are in sort order, with capitals before small letters,
// so CUla precedes CrRt. Each layer is an array of two parts: the setting entries, empty here, and
// the object of its values.
TEST(TextForm, StoredFormSample)
{
    const QString text = cropOnly().toXmlString(false, QString(), false);
    EXPECT_EQ(text, QStringLiteral("[{\"header\":{\"bfxml_version\":\"20210901\",\"filter\":\"\",\"set\":\"Lumivane X7\"}},"
                                   "{\"baseLayer\":{\"CUla\":0,\"CrRt\":\"{0,0,0,0.65,0.65}\"}},"
                                   "{\"layer0\":[[],{\"pLNA\":true,\"pLNa\":\"Layer 1\",\"pLUU\":\"\"}]}]"));
}

// CUla in the base layer gives the current layer. An index past the end, 9 with three layers, is
// brought back to the last one, 2, and so is a missing one.
TEST(TextForm, CurrentLayerFromText)
{
    const QByteArray base = "[{\"header\":{\"bfxml_version\":\"20210901\"}},%1"
                            "{\"layer0\":[[],{}]},{\"layer1\":[[],{}]},{\"layer2\":[[],{}]}]";
    MediaParams read;
    ASSERT_TRUE(MediaParams::readJson(QString::fromLatin1(base).arg(QStringLiteral("{\"baseLayer\":{\"CUla\":1}},")).toUtf8(), read));
    EXPECT_EQ(read.currentLayerIndex(), 1);
    ASSERT_TRUE(MediaParams::readJson(QString::fromLatin1(base).arg(QStringLiteral("{\"baseLayer\":{\"CUla\":9}},")).toUtf8(), read));
    EXPECT_EQ(read.currentLayerIndex(), 2);
    ASSERT_TRUE(MediaParams::readJson(QString::fromLatin1(base).arg(QString()).toUtf8(), read));
    EXPECT_EQ(read.currentLayerIndex(), 2);
}

// Unregistered keys are dropped, and simple values of another type are converted: the text "12"
// gives 12, "many" gives 0, null gives 0.0 and the number 7 gives the text "7". Arrays and objects
// in such places make the reading fail instead, as the malformed texts show.
TEST(TextForm, UnknownKeysAndLenientValuesAreRead)
{
    MediaParams read;
    ASSERT_TRUE(MediaParams::readJson(
        "[{\"header\":{\"bfxml_version\":\"20210901\"}},{\"baseLayer\":{\"qqqq\":1}},"
        "{\"layer0\":[[],{\"zzzz\":5,\"EXva\":\"12\",\"EXvs\":\"many\",\"CFex\":null,\"CHel\":7,"
        "\"longerkey\":1}]}]",
        read));
    EXPECT_FALSE(read.layer(0).values.contains(fourCharCode("zzzz")));
    EXPECT_EQ(read.value(EXva), QVariant(12));
    EXPECT_EQ(read.value(fourCharCode("EXvs")), QVariant(0));
    EXPECT_EQ(read.value(fourCharCode("CFex")), QVariant(0.0));
    EXPECT_EQ(read.value(fourCharCode("CHel")), QVariant(QStringLiteral("7")));
}

// Layers are expected from layer0 upwards. A layer1 without a layer0 before it is not read, so one
// layer without EXva remains.
TEST(TextForm, LayerElementsAreTakenInOrder)
{
    MediaParams read;
    ASSERT_TRUE(MediaParams::readJson(
        "[{\"header\":{\"bfxml_version\":\"20210901\"}},{\"layer1\":[[],{\"EXva\":5}]}]", read));
    EXPECT_EQ(read.layerCount(), 1);
    EXPECT_FALSE(read.layer(0).values.contains(EXva));
}

// A text brings the setting name back from its language entries. With SEna alone there are none,
// so the name is lost; setSettingInfo fills both, which is why withSetting survives the round
// trip.
TEST(TextForm, PlainSettingNameWithoutMapsIsNotKept)
{
    MediaParams edit;
    edit.setValue(fourCharCode("SEna"), QStringLiteral("Lonely"));
    MediaParams read;
    ASSERT_TRUE(MediaParams::fromXmlString(edit.toXmlString(false, QString(), false), read, MediaParams::JsonText));
    EXPECT_FALSE(read.layer(0).values.contains(fourCharCode("SEna")));
}

TEST(TextForm, LocalisedSettingName)
{
    MediaParams edit;
    QVariantMap names{{QStringLiteral("de-de"), QStringLiteral("Warm DE")}, {QStringLiteral("en-us"), QStringLiteral("Warm")}};
    edit.setValue(fourCharCode("SEls"), names);
    edit.setValue(fourCharCode("SElc"), QVariantMap{{QStringLiteral("de-de"), QStringLiteral("Film DE")}, {QStringLiteral("en-us"), QStringLiteral("Film")}});
    const QByteArray text = edit.toJson(QString(), false);
    // The program's language is the system's, as the environment names it.
    const QString locale = AppEnvironment::instance().localeName();
    // Restored before the ASSERT lines, since a failing ASSERT leaves the test at once and would
    // keep later tests in German.
    AppEnvironment::instance().setLocaleName(QStringLiteral("de_DE"));
    MediaParams german;
    MediaParams english;
    // The last argument decides the language: false takes the program's, here de_DE matched to
    // de-de, and true takes English regardless.
    const bool germanRead = MediaParams::fromBytes(text, german, MediaParams::JsonText, false);
    const bool englishRead = MediaParams::fromBytes(text, english, MediaParams::JsonText, true);
    AppEnvironment::instance().setLocaleName(locale);
    ASSERT_TRUE(germanRead);
    ASSERT_TRUE(englishRead);
    EXPECT_EQ(german.value(fourCharCode("SEna")), QVariant(QStringLiteral("Warm DE")));
    EXPECT_EQ(english.value(fourCharCode("SEna")), QVariant(QStringLiteral("Warm")));
}

TEST(TextForm, VersionConversions)
{
    int legacyRuns = 0;
    int foreignRuns = 0;
    // The hooks hold references to the local counters, so they must be taken out before this test
    // returns, also when an ASSERT fails.
    MediaParamsServices::setLegacyUpgrade([&](MediaParams &edit) {
        ++legacyRuns;
        edit.setVersion(20210901);
    });
    MediaParamsServices::setForeignSettingsConversion([&](MediaParams &) { ++foreignRuns; });
    MediaParams numeric;
    // The version is given as a number, not as a text, so it reads as 0 and calls for the upgrade.
    // The second text has a proper version but names another set, which calls for the other hook.
    const bool numericRead = MediaParams::readJson("[{\"header\":{\"bfxml_version\":20210901}}]", numeric);
    MediaParams foreign;
    const bool foreignRead
        = MediaParams::readJson("[{\"header\":{\"bfxml_version\":\"20210901\",\"set\":\"Other\"}}]", foreign);
    MediaParamsServices::setLegacyUpgrade(nullptr);
    MediaParamsServices::setForeignSettingsConversion(nullptr);
    ASSERT_TRUE(numericRead);
    ASSERT_TRUE(foreignRead);
    EXPECT_EQ(legacyRuns, 1); // a numeric version reads as 0
    EXPECT_EQ(foreignRuns, 1);
    // After the conversion the edit carries the program's own set name instead of Other.
    EXPECT_EQ(foreign.setName(), QStringLiteral("Lumivane X7"));
}

// Texts that must not change the edit they are read into.
struct BadText
{
    const char *name;
    QByteArray bytes;
    // An int, so that the table can also hold a number that is no known kind, such as 7.
    int kind;
};

QByteArray validText()
{
    return severalLayers().toJson(QString(), false);
}

// Each entry names the reading kind it is tried with, since some texts must fail both when the
// form is given and when it is detected. The numeric cases go past what the key's type can hold:
// 3000000000 is above the int limit of 2147483647, and keyid 1128686968 is CFex, a double that
// must not be infinite.
std::vector<BadText> badTexts()
{
    // A valid header that leaves the outer array open. Texts built on it must close the array
    // themselves, so that they fail for the fault they are named after and not for a missing
    // bracket.
    const QByteArray kHeader = "[{\"header\":{\"bfxml_version\":\"20210901\"}},";
    return {
    {"empty", QByteArray(), MediaParams::DetectText},
    {"leading space", " " + validText(), MediaParams::DetectText},
    {"byte order mark", "\xef\xbb\xbf" + validText(), MediaParams::DetectText},
    {"plain words", "not an edit", MediaParams::DetectText},
    {"truncated JSON", validText().left(validText().size() / 2), MediaParams::JsonText},
    {"truncated JSON detected", validText().left(validText().size() / 2), MediaParams::DetectText},
    {"empty layer array", kHeader + "{\"layer0\":[]}]", MediaParams::JsonText},
    {"layer is a number", kHeader + "{\"layer0\":5}]", MediaParams::JsonText},
    {"short setting entry", kHeader + "{\"layer0\":[[{\"en-us\":[\"a\",\"b\"]}],{}]}]", MediaParams::JsonText},
    {"setting entry with two languages",
     kHeader + "{\"layer0\":[[{\"en-us\":[\"a\",\"b\",\"c\"],\"de-de\":[\"a\",\"b\",\"c\"]}],{}]}]", MediaParams::JsonText},
    {"empty setting entry", kHeader + "{\"layer0\":[[{}],{}]}]", MediaParams::JsonText},
    {"empty setting name map", kHeader + "{\"layer0\":[[],{\"SEls\":{}}]}]", MediaParams::JsonText},
    {"no header", "[{\"layer0\":[[],{}]}]", MediaParams::JsonText},
    {"header of wrong type", "[{\"header\":5},{\"layer0\":[[],{}]}]", MediaParams::JsonText},
    {"array of numbers", "[1,2,3]", MediaParams::JsonText},
    {"flat object without setting", "{\"EXva\":5}", MediaParams::JsonText},
    {"empty object", "{}", MediaParams::DetectText},
    {"flat object with a huge version",
     "{\"setting\":{\"set\":\"s\",\"filter\":\"\",\"bfxml_version\":1e300},\"EXva\":1e300}",
     MediaParams::DetectText},
    {"huge int", kHeader + "{\"layer0\":[[],{\"EXva\":1e300}]}]", MediaParams::JsonText},
    {"int beyond 32 bits", kHeader + "{\"layer0\":[[],{\"EXva\":3000000000}]}]", MediaParams::JsonText},
    {"huge int in the base layer", kHeader + "{\"baseLayer\":{\"OvIn\":-1e20}}]", MediaParams::JsonText},
    {"array for a number", kHeader + "{\"layer0\":[[],{\"EXva\":[1]}]}]", MediaParams::JsonText},
    {"object for a text", kHeader + "{\"layer0\":[[],{\"CHel\":{\"a\":1}}]}]", MediaParams::JsonText},
    {"text for a map", kHeader + "{\"baseLayer\":{\"SEls\":\"Warm\"}}]", MediaParams::JsonText},
    {"array for a flag in the flat form",
     "{\"setting\":{\"set\":\"s\",\"filter\":\"\",\"bfxml_version\":\"20210901\"},\"CFs1\":[]}",
     MediaParams::DetectText},
    {"mask of wrong type", kHeader + "{\"layer0\":[[],{\"BRst\":12}]}]", MediaParams::JsonText},
    {"spot list of wrong type", kHeader + "{\"baseLayer\":{\"SptF\":{\"x\":1}}}]", MediaParams::JsonText},
    {"XML keyid as letters", "<r><param keyid=\"EXva\">25</param></r>", MediaParams::DetectText},
    {"XML not well formed", "<r><param keyid=\"1163425377\">25</param>", MediaParams::XmlText},
    {"XML huge int", "<r><param keyid=\"1163425377\">1e40</param></r>", MediaParams::XmlText},
    {"XML infinite double", "<r><param keyid=\"1128686968\">inf</param></r>", MediaParams::XmlText},
    {"unknown kind", validText(), 7},
    };
}

// GoogleTest finds PrintTo by the type of its argument, so it must stay in the same namespace as
// BadText. Failures then show the short name rather than the raw bytes.
void PrintTo(const BadText &text, std::ostream *out)
{
    *out << text.name;
}

void PrintTo(const EditCase &edit, std::ostream *out)
{
    *out << edit.name;
}

class MalformedText : public ::testing::TestWithParam<BadText>
{
};

// Starts from an edit with layers, masks and setting information, so that a reader which writes
// into its target before the whole text is accepted would be noticed.
TEST_P(MalformedText, LeavesTheEditUntouched)
{
    MediaParams edit = withSetting();
    // Given a value of its own because the header, which holds the filter name, is read ahead of
    // the layers where many of these texts go wrong.
    edit.setFilterName(QStringLiteral("Keep"));
    const MediaParams before = edit;
    const unsigned hash = edit.renderHash();
    QString error;
    EXPECT_FALSE(MediaParams::fromBytes(GetParam().bytes, edit, GetParam().kind, false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(edit, before);
    EXPECT_EQ(edit.renderHash(), hash);
    EXPECT_EQ(edit.filterName(), QStringLiteral("Keep"));
    EXPECT_TRUE(edit.isValid());
}

INSTANTIATE_TEST_SUITE_P(Texts, MalformedText, ::testing::ValuesIn(badTexts()),
                         [](const ::testing::TestParamInfo<BadText> &info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.remove(QLatin1Char(' '));
                             return name.toStdString();
                         });

// A failed load must give an error text and leave the edit that was passed in unchanged.
TEST(TextFormFiles, MissingFileFails)
{
    QTemporaryDir folder;
    MediaParams edit = severalLayers();
    const MediaParams before = edit;
    QString error;
    EXPECT_FALSE(MediaParams::loadFromFile(folder.filePath(QStringLiteral("none.r1o")), edit, false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(edit, before);
}

TEST(TextFormFiles, FailedSaveKeepsTheFormerFile)
{
    QTemporaryDir folder;
    // A plain file stands where saveToFile would need a folder, so the path can be neither created
    // nor opened.
    const QString blocker = folder.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    QString error;
    // A path below a plain file cannot be written.
    EXPECT_FALSE(severalLayers().saveToFile(blocker + QStringLiteral("/edit.r1o"), QString(), &error));
    EXPECT_FALSE(error.isEmpty());

    const QString path = folder.filePath(QStringLiteral("edit.r1o"));
    ASSERT_TRUE(cropOnly().saveToFile(path, QString()));
    // Without write permission on the folder no new file can be made in it. Some systems or users
    // are not held back by this, so the save may still succeed and its result is only recorded.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool saved = severalLayers().saveToFile(path, QString());
    // Given back before the ASSERT, so that QTemporaryDir can delete the folder even if the test
    // ends there.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    MediaParams read;
    ASSERT_TRUE(MediaParams::loadFromFile(path, read, false));
    // The file must load in either case; only after a failed save does it have to hold the former
    // edit.
    if (!saved) {
        EXPECT_EQ(read, cropOnly()); // the former file is still whole
    }
}
} // namespace
