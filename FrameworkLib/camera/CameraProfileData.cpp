/*
 * Turns a camera profile's XML into a CameraProfileData record in one forward pass over the
 * stream. parseXML() clears the record, then handles known elements by name; containers (ISO
 * parameters, matrices, analog balance) consume their own tokens up to their end tag before the
 * main loop goes on. Failed conversions do not stop the pass: they gather in one ReadErrors object
 * while a neutral value is stored. At the end the stream error and the gathered texts go to
 * errors, and the result is true only when that list is empty and isValid() holds.
 */
#include "CameraProfileData.h"

#include <QXmlStreamReader>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

namespace {

// Collects what a document got wrong while its values are converted; every
// failed conversion gives a neutral value.
class ReadErrors
{
public:
    void record(const QString& text) { m_texts.append(text); }
    bool isEmpty() const { return m_texts.isEmpty(); }
    QString joined() const { return m_texts.join(QStringLiteral(", ")); }

    // Records each attribute whose name is not in names. One misspelt attribute is therefore
    // enough to refuse the document, while elements that parseXML() does not know are passed over
    // without complaint.
    void checkAttributes(const QXmlStreamAttributes& attributes, std::initializer_list<const char*> names)
    {
        for (const QXmlStreamAttribute& attribute : attributes) {
            bool known = false;
            for (const char* name : names)
                known = known || attribute.name() == QLatin1String(name);
            if (!known)
                record(attribute.name().toString());
        }
    }

    // Accepts only the exact words true and false; "1" or "True" is recorded and reads as false.
    bool toBool(const QString& text)
    {
        if (text == QLatin1String("true"))
            return true;
        if (text != QLatin1String("false"))
            record(text);
        return false;
    }

    // Both bounds are included. Text that is no integer, or lies outside them, is recorded and
    // gives 0, so the result alone does not tell a real 0 from a refused value.
    int toInt(const QString& text, int low = std::numeric_limits<int>::min(), int high = std::numeric_limits<int>::max())
    {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok && value >= low && value <= high)
            return value;
        record(text);
        return 0;
    }

    double toDouble(const QString& text)
    {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok && std::isfinite(value))
            return value;
        record(text);
        return 0.0;
    }

private:
    QStringList m_texts;
};

QString textOf(const QXmlStreamAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1String(name)).toString();
}

// An absent attribute leaves the member at its default, while a present but unreadable one
// overwrites it with the neutral value and records an error. The other optional readers follow the
// same rule.
void optionalBool(ReadErrors& errors, const QXmlStreamAttributes& a, const char* name, bool& member)
{
    if (a.hasAttribute(QLatin1String(name)))
        member = errors.toBool(textOf(a, name));
}

void optionalInt(ReadErrors& errors, const QXmlStreamAttributes& a, const char* name, int& member)
{
    if (a.hasAttribute(QLatin1String(name)))
        member = errors.toInt(textOf(a, name));
}

struct DoubleAttribute
{
    const char* name;
    double* member;
};

void optionalDoubles(ReadErrors& errors, const QXmlStreamAttributes& a, std::initializer_list<DoubleAttribute> list)
{
    for (const DoubleAttribute& attribute : list)
        if (a.hasAttribute(QLatin1String(attribute.name)))
            *attribute.member = errors.toDouble(textOf(a, attribute.name));
}

// Reads the tokens of a container up to its end tag, handing each "Element"
// start tag's attributes and its text to element; a null text when no
// character data follows (the cell is then left as it is).
void readElements(QXmlStreamReader& xml, ReadErrors& errors, const QString& container,
                  const std::function<void(const QXmlStreamAttributes&, const QString*)>& element)
{
    for (;;) {
        // atEnd() is also true after a stream error, so a document that breaks off inside the
        // container leaves the loop here.
        if (xml.atEnd()) {
            errors.record(QStringLiteral("Found premature end of stream"));
            return;
        }
        xml.readNext();
        if (xml.isEndElement() && xml.name() == container)
            return;
        if (!xml.isStartElement() || xml.name() != QLatin1String("Element"))
            continue;
        // Copied before the reader moves on, since attributes() describes the current token only.
        const QXmlStreamAttributes attributes = xml.attributes();
        // One token past the start tag is the cell's text or, for an empty Element, already its
        // end tag. After a text one more token is taken.
        xml.readNext();
        QString text;
        const bool hasText = xml.isCharacters();
        if (hasText) {
            text = xml.text().toString();
            xml.readNext();
        }
        element(attributes, hasText ? &text : nullptr);
        // Tests the token that the lookahead left current, because the loop's own test runs only
        // after a further readNext().
        if (xml.isEndElement() && xml.name() == container)
            return;
    }
}

} // namespace

// Requires only what a profile is looked up by. Sizes, matrices and even the profile name may be
// missing.
bool CameraProfileData::isValid() const
{
    return !dngCameraProfile.uniqueCameraModel.isEmpty() && !cameraIdentities.empty();
}

void CameraProfileData::clear()
{
    *this = CameraProfileData();
}

// The parse goes on after bad data, so errors can name several faults at once. What was read stays
// in the record even when the result is false; callers must go by the return value.
bool CameraProfileData::parseXML(const QByteArray& document)
{
    // Also empties errors, so the test at the end sees the errors of this document alone.
    clear();
    QXmlStreamReader xml(document);
    ReadErrors bad;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Copied, because it is still compared, and passed to readElements() as the container
        // name, after the reader has moved on.
        const QString name = xml.name().toString();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == QLatin1String("CameraProfile")) {
            bad.checkAttributes(a, {"Supported", "UseFullSensorSize"});
            optionalBool(bad, a, "Supported", supported);
            optionalBool(bad, a, "UseFullSensorSize", useFullSensorSize);
        } else if (name == QLatin1String("CameraIdentity")) {
            bad.checkAttributes(a, {"Make", "Model"});
            cameraIdentities.push_back({textOf(a, "Make"), textOf(a, "Model")});
        } else if (name == QLatin1String("DNGCameraProfile")) {
            bad.checkAttributes(a, {"UniqueCameraModel", "ProfileName"});
            dngCameraProfile.uniqueCameraModel = textOf(a, "UniqueCameraModel");
            dngCameraProfile.profileName = textOf(a, "ProfileName");
        } else if (name == QLatin1String("ProcessingParameters")) {
            ProcessingParameters& p = processingParameters;
            bad.checkAttributes(a, {"Monochrome", "BFNeutralTemperature", "BFNeutralTint",
                                    "BFKelvinTemperatureAdjustment", "BFKelvinTintAdjustment", "BFNeutralExposure",
                                    "BFNeutralContrast", "BFNeutralSaturation", "ColorChannels", "ParametersForISO"});
            optionalBool(bad, a, "Monochrome", p.monochrome);
            optionalDoubles(bad, a,
                            {{"BFNeutralTemperature", &p.bfNeutralTemperature},
                             {"BFNeutralTint", &p.bfNeutralTint},
                             {"BFKelvinTemperatureAdjustment", &p.bfKelvinTemperatureAdjustment},
                             {"BFKelvinTintAdjustment", &p.bfKelvinTintAdjustment},
                             {"BFNeutralExposure", &p.bfNeutralExposure},
                             {"BFNeutralContrast", &p.bfNeutralContrast},
                             {"BFNeutralSaturation", &p.bfNeutralSaturation}});
            optionalInt(bad, a, "ColorChannels", p.colorChannels);
            // The document's entries replace the earlier ones instead of adding to them.
            p.parametersForISO.clear();
            // Walks to the end tag of ProcessingParameters itself, so the ISO entries inside never
            // reach the outer loop.
            for (;;) {
                if (xml.atEnd()) {
                    bad.record(QStringLiteral("Found premature end of stream"));
                    break;
                }
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("ParametersForISO")) {
                    const QXmlStreamAttributes e = xml.attributes();
                    bad.checkAttributes(e, {"ISO", "BaselineExposure", "ShadowScale"});
                    ParametersForISO entry;
                    entry.iso = bad.toDouble(textOf(e, "ISO"));
                    entry.baselineExposure = bad.toDouble(textOf(e, "BaselineExposure"));
                    entry.shadowScale = bad.toDouble(textOf(e, "ShadowScale"));
                    p.parametersForISO.push_back(entry);
                    xml.readNext();
                }
                if (xml.isEndElement() && xml.name() == QLatin1String("ProcessingParameters"))
                    break;
            }
        } else if (name == QLatin1String("NoiseModel")) {
            NoiseModel& n = noiseModel;
            bad.checkAttributes(a, {"XPixels", "YPixels", "SensorWidth", "SensorHeight", "BaseISO", "BaseDR",
                                    "HighISO", "HighDR", "PixelDeadDim"});
            optionalInt(bad, a, "XPixels", n.xPixels);
            optionalInt(bad, a, "YPixels", n.yPixels);
            optionalDoubles(bad, a,
                            {{"SensorWidth", &n.sensorWidth},
                             {"SensorHeight", &n.sensorHeight},
                             {"BaseISO", &n.baseISO},
                             {"BaseDR", &n.baseDR},
                             {"HighISO", &n.highISO},
                             {"HighDR", &n.highDR},
                             {"PixelDeadDim", &n.pixelDeadDim}});
        } else if (name == QLatin1String("ActiveArea")) {
            bad.checkAttributes(a, {"Left", "Top", "Right", "Bottom"});
            optionalInt(bad, a, "Left", activeArea.left);
            optionalInt(bad, a, "Top", activeArea.top);
            optionalInt(bad, a, "Right", activeArea.right);
            optionalInt(bad, a, "Bottom", activeArea.bottom);
        } else if (name == QLatin1String("ImageSize")) {
            bad.checkAttributes(a, {"Width", "Height"});
            // Starts from 0 x 0, so a size that lacks an attribute is still added, with 0 for that
            // side.
            Vector2<int> size(0, 0);
            optionalInt(bad, a, "Width", size.x);
            optionalInt(bad, a, "Height", size.y);
            imageSizes.push_back(size);
        } else if (name == QLatin1String("CameraCalibration1") || name == QLatin1String("CameraCalibration2")) {
            bad.checkAttributes(a, {"Rows", "Cols"});
            // Required, and 0 when missing or outside 0 to 4; the test below then refuses the
            // document. Rows 5 with Cols 3 records "5" here and "0 x 3" below.
            const int rows = bad.toInt(textOf(a, "Rows"), 0, 4);
            const int cols = bad.toInt(textOf(a, "Cols"), 0, 4);
            DngMatrix& matrix = name == QLatin1String("CameraCalibration1") ? cameraCalibration1 : cameraCalibration2;
            // A matrix needs one to four rows and columns; an empty one is
            // never written into and the document is refused.
            if (rows < 1 || cols < 1)
                bad.record(QStringLiteral("%1 x %2").arg(rows).arg(cols));
            matrix = DngMatrix(rows, cols);
            readElements(xml, bad, name, [&](const QXmlStreamAttributes& e, const QString* text) {
                bad.checkAttributes(e, {"Row", "Col"});
                // With three rows, Row runs from 0 to 2; with none, the range 0 to -1 is empty and
                // each index is recorded as bad. A bad index becomes 0, which keeps the write
                // inside a matrix that has cells.
                const int row = bad.toInt(textOf(e, "Row"), 0, rows - 1);
                const int col = bad.toInt(textOf(e, "Col"), 0, cols - 1);
                if (!text)
                    return;
                const double value = bad.toDouble(*text);
                if (!matrix.isEmpty())
                    matrix(row, col) = value;
            });
        } else if (name == QLatin1String("AnalogBalance")) {
            bad.checkAttributes(a, {"Elements"});
            const int count = bad.toInt(textOf(a, "Elements"), 0, 4);
            if (count < 1)
                bad.record(QString::number(count));
            // Starts as zeros, not as the four ones of the default: three elements with a single
            // cell, index 1 and text 2.0, end as 0, 2, 0.
            analogBalance = DngVector(size_t(count), 0.0);
            readElements(xml, bad, name, [&](const QXmlStreamAttributes& e, const QString* text) {
                bad.checkAttributes(e, {"Index"});
                const int index = bad.toInt(textOf(e, "Index"), 0, count - 1);
                if (!text)
                    return;
                const double value = bad.toDouble(*text);
                if (!analogBalance.empty())
                    analogBalance[size_t(index)] = value;
            });
        }
    }
    // Kept apart from the bad data, since a malformed document can have both.
    if (xml.hasError())
        errors.append(xml.errorString());
    if (!bad.isEmpty())
        errors.append(QStringLiteral("Bad Data: ") + bad.joined());
    return errors.isEmpty() && isValid();
}
