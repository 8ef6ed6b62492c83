/*
 * Decides which groups of edit parameters survive when an image's parameters are copied. A fixed
 * table of categories, built once and shared, maps each group to its parameter keys. Every
 * settings object holds on/off choices by category id, one map for the base categories and one per
 * layer entry, and a category without a choice uses its default. The setters and fromJson() end in
 * normalize(), which restores the rules that selectiveCopy() relies on. selectiveCopy() then
 * removes the keys of deselected categories, and whole layers where needed, from a copy.
 */
#include "SelectAdjustmentsSettings.h"

#include "AdjustmentCategory.h"
#include "EditParameterKeys.h"
#include "MediaParams.h"
#include "NoiseReductionParameters.h"
#include "ParameterRegistry.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSet>
#include <QStringList>

namespace {
// Has to equal the id of the "AdjustmentCropAndTransform" row, since selectiveCopy() recognizes
// that category by it.
constexpr int kCropAndTransformId = 6;

// The source form of one category, turned into an AdjustmentCategory by initializeCategories().
// The name is what the JSON form stores, so renaming a row makes stored choices for it unreadable.
struct CategoryRow
{
    int id;
    const char *name;
    const char *label;
    // Decides which selection map may hold the category: the base map if true, the layer entries
    // if false.
    bool isBase;
    bool panelCategory;
    // Applies when a selection has no entry for the category. It is false in all base rows, so
    // untouched settings leave those adjustments out of a copy.
    bool selectedByDefault;
    // Space-separated: a key, "@Xxxx" for the keys of a registry category,
    // "-Xxxx" to drop a key taken so far, "#noise" and "#denoise" for the
    // noise-reduction key lists.
    const char *keys;
};

// The table, in display order (which is not id order).
const CategoryRow kRows[] = {
    {0, "AdjustmentOverallIntensity", QT_TRANSLATE_NOOP("QObject", "Overall Intensity"), true, false, false, "OvIn"},
    {1, "AdjustmentCropAndRotate", QT_TRANSLATE_NOOP("QObject", "Crop and Rotate"), true, false, false, "@Crop"},
    {2, "AdjustmentSpotHeal", QT_TRANSLATE_NOOP("QObject", "Spot Heal"), true, false, false, "@SpGr"},
    {3, "AdjustmentLensCorrection", QT_TRANSLATE_NOOP("QObject", "Lens Correction"), true, false, false, "@Lens"},
    {11, "AdjustmentNoiseReduction", QT_TRANSLATE_NOOP("QObject", "Noise Reduction"), true, false, false, "#noise"},
    {4, "AdjustmentTransform", QT_TRANSLATE_NOOP("QObject", "Transform"), true, false, false, "@TfGr"},
    {5, "AdjustmentLayerOpacity", QT_TRANSLATE_NOOP("QObject", "Layer Opacity"), false, false, true, "LyIn LyVi"},
    {6, "AdjustmentCropAndTransform", QT_TRANSLATE_NOOP("QObject", "Crop and Transform"), false, false, false, "CrTx"},
    {7, "AdjustmentMask", QT_TRANSLATE_NOOP("QObject", "Mask"), false, false, false, "@Brsh"},
    // The doubled ampersand shows as one "&" on buttons.
    {8, "AdjustmentColorBlackAndWhite", QT_TRANSLATE_NOOP("QObject", "Color / Black && White"), false, false, true, "FiMO"},
    {23, "AdjustmentColorWhiteBalance", QT_TRANSLATE_NOOP("QObject", "White Balance"), false, false, true, "CFte CFti"},
    {9, "AdjustmentBasic", QT_TRANSLATE_NOOP("QObject", "Basic"), false, true, true, "@Basc -FiMO -CFte -CFti"},
    {10, "AdjustmentSharpening", QT_TRANSLATE_NOOP("QObject", "Sharpening"), false, true, true, "@Shrp"},
    {12, "AdjustmentDenoise", QT_TRANSLATE_NOOP("QObject", "Denoise"), false, true, true, "#denoise"},
    {13, "AdjustmentColor", QT_TRANSLATE_NOOP("QObject", "Color"), false, true, true, "@Colr @Strp"},
    {14, "AdjustmentToneCurve", QT_TRANSLATE_NOOP("QObject", "Tone Curve"), false, true, true, "@TnCr"},
    {15, "AdjustmentLUT", QT_TRANSLATE_NOOP("QObject", "LUT"), false, true, true, "@LUTG"},
    {16, "AdjustmentVignette", QT_TRANSLATE_NOOP("QObject", "Vignette"), false, true, true, "@Vigt RndS"},
    {17, "AdjustmentOverlays", QT_TRANSLATE_NOOP("QObject", "Overlays"), false, true, true, "@Ovly"},
    {18, "AdjustmentFocus", QT_TRANSLATE_NOOP("QObject", "Focus"), false, true, true, "@Focu"},
    {19, "AdjustmentGrain", QT_TRANSLATE_NOOP("QObject", "Grain"), false, true, true, "@Gran"},
    {20, "AdjustmentIR", QT_TRANSLATE_NOOP("QObject", "IR"), false, true, true, "@IRGr"},
    {21, "AdjustmentBokeh", QT_TRANSLATE_NOOP("QObject", "Bokeh"), false, true, true, "@Bokh"},
    {22, "AdjustmentDefringe", QT_TRANSLATE_NOOP("QObject", "Defringe"), false, true, true, "@DFGr"},
};

// Built once, never destroyed: the categories live as long as the process.
struct CategoryTable
{
    // Set after the last row is added; later calls of initializeCategories() then return at once.
    bool built = false;
    QList<AdjustmentCategory *> all;
    QHash<int, AdjustmentCategory *> byId;
    QHash<QString, int> idByName;
    QSet<int> baseIds;
    QSet<int> layerIds;
};

// Made once and kept to the end of the run: the categories are handed out as
// pointers, so the table is never torn down under a late reader.
CategoryTable &table()
{
    static auto *instance = new CategoryTable;
    return *instance;
}

// Works through the tokens from left to right, so a "-" token affects only keys taken before it.
// "@Basc -FiMO -CFte -CFti" takes the whole registry category, then gives up three keys that two
// other rows own. Deselecting Basic thus leaves the white balance alone.
QList<int> keysOf(const QString &text, const NoiseReductionParameters &noise)
{
    const ParameterRegistry &registry = ParameterRegistry::instance();
    QList<int> keys;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("#noise"))
            keys += noise.noiseReductionKeys();
        else if (token == QLatin1String("#denoise"))
            keys += noise.denoiseKeys();
        else if (token.startsWith(QLatin1Char('@')))
            keys += registry.parametersInCategory(MediaParams::stringToKey(token.mid(1)));
        else if (token.startsWith(QLatin1Char('-')))
            keys.removeOne(MediaParams::stringToKey(token.mid(1)));
        else
            keys.append(MediaParams::stringToKey(token));
    }
    return keys;
}

// The maps hold explicit choices only; a category without an entry follows its own default, which
// is not the same as being switched off.
bool isSelected(const QHash<int, bool> &selection, const AdjustmentCategory *category)
{
    const auto it = selection.constFind(category->id());
    return it != selection.constEnd() ? it.value() : category->selectedByDefault();
}

// Category name to bool, as written in the JSON form.
QJsonObject selectionToJson(const QHash<int, bool> &selection)
{
    QJsonObject object;
    for (auto it = selection.constBegin(); it != selection.constEnd(); ++it) {
        // Ids without a category have no name to be written under and are skipped.
        if (const AdjustmentCategory *category = table().byId.value(it.key()))
            object.insert(category->name(), it.value());
    }
    return object;
}

// Lays the named choices over those already present: entries not mentioned stay. Unknown names and
// values that are not booleans are ignored, so a selection with unfamiliar categories still loads.
void mergeSelection(const QJsonObject &object, QHash<int, bool> &selection)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const auto id = table().idByName.constFind(it.key());
        if (id != table().idByName.constEnd() && it.value().isBool())
            selection.insert(id.value(), it.value().toBool());
    }
}

void keepOnly(QHash<int, bool> &selection, const QSet<int> &ids)
{
    // erase() already gives the next position, so the iterator advances by itself only when an
    // entry stays.
    for (auto it = selection.begin(); it != selection.end();) {
        if (ids.contains(it.key()))
            ++it;
        else
            it = selection.erase(it);
    }
}

// Position counts, because an entry's index says which layer it applies to.
bool sameEntries(const QList<SelectLayerAdjustments> &a, const QList<SelectLayerAdjustments> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}
} // namespace

SelectAdjustmentsSettings::SelectAdjustmentsSettings(QObject *parent)
    : QObject(parent)
{
    initializeCategories();
}

QList<AdjustmentCategory *> SelectAdjustmentsSettings::categories()
{
    // Empty until the first settings object has been constructed, as that is what fills the table.
    return table().all;
}

// Labels and key lists are fixed at the first call: a translator installed or a parameter
// registered afterwards does not change them. Both must therefore be in place before the first
// settings object is made.
void SelectAdjustmentsSettings::initializeCategories()
{
    CategoryTable &t = table();
    if (t.built)
        return;
    const NoiseReductionParameters noise;
    for (const CategoryRow &row : kRows) {
        auto *category = new AdjustmentCategory(
            row.id, QString::fromLatin1(row.name), QCoreApplication::translate("QObject", row.label),
            row.isBase, row.panelCategory, row.selectedByDefault,
            keysOf(QString::fromLatin1(row.keys), noise));
        // The list keeps the row order for display, while the maps and sets serve lookups by id
        // and name.
        t.all.append(category);
        t.byId.insert(category->id(), category);
        t.idByName.insert(category->name(), category->id());
        (category->isBase() ? t.baseIds : t.layerIds).insert(category->id());
    }
    t.built = true;
}

void SelectAdjustmentsSettings::setBaseAdjustments(const QHash<int, bool> &adjustments)
{
    // Compares with the normalized map, so a map carrying ids of layer categories counts as
    // different even if normalize() then removes them.
    if (adjustments == m_baseAdjustments)
        return;
    m_baseAdjustments = adjustments;
    normalize();
    emit dataChanged();
}

// Turning this off cuts the layer entries down to the first one; turning it on again does not
// bring the others back.
void SelectAdjustmentsSettings::setPerLayer(bool perLayer)
{
    if (perLayer == m_perLayer)
        return;
    m_perLayer = perLayer;
    normalize();
    emit dataChanged();
}

void SelectAdjustmentsSettings::setLayerAdjustments(const QList<SelectLayerAdjustments> &adjustments)
{
    if (sameEntries(adjustments, m_layerAdjustments))
        return;
    m_layerAdjustments = adjustments;
    // Several entries make sense only per layer. The flag has to be set before normalize(), which
    // would otherwise cut a list of three down to one.
    if (!m_perLayer && m_layerAdjustments.size() >= 2)
        m_perLayer = true;
    normalize();
    emit dataChanged();
}

// Afterwards the base map holds only base ids, the layer entries hold only layer ids and there is
// at least one entry. Without per-layer choice there is exactly one, and it is included. Emits
// nothing; the setters do that themselves.
void SelectAdjustmentsSettings::normalize()
{
    const CategoryTable &t = table();
    keepOnly(m_baseAdjustments, t.baseIds);
    // The added entry has no choices, so every layer category follows its default.
    if (m_layerAdjustments.isEmpty())
        m_layerAdjustments.append(SelectLayerAdjustments(true, {}));
    if (!m_perLayer) {
        while (m_layerAdjustments.size() >= 2)
            m_layerAdjustments.removeLast();
        // A single entry stands for all layers, so excluding it would have no layer to refer to.
        m_layerAdjustments.first().setInclude(true);
    }
    for (SelectLayerAdjustments &entry : m_layerAdjustments)
        keepOnly(entry.adjustments(), t.layerIds);
}

// Works on a copy and leaves the source as it is. Global values of deselected base categories go
// first, then each layer is stripped or marked for removal, and marked layers are removed at the
// end so that layer indexes stay valid during the loop.
MediaParams SelectAdjustmentsSettings::selectiveCopy(const MediaParams &source) const
{
    const QList<AdjustmentCategory *> &all = table().all;
    MediaParams result(source);
    // Taken before the defaults are filled in, which would put "CrTx" everywhere.
    const int cropLayer = result.findLayerWithKey(EditKey::Transform);
    result.addMissingDefaults(true);

    bool baseChanged = false;
    for (const AdjustmentCategory *category : all) {
        if (!category->isBase() || isSelected(m_baseAdjustments, category))
            continue;
        // Keys of base categories that live in the layers stay.
        for (int key : category->keys()) {
            if (MediaParams::isGlobalKey(key))
                result.removeValue(key);
        }
        // Set for any deselected base category that has keys, whether or not a value was actually
        // removed. It later marks every remaining layer that has a selection entry as modified.
        if (!category->keys().isEmpty())
            baseChanged = true;
    }

    QList<int> dropped;
    for (int i = 0; i < result.layerCount(); ++i) {
        // Per layer, entry i serves layer i; otherwise entry 0 serves them all. With two entries
        // and four layers, layers 2 and 3 have no entry and keep all their values.
        const int s = m_perLayer ? i : 0;
        if (s >= m_layerAdjustments.size())
            continue;
        const SelectLayerAdjustments &selection = m_layerAdjustments.at(s);
        if (m_perLayer && !selection.include()) {
            dropped.append(i);
            continue;
        }
        bool dropLayer = false;
        bool layerChanged = false;
        for (const AdjustmentCategory *category : all) {
            if (category->isBase() || isSelected(selection.adjustments(), category))
                continue;
            // Leaving out the crop and transform drops the layer that holds it.
            if (category->id() == kCropAndTransformId && i == cropLayer) {
                dropLayer = true;
                // Goes on with the other categories; the layer is removed later whatever they do
                // to it. In every other layer the deselected category merely loses its keys.
                continue;
            }
            for (int key : category->keys())
                result.removeValue(key, i);
            if (!category->keys().isEmpty())
                layerChanged = true;
        }
        if (dropLayer)
            dropped.append(i);
        else if (layerChanged || baseChanged)
            result.setValue(i, EditKey::SettingModified, QVariant(true));
    }
    // Indexes were collected in rising order and are removed from the back, since each removal
    // shifts the layers behind it. For 1 and 3, removing 1 first would turn the old layer 4 into
    // layer 3 and delete the wrong one.
    for (int k = dropped.size() - 1; k >= 0; --k)
        result.removeLayer(dropped.at(k));
    return result;
}

// Merges into the present state instead of replacing it: base choices not named stay, and layer
// entries are added behind those already held. The result thus depends on what the object held
// before. Members of the wrong type are ignored, and no dataChanged is emitted.
void SelectAdjustmentsSettings::fromJson(const QJsonObject &json)
{
    const QJsonValue base = json.value(QStringLiteral("baseAdjustments"));
    if (base.isObject())
        mergeSelection(base.toObject(), m_baseAdjustments);

    const QJsonValue perLayer = json.value(QStringLiteral("perLayer"));
    if (perLayer.isBool())
        m_perLayer = perLayer.toBool();

    const QJsonValue layers = json.value(QStringLiteral("layerAdjustments"));
    if (layers.isArray()) {
        for (const QJsonValue &element : layers.toArray()) {
            // A skipped element leaves no gap, so the entries after it move up and serve an
            // earlier layer.
            if (!element.isObject())
                continue;
            const QJsonObject object = element.toObject();
            const QJsonValue include = object.value(QStringLiteral("include"));
            // An entry counts as included unless it says otherwise with a real boolean.
            SelectLayerAdjustments entry(include.isBool() ? include.toBool() : true, {});
            const QJsonValue adjustments = object.value(QStringLiteral("adjustments"));
            if (adjustments.isObject())
                mergeSelection(adjustments.toObject(), entry.adjustments());
            m_layerAdjustments.append(entry);
        }
    }
    // Runs after both the flag and the entries are read, because the flag decides how many entries
    // may stay.
    normalize();
}

// Writes explicit choices only. A category left at its default is absent from the JSON and follows
// the table's default again when read. Other members of the passed object stay.
void SelectAdjustmentsSettings::toJson(QJsonObject &json) const
{
    json.insert(QStringLiteral("baseAdjustments"), selectionToJson(m_baseAdjustments));
    json.insert(QStringLiteral("perLayer"), m_perLayer);
    QJsonArray layers;
    for (const SelectLayerAdjustments &entry : m_layerAdjustments) {
        QJsonObject object;
        object.insert(QStringLiteral("include"), entry.include());
        object.insert(QStringLiteral("adjustments"), selectionToJson(entry.adjustments()));
        layers.append(object);
    }
    json.insert(QStringLiteral("layerAdjustments"), layers);
}
