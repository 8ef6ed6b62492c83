/*
 * Ties the whole-edit filter to its stored settings: it reads settings from JSON, brings old edits
 * up to date, moves drawn items along when the crop changes, and supplies names, texts and
 * folders. ReadSettings checks the version, merges the parsed values into the target and hands it
 * to runEditUpgrade, as UpgradeParameters does with an edit in memory. The UpgradeTo steps and
 * FinishUpgrade rewrite values in place, layer by layer, testing with present() so that absent
 * values are not invented. RemapForCrop instead leaves the edit alone and returns the moved values
 * as a separate set of parameters.
 */
#include "LumivaneFilter.h"

#include "ColorConverterWeights.h"
#include "CropRotateValue.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "EditUpgradeChain.h"
#include "FourCharCode.h"
#include "IGeneralFilter.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaParamsServices.h"
#include "MultipleRegions.h"
#include "ParameterRegistry.h"
#include "ProductFolders.h"
#include "SingleLayer.h"
#include "SpotFixInfoList.h"
#include "TestParameters.h"
#include "TransformLayerMask.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPolygonF>
#include <QTransform>
#include <QVariantMap>

#include <atomic>
#include <cmath>

namespace {
constexpr int kBlackAndWhite = fourCharCode("e4bw");
constexpr int kColorFilm = fourCharCode("e4cf");
// ReadSettings refuses this version itself as well as lower ones.
constexpr unsigned kOldestReadableVersion = 20151025;

// The texts are looked up in the "QObject" translation context, so a translation filed under
// another context is not found.
QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// A key counts as present when the layer holds it, or the global values do
// for a global key.
bool present(const MediaParams& params, int layer, int key)
{
    if (MediaParams::isGlobalKey(key))
        return params.global().values.contains(key);
    return params.layer(layer).values.contains(key);
}

// The array reference takes exactly four characters and the terminator, so a key literal of
// another length does not compile.
bool present(const MediaParams& params, int layer, const char (&key)[5])
{
    return present(params, layer, fourCharCode(key));
}

int intOf(const MediaParams& params, int layer, const char (&key)[5])
{
    return params.intValue(fourCharCode(key), layer);
}

// Rounds to the nearest integer with halves going up, also below zero: 2.5 gives 3 and -2.5 gives
// -2. A plain cast would cut towards zero instead.
int nearest(float x)
{
    return static_cast<int>(std::floor(x + 0.5f));
}

// When the English setting texts are missing, the first other language
// (Japanese aside) that has a category and a name stands in for English.
void fillEnglishSettingInfo(MediaParams& params, int layer)
{
    QString const english = QStringLiteral("en-us");
    QVariantMap categories = params.value(EditKey::SettingMultiCategory, layer).toMap();
    QVariantMap names = params.value(EditKey::SettingMultiName, layer).toMap();
    QVariantMap descriptions = params.value(EditKey::SettingMultiDescription, layer).toMap();
    // A text that is absent, empty or still the factory placeholder counts as missing.
    auto missing = [&](const QVariantMap& map, const QString& placeholder) {
        if (!map.contains(english))
            return true;
        QString const text = map.value(english).toString();
        return text.isEmpty() || text == placeholder;
    };
    // One missing text is enough to go on; category, name and description are then replaced
    // together, so the English entry does not mix texts of two languages.
    if (!missing(categories, QStringLiteral("Default")) && !missing(names, QStringLiteral("Factory Default")))
        return;
    for (auto it = categories.constBegin(); it != categories.constEnd(); ++it)
    {
        if (it.key() == english || it.key() == QLatin1String("ja-jp"))
            continue;
        QString const category = it.value().toString();
        QString const name = names.value(it.key()).toString();
        if (!category.isEmpty() && !name.isEmpty())
        {
            // A language without a description yields an invalid QVariant, which is then stored
            // for English too and replaces an English description that may have been there.
            QVariant const description = descriptions.value(it.key());
            categories.insert(english, category);
            names.insert(english, name);
            descriptions.insert(english, description);
            params.setValue(layer, EditKey::SettingMultiCategory, categories);
            params.setValue(layer, EditKey::SettingMultiName, names);
            params.setValue(layer, EditKey::SettingMultiDescription, descriptions);
        }
        return;
    }
}
// A crop over the image (0, 0, w, h) in the crop plane: its corners
// top-left, top-right, bottom-right, bottom-left, its width and height along
// its edges and its diagonal.
struct CropQuad
{
    QPolygonF corners;
    double width = 0.0;
    double height = 0.0;
    double diagonal = 0.0;
};

// Takes the four corners from the ends of the top and bottom edges. The bottom edge is read from
// tMax to tMin so that the corners run round the quad instead of crossing over. Width and height
// are parameter lengths along the top and left edges, while the diagonal is measured between
// corners 0 and 2.
CropQuad cropQuad(const CropRotateValue& crop, const IntRect& image)
{
    CroppedAndRotatedEdges const edges = crop.parameters().getCroppedAndRotatedEdges(image);
    auto point = [](const CropEdge& edge, float t) {
        Vector2<float> const p = edge.line.PointAlongLine(t);
        return QPointF(p.x, p.y);
    };
    CropQuad quad;
    quad.corners = QPolygonF({point(edges.top, edges.top.tMin), point(edges.top, edges.top.tMax),
                              point(edges.bottom, edges.bottom.tMax), point(edges.bottom, edges.bottom.tMin)});
    quad.width = double(edges.top.tMax - edges.top.tMin);
    quad.height = double(edges.left.tMax - edges.left.tMin);
    QPointF const d = quad.corners[0] - quad.corners[2];
    quad.diagonal = std::hypot(d.x(), d.y());
    return quad;
}

// The crop's corners in its centred frame: the centre at the origin, the
// diagonal of length 1.
QPolygonF centredCorners(const CropQuad& quad)
{
    // A 400 x 300 crop has the diagonal 500, so a is 0.4 and b is 0.3, and the frame's own
    // diagonal is hypot(0.8, 0.6) = 1. A zero diagonal puts all corners at the origin instead of
    // dividing by zero.
    double const a = quad.diagonal > 0.0 ? quad.width / (2.0 * quad.diagonal) : 0.0;
    double const b = quad.diagonal > 0.0 ? quad.height / (2.0 * quad.diagonal) : 0.0;
    return QPolygonF({QPointF(-a, -b), QPointF(a, -b), QPointF(a, b), QPointF(-a, b)});
}

// The corners must keep the order of CropQuad::corners, because frameTransform pairs them by
// index; the same holds for unitCorners.
QPolygonF squareCorners()
{
    return QPolygonF({QPointF(-1, -1), QPointF(1, -1), QPointF(1, 1), QPointF(-1, 1)});
}

QPolygonF unitCorners()
{
    return QPolygonF({QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)});
}

// The transform from coordinates in the old crop's frame (its corners at
// oldFrame) to the same image point's coordinates in the new crop's frame;
// false when either quad is degenerate.
bool frameTransform(const QPolygonF& oldCorners, const QPolygonF& oldFrame, const QPolygonF& newCorners,
                    const QPolygonF& newFrame, QTransform& transform)
{
    // First the new crop's corners are expressed in the old frame, then that quad is mapped onto
    // the new frame. If the new crop is the right half of the old one, its left edge lies at 0.5
    // in the old unit frame, so x = 0.5 goes to 0, 0.75 to 0.5 and 1 to 1.
    QTransform toOldFrame;
    if (!QTransform::quadToQuad(oldCorners, oldFrame, toOldFrame))
        return false;
    return QTransform::quadToQuad(toOldFrame.map(newCorners), newFrame, transform);
}

QSize finalCropSize(const CropRotateValue& crop, const IntRect& image)
{
    // Both end coordinates are counted: left 0 and right 99 give a width of 100.
    IntRect const rect = crop.parameters().getFinalRect(image);
    return QSize(rect.right - rect.left + 1, rect.bottom - rect.top + 1);
}

// Expects exactly two numbers parted by spaces. With another count of parts the point stays
// untouched; with two parts it is written even when a number does not parse, so callers must look
// at the result before using it.
bool parsePoint(const QString& text, QPointF& point)
{
    QStringList const parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return false;
    bool okX = false;
    bool okY = false;
    point = QPointF(parts[0].toDouble(&okX), parts[1].toDouble(&okY));
    return okX && okY;
}

QString pointText(const QPointF& point)
{
    return QStringLiteral("%1 %2").arg(point.x(), 0, 'g', -1).arg(point.y(), 0, 'g', -1);
}
// Reads the border, texture and light-effect layers of a layer into fresh
// overlay layers and stores their text forms back; clearQuarterTurn takes
// the flag of the 17th field away first.
void rewriteOverlayLayers(MediaParams& params, int layer, bool clearQuarterTurn)
{
    for (int key : {fourCharCode("TBLy"), fourCharCode("TDLy"), fourCharCode("TLLy")})
    {
        if (!present(params, layer, key))
            continue;
        // A new overlay for each key keeps fields of one text from leaking into the next.
        SingleLayer overlay;
        overlay.clear();
        overlay.fromString(params.value(key, layer).toString());
        if (clearQuarterTurn)
            overlay.quarterTurnFlag = false;
        params.setValue(layer, key, overlay.toString());
    }
}
}  // namespace

LumivaneFilter::LumivaneFilter(int creatorValue) : Filter(creatorValue)
{
    ColorManager& manager = ColorManager::instance();
    // Both transforms end in the ProPhoto RGB profile, so colours given in sRGB and in Adobe RGB
    // arrive in the same working space.
    ColorManager::ColorProfilePtr const working = manager.standardProfile(ColorManager::kProPhotoRGB);
    standardToWorking = manager.getColorTransformSameFormat(manager.standardProfile(ColorManager::kSRGB), working, 4,
                                                            -1, false, 0, true);
    adobeToWorking = manager.getColorTransformSameFormat(manager.standardProfile(ColorManager::kAdobeRGB), working, 4,
                                                         -1, false, 0, true);
}

LumivaneFilter::~LumivaneFilter() = default;

int LumivaneFilter::NewLayerOption(int, const MediaParams&) const
{
    return 4;
}

const char* LumivaneFilter::ProductIdentifier() const
{
    return "Lumivane X7 Brackenfold";
}

void LumivaneFilter::resetToDefaults(MediaParams& params)
{
    // The layer is cleared before the base class runs; the other way round, the defaults it sets
    // there would be wiped again.
    params.clearCurrentLayer();
    Filter::resetToDefaults(params);
}

void LumivaneFilter::InitializeParameters()
{
    // The registering calls stand first because the setting name and category below are read back
    // from the registry's defaults.
    registerEditParameters();
    TestParameters::create();
    registerBaseParameters();
    ParameterRegistry const& registry = ParameterRegistry::instance();
    SetSettingName(registry.defaultValue(EditKey::SettingName).toString(), -1);
    SetSettingCategory(registry.defaultValue(EditKey::SettingCategory).toString(), -1);
    SetSettingModified(0, -1);
    SetUserSetting(0, -1);
}

QString LumivaneFilter::FilterName() const
{
    return QStringLiteral("Lumivane");
}

QString LumivaneFilter::ModeIdentifier(int) const
{
    return QString();
}

// Returns just the values that have to change with the new crop, not a full edit. Three frames of
// the crop serve different items: the centred one for regions, the -1 to 1 square for the overlay
// layers, and the unit square for strokes, spots and the TLcp point. Values are read from the
// item's stored edit; changes contributes the new crop text and nothing else.
MediaParams LumivaneFilter::RemapForCrop(const ImageMediaItem& item, const MediaParams& changes)
{
    MediaParams result;
    QString const newText = changes.value(EditKey::CropAndRotation).toString();
    MediaParams const& edit = item.params();
    // The crops are compared as text, so the same text ends here with an empty result, before any
    // geometry is computed.
    if (newText == edit.value(EditKey::CropAndRotation).toString())
        return result;
    QSize const size = item.imageSize();
    if (size.width() <= 0 || size.height() <= 0)
        return result;
    IntRect const image(0, 0, size.width(), size.height());
    CropRotateValue const oldCrop(edit.value(EditKey::CropAndRotation).toString(), true);
    CropRotateValue const newCrop(newText, true);
    CropQuad const before = cropQuad(oldCrop, image);
    CropQuad const after = cropQuad(newCrop, image);
    // Sizes drawn on the image keep their size on the picture.
    double const scale = after.diagonal > 0.0 ? before.diagonal / after.diagonal : 1.0;

    QTransform centred;
    bool const centredValid =
        frameTransform(before.corners, centredCorners(before), after.corners, centredCorners(after), centred);
    // TransformLayerMask below is handed centred in any case, so a failed mapping is replaced by
    // the identity rather than left half made.
    if (!centredValid)
        centred = QTransform();
    // A key of the edit's own values is moved once, with the first layer.
    auto holds = [&edit](int layer, int key) {
        return present(edit, layer, key) && (!MediaParams::isGlobalKey(key) || layer == 0);
    };
    int const regionsKey = fourCharCode("BKre");
    if (centredValid)
    {
        for (int i = 0; i < edit.layerCount(); ++i)
        {
            if (!holds(i, regionsKey))
                continue;
            MultipleRegions regions;
            regions.fromString(edit.value(regionsKey, i).toString());
            // Lengths in the centred frame are fractions of the diagonal. When the diagonal
            // shrinks from 1000 to 500 pixels, scale is 2, and a length of 0.1 becomes 0.2: 100
            // pixels both before and after.
            regions.transformAll(centred, scale);
            result.ensureCurrentLayer(i);
            result.setValue(i, regionsKey, regions.toString());
        }
    }

    QTransform square;
    if (frameTransform(before.corners, squareCorners(), after.corners, squareCorners(), square))
    {
        // The overlays get the difference between the two crop angles, not the new angle itself.
        float const turn = float(newCrop.angle - oldCrop.angle);
        for (int i = 0; i < edit.layerCount(); ++i)
        {
            for (int key : {fourCharCode("TLLy"), fourCharCode("TBLy"), fourCharCode("TDLy")})
            {
                if (!holds(i, key))
                    continue;
                SingleLayer overlay;
                overlay.fromString(edit.value(key, i).toString());
                // followCrop returning false means nothing is stored for this overlay, so its key
                // stays out of the result.
                if (!overlay.followCrop(square, scale, turn))
                    continue;
                result.ensureCurrentLayer(i);
                result.setValue(i, key, overlay.toString());
            }
        }
    }

    QTransform unit;
    // Without a unit mapping the strokes, spots and centre points cannot be placed. The regions
    // and overlays already moved are still returned.
    if (!frameTransform(before.corners, unitCorners(), after.corners, unitCorners(), unit))
        return result;
    QSize const oldFinal = finalCropSize(oldCrop, image);
    QSize const newFinal = finalCropSize(newCrop, image);
    int const centreKey = fourCharCode("TLcp");
    for (int i = 0; i < edit.layerCount(); ++i)
    {
        if (holds(i, EditKey::BrushStrokes))
        {
            // TransformLayerMask gets a copy because the current layer has to be set first and the
            // item's edit is const. Just the strokes are taken from what it returns.
            MediaParams layerEdit(edit);
            layerEdit.setCurrentLayer(i);
            MediaParams const moved = TransformLayerMask(layerEdit, unit, centred, scale, scale);
            result.ensureCurrentLayer(i);
            result.setValue(i, EditKey::BrushStrokes, moved.value(EditKey::BrushStrokes, i));
        }
        if (holds(i, EditKey::SpotHeal))
        {
            SpotFixInfoList fixes = edit.value(EditKey::SpotHeal, i).value<SpotFixInfoList>();
            SpotFixInfoList::transform(fixes, unit, oldFinal, newFinal, scale);
            result.ensureCurrentLayer(i);
            result.setValue(i, EditKey::SpotHeal, QVariant::fromValue(fixes));
        }
        QPointF centre;
        // The point is a fraction of the crop's width and height. If the crop is cut to its right
        // half, "0.75 0.5" becomes "0.5 0.5". A text that does not parse is skipped and so is not
        // in the result.
        if (holds(i, centreKey) && parsePoint(edit.value(centreKey, i).toString(), centre))
        {
            result.ensureCurrentLayer(i);
            result.setValue(i, centreKey, pointText(unit.map(centre)));
        }
    }
    return result;
}

// Every refusal returns before target or name is touched and appends its reason to errors, keeping
// what was there. The checks go from syntax to version to content, so a file of an unsupported
// version is reported as such and is never deserialized.
bool LumivaneFilter::ReadSettings(const QString& json, QString& name, MediaParams& target, QString& errors)
{
    QByteArray const bytes = json.toUtf8();
    QJsonParseError parseError;
    QJsonDocument const document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
    {
        errors += QStringLiteral("Could not parse JSON Error:%1\n").arg(parseError.errorString());
        return false;
    }

    QString versionText;
    // For a document that is not an array this is empty. The header is looked for in the first of
    // at least three elements; otherwise versionText stays empty and the version check refuses the
    // text.
    QJsonArray const array = document.array();
    if (document.isArray() && array.size() > 2 && array.at(0).isObject())
    {
        QJsonValue const header = array.at(0).toObject().value(QLatin1String("header"));
        // The version has to be a JSON string: toString() gives an empty text for a number, which
        // is refused like a missing version.
        if (header.isObject() && header.toObject().contains(QLatin1String("bfxml_version")))
            versionText = header.toObject().value(QLatin1String("bfxml_version")).toString();
    }
    // Read signed, so that a negative version is refused, not wrapped round.
    bool ok = false;
    qlonglong version = versionText.toLongLong(&ok, 10);
    if (!ok)
        version = 0;
    // A text that is not a number has become 0 by now, so it fails here too and the message
    // reports version 0.
    if (versionText.isEmpty() || version <= qlonglong(kOldestReadableVersion))
    {
        errors += QStringLiteral("Unsupported version:%1\n").arg(version);
        return false;
    }

    MediaParams parsed;
    if (!MediaParams::readJson(bytes, parsed))
    {
        errors += QStringLiteral("Could not Deserialize\n");
        return false;
    }
    // The target needs at least as many layers as the parsed settings before the merge. Going from
    // one layer to three appends two copies of the current layer; extra layers of the target are
    // kept.
    while (target.layerCount() < parsed.layerCount())
        target.appendCopyOfCurrentLayer();
    target.setFilterName(parsed.filterName());
    QSet<int> changed;
    target.merge(parsed, false, changed);
    // The name is taken after the merge but before the upgrade, so the caller gets the filter name
    // as it stood at that point.
    name = target.filterName();
    runEditUpgrade(*this, target);
    return true;
}

bool LumivaneFilter::UpgradeParameters(MediaParams& params)
{
    runEditUpgrade(*this, params);
    params.setSetName(MediaParamsServices::productDisplayName());
    return true;
}

void LumivaneFilter::convertForeignSettings(MediaParams& params) const
{
    // Values of the TEgr category are dropped from foreign settings, as FinishUpgrade does for the
    // filter's own.
    for (int key : ParameterRegistry::instance().parametersInCategory(fourCharCode("TEgr")))
        params.removeValueFromAllLayers(key);
    int const textureKeys[] = {fourCharCode("TBLy"), fourCharCode("TDLy"), fourCharCode("TLLy")};
    for (int i = 0; i < params.layerCount(); ++i)
    {
        for (int key : textureKeys)
        {
            // The layer's own values are asked directly, so a value held elsewhere is not copied
            // into the layer.
            if (!params.layer(i).values.contains(key))
                continue;
            // A text too short to describe a layer reads as none; it is left
            // alone rather than turned into a default layer.
            QString const text = params.value(key, i).toString();
            if (text.split(SingleLayer::separator).size() < 9)
                continue;
            SingleLayer layer;
            layer.fromString(text);
            params.setValue(i, key, layer.toString());
        }
    }
}

// Registers two callbacks that look up the current filter when they run, not now, so the filter
// may be set or exchanged after this call. The shared pointer held inside each callback keeps the
// filter alive until its conversion is done.
void LumivaneFilter::installEditConversions()
{
    auto currentFilter = []() -> std::shared_ptr<Filter> {
        IGeneralFilter const* general = IGeneralFilter::current();
        return general ? general->filter() : nullptr;
    };
    MediaParamsServices::setLegacyUpgrade([currentFilter](MediaParams& edit) {
        std::shared_ptr<Filter> const filter = currentFilter();
        if (filter)
        {
            filter->UpgradeParameters(edit);
            return;
        }
        // Said once: a run without the filter reads every old edit so.
        static std::atomic<bool> told{false};
        // exchange() returns the old value in one atomic step, so of several threads arriving
        // together just one writes the message.
        if (!told.exchange(true))
            LogToConsole(QStringLiteral("[Warning] - LumivaneFilter: an edit of version %1 is read without the "
                                        "whole-edit filter; it is not upgraded")
                             .arg(edit.version()));
    });
    MediaParamsServices::setForeignSettingsConversion([currentFilter](MediaParams& edit) {
        std::shared_ptr<Filter> const filter = currentFilter();
        // The cast gives null both without a current filter and for a filter of another type; the
        // edit then stays as it is.
        if (auto const* lumivane = dynamic_cast<LumivaneFilter const*>(filter.get()))
            lumivane->convertForeignSettings(edit);
    });
}

bool LumivaneFilter::ReadPreviousVersionSettings(const QString& json, QString& name, MediaParams& target,
                                                 QString& errors)
{
    return ReadSettings(json, name, target, errors);
}

// Lists folders from the version just below majorVersion down to 1, newest first, with the user
// folder ahead of the application support folder. For majorVersion 3 and two different roots that
// makes four entries: version 2 in both, then version 1 in both. Equal roots are listed once per
// version, and majorVersion 1 gives an empty list.
QStringList LumivaneFilter::previousVersionFolders(const QString& subfolder, int majorVersion,
                                                   const QString& userFolder,
                                                   const QString& applicationSupportFolder)
{
    QStringList folders;
    for (int n = majorVersion - 1; n >= 1; --n)
    {
        // The three texts go into one arg() call, which replaces all markers in a single pass; a
        // percent sign and digit inside a folder name is therefore not taken for a marker.
        QString const relative = QStringLiteral("/%1/%2/%3")
                                     .arg(companyFolderNameForVersion(n), productNameForVersion(n), subfolder);
        folders << userFolder + relative;
        if (applicationSupportFolder != userFolder)
            folders << applicationSupportFolder + relative;
    }
    return folders;
}

QStringList LumivaneFilter::PreviousVersionFolders(const QString& subfolder) const
{
    return previousVersionFolders(subfolder, productMajorVersion(), userFolder(), userApplicationSupportFolder());
}

QStringList LumivaneFilter::FilterNames() const
{
    return {FilterName()};
}

QStringList LumivaneFilter::PresetGroupNames() const
{
    return {QStringLiteral("BokehLens"),    QStringLiteral("BrushEffect"), QStringLiteral("ColorConversion"),
            QStringLiteral("ColorFilter"),  QStringLiteral("ColorSaturation"), QStringLiteral("Focus"),
            QStringLiteral("Grain"),        QStringLiteral("IR"),          QStringLiteral("SplitToning"),
            QStringLiteral("Textures"),     QStringLiteral("Tone"),        QStringLiteral("Vignette")};
}

// These names are fixed and untranslated, unlike the display texts from ParameterValueText for the
// same modes. An unknown mode gives a null string.
QString LumivaneFilter::FilterModeName(int filterMode) const
{
    if (filterMode == kBlackAndWhite)
        return QStringLiteral("BlackAndWhite");
    if (filterMode == kColorFilm)
        return QStringLiteral("ColorFilm");
    return QString();
}

// Replaces every occurrence in the text, matching case. Neither new name contains its old one, so
// running this again over renamed text changes nothing.
void LumivaneFilter::ApplyPresetRenames(QString& text) const
{
    text.replace(QStringLiteral("Color Fading__"), QStringLiteral("Color Films - Aged__"), Qt::CaseSensitive);
    text.replace(QStringLiteral("Kodak Ektachrome GX 100"), QStringLiteral("Kodak Ektachrome 100 GX"),
                 Qt::CaseSensitive);
}

QString LumivaneFilter::ParameterValueText(int key, const QVariant& value) const
{
    // The type must be exactly int: a code held as a string or a double is not converted and gives
    // a null string, as does a key or code without a text here.
    if (value.userType() != QMetaType::Int)
        return QString();
    int const code = value.toInt();
    if (key == EditKey::FilterMode)
    {
        if (code == kBlackAndWhite)
            return tr("Black & White");
        if (code == kColorFilm)
            return tr("Color");
    }
    else if (key == fourCharCode("CGff"))
    {
        if (code == fourCharCode("fiF1"))
            return tr("135 (24x36mm)");
        if (code == fourCharCode("fiF2"))
            return tr("120 (56mm tall)");
        if (code == fourCharCode("fiF3"))
            return tr("4x5 inches");
    }
    return QString();
}

// Works on the current layer alone, so the caller has to select it first. When both keys are
// present and CFdc equals its registered default, CFdm is put back to its default as well; any
// other CFdc leaves CFdm as stored.
void LumivaneFilter::UpgradeTo20160610(MediaParams& params)
{
    int const layer = params.currentLayerIndex();
    ParameterRegistry const& registry = ParameterRegistry::instance();
    int const colorKey = fourCharCode("CFdc");
    int const smoothKey = fourCharCode("CFdm");
    if (present(params, layer, colorKey) && present(params, layer, smoothKey) &&
        params.intValue(colorKey, layer) == registry.defaultValue(colorKey).toInt())
        params.setValue(layer, smoothKey, registry.defaultValue(smoothKey));
    // Of the global values, just the overall intensity survives this step.
    for (int key : MediaParams::globalKeys())
        if (key != EditKey::OverallIntensity)
            params.removeValue(key);
}

// Derives values from sliders the layer already holds. The steps read CSbr, CSby and CSbb but do
// not write them, so the luminance part further down still sees the stored numbers. Afterwards the
// last layer is the current one.
void LumivaneFilter::UpgradeTo20170901(MediaParams& params)
{
    for (int i = 0; i < params.layerCount(); ++i)
    {
        params.setCurrentLayer(i);
        fillEnglishSettingInfo(params, i);

        if (present(params, i, "CSbr") && present(params, i, "CSby"))
        {
            float const red = float(intOf(params, i, "CSbr"));
            float const yellow = float(intOf(params, i, "CSby"));
            // CSbo lies a quarter of the way from red to yellow: red 10 and yellow 30 give 5 + 10
            // = 15.
            params.setValue(i, fourCharCode("CSbo"), nearest((yellow - red) * 0.25f + red));
        }
        if (present(params, i, "CSbb") && present(params, i, "CSbm"))
        {
            float const blue = float(intOf(params, i, "CSbb"));
            float const magenta = float(intOf(params, i, "CSbm"));
            // CSbp lies three quarters of the way from blue to magenta: blue -20 and magenta 20
            // give 30 - 20 = 10.
            params.setValue(i, fourCharCode("CSbp"), nearest((magenta - blue) * 0.75f + blue));
        }

        // All six keys must be present before the luminance sliders are derived; a layer holding
        // part of them keeps its luminance values.
        if (present(params, i, "CFen") && present(params, i, "VGen") && present(params, i, "BKen") &&
            present(params, i, "TXen") && present(params, i, "CFs1") && present(params, i, "CGeg"))
        {
            // Earlier versions darkened or brightened colours with saturation;
            // the luminance sliders now carry that.
            float const m = (1.0f + float(intOf(params, i, "CFsb")) / 100.0f) + float(intOf(params, i, "CSmi")) / 100.0f;
            // Slider values are percentages around 1. With CFsb -20 and CSmi 0, m is 0.8; CSbr 10
            // gives r = 1.1, so the combined factor r * m is 0.88.
            float const r = 1.0f + float(intOf(params, i, "CSbr")) / 100.0f;
            float const y = 1.0f + float(intOf(params, i, "CSby")) / 100.0f;
            float const c = 1.0f + float(intOf(params, i, "CSbc")) / 100.0f;
            float const b = 1.0f + float(intOf(params, i, "CSbb")) / 100.0f;
            // A factor above 1 leaves the slider alone, and exactly 1 writes 0. Red and blue go
            // down as the factor falls while yellow and cyan go up: 0.88 gives CLur 22 - 25 = -3,
            // and a yellow factor of 0.8 gives CLuy 25 - 20 = 5.
            if (r * m <= 1.0f)
                params.setValue(i, fourCharCode("CLur"), nearest(25.0f * r * m - 25.0f));
            if (y * m <= 1.0f)
                params.setValue(i, fourCharCode("CLuy"), nearest(25.0f - 25.0f * y * m));
            if (c * m <= 1.0f)
                params.setValue(i, fourCharCode("CLuc"), nearest(25.0f - 25.0f * c * m));
            if (b * m <= 1.0f)
                params.setValue(i, fourCharCode("CLub"), nearest(25.0f * b * m - 25.0f));
        }
    }
}

void LumivaneFilter::UpgradeTo20180901(MediaParams& params)
{
    int const converterKey = fourCharCode("BWcc");
    for (int i = 0; i < params.layerCount(); ++i)
    {
        params.setCurrentLayer(i);
        if (!present(params, i, converterKey))
            continue;
        // The stored number list is parsed and written back in the weights' own text form; new
        // weights for each layer keep one layer's numbers out of the next.
        ColorConverterWeights weights;
        weights.parseNumberList(params.value(converterKey, i).toString());
        params.setValue(i, converterKey, weights.toText());
    }
    // Overlay layers of that time carry no quarter-turn flag yet.
    for (int i = 0; i < params.layerCount(); ++i)
        rewriteOverlayLayers(params, i, true);
}

void LumivaneFilter::UpgradeTo20190901(MediaParams&) {}

void LumivaneFilter::UpgradeTo20200901(MediaParams&) {}

void LumivaneFilter::UpgradeTo20210901(MediaParams&) {}

// Unlike the 2018 step, this rewrite keeps the quarter-turn flag of the overlays. It leaves the
// last layer as the current one, so a caller that needs another has to select it again.
void LumivaneFilter::FinishUpgrade(MediaParams& params)
{
    // Test parameters never survive into a stored edit.
    for (int key : ParameterRegistry::instance().parametersInCategory(fourCharCode("TEgr")))
    {
        // Two removals are needed to cover both places: the first clears the layers, the second is
        // the call UpgradeTo20160610 uses for global keys.
        params.removeValueFromAllLayers(key);
        params.removeValue(key);
    }
    // Overlay layers always carry the current text form.
    for (int i = 0; i < params.layerCount(); ++i)
    {
        params.setCurrentLayer(i);
        rewriteOverlayLayers(params, i, false);
    }
}
