/*
 * Parses small camera profile documents held in memory and checks what CameraProfileData keeps
 * from them. A shared helper supplies a complete document, so each test adds just the elements or
 * root attributes it is about. Accepted documents are checked for defaults, for values read and
 * for cells left unset. Refused ones are checked by the last entry of the errors list, which the
 * parser fills as it goes. A refusal can also leave that list empty, so the return value of
 * parseXML decides.
 */
#include "CameraProfileData.h"

#include <gtest/gtest.h>

namespace {

// The two identities and the DNGCameraProfile element are what a document needs to be accepted, so
// a refusal in a test comes from inner or rootAttributes. Passing rootAttributes replaces the
// default Supported="true" instead of adding to it.
QByteArray profile(const QByteArray& inner, const QByteArray& rootAttributes = "Supported=\"true\"")
{
    return "<?xml version=\"1.0\"?>\n<CameraProfile " + rootAttributes + ">\n" +
           "<CameraIdentity Make=\"Nikon\" Model=\"Nikon D1\"/>\n<CameraIdentity Make=\"Nikon\" Model=\"D1\"/>\n"
           "<DNGCameraProfile UniqueCameraModel=\"Nikon D1\" ProfileName=\"Adobe Standard\"/>\n" +
           inner + "</CameraProfile>\n";
}

} // namespace

TEST(CameraProfileData, PlainDocumentGivesTheDefaults)
{
    CameraProfileData data;
    ASSERT_TRUE(data.parseXML(profile(""))) << data.errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(data.supported);
    EXPECT_FALSE(data.useFullSensorSize);
    ASSERT_EQ(data.cameraIdentities.size(), 2u);
    EXPECT_EQ(data.cameraIdentities[1].model, QStringLiteral("D1"));
    EXPECT_EQ(data.dngCameraProfile.profileName, QStringLiteral("Adobe Standard"));
    // The document has no ProcessingParameters, noise model or matrices, so from here on the
    // values are those the object sets by itself.
    EXPECT_EQ(data.processingParameters.colorChannels, 3);
    EXPECT_EQ(data.noiseModel.highISO, 3200.0);
    EXPECT_EQ(data.noiseModel.pixelDeadDim, 0.2);
    EXPECT_TRUE(data.activeArea.IsEmpty());
    EXPECT_EQ(data.cameraCalibration1.rows(), 3);
    EXPECT_EQ(data.cameraCalibration1(1, 1), 1.0);
    EXPECT_EQ(data.analogBalance, DngVector(4, 1.0));

    // The object was valid and supported a moment ago, so clear() has to undo a successful parse,
    // including the supported flag.
    data.clear();
    EXPECT_FALSE(data.isValid());
    EXPECT_FALSE(data.supported);
}

TEST(CameraProfileData, ValuesOfEveryElementAreRead)
{
    CameraProfileData data;
    // The unknown child element Other is passed over without an error, while an unknown attribute
    // on the root is refused further down.
    ASSERT_TRUE(data.parseXML(profile(
        "<ProcessingParameters Monochrome=\"true\" ColorChannels=\"4\" BFNeutralTemperature=\"-15.0\" "
        "BFNeutralTint=\"24.0\" BFKelvinTemperatureAdjustment=\"-1000.0\" BFKelvinTintAdjustment=\"-20.0\" "
        "BFNeutralExposure=\"0.66\" BFNeutralContrast=\"17.0\" BFNeutralSaturation=\"100.0\">"
        "<ParametersForISO ISO=\"800\" BaselineExposure=\"0.5\" ShadowScale=\"0.25\"/><Other/></ProcessingParameters>"
        "<ActiveArea Left=\"10\" Top=\"20\" Right=\"990\" Bottom=\"980\"/>"
        "<ImageSize Width=\"800\" Height=\"600\"/><ImageSize Width=\"1600\" Height=\"900\"/>"
        "<CameraCalibration1 Rows=\"3\" Cols=\"3\"><Element Row=\"0\" Col=\"0\">0.75</Element>"
        "<Element Row=\"1\" Col=\"2\">1.5</Element></CameraCalibration1>"
        "<AnalogBalance Elements=\"4\"><Element Index=\"0\">4</Element><Element Index=\"3\">2.25</Element>"
        "</AnalogBalance>")))
        << data.errors.join(QStringLiteral("; ")).toStdString();
    const ProcessingParameters& p = data.processingParameters;
    EXPECT_TRUE(p.monochrome);
    EXPECT_EQ(p.colorChannels, 4);
    EXPECT_EQ(p.bfKelvinTemperatureAdjustment, -1000.0);
    EXPECT_EQ(p.bfNeutralExposure, 0.66);
    ASSERT_EQ(p.parametersForISO.size(), 1u);
    EXPECT_EQ(p.parametersForISO[0].iso, 800.0);
    EXPECT_EQ(p.parametersForISO[0].shadowScale, 0.25);
    EXPECT_EQ(data.activeArea.right, 990);
    ASSERT_EQ(data.imageSizes.size(), 2u);
    // Repeated ImageSize elements add up in document order, so index 1 is the 1600 x 900 one.
    EXPECT_EQ(data.imageSizes[1].x, 1600);
    // Cells are stored row by row: Row 1, Col 2 of a 3-column matrix lands at 1 * 3 + 2 = 5. Cells
    // not named are 0, even (1, 1), which is 1.0 when the document has no matrix at all.
    EXPECT_EQ(data.cameraCalibration1.values(),
              std::vector<double>({0.75, 0, 0, 0, 0, 1.5, 0, 0, 0}));
    // Indexes 1 and 2 are not given and become 0. The default of 1.0 holds just for a document
    // without the element.
    EXPECT_EQ(data.analogBalance, DngVector({4, 0, 0, 2.25}));
}

TEST(CameraProfileData, ElementsWithoutTextLeaveTheirCell)
{
    CameraProfileData data;
    ASSERT_TRUE(data.parseXML(profile(
        "<CameraCalibration2 Rows=\"2\" Cols=\"2\"><Element Row=\"0\" Col=\"0\">0.5</Element>"
        "<Element Row=\"0\" Col=\"1\"/><Element Row=\"1\" Col=\"1\"></Element></CameraCalibration2>"
        "<AnalogBalance Elements=\"2\"><Element Index=\"0\"/><Element Index=\"1\">3</Element></AnalogBalance>")))
        << data.errors.join(QStringLiteral("; ")).toStdString();
    // Both spellings of an element without text, the self-closed one and the empty pair, are
    // accepted and leave 0 in their cell.
    EXPECT_EQ(data.cameraCalibration2.values(), std::vector<double>({0.5, 0, 0, 0}));
    EXPECT_EQ(data.analogBalance, DngVector({0, 3}));
}

TEST(CameraProfileData, BadDocumentsAreRefusedWithTheirReasons)
{
    struct Case
    {
        const char* what;
        QByteArray document;
        // Compared with the last error, which joins the offending values with commas. Their order
        // is not that of the document: Supported="yes" stands before Foo="1", yet Foo is reported
        // first.
        QString lastError;
    } const cases[] = {
        {"bad bool", profile("", "Supported=\"yes\""), "Bad Data: yes"},
        {"unknown attribute", profile("", "Foo=\"1\""), "Bad Data: Foo"},
        {"two problems", profile("", "Supported=\"yes\" Foo=\"1\""), "Bad Data: Foo, yes"},
        {"ISO entry without ISO",
         profile("<ProcessingParameters><ParametersForISO BaselineExposure=\"0\" ShadowScale=\"1\"/>"
                 "</ProcessingParameters>"),
         "Bad Data: "},
        {"matrix of no rows",
         profile("<CameraCalibration1 Rows=\"0\" Cols=\"3\"><Element Row=\"0\" Col=\"0\">1</Element>"
                 "</CameraCalibration1>"),
         "Bad Data: 0 x 3, 0"},
        {"matrix size missing",
         profile("<CameraCalibration2><Element Row=\"0\" Col=\"0\">1</Element></CameraCalibration2>"),
         "Bad Data: , , 0 x 0, 0, 0"},
        {"balance of no elements",
         profile("<AnalogBalance Elements=\"0\"><Element Index=\"0\">1</Element></AnalogBalance>"),
         "Bad Data: 0, 0"},
        {"row out of range",
         profile("<CameraCalibration1 Rows=\"2\" Cols=\"2\"><Element Row=\"5\" Col=\"0\">1</Element>"
                 "</CameraCalibration1>"),
         "Bad Data: 5"},
    };
    for (const Case& c : cases) {
        // A new object for each case, so errors left by one document cannot satisfy the next.
        CameraProfileData data;
        EXPECT_FALSE(data.parseXML(c.document)) << c.what;
        // Stops here on an empty list, because last() needs at least one entry.
        ASSERT_FALSE(data.errors.isEmpty()) << c.what;
        EXPECT_EQ(data.errors.last(), c.lastError) << c.what;
    }

    // Well-formed but incomplete: there is no DNGCameraProfile. The parse fails without recording
    // an error, so an empty errors list does not mean success.
    CameraProfileData onlyIdentity;
    EXPECT_FALSE(onlyIdentity.parseXML("<CameraProfile><CameraIdentity Make=\"A\" Model=\"B\"/></CameraProfile>"));
    EXPECT_TRUE(onlyIdentity.errors.isEmpty());

    CameraProfileData truncated;
    // Takes off the closing root tag and opens a matrix that is never closed, so the stream ends
    // inside an element.
    EXPECT_FALSE(truncated.parseXML(profile("").replace("</CameraProfile>\n", "") + "<CameraCalibration1 Rows=\"3\" Cols=\"3\">"));
    ASSERT_EQ(truncated.errors.size(), 2);
    EXPECT_EQ(truncated.errors[1], QStringLiteral("Bad Data: Found premature end of stream"));
}
