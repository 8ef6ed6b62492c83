/*
 * Reads and writes a lens database as XML with Qt's streaming reader and writer, and fills gaps in
 * a lens's ranges. LensDatabase hands each mount, camera and lens element to a new object, whose
 * readXml runs the shared walkElement with a callback for the children it knows; Lens passes its
 * calibration on to Calibration in the same way. All of them share one reader and depend on one
 * rule: a child reader leaves it on the token after the child. Problems go to the DataChecker and
 * the walk goes on, so an object may end up partly filled. The writeXml methods emit the elements
 * in a fixed grouping, not in the order they were read. completeRanges is a separate step that
 * works on data already read.
 */
#include "LensDatabaseXml.h"

#include "DataChecker.h"
#include "LensNameParser.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace XML {

namespace {

// The index is the LensType value, so the order here must follow the enum. "rectilinear" stands at
// both 0 and 1, which lets value 0 be written as a real name.
const char* const lensTypeNames[] = {"rectilinear",  "rectilinear",  "fisheye",  "panoramic",    "equirectangular",
                                     "orthographic", "stereographic", "equisolid", "fisheye_thoby"};
// Indexed by CropMode value; readCrop and Calibration::writeXml use the same spellings, so a name
// changed here must change in readCrop too.
const char* const cropModeNames[] = {"no_crop", "crop_rectangle", "crop_circle"};

QString number(double value)
{
    // Six significant digits, independent of the locale: 1.5234567 is written as 1.52346. Two map
    // keys that differ only beyond the sixth digit come out alike and fall into one entry when
    // read again.
    return QString::number(value, 'g', 6);
}

// A known child: reads it and leaves the reader on the token after it.
using ChildReader = std::function<bool(const QStringRef& name)>;

// The walk shared by every element reader: known children are handed to
// readChild, white space and comments are passed over, everything else is
// reported one token at a time. Ends on the token after the element's end
// tag, or at the end of the stream.
void walkElement(QXmlStreamReader& reader, DataChecker& checker, const QString& element,
                 const std::function<void()>& readOwnAttributes, const ChildReader& readChild)
{
    // Both mismatches, wrong token type and wrong name, are reported and cost exactly one token,
    // so a caller that loops still moves forward.
    if (!reader.isStartElement()) {
        checker.unexpectedTokenType(element);
        reader.readNext();
        return;
    }
    if (reader.name() != element) {
        checker.unexpectedElement(reader.name());
        reader.readNext();
        return;
    }
    // Has to run before the next readNext, because the reader only holds the attributes while it
    // stands on the start tag.
    if (readOwnAttributes)
        readOwnAttributes();
    reader.readNext();
    // An element without content is finished here. The loop below tests for the end tag only after
    // it has consumed something, so it would report this end tag as unexpected and run on into the
    // following siblings.
    if (reader.isEndElement() && reader.name() == element) {
        reader.readNext();
        return;
    }
    for (;;) {
        if (reader.isWhitespace() || reader.isComment()) {
            reader.readNext();
        } else if (!(reader.isStartElement() && readChild(reader.name()))) {
            // Unknown content is not skipped as a whole: <foo>x</foo> gives three reports, for the
            // start tag, the text and the end tag. Depth is not tracked, so a known child inside
            // an unknown element is read as if it stood directly in this one.
            checker.unexpectedElement(reader.name());
            reader.readNext();
        }
        // Tested after each step, since a child reader may already have left the reader on this
        // element's end tag.
        if (reader.isEndElement() && reader.name() == element) {
            reader.readNext();
            return;
        }
        // atEnd is also true after a parse error, so malformed XML ends the loop here instead of
        // spinning on the same token.
        if (reader.atEnd()) {
            checker.prematureEnd();
            return;
        }
    }
}

// The character data of a text child (null when it has none); leaves the
// reader after the child's end tag.
QString readText(QXmlStreamReader& reader)
{
    // Copied, because the name the reader returns is a reference that does not outlast the next
    // readNext.
    const QString child = reader.name().toString();
    QString text;
    reader.readNext();
    // Text is taken only when it directly follows the start tag. White space counts as text, so
    // callers that test for null treat a blank element as present.
    if (reader.isCharacters()) {
        text = reader.text().toString();
        reader.readNext();
    }
    // If something other than the child's end tag follows, such as a nested element, the reader
    // stays on it and the calling walk deals with the rest.
    if (reader.isEndElement() && reader.name() == child)
        reader.readNext();
    return text;
}

// A text child that may carry "lang": stored under the language when one is
// given, else in the default field.
void readLocalizedText(QXmlStreamReader& reader, DataChecker& checker, QString& field,
                       QHash<QString, QString>& forLang)
{
    // The attributes are taken first, because readText moves the reader off the start tag and they
    // would be gone.
    checker.checkAttributes(reader.attributes(), {QStringLiteral("lang")});
    const QString lang = reader.attributes().value(QLatin1String("lang")).toString();
    const QString text = readText(reader);
    // Unlike the plain text children, an empty element is stored as well: it resets the default
    // field to a null string. A repeated element or language replaces the earlier text.
    if (lang.isEmpty())
        field = text;
    else
        forLang.insert(lang, text);
}

void writeLocalizedText(QXmlStreamWriter& writer, const QString& element, const QString& text,
                        const QHash<QString, QString>& forLang)
{
    // The default text is written without "lang" even when it is empty. The translations follow in
    // QHash order, which is not fixed, so two runs may write them in a different sequence.
    writer.writeTextElement(element, text);
    for (auto it = forLang.cbegin(); it != forLang.cend(); ++it) {
        writer.writeStartElement(element);
        writer.writeAttribute(QStringLiteral("lang"), it.key());
        writer.writeCharacters(it.value());
        writer.writeEndElement();
    }
}

// The attributes of an element made only of attributes; the reader is left
// after the element.
class AttributeChild
{
public:
    // Copies the attributes in the initializer list, before the body moves the reader away from
    // the start tag. Nested content is passed over without a report, since skipCurrentElement goes
    // straight to the matching end tag.
    AttributeChild(QXmlStreamReader& reader, DataChecker& checker)
        : attributes(reader.attributes()), checker(checker)
    {
        reader.skipCurrentElement();
        reader.readNext();
    }

    // The result points into the copied attributes, so it is valid only as long as this object
    // lives. A missing attribute gives a null reference.
    QStringRef text(const char* name) const { return attributes.value(QLatin1String(name)); }

    // A present attribute overwrites target.
    void read(const char* name, double& target) const
    {
        // A missing attribute leaves target as it was, so defaults set by the caller, or values
        // from an earlier element with the same key, survive.
        const QStringRef value = text(name);
        if (!value.isNull())
            target = checker.toDouble(value);
    }
    // An absent attribute counts as 0.
    double value(const char* name) const
    {
        double v = 0;
        read(name, v);
        return v;
    }
    void check(const QStringList& allowed) const { checker.checkAttributes(attributes, allowed); }

private:
    QXmlStreamAttributes attributes;
    DataChecker& checker;
};

// Attributes that are missing keep the range's current values. "value" is stored on its own and is
// not copied into min and max.
void readRange(QXmlStreamReader& reader, DataChecker& checker, Range& range)
{
    AttributeChild child(reader, checker);
    child.read("min", range.min);
    child.read("max", range.max);
    child.read("value", range.value);
}

// Zero is the mark for "not given" throughout the ranges; NaN counts as given.
bool isSet(double value)
{
    return value != 0 || std::isnan(value);
}

void writeRange(QXmlStreamWriter& writer, const QString& element, const Range& range)
{
    if (!isSet(range.min) && !isSet(range.max) && !isSet(range.value))
        return;
    writer.writeEmptyElement(element);
    // A single value takes precedence, and min and max are then left out. Otherwise both limits
    // are written even if one is unset: min 0 and max 200 give min="0" max="200".
    if (isSet(range.value)) {
        writer.writeAttribute(QStringLiteral("value"), number(range.value));
    } else {
        writer.writeAttribute(QStringLiteral("min"), number(range.min));
        writer.writeAttribute(QStringLiteral("max"), number(range.max));
    }
}

// Builds the list of allowed attributes for a calibration entry; "model" is added here because all
// of those entries carry it.
QStringList withModel(std::initializer_list<const char*> names)
{
    QStringList list{QStringLiteral("model")};
    for (const char* name : names)
        list.append(QLatin1String(name));
    return list;
}

// Files one distortion entry under its focal length, in the map for its model; without "focal" the
// key is 0. Two entries with the same model and focal share one map slot, where the later one
// overwrites just the coefficients it names. "real-focal" is accepted as an attribute but not
// stored here.
void readDistortion(const AttributeChild& child, DataChecker& checker, DistortionModels& models)
{
    const QStringRef model = child.text("model");
    const double focal = child.value("focal");
    if (model == QLatin1String("none")) {
        child.check(withModel({"focal"}));
        // The subscript alone creates the entry. Its presence in the map is the whole information,
        // so this statement must stay although its result is not used.
        models.noneDistortionForFocal[focal];
    } else if (model == QLatin1String("poly3")) {
        child.check(withModel({"focal", "k1", "real-focal"}));
        child.read("k1", models.poly3DistortionForFocal[focal].k1);
    } else if (model == QLatin1String("poly5")) {
        child.check(withModel({"focal", "k1", "k2", "real-focal"}));
        Poly5Distortion& entry = models.poly5DistortionForFocal[focal];
        child.read("k1", entry.k1);
        child.read("k2", entry.k2);
    } else if (model == QLatin1String("ptlens")) {
        child.check(withModel({"focal", "a", "b", "c", "real-focal"}));
        PTLensDistortion& entry = models.ptlensDistortionForFocal[focal];
        child.read("a", entry.a);
        child.read("b", entry.b);
        child.read("c", entry.c);
    } else {
        checker.unexpectedElement(model);
    }
}

// Works like readDistortion, with one map per model. Coefficients missing from the element keep
// what the entry already holds.
void readTca(const AttributeChild& child, DataChecker& checker, TCAModels& models)
{
    const QStringRef model = child.text("model");
    const double focal = child.value("focal");
    if (model == QLatin1String("none")) {
        child.check(withModel({"focal"}));
        models.noneTCAForFocal[focal];
    } else if (model == QLatin1String("linear")) {
        child.check(withModel({"focal", "kr", "kb"}));
        LinearTCA& entry = models.linearTCAForFocal[focal];
        child.read("kr", entry.kr);
        child.read("kb", entry.kb);
    } else if (model == QLatin1String("poly3")) {
        child.check(withModel({"focal", "br", "cr", "vr", "bb", "cb", "vb"}));
        Poly3TCA& entry = models.poly3TCAForFocal[focal];
        child.read("br", entry.br);
        child.read("cr", entry.cr);
        child.read("vr", entry.vr);
        child.read("bb", entry.bb);
        child.read("cb", entry.cb);
        child.read("vb", entry.vb);
    } else {
        checker.unexpectedElement(model);
    }
}

// The key has three parts, so the same focal length can hold many entries, one for each aperture
// and distance. Missing parts count as 0.
void readVignetting(const AttributeChild& child, DataChecker& checker, VignettingModels& models)
{
    const QStringRef model = child.text("model");
    FocalApertureDistance key;
    key.focal = child.value("focal");
    key.aperture = child.value("aperture");
    key.distance = child.value("distance");
    if (model == QLatin1String("none")) {
        child.check(withModel({"focal", "aperture", "distance"}));
        models.noneVignettingForFocalApertureDistance[key];
    } else if (model == QLatin1String("pa")) {
        child.check(withModel({"focal", "aperture", "distance", "k1", "k2", "k3"}));
        PAVignetting& entry = models.paVignettingForFocalApertureDistance[key];
        child.read("k1", entry.k1);
        child.read("k2", entry.k2);
        child.read("k3", entry.k3);
    } else {
        checker.unexpectedElement(model);
    }
}

void readCrop(const AttributeChild& child, DataChecker& checker, std::map<double, Crop>& crops)
{
    const QStringRef model = child.text("model");
    const double focal = child.value("focal");
    // All four borders are read up front and a missing one becomes 0, so a real crop replaces an
    // earlier entry for its focal length completely.
    Crop values;
    values.left = child.value("left");
    values.right = child.value("right");
    values.top = child.value("top");
    values.bottom = child.value("bottom");
    if (model == QLatin1String("no_crop")) {
        // Sets just the mode; an entry already present for this focal length keeps its borders,
        // which writeXml leaves out for this mode.
        crops[focal].mode = NoCrop;
    } else if (model == QLatin1String("crop_rectangle") || model == QLatin1String("crop_circle")) {
        values.mode = cropModeFromString(model.toString());
        crops[focal] = values;
    } else {
        checker.unexpectedElement(model);
    }
}

// Leaves the empty element open: QXmlStreamWriter still accepts attributes until something else is
// written. The coefficients must therefore follow at once through writeValues, or they would have
// no element to go to.
void writeModel(QXmlStreamWriter& writer, const char* element, const char* model, double focal)
{
    writer.writeEmptyElement(QLatin1String(element));
    writer.writeAttribute(QStringLiteral("model"), QLatin1String(model));
    writer.writeAttribute(QStringLiteral("focal"), number(focal));
}

void writeValues(QXmlStreamWriter& writer, std::initializer_list<std::pair<const char*, double>> values)
{
    for (const auto& value : values)
        writer.writeAttribute(QLatin1String(value.first), number(value.second));
}

void writeVignettingKey(QXmlStreamWriter& writer, const char* model, const FocalApertureDistance& key)
{
    writeModel(writer, "vignetting", model, key.focal);
    writeValues(writer, {{"aperture", key.aperture}, {"distance", key.distance}});
}

// Starting points for a running minimum and maximum, chosen so that ordinary values replace them
// at once. completeRanges compares against them afterwards: a result still equal to its start
// means that nothing was found.
constexpr double kNoMinimum = 3.4028234663852886e38;
constexpr double kNoMaximum = 1.1754943508222875e-38;

// Relies on a map sorted by focal length: the first key is the smallest and the last the largest.
// Keys 18, 35 and 55 widen the range to 18 to 55, while an empty map changes nothing.
template <typename Map>
void widenFocal(const Map& map, double& focalMin, double& focalMax)
{
    if (map.empty())
        return;
    focalMin = std::min(focalMin, map.begin()->first);
    focalMax = std::max(focalMax, map.rbegin()->first);
}

template <typename Map>
void widenVignetting(const Map& map, double& focalMin, double& focalMax, double& apertureMin,
                     double& apertureMax)
{
    if (map.empty())
        return;
    // Focal length is compared first in the key order, so the first and last keys hold the
    // smallest and largest focal lengths.
    const FocalApertureDistance& first = map.begin()->first;
    const FocalApertureDistance& last = map.rbegin()->first;
    focalMin = std::min(focalMin, first.focal);
    apertureMin = std::min(apertureMin, first.aperture);
    focalMax = std::max(focalMax, last.focal);
    apertureMax = std::max(apertureMax, std::max(last.aperture, kNoMaximum));
}

} // namespace

// The match is exact and case-sensitive, and unknown text gives rectilinear. The search starts at
// 1 because index 0 repeats the name at 1, so "rectilinear" is found at 1.
LensType lensTypeFromString(const QString& text)
{
    for (int i = 1; i <= LensFisheyeThoby; ++i) {
        if (text == QLatin1String(lensTypeNames[i]))
            return static_cast<LensType>(i);
    }
    return LensRectilinear;
}

QString lensTypeToString(LensType type)
{
    // Value 0 and values outside the table are written as "rectilinear", so the text can always be
    // read back as a known type.
    return QLatin1String(type >= 1 && type <= LensFisheyeThoby ? lensTypeNames[type] : lensTypeNames[1]);
}

// Exact match as for the lens types; unknown text falls back to NoCrop.
CropMode cropModeFromString(const QString& text)
{
    for (int i = 0; i <= CropCircle; ++i) {
        if (text == QLatin1String(cropModeNames[i]))
            return static_cast<CropMode>(i);
    }
    return NoCrop;
}

QString cropModeToString(CropMode mode)
{
    return QLatin1String(mode >= NoCrop && mode <= CropCircle ? cropModeNames[mode] : cropModeNames[0]);
}

// Orders by focal length, then aperture, then distance, as the vignetting maps need for their
// keys. For example (24, 4, 10) comes before (24, 5.6, 1): the focal lengths tie and the aperture
// decides, so distance is not looked at. Changing the order of the parts would break
// widenVignetting, which expects the extreme focal lengths at the two ends.
bool FocalApertureDistance::operator<(const FocalApertureDistance& other) const
{
    if (focal < other.focal)
        return true;
    if (other.focal < focal)
        return false;
    if (aperture < other.aperture)
        return true;
    if (other.aperture < aperture)
        return false;
    return distance < other.distance;
}

// Each AttributeChild moves the reader past its element as it is built, before the read function
// stores anything. The maps are not cleared first, so a second calibration element adds to the
// first.
void Calibration::readXml(QXmlStreamReader& reader, DataChecker& checker)
{
    walkElement(reader, checker, QStringLiteral("calibration"), nullptr, [&](const QStringRef& name) {
        if (name == QLatin1String("distortion")) {
            readDistortion(AttributeChild(reader, checker), checker, distortionModels);
        } else if (name == QLatin1String("tca")) {
            readTca(AttributeChild(reader, checker), checker, tcaModels);
        } else if (name == QLatin1String("vignetting")) {
            readVignetting(AttributeChild(reader, checker), checker, vignettingModels);
        } else if (name == QLatin1String("crop")) {
            readCrop(AttributeChild(reader, checker), checker, cropModels);
        } else if (name == QLatin1String("real-focal-length")) {
            // "focal" is the nominal length and becomes the key; a repeated key takes the later
            // real length.
            const AttributeChild child(reader, checker);
            child.check({QStringLiteral("focal"), QStringLiteral("real-focal")});
            realFocalForFocal[child.value("focal")] = child.value("real-focal");
        } else {
            return false;
        }
        return true;
    });
}

// Groups the entries by kind and model and, within a map, by ascending key. Reading the result
// fills the same maps again, with numbers rounded to six digits.
void Calibration::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("calibration"));
    for (const auto& entry : distortionModels.noneDistortionForFocal)
        writeModel(writer, "distortion", "none", entry.first);
    for (const auto& entry : distortionModels.poly3DistortionForFocal) {
        writeModel(writer, "distortion", "poly3", entry.first);
        writeValues(writer, {{"k1", entry.second.k1}});
    }
    for (const auto& entry : distortionModels.poly5DistortionForFocal) {
        writeModel(writer, "distortion", "poly5", entry.first);
        writeValues(writer, {{"k1", entry.second.k1}, {"k2", entry.second.k2}});
    }
    for (const auto& entry : distortionModels.ptlensDistortionForFocal) {
        writeModel(writer, "distortion", "ptlens", entry.first);
        writeValues(writer, {{"a", entry.second.a}, {"b", entry.second.b}, {"c", entry.second.c}});
    }
    for (const auto& entry : tcaModels.noneTCAForFocal)
        writeModel(writer, "tca", "none", entry.first);
    for (const auto& entry : tcaModels.linearTCAForFocal) {
        writeModel(writer, "tca", "linear", entry.first);
        writeValues(writer, {{"kr", entry.second.kr}, {"kb", entry.second.kb}});
    }
    for (const auto& entry : tcaModels.poly3TCAForFocal) {
        const Poly3TCA& t = entry.second;
        writeModel(writer, "tca", "poly3", entry.first);
        writeValues(writer,
                    {{"br", t.br}, {"cr", t.cr}, {"vr", t.vr}, {"bb", t.bb}, {"cb", t.cb}, {"vb", t.vb}});
    }
    for (const auto& entry : vignettingModels.noneVignettingForFocalApertureDistance)
        writeVignettingKey(writer, "none", entry.first);
    for (const auto& entry : vignettingModels.paVignettingForFocalApertureDistance) {
        writeVignettingKey(writer, "pa", entry.first);
        writeValues(writer, {{"k1", entry.second.k1}, {"k2", entry.second.k2}, {"k3", entry.second.k3}});
    }
    for (const auto& entry : cropModels) {
        writer.writeEmptyElement(QStringLiteral("crop"));
        writer.writeAttribute(QStringLiteral("model"), cropModeToString(entry.second.mode));
        writer.writeAttribute(QStringLiteral("focal"), number(entry.first));
        // Borders have no meaning without a crop, so only the mode and the focal length are
        // written.
        if (entry.second.mode != NoCrop) {
            const Crop& c = entry.second;
            writeValues(writer, {{"left", c.left}, {"right", c.right}, {"top", c.top}, {"bottom", c.bottom}});
        }
    }
    for (const auto& entry : realFocalForFocal) {
        writer.writeEmptyElement(QStringLiteral("real-focal-length"));
        writeValues(writer, {{"focal", entry.first}, {"real-focal", entry.second}});
    }
    writer.writeEndElement();
}

void Mount::readXml(QXmlStreamReader& reader, DataChecker& checker)
{
    // Compatible mounts pile up in the order they appear, and repeated ones are kept.
    walkElement(reader, checker, QStringLiteral("mount"), nullptr, [&](const QStringRef& name) {
        if (name == QLatin1String("name")) {
            readLocalizedText(reader, checker, this->name, nameForLang);
        } else if (name == QLatin1String("compat")) {
            // An empty <compat/> names no mount; storing "" would link to a nameless row.
            const QString text = readText(reader);
            if (!text.isNull())
                compats.append(text);
        } else {
            return false;
        }
        return true;
    });
}

void Mount::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("mount"));
    writer.writeTextElement(QStringLiteral("name"), name);
    for (const QString& compat : compats)
        writer.writeTextElement(QStringLiteral("compat"), compat);
    writer.writeEndElement();
}

void Camera::readXml(QXmlStreamReader& reader, DataChecker& checker)
{
    walkElement(reader, checker, QStringLiteral("camera"), nullptr, [&](const QStringRef& name) {
        if (name == QLatin1String("maker")) {
            readLocalizedText(reader, checker, maker, makerForLang);
        } else if (name == QLatin1String("model")) {
            readLocalizedText(reader, checker, model, modelForLang);
        } else if (name == QLatin1String("variant")) {
            // An empty element counts as missing here and for mount and cropfactor: the field
            // keeps its value instead of being cleared.
            const QString text = readText(reader);
            if (!text.isNull())
                variant = text;
        } else if (name == QLatin1String("mount")) {
            const QString text = readText(reader);
            if (!text.isNull())
                mount = text;
        } else if (name == QLatin1String("cropfactor")) {
            const QString text = readText(reader);
            if (!text.isNull())
                cropFactor = checker.toDouble(QStringRef(&text));
        } else {
            return false;
        }
        return true;
    });
}

void Camera::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("camera"));
    writeLocalizedText(writer, QStringLiteral("maker"), maker, makerForLang);
    writeLocalizedText(writer, QStringLiteral("model"), model, modelForLang);
    // The variant is optional and left out when empty, while mount and cropfactor are written in
    // all cases.
    if (!variant.isEmpty())
        writer.writeTextElement(QStringLiteral("variant"), variant);
    writer.writeTextElement(QStringLiteral("mount"), mount);
    writer.writeTextElement(QStringLiteral("cropfactor"), number(cropFactor));
    writer.writeEndElement();
}

// Accepts a plain number or a pair of whole numbers: "1.5" and "3:2" both give 1.5. Text that is
// not a number gives 0, and so does a pair whose first part is not a whole number, such as
// "3.5:2".
double Lens::aspectRatioAsReal() const
{
    if (!aspectRatio.contains(QLatin1Char(':')))
        return aspectRatio.toDouble();
    const QStringList parts = aspectRatio.split(QLatin1Char(':'));
    const int first = parts.value(0).toInt();
    const int second = parts.value(1).toInt();
    // "3:0" or "3:" would give infinity, which no lens calibration has.
    if (second == 0)
        return 0;
    return double(first) / double(second);
}

QString Lens::displayMaker() const
{
    const auto it = makerForLang.constFind(QStringLiteral("en"));
    return it != makerForLang.constEnd() ? it.value() : maker;
}

QString Lens::displayModel() const
{
    const auto it = modelForLang.constFind(QStringLiteral("en"));
    // An English name that only says "fixed lens" does not tell one lens from another, so the
    // default model name is used instead. The test is case-sensitive.
    if (it != modelForLang.constEnd() && !it.value().contains(QLatin1String("fixed lens")))
        return it.value();
    return model;
}

void Lens::readXml(QXmlStreamReader& reader, DataChecker& checker)
{
    // Set before the walk, so that a lens without these elements gets the defaults even if the
    // object held other values. The remaining fields are not reset.
    type = LensRectilinear;
    aspectRatio = QStringLiteral("3:2");
    walkElement(reader, checker, QStringLiteral("lens"), nullptr, [&](const QStringRef& name) {
        if (name == QLatin1String("maker")) {
            readLocalizedText(reader, checker, maker, makerForLang);
        } else if (name == QLatin1String("model")) {
            readLocalizedText(reader, checker, model, modelForLang);
        } else if (name == QLatin1String("type")) {
            const QString text = readText(reader);
            if (!text.isNull())
                type = lensTypeFromString(text);
        } else if (name == QLatin1String("focal")) {
            readRange(reader, checker, focal);
        } else if (name == QLatin1String("aperture")) {
            readRange(reader, checker, aperture);
        } else if (name == QLatin1String("mount")) {
            const QString text = readText(reader);
            if (!text.isNull())
                mounts.append(text);
        } else if (name == QLatin1String("cropfactor")) {
            const QString text = readText(reader);
            if (!text.isNull()) {
                // The text is kept beside the number so that writeXml can repeat it unchanged
                // instead of rounding it to six digits.
                cropFactorString = text;
                cropFactor = checker.toDouble(QStringRef(&text));
            }
        } else if (name == QLatin1String("aspect-ratio")) {
            const QString text = readText(reader);
            if (!text.isNull())
                aspectRatio = text;
        } else if (name == QLatin1String("center")) {
            const AttributeChild child(reader, checker);
            // Starts from the current center, so an element that gives only x leaves y alone.
            double x = center.x();
            double y = center.y();
            child.read("x", x);
            child.read("y", y);
            center = QPointF(x, y);
        } else if (name == QLatin1String("calibration")) {
            calibration.readXml(reader, checker);
        } else {
            return false;
        }
        return true;
    });
}

void Lens::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("lens"));
    writeLocalizedText(writer, QStringLiteral("maker"), maker, makerForLang);
    writeLocalizedText(writer, QStringLiteral("model"), model, modelForLang);
    writer.writeTextElement(QStringLiteral("type"), lensTypeToString(type));
    writeRange(writer, QStringLiteral("focal"), focal);
    writeRange(writer, QStringLiteral("aperture"), aperture);
    for (const QString& mount : mounts)
        writer.writeTextElement(QStringLiteral("mount"), mount);
    // The number is only formatted when there is no original text, as for a lens that was not read
    // from XML.
    writer.writeTextElement(QStringLiteral("cropfactor"),
                            cropFactorString.isEmpty() ? number(cropFactor) : cropFactorString);
    writer.writeTextElement(QStringLiteral("aspect-ratio"), aspectRatio);
    // Coordinates this close to zero count as rounding noise, and a centered lens gets no element.
    // If one coordinate is off center, both are written.
    if (std::abs(center.x()) >= 1e-12 || std::abs(center.y()) >= 1e-12) {
        writer.writeEmptyElement(QStringLiteral("center"));
        writeValues(writer, {{"x", center.x()}, {"y", center.y()}});
    }
    calibration.writeXml(writer);
    writer.writeEndElement();
}

void LensDatabase::readXml(QXmlStreamReader& reader, DataChecker& checker)
{
    // Handed to walkElement as a callback, so it runs once the element name has been checked and
    // while the reader still stands on the start tag. Without a version attribute the field keeps
    // its value.
    const auto readVersion = [&] {
        checker.checkAttributes(reader.attributes(), {QStringLiteral("version")});
        const QStringRef value = reader.attributes().value(QLatin1String("version"));
        if (!value.isNull())
            version = checker.toInt(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    };
    walkElement(reader, checker, QStringLiteral("lensdatabase"), readVersion, [&](const QStringRef& name) {
        if (name == QLatin1String("mount")) {
            // The object joins the list before it is read, so an entry cut short by the end of the
            // stream stays there partly filled. The database owns it through the unique_ptr.
            // Reading a second time appends to the lists.
            mounts.push_back(std::make_unique<Mount>());
            mounts.back()->readXml(reader, checker);
        } else if (name == QLatin1String("camera")) {
            cameras.push_back(std::make_unique<Camera>());
            cameras.back()->readXml(reader, checker);
        } else if (name == QLatin1String("lens")) {
            lensProfiles.push_back(std::make_unique<Lens>());
            lensProfiles.back()->readXml(reader, checker);
        } else {
            return false;
        }
        return true;
    });
}

// Writes just the lensdatabase element; starting and ending the XML document is left to the
// caller.
void LensDatabase::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("lensdatabase"));
    writer.writeAttribute(QStringLiteral("version"), QString::number(version));
    for (const auto& mount : mounts)
        mount->writeXml(writer);
    for (const auto& camera : cameras)
        camera->writeXml(writer);
    for (const auto& lens : lensProfiles)
        lens->writeXml(writer);
    writer.writeEndElement();
}

// Fills the limits of the lens that are still 0 from its name and from the focal lengths and
// apertures of the calibration; limits that are already set are not changed. With no limits given
// and calibration at 18 and 55, focal becomes 18 to 55. Returns the smallest focal length, or 0 if
// none was found.
double completeRanges(const QString& name, const Calibration& calibration, Lens& lens)
{
    double focalMin = kNoMinimum;
    double focalMax = kNoMaximum;
    double apertureMin = kNoMinimum;
    double apertureMax = kNoMaximum;
    // Only a missing minimum starts the search. If both minimums are known, the running values
    // keep their starting points and just the last fallback below can change the lens.
    const bool incomplete = lens.aperture.min == 0 || lens.focal.min == 0;
    // Numbers in the name of such an accessory need not be a focal range, so these names are not
    // parsed. The words match anywhere and in either case, so "Teleconverter" is caught by
    // "converter".
    static const char* const notLenses[] = {"adapter", "reducer", "booster", "extender", "converter"};
    const bool namesALens = std::none_of(std::begin(notLenses), std::end(notLenses), [&](const char* word) {
        return name.contains(QLatin1String(word), Qt::CaseInsensitive);
    });
    if (!name.isEmpty() && incomplete && namesALens)
        LensNameParser::instance().parse(name, focalMin, focalMax, apertureMin);
    // Runs after the name has been parsed and only widens what that gave: with 24 to 70 from the
    // name and calibration up to 105, the range becomes 24 to 105.
    if (incomplete) {
        const DistortionModels& d = calibration.distortionModels;
        const TCAModels& t = calibration.tcaModels;
        widenFocal(d.noneDistortionForFocal, focalMin, focalMax);
        widenFocal(d.poly3DistortionForFocal, focalMin, focalMax);
        widenFocal(d.poly5DistortionForFocal, focalMin, focalMax);
        widenFocal(d.ptlensDistortionForFocal, focalMin, focalMax);
        widenFocal(t.noneTCAForFocal, focalMin, focalMax);
        widenFocal(t.linearTCAForFocal, focalMin, focalMax);
        widenFocal(t.poly3TCAForFocal, focalMin, focalMax);
        const VignettingModels& v = calibration.vignettingModels;
        widenVignetting(v.noneVignettingForFocalApertureDistance, focalMin, focalMax, apertureMin, apertureMax);
        widenVignetting(v.paVignettingForFocalApertureDistance, focalMin, focalMax, apertureMin, apertureMax);
        widenFocal(calibration.cropModels, focalMin, focalMax);
        widenFocal(calibration.realFocalForFocal, focalMin, focalMax);
    }
    // The comparison with the starting value keeps an empty search from putting a huge or tiny
    // number into the lens; the limit then stays 0, meaning unknown.
    if (lens.focal.min == 0 && focalMin != kNoMinimum)
        lens.focal.min = focalMin;
    if (lens.focal.max == 0 && focalMax != kNoMaximum)
        lens.focal.max = focalMax;
    if (lens.aperture.min == 0 && apertureMin != kNoMinimum)
        lens.aperture.min = apertureMin;
    if (lens.aperture.max == 0 && apertureMax != kNoMaximum)
        lens.aperture.max = apertureMax;
    // With only a minimum known, the lens is taken as having one focal length: 50 and 0 become 50
    // and 50. It comes last so that a maximum found above is preferred.
    if (lens.focal.max == 0)
        lens.focal.max = lens.focal.min;
    return lens.focal.min;
}

} // namespace XML
