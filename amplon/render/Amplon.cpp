/*
 * Describes the enlargement filter to its framework and converts settings text from older scales
 * to the present ones. registerParameters fills the shared registry with keys, defaults and
 * storage rules. readSettingsText takes its defaults from that registry, so registration has to
 * come first. The generic parsing stays in the base class, and the conversions here run on the
 * values it has read.
 */
#include "Amplon.h"

#include <QMetaType>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

#include "EnlargementGeometry.h"
#include "FilterParameterRegistry.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "PresetIdentifier.h"

namespace amplon {

namespace {

// The marker the automation plug-in writes under "Shhhhhhh".
constexpr int kScriptMarker = FourCharCode("ShSh");

} // namespace

Amplon::Amplon() : eightBitPipeline(this), sixteenBitPipeline(this) {}

Amplon::~Amplon() = default;

// The slots listed are answered here and the rest by the base class. The explicit 0 for slot 4
// matters, since without it the base's answer would apply.
int Amplon::Answer(int slot) const
{
    switch (slot)
    {
    case 2:
    case 7:
    case 18:
    case 29:
    case 30:
        return 1;
    case 4:
        return 0;
    case 13:
        return 4;
    default:
        return Filter::Answer(slot);
    }
}

// Clearing first means no earlier value survives beside the defaults.
void Amplon::setDefaultParameters(FilterParameters& parameters) const
{
    parameters.clear();
    Filter::setDefaultParameters(parameters);
}

// The margin is so large that, in effect, the whole image is asked for and not just a
// neighbourhood of the area, whatever the parameters are.
void Amplon::requiredInputArea(IntRect const& area, FilterParameters const&, IntRect& out) const
{
    out = area.Expanded(1000000);
}

void Amplon::outputSize(int mode, FilterParameters const& parameters, Vector2<int> const& sourceSize,
                        Vector2<int>& out) const
{
    out = EnlargementOutputSize(mode, parameters, sourceSize);
}

QString Amplon::fullProductName() const
{
    return QStringLiteral("Brackenfold Amplon 3");
}

// TileRenderer::setView uses this name as a settings group, so changing it would cut users off
// from their stored preview choice.
QString Amplon::filterName() const
{
    return QStringLiteral("Amplon");
}

// Defines this filter's own parameters from one table, then the common ones. A default entered
// here also fills the gaps when old settings text is read.
void Amplon::registerParameters()
{
    FilterParameterRegistry& r = FilterParameterRegistry::Instance();
    struct Entry
    {
        int key;
        int type;
        QVariant value;
        char const* name;
        bool stored;
    };
    Entry const entries[] = {
        {keys::RenderRun, QMetaType::Bool, false, "Render Run", false},
        {keys::AutoRotate, QMetaType::Bool, true, "Auto Rotate", true},
        {keys::Scripted, QMetaType::Bool, false, "Scripted", false},
        {keys::ValidScriptParameters, QMetaType::Bool, false, "Valid PS parameters", false},
        {keys::DuplicateImage, QMetaType::Bool, true, "Duplicate Image", false},
        {keys::ScriptMarker, QMetaType::Int, kScriptMarker, "Shhhhhhh", false},
        {keys::OriginalWidth, QMetaType::Int, -1, "Original Width", false},
        {keys::OriginalHeight, QMetaType::Int, -1, "Original Height", false},
        {keys::OriginalResolution, QMetaType::Double, 300.0, "Original Resolution", false},
        {keys::WidthLastTouched, QMetaType::Bool, true, "Width Last touched", true},
        {keys::RetargetMethod, QMetaType::Int, keys::RetargetCrop, "Retarget Method", true},
        {keys::Width, QMetaType::Double, -1.0, "Width", true},
        {keys::Height, QMetaType::Double, -1.0, "Height", true},
        {keys::ResizedResolution, QMetaType::Double, 300.0, "Resized Resolution", true},
        {keys::ResizeUnit, QMetaType::Int, 0, "Resize Unit", true},
        {keys::HeightPercentage, QMetaType::Double, 100.0, "Resized Height Percentage", true},
        {keys::WidthPercentage, QMetaType::Double, 100.0, "Resized Width Percentage", true},
        {keys::SharpenAmount, QMetaType::Int, 25, "Sharpen Amount", true},
        {keys::GrainAmount, QMetaType::Int, 15, "Grain Amount", true},
        {keys::TextureAmount, QMetaType::Int, 50, "Texture Amount", true},
        {keys::JpegRepairAmount, QMetaType::Int, 0, "JPEG Repair Amount", true},
        {keys::OutputSharpeningRadius, QMetaType::Double, 0.85, "Output Sharpening Radius", true},
        {keys::OutputSharpeningMethod, QMetaType::Int, 1, "Output Sharpening Method", true},
        {keys::OutputSharpeningAmount, QMetaType::Int, 0, "Output Sharpening Amount", true},
        {keys::DocumentSize, QMetaType::QString, PresetIdentifier(PresetKind::Factory, QStringLiteral("Default")),
         "document size", true},
        {keys::SizeDisclosure, QMetaType::Bool, false, "size disclosure", true},
        {keys::SmartCropCenterX, QMetaType::Double, -1.0, "Smart Crop Center X", false},
        {keys::SmartCropCenterY, QMetaType::Double, -1.0, "Smart Crop Center Y", false},
    };
    for (Entry const& e : entries)
    {
        r.defineParameter(e.key, e.type, e.value, QString::fromLatin1(e.name));
        // Parameters are stored unless marked otherwise, so only the entries with stored false
        // need the attribute.
        if (!e.stored)
            r.addParameterAttribute(e.key, keys::DoNotStore);
    }
    registerCommonParameters();
}

// Checks the root element, notes which keys the text holds, fills in defaults, lets the base class
// read, then converts. A wrong root leaves parameters untouched, but if the base reader fails, the
// defaults and the legacy key have already been added.
bool Amplon::readSettingsText(QString const& text, FilterParameters& parameters, QString& errors)
{
    // A text whose first element is not a setting is no settings text at all.
    QXmlStreamReader root(text);
    // Empty or malformed text has no start element and is refused here too.
    if (!root.readNextStartElement() || root.name() != QLatin1String("setting"))
    {
        errors += QStringLiteral("Error found while trying to read setting\n");
        return false;
    }
    // Only values the old text holds are in the old scales; what the caller
    // brought (this version's defaults) is converted by nobody.
    QSet<int> held;
    // Goes on from the root with the same reader and finds param elements at any depth. atEnd also
    // turns true on an XML error, so broken text ends the loop.
    while (!root.atEnd())
        if (root.readNext() == QXmlStreamReader::StartElement && root.name() == QLatin1String("param"))
            held.insert(int(root.attributes().value(QLatin1String("keyid")).toUInt()));
    // The reader converts by the values present, so every registered key
    // starts at its default where the caller has no value.
    FilterParameters const defaults = FilterParameterRegistry::Instance().Defaults();
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        if (!parameters.contains(it.key()))
            parameters.insert(it.key(), it.value());
    // Any value other than 1 counts as unconstrained below, so a text without this key ends up
    // with RetargetCrop if it holds a retarget method.
    parameters.insert(keys::LegacyConstrainProportions, 123);
    if (!Filter::readSettingsText(text, parameters, errors))
        return false;
    // Replaces an old four-character code by its present index. The value is read once before the
    // loop, so a new index is not matched again, and an unlisted value stays as it is.
    auto recode = [&parameters, &held](int key, std::initializer_list<std::pair<int, int>> codes) {
        if (!held.contains(key))
            return;
        int const v = parameterAsInt(parameters, key);
        for (auto const& code : codes)
            if (v == code.first)
                parameters.insert(key, code.second);
    };
    // A text holding SSmm, for example, comes out as method 2.
    recode(keys::OutputSharpeningMethod, {{FourCharCode("SSmn"), 0},
                                          {FourCharCode("SSms"), 1},
                                          {FourCharCode("SSmm"), 2},
                                          {FourCharCode("SSml"), 3},
                                          {FourCharCode("SSmg"), 4},
                                          {FourCharCode("SScu"), 5}});
    recode(keys::OutputSharpeningAmount, {{FourCharCode("SSlo"), 0}, {FourCharCode("SSmd"), 1}, {FourCharCode("SShi"), 2}});
    // With no unit in the text this is 0, which matches none of the codes, so unit and sizes stay
    // as they are.
    int const unit = held.contains(keys::ResizeUnit) ? parameterAsInt(parameters, keys::ResizeUnit) : 0;
    if (unit == FourCharCode("#Pxl"))
        parameters.insert(keys::ResizeUnit, 0);
    else if (unit == FourCharCode("#Prc"))
    {
        // Under this unit the old width and height were percentages: a Width of 150 becomes a
        // WidthPercentage of 150.
        parameters.insert(keys::ResizeUnit, 1);
        if (held.contains(keys::Width))
            parameters.insert(keys::WidthPercentage, parameterAsDouble(parameters, keys::Width));
        if (held.contains(keys::Height))
            parameters.insert(keys::HeightPercentage, parameterAsDouble(parameters, keys::Height));
    }
    else if (unit == FourCharCode("#Rlt"))
    {
        // These sizes count 72 to the inch and are rescaled to the resolution: at 300, a width of
        // 144 becomes 144 * 300 / 72 = 600. Where the text gives no resolution, the caller's value
        // or the default is used.
        parameters.insert(keys::ResizeUnit, 2);
        double const f = parameterAsDouble(parameters, keys::ResizedResolution) / 72.0;
        for (int key : {keys::Width, keys::Height})
            if (held.contains(key))
                parameters.insert(key, parameterAsDouble(parameters, key) * f);
    }
    int const retarget = parameterAsInt(parameters, keys::RetargetMethod);
    // The old text spread this choice over two values, the method and the proportions flag. For
    // these two methods the flag alone decides, after which it is dropped; other methods keep
    // their value.
    if (retarget == keys::RetargetWhole || retarget == keys::RetargetCrop)
    {
        bool const constrained = parameterAsInt(parameters, keys::LegacyConstrainProportions) == 1;
        if (held.contains(keys::RetargetMethod))
            parameters.insert(keys::RetargetMethod, constrained ? keys::RetargetWhole : keys::RetargetCrop);
        parameters.remove(keys::LegacyConstrainProportions);
    }
    // The old scale was half the present one: 30 becomes 60, while 60 would give 120 and is held
    // at 100. Only values from the text are doubled, as the defaults are already in the new scale.
    auto doubled = [&parameters, &held](int key) {
        if (!held.contains(key))
            return;
        double const v = std::floor(parameterAsDouble(parameters, key) * 2.0 + 0.5);
        parameters.insert(key, int(std::clamp(v, 0.0, 100.0)));
    };
    doubled(keys::SharpenAmount);
    doubled(keys::GrainAmount);
    // Set whatever the text or the caller held, to the same values as the registered defaults.
    parameters.insert(keys::TextureAmount, 50);
    parameters.insert(keys::JpegRepairAmount, 0);
    return true;
}

// Ignores its argument and only builds the path, without checking that the folder exists. The
// result has forward slashes and ends in one, so a file name can be appended directly.
QString Amplon::previousVersionFolder(QString const&) const
{
    QString const support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString folder = support + QStringLiteral("\\Brackenfold\\Amplon 2\\") + QStringLiteral("Amplonia") +
                     QStringLiteral("\\");
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}

} // namespace amplon
