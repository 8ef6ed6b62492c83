/*
 * Checks how lens database entries are written to XML and read back, and what the reader reports
 * when the input breaks the format. Most tests follow one path: an entry is built in memory,
 * written turns it into bytes, readBack makes a new entry from them, and the two are compared.
 * Others feed readBack literal XML. A DataChecker travels with each read and collects refused
 * texts in the order they occur, so the tests compare its whole list as well as the values.
 */
#include "LensDatabaseXml.h"

#include "DataChecker.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Works for any type with a writeXml(writer) member. The writer starts no document and sets no
// formatting here, so the bytes hold just what the entry emits and can be searched for exact
// fragments.
template <typename Entry>
QByteArray written(const Entry& entry)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    entry.writeXml(writer);
    return bytes;
}

// Reads one element of the given type from bytes.
template <typename Entry>
Entry readBack(const QByteArray& bytes, DataChecker& checker, bool* readerError = nullptr)
{
    QXmlStreamReader reader(bytes);
    // readXml is called with the reader already standing on the entry's own start element, so
    // anything before it is skipped. The atEnd test ends the loop on input that holds no element.
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    Entry entry;
    entry.readXml(reader, checker);
    // Sampled after readXml, so an XML error met while reading the entry counts too, not just one
    // met on the way to it.
    if (readerError)
        *readerError = reader.hasError();
    return entry;
}

TEST(DataChecker, RecordsWhatDoesNotConvert)
{
    DataChecker checker;
    // QStringRef points into a QString without owning it, so these texts are named locals that
    // outlive the calls.
    const QString twelve = QStringLiteral("12"), three = QStringLiteral("3"), milli = QStringLiteral("1e-3");
    // 12 lies outside the limits 0 and 4, so the result is 0 and the text is recorded. 3 lies
    // within them and converts, leaving no record.
    EXPECT_EQ(checker.toInt(QStringRef(&twelve), 0, 4), 0);
    EXPECT_EQ(checker.toInt(QStringRef(&three), 0, 4), 3);
    EXPECT_DOUBLE_EQ(checker.toDouble(QStringRef(&milli)), 0.001);
    EXPECT_EQ(checker.errors(), QStringList{twelve});
    // Qt itself reads these as numbers; as coefficients they are refused.
    for (const char* text : {"nan", "inf", "-inf", "", "1,5"}) {
        const QString value = QString::fromUtf8(text);
        // Errors accumulate over calls, so the list is emptied each round to leave the one value
        // under test.
        checker.clear();
        EXPECT_EQ(checker.toDouble(QStringRef(&value)), 0) << text;
        EXPECT_EQ(checker.errors(), QStringList{value}) << text;
    }
    checker.clear();
    EXPECT_FALSE(checker.hasErrors());
    const QString upper = QStringLiteral("TRUE"), yes = QStringLiteral("true");
    // Matching is case-sensitive: "TRUE" gives false and is recorded, which the list at the end of
    // this test shows, while "true" is accepted without a record.
    EXPECT_FALSE(checker.toBool(QStringRef(&upper)));
    EXPECT_TRUE(checker.toBool(QStringRef(&yes)));
    QXmlStreamAttributes attributes;
    attributes.append(QStringLiteral("focal"), QStringLiteral("1"));
    attributes.append(QStringLiteral("x"), QStringLiteral("1"));
    attributes.append(QStringLiteral("y"), QStringLiteral("1"));
    // Names outside the allowed list are reported in attribute order, here x and then y. "model"
    // is allowed but absent, and that is not an error.
    checker.checkAttributes(attributes, {QStringLiteral("focal"), QStringLiteral("model")});
    checker.unexpectedTokenType(QStringLiteral("lens"));
    EXPECT_EQ(checker.errors(), (QStringList{upper, QStringLiteral("x"), QStringLiteral("y"),
                                             QStringLiteral("Unexpected token type: lens")}));
}

TEST(LensDatabaseXml, CalibrationTablesSurviveAWriteAndRead)
{
    XML::Calibration c;
    // Indexing without assigning inserts the key with a default value. For the models that correct
    // nothing, the presence of the key is the whole information, so the checks below use count.
    c.distortionModels.noneDistortionForFocal[14];
    c.tcaModels.noneTCAForFocal[16];
    c.tcaModels.linearTCAForFocal[20] = {0.001, 0.012};
    c.tcaModels.linearTCAForFocal[24] = {0.051, 0.013};
    c.tcaModels.poly3TCAForFocal[30] = {0.0134, 0.0135, 0.0136, 0.0137, 0.0138, 0.0139};
    // The key is focal length, aperture and distance together. The two entries that follow differ
    // in distance alone, 10 against 1000, and must stay apart, hence the expected size of 2.
    c.vignettingModels.noneVignettingForFocalApertureDistance[{6.6, 3.6, 10}];
    c.vignettingModels.paVignettingForFocalApertureDistance[{6.6, 3.6, 10}] = {0.01, 0.02, 0.03};
    c.vignettingModels.paVignettingForFocalApertureDistance[{6.6, 3.6, 1000}] = {0.011, 0.021, 0.031};
    c.cropModels[44] = {XML::CropRectangle, 0.5, -0.5, 0.4, -0.4};
    c.realFocalForFocal[10] = 10.02;
    c.realFocalForFocal[90] = 88.35;

    DataChecker checker;
    // Starts as true, so the false expected below can only come from readBack.
    bool readerError = true;
    const XML::Calibration back = readBack<XML::Calibration>(written(c), checker, &readerError);
    EXPECT_FALSE(readerError);
    EXPECT_FALSE(checker.hasErrors()) << checker.errors().join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(back.distortionModels.noneDistortionForFocal.count(14), 1u);
    EXPECT_EQ(back.tcaModels.noneTCAForFocal.count(16), 1u);
    // Doubles are compared exactly, so the written text must carry enough digits to give back the
    // same value.
    EXPECT_EQ(back.tcaModels.linearTCAForFocal.at(24).kr, 0.051);
    EXPECT_EQ(back.tcaModels.poly3TCAForFocal.at(30).vb, 0.0139);
    EXPECT_EQ(back.vignettingModels.paVignettingForFocalApertureDistance.size(), 2u);
    EXPECT_EQ((back.vignettingModels.paVignettingForFocalApertureDistance.at({6.6, 3.6, 1000}).k3), 0.031);
    EXPECT_EQ(back.cropModels.at(44).mode, XML::CropRectangle);
    EXPECT_EQ(back.cropModels.at(44).bottom, -0.4);
    EXPECT_EQ(back.realFocalForFocal, c.realFocalForFocal);
}

TEST(LensDatabaseXml, LensFieldsFollowTheirWritingRules)
{
    XML::Lens lens;
    lens.maker = QStringLiteral("Nikon");
    lens.model = QStringLiteral("Nikkor 50mm");
    // The order is min, max, value. With value 0 the range is written, as min and max attributes
    // without a value attribute.
    lens.aperture = {3.5, 29, 0};
    lens.aspectRatio = QString();
    // An offset as small as 1e-13 counts as zero: no center element is written, and reading gives
    // the default point.
    lens.center = QPointF(1e-13, 0);
    lens.cropFactor = 1.528;
    const QByteArray xml = written(lens);
    EXPECT_FALSE(xml.contains("<focal")) << xml.constData();
    EXPECT_TRUE(xml.contains("<aperture min=\"3.5\" max=\"29\"/>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<aspect-ratio></aspect-ratio>")) << xml.constData();
    EXPECT_FALSE(xml.contains("<center")) << xml.constData();
    EXPECT_TRUE(xml.contains("<cropfactor>1.528</cropfactor>")) << xml.constData();

    DataChecker checker;
    const XML::Lens back = readBack<XML::Lens>(xml, checker);
    EXPECT_FALSE(checker.hasErrors());
    // The aspect-ratio element is written even when the text is unset, and reading it empty yields
    // "3:2". An unset ratio therefore does not come back unset.
    EXPECT_EQ(back.aspectRatio, QStringLiteral("3:2"));
    EXPECT_EQ(back.center, QPointF());
    // The crop factor is kept as text beside the number, so the digits of the source stay
    // available.
    EXPECT_EQ(back.cropFactorString, QStringLiteral("1.528"));
    EXPECT_EQ(back.focal.min, 0);

    // A single value takes precedence over a range: of 18, 55 and 50 the 50 comes back, while min
    // returns as 0.
    lens.focal = {18, 55, 50};
    lens.center = QPointF(2.5, -3.3);
    const XML::Lens second = readBack<XML::Lens>(written(lens), checker);
    EXPECT_EQ(second.focal.value, 50);
    EXPECT_EQ(second.focal.min, 0);
    EXPECT_EQ(second.center, QPointF(2.5, -3.3));
}

TEST(LensDatabaseXml, ReportsWhatTheFormatDoesNotAllow)
{
    struct Case
    {
        const char* xml;
        // The complete expected list, in order. An extra or missing report fails the case.
        QStringList errors;
    };
    // An unknown attribute is reported by its name, an unknown model by the model's name, and a
    // refused number by its text. The last snippet lacks its closing calibration tag, so the
    // refused number comes first and the premature end second.
    const Case cases[] = {
        {"<calibration><distortion model=\"poly3\" focal=\"20\" k1=\"0.1\" foo=\"1\"/></calibration>",
         {QStringLiteral("foo")}},
        {"<calibration><distortion model=\"fov1\" focal=\"20\"/></calibration>",
         {QStringLiteral("Unexpected element: fov1")}},
        {"<calibration><tca model=\"linear\" focal=\"35\" kr=\"nan\"/></calibration>", {QStringLiteral("nan")}},
        {"<calibration><distortion model=\"ptlens\" focal=\"20\" a=\"inf\"/>", {QStringLiteral("inf"),
         QStringLiteral("Found premature end of stream")}},
    };
    for (const Case& c : cases) {
        DataChecker checker;
        const XML::Calibration back = readBack<XML::Calibration>(QByteArray(c.xml), checker);
        EXPECT_EQ(checker.errors(), c.errors) << c.xml;
        // The map is filled only where a ptlens element was read, and at(20) would throw on an
        // empty one. Where the entry exists, the refused "inf" must not have reached the
        // coefficient.
        if (!back.distortionModels.ptlensDistortionForFocal.empty()) {
            EXPECT_TRUE(std::isfinite(back.distortionModels.ptlensDistortionForFocal.at(20).a));
        }
    }
    DataChecker checker;
    // Checks what omitted attributes and repeated keys do. A missing kb reads as 1, and a real
    // focal length without a focal is stored under 0. The second crop for focal 44 changes the
    // mode of the existing entry and leaves its left edge at 0.1, so entries are updated in place.
    const XML::Calibration tca =
        readBack<XML::Calibration>("<calibration><tca model=\"linear\" focal=\"35\" kr=\"1.0002\"/>"
                                   "<crop model=\"crop_rectangle\" focal=\"44\" left=\"0.1\"/>"
                                   "<crop model=\"no_crop\" focal=\"44\"/>"
                                   "<real-focal-length real-focal=\"10.02\"/></calibration>",
                                   checker);
    EXPECT_FALSE(checker.hasErrors());
    EXPECT_EQ(tca.tcaModels.linearTCAForFocal.at(35).kr, 1.0002);
    EXPECT_EQ(tca.tcaModels.linearTCAForFocal.at(35).kb, 1);
    EXPECT_EQ(tca.cropModels.at(44).mode, XML::NoCrop);
    EXPECT_EQ(tca.cropModels.at(44).left, 0.1);
    EXPECT_EQ(tca.realFocalForFocal.at(0), 10.02);
}

TEST(LensDatabaseXml, DatabaseKeepsMountsCamerasAndLanguages)
{
    // Neighbouring literals are joined by the compiler, so names such as "Nikon F AI-S" are whole
    // in the parsed text. A maker or model with a lang attribute goes to the per-language map.
    const QByteArray xml =
        "<lensdatabase version=\"1\"><mount><name>Nikon F</name><compat>Nikon F AI</compat><compat>Nikon F "
        "AI-S</compat></mount><camera><maker>Nikon Corporation</maker><maker lang=\"en\">Nikon</maker><model>Nikon "
        "D40</model><model lang=\"en\">D40</model><mount>Nikon F AF</mount><cropfactor>1.523</cropfactor></camera>"
        "</lensdatabase>";
    DataChecker checker;
    XML::LensDatabase db = readBack<XML::LensDatabase>(xml, checker);
    EXPECT_FALSE(checker.hasErrors());
    DataChecker again;
    // The result has been read, written and read again, so a field lost in either direction shows
    // up in the checks that follow.
    const XML::LensDatabase back = readBack<XML::LensDatabase>(written(db), again);
    EXPECT_FALSE(again.hasErrors());
    EXPECT_EQ(back.version, 1);
    // The size checks are ASSERTs because the lines after them index element 0.
    ASSERT_EQ(back.mounts.size(), 1u);
    EXPECT_EQ(back.mounts[0]->compats, (QStringList{QStringLiteral("Nikon F AI"), QStringLiteral("Nikon F AI-S")}));
    ASSERT_EQ(back.cameras.size(), 1u);
    EXPECT_EQ(back.cameras[0]->makerForLang.value(QStringLiteral("en")), QStringLiteral("Nikon"));
    EXPECT_EQ(back.cameras[0]->modelForLang.value(QStringLiteral("en")), QStringLiteral("D40"));
    EXPECT_TRUE(back.cameras[0]->variant.isEmpty());
    EXPECT_EQ(back.cameras[0]->cropFactor, 1.523);

    DataChecker onText;
    // Text where an element is expected is reported in the same way as an unknown element. Text
    // has no element name, so the message ends after the colon.
    readBack<XML::LensDatabase>("<lensdatabase>text</lensdatabase>", onText);
    EXPECT_EQ(onText.errors(), QStringList{QStringLiteral("Unexpected element: ")});
}

TEST(LensDatabaseXml, EmptyCompatNamesNoMount)
{
    // Comparing whole lists shows both that an empty compat adds no blank entry and that it leaves
    // the "B" before it in place.
    const std::pair<const char*, QStringList> cases[] = {
        {"<mount><name>A</name><compat/></mount>", {}},
        {"<mount><name>A</name><compat></compat></mount>", {}},
        {"<mount><name>A</name><compat>B</compat><compat/></mount>", {QStringLiteral("B")}},
    };
    for (const auto& c : cases) {
        DataChecker checker;
        const XML::Mount mount = readBack<XML::Mount>(c.first, checker);
        EXPECT_EQ(mount.compats, c.second) << c.first;
    }
}

TEST(LensDatabaseXml, AspectRatioNamesAndTypes)
{
    XML::Lens lens;
    // Two parts are divided, and a third is ignored: 16:9:1 still gives 16/9. A plain number is
    // taken as the ratio itself. Text without a usable ratio gives 0, and so does 3:0 instead of a
    // division by zero.
    const std::pair<const char*, double> ratios[] = {{"16:9", 16.0 / 9}, {"3:2", 1.5}, {"1.5", 1.5},
                                                     {"16:9:1", 16.0 / 9}, {"", 0}, {"wide", 0}, {"3:0", 0}};
    for (const auto& r : ratios) {
        lens.aspectRatio = QString::fromUtf8(r.first);
        EXPECT_DOUBLE_EQ(lens.aspectRatioAsReal(), r.second) << r.first;
    }
    lens.model = QStringLiteral("PowerShot S100 & compatibles");
    lens.modelForLang.insert(QStringLiteral("en"), QStringLiteral("PowerShot S100 fixed lens"));
    // The English name is present, yet the plain model is what gets displayed.
    EXPECT_EQ(lens.displayModel(), lens.model);
    // Text that matches no type falls back to rectilinear, and LensUnknown is written as
    // "rectilinear", so an unknown type does not survive being written and read.
    EXPECT_EQ(XML::lensTypeFromString(QStringLiteral("Fisheye")), XML::LensRectilinear);
    EXPECT_EQ(XML::lensTypeToString(XML::LensUnknown), QStringLiteral("rectilinear"));
    EXPECT_EQ(XML::lensTypeFromString(QStringLiteral("fisheye_thoby")), XML::LensFisheyeThoby);
}

TEST(LensDatabaseXml, CompleteRangesFromNameAndCalibration)
{
    XML::Lens zoom;
    // The return value is the lower end of the focal range. For the aperture range 3.5-4.5 the
    // first number becomes the minimum.
    EXPECT_EQ(XML::completeRanges(QStringLiteral("Nikkor AF 18-35mm f/3.5-4.5D IF-ED"), XML::Calibration(), zoom), 18);
    EXPECT_EQ(zoom.focal.max, 35);
    EXPECT_EQ(zoom.aperture.min, 3.5);

    XML::Calibration table;
    // Only the keys 14 and 24 matter here, and they become the ends of the focal range.
    table.distortionModels.poly3DistortionForFocal[14];
    table.distortionModels.poly3DistortionForFocal[24];
    XML::Lens converter;
    // The 100mm and f/4 in this name are not taken over: the range comes from the calibration keys
    // and the aperture stays 0.
    XML::completeRanges(QStringLiteral("Teleconverter 2x 100mm f/4"), table, converter);
    EXPECT_EQ(converter.focal.min, 14);
    EXPECT_EQ(converter.focal.max, 24);
    EXPECT_EQ(converter.aperture.min, 0);
    EXPECT_EQ(converter.aperture.max, 0);

    XML::Lens fixed;
    // With neither a name nor a table to go by, a minimum that is already set is kept and copied
    // to the maximum.
    fixed.focal.min = 50;
    EXPECT_EQ(XML::completeRanges(QString(), XML::Calibration(), fixed), 50);
    EXPECT_EQ(fixed.focal.max, 50);
}

} // namespace
