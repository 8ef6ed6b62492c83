/*
 * Holds and queries the layered parameter values of one image edit. A four-character code, packed
 * into an int, decides where a read or write goes: the preview display state, the record kept once
 * per image, or one layer, with the parameter registry supplying defaults for what is not stored.
 * Most calls without a layer argument work on the current layer, so the methods that add, insert
 * or remove layers also keep that index pointing at an existing one. Defaults are filled in while
 * reading and are normally not stored, which lets the emptiness, edit and engine version queries
 * tell what an edit really holds.
 */
#include "MediaParams.h"

#include "EditParameterKeys.h"
#include "ParameterRegistry.h"

#include <QCoreApplication>
#include <QDebug>

namespace {
const ParameterRegistry &registry()
{
    return ParameterRegistry::instance();
}

// The codes go through stringToKey, so the set holds the same packed ints that value() and
// setValue() receive. A code added here moves that parameter from the layers to the global record
// for reads, writes and removals alike.
QSet<int> makeGlobalKeys()
{
    const char *const codes[] = {
        "Rmkr", "CUla", "NLnl", "DPbv", "BKpm", "PDls", "PDli", "CrRt", "CrAr", "CRtE",
        "OvIn", "CFbx", "CFby", "SptF", "kDCP", "LCel", "LCsp", "LCep", "LCpd", "LCev",
        "LCpv", "LCec", "LCvc", "LMdb", "LMdp", "LMda", "LMvc", "LMvm", "LMcb", "LMcr",
        "LMcB", "LMcR", "Tfel", "Tfvp", "Tfhp", "Tfrt", "Tfas", "Tfsc", "Tfxo", "Tfyo",
        "Tfcc", "CFnr", "CFtp", "CFnp", "NPlm", "NPch", "NPns", "NPhp", "NPfg", "NPfr",
    };
    QSet<int> keys;
    for (const char *code : codes)
        keys.insert(MediaParams::stringToKey(QLatin1String(code)));
    return keys;
}

// hasAdjustments leaves these keys out, while hasEdits counts them: a layer with only a mask or
// brush strokes is edited but adjusts nothing.
bool isBrushKey(int key)
{
    return key == EditKey::BrushStrokes || key == EditKey::LassoSensitivity
        || key == EditKey::LinkedMask || key == EditKey::LinkedMaskInverted;
}

// The enabled flag of an overlay layer text: its fifth field. Texts of fewer
// than nine fields are not overlay descriptions and leave the flag as it was.
void readOverlayEnabled(const QString &text, bool &enabled)
{
    // Nine fields need at least eight separators. A fifth field that is not a number converts to 0
    // and so reads as disabled.
    const QStringList fields = text.split(QStringLiteral("*^*"));
    if (fields.size() >= 9)
        enabled = fields.at(4).toInt() != 0;
}
} // namespace

// ---------------------------------------------------------------- Layer

MediaParams::Layer::Layer(int position)
    : name(QCoreApplication::translate("QObject", "Layer %1").arg(position + 1))
{
}

MediaParams::Layer MediaParams::Layer::emptyRecord()
{
    Layer record;
    // The name must be null, not just empty, because isEmptyGlobal tests isNull(); the default
    // constructor has already put a translated "Layer 1" here.
    record.name = QString();
    record.autoName = false;
    return record;
}

QVariant MediaParams::Layer::value(int key) const
{
    const auto it = values.constFind(key);
    // A stored entry wins even when it equals the default, so whether a key is present and what it
    // reads as are separate questions.
    if (it != values.constEnd())
        return it.value();
    return registry().defaultValue(key);
}

bool MediaParams::Layer::isEmptyGlobal() const
{
    // Null is stricter than empty here: a name or uuid set to a non-null empty text already makes
    // the record count as used.
    if (!name.isNull() || autoName || !uuid.isNull())
        return false;
    return values.isEmpty() || (values.size() == 1 && values.contains(EditKey::ResetMarker));
}

bool MediaParams::Layer::isEmptyLayer() const
{
    // The name is not looked at, since an automatic one is expected to be there.
    return autoName && uuid.isEmpty() && values.isEmpty();
}

bool MediaParams::Layer::hasAdjustments() const
{
    const QSet<int> &info = layerInfoKeys();
    const QList<int> &setting = settingInfoKeys();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int key = it.key();
        // Descriptive entries (layer identity, setting texts, the modified flag) and brush data do
        // not count. One key outside these groups is enough for true, even when its value equals
        // the default.
        if (key == EditKey::SettingModified || isBrushKey(key) || info.contains(key)
            || setting.contains(key))
            continue;
        return true;
    }
    return false;
}

bool MediaParams::Layer::setJsonValue(int key, const QVariant &value)
{
    if (key == EditKey::LayerAutoName) {
        autoName = value.toBool();
        return true;
    }
    if (key == EditKey::LayerUuid) {
        uuid = value.toString();
        return true;
    }
    // Unlike MediaParams::setValue, this leaves autoName alone, so the name and the flag can
    // arrive in either order while reading without one overwriting the other.
    if (key == EditKey::LayerName) {
        name = value.toString();
        return true;
    }
    return false;
}

void MediaParams::Layer::writeJson(QJsonObject &object) const
{
    object.insert(keyToString(EditKey::LayerName), QJsonValue::fromVariant(name));
    object.insert(keyToString(EditKey::LayerAutoName), QJsonValue::fromVariant(autoName));
    object.insert(keyToString(EditKey::LayerUuid), QJsonValue::fromVariant(uuid));
}

bool MediaParams::Layer::isModified() const
{
    if (values.isEmpty())
        return false;
    // A stored brush preset decides alone, and the setting keys below are then not consulted. The
    // match is case-sensitive and at the start: "Custom 2" counts as modified, "My Custom" does
    // not.
    const auto brush = values.constFind(EditKey::BrushPreset);
    if (brush != values.constEnd())
        return brush->toString().startsWith(QLatin1String("Custom"));
    if (values.contains(EditKey::SettingName) || values.contains(EditKey::SettingCategory)
        || values.contains(EditKey::UserSetting))
        return value(EditKey::SettingModified).toBool();
    return false;
}

QString MediaParams::Layer::displayName() const
{
    // A name given by hand is shown as it stands, without a suffix. An automatic one gives way to
    // the setting's name when the layer holds setting information: a setting "Warm" with its
    // modified flag on shows as "Warm (modified)".
    if (!autoName)
        return name;
    const QString modified
        = isModified() ? QCoreApplication::translate("QObject", " (modified)") : QString();
    if (values.contains(EditKey::SettingName) || values.contains(EditKey::SettingCategory)
        || values.contains(EditKey::UserSetting))
        return value(EditKey::SettingName).toString() + modified;
    return name + modified;
}

void MediaParams::Layer::resetName(int index)
{
    // The index counts from zero and the shown number from one, so index 2 gives "Layer 3".
    name = QCoreApplication::translate("QObject", "Layer %1").arg(index + 1);
    autoName = true;
}

bool MediaParams::Layer::operator==(const Layer &other) const
{
    if (name != other.name)
        return false;
    // Two passes are needed because either side may hold keys the other lacks. With a default of
    // 0, a stored 0 equals a missing key, while a stored 5 differs from it whichever side holds
    // it.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (value(it.key()) != other.value(it.key()))
            return false;
    }
    for (auto it = other.values.constBegin(); it != other.values.constEnd(); ++it) {
        // Keys held on both sides were compared in the first pass, so only those held by the other
        // layer alone are looked up here.
        if (!values.contains(it.key()) && value(it.key()) != other.value(it.key()))
            return false;
    }
    return true;
}

bool MediaParams::Layer::isIdentical(const Layer &other) const
{
    return values == other.values && name == other.name && autoName == other.autoName
        && uuid == other.uuid;
}

// ---------------------------------------------------------------- construction

MediaParams::MediaParams() : m_global(Layer::emptyRecord())
{
    // An edit starts with one layer, which makes the initial current index 0 valid from the
    // beginning.
    m_layers.append(Layer(0));
}

MediaParams::MediaParams(const MediaParams &other)
    : m_setName(other.m_setName),
      m_version(other.m_version),
      m_layers(other.m_layers),
      m_global(other.m_global),
      m_currentLayer(other.m_currentLayer),
      m_displayParams(other.m_displayParams)
{
    // A copy starts without a filter name and valid.
}

// Assignment copies all members, the filter name and the validity flag included, where the copy
// constructor leaves those two at their initial values.
MediaParams &MediaParams::operator=(const MediaParams &other) = default;
MediaParams::~MediaParams() = default;

bool MediaParams::operator==(const MediaParams &other) const
{
    // The layer counts must match before the loop below, which uses one index for both lists.
    if (m_version != other.m_version || m_currentLayer != other.m_currentLayer
        || !m_global.isIdentical(other.m_global) || m_layers.size() != other.m_layers.size())
        return false;
    for (int i = 0; i < m_layers.size(); ++i) {
        if (!m_layers.at(i).isIdentical(other.m_layers.at(i)))
            return false;
    }
    return true;
}

bool MediaParams::isIdentical(const MediaParams &other) const
{
    return *this == other;
}

bool MediaParams::hasSameEdits(const MediaParams &other) const
{
    if (m_layers.size() != other.m_layers.size())
        return false;
    // Global parameters are compared as they read, so a stored default equals a missing one. The
    // layers below use Layer's own comparison, which likewise ignores uuids; version and current
    // layer play no part.
    for (int key : globalKeys()) {
        if (value(key) != other.value(key))
            return false;
    }
    for (int i = 0; i < m_layers.size(); ++i) {
        if (m_layers.at(i) != other.m_layers.at(i))
            return false;
    }
    return true;
}

void MediaParams::registerMetaType()
{
    qRegisterMetaType<MediaParams>("MediaParams");
}

namespace {
// The comma expression registers the type while the library's static objects are initialised and
// gives the constant its value.
const bool g_metaTypeRegistered = (MediaParams::registerMetaType(), true);
}

// ---------------------------------------------------------------- keys

QString MediaParams::keyToString(int key)
{
    const unsigned code = static_cast<unsigned>(key);
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Bytes are taken from the highest down, so the first character sits in the top byte. The
        // unsigned copy keeps the right shift from dragging in a sign bit for codes whose first
        // byte is above 0x7F.
        const unsigned char byte = static_cast<unsigned char>((code >> shift) & 0xFF);
        if (byte == 0)
            break;
        text.append(QChar(static_cast<ushort>(byte)));
    }
    return text;
}

int MediaParams::stringToKey(const QString &text)
{
    if (text.size() > 4)
        return 0;
    unsigned code = 0;
    // Short texts are padded with zero bytes at the end, where keyToString stops, so they survive
    // the round trip. "CrTx" becomes 0x43725478, "Cr" becomes 0x43720000, and an empty text
    // becomes 0, the same result as a rejected one.
    for (int i = 0; i < 4; ++i) {
        unsigned byte = 0;
        if (i < text.size()) {
            const ushort unicode = text.at(i).unicode();
            if (unicode > 0xFF)
                return 0; // not a Latin-1 code
            byte = unicode;
        }
        code = (code << 8) | byte;
    }
    return static_cast<int>(code);
}

const QSet<int> &MediaParams::globalKeys()
{
    // Built on the first call, with initialisation that C++ makes safe across threads; the
    // returned reference stays good for later calls.
    static const QSet<int> keys = makeGlobalKeys();
    return keys;
}

const QSet<int> &MediaParams::layerInfoKeys()
{
    static const QSet<int> keys{EditKey::LayerName, EditKey::LayerAutoName, EditKey::LayerUuid};
    return keys;
}

const QList<int> &MediaParams::settingInfoKeys()
{
    static const QList<int> keys{EditKey::SettingMultiName,     EditKey::SettingMultiCategory,
                                 EditKey::SettingMultiDescription, EditKey::SettingCategory,
                                 EditKey::SettingName,          EditKey::SettingDescription};
    return keys;
}

bool MediaParams::isDisplayKey(int key)
{
    return key == EditKey::DisplayMode || key == EditKey::LayerToShow || key == EditKey::ItemToShow;
}

bool MediaParams::isGlobalKey(int key)
{
    return globalKeys().contains(key);
}

// ---------------------------------------------------------------- values

QVariant MediaParams::value(int key, int layer) const
{
    // The order matters: display keys and global keys ignore the layer argument, so they must be
    // settled before the index is checked.
    if (isDisplayKey(key))
        return m_displayParams.value(key);
    if (isGlobalKey(key)) {
        const auto it = m_global.values.constFind(key);
        return it != m_global.values.constEnd() ? it.value() : registry().defaultValue(key);
    }
    if (isValidLayerIndex(layer)) {
        const Layer &record = m_layers.at(layer);
        // The uuid and name live in fields of the record, not in its value table. The name reads
        // as displayName(), so it can differ from the text that was stored.
        if (key == EditKey::LayerUuid)
            return record.uuid;
        if (key == EditKey::LayerName)
            return record.displayName();
        return record.value(key);
    }
    // An index that names no layer reads the current layer's stored value
    // when it or the global values hold the key (nothing, when only the
    // global values do), else the default.
    const Layer *current = isValidLayerIndex(m_currentLayer) ? &m_layers.at(m_currentLayer) : nullptr;
    const bool held = (current && current->values.contains(key)) || m_global.values.contains(key);
    if (held)
        return current ? current->values.value(key) : QVariant();
    return registry().defaultValue(key);
}

QVariant MediaParams::value(int key) const
{
    return value(key, m_currentLayer);
}

void MediaParams::setValue(int layer, int key, const QVariant &value)
{
    // The layer index is checked before the key is sorted, so even a global value is dropped when
    // the index names no layer. Display keys are not written here; they change through
    // displayParams().
    if (isDisplayKey(key) || !isValidLayerIndex(layer))
        return;
    if (isGlobalKey(key)) {
        m_global.values.insert(key, value);
        return;
    }
    Layer &record = m_layers[layer];
    if (key == EditKey::LayerUuid) {
        record.uuid = value.toString();
    } else if (key == EditKey::LayerName) {
        record.name = value.toString();
        // Without this, displayName() could replace the name just given with the setting's name or
        // add the modified suffix.
        record.autoName = false;
    } else {
        record.values.insert(key, value);
    }
}

void MediaParams::setValue(int key, const QVariant &value)
{
    setValue(m_currentLayer, key, value);
}

bool MediaParams::removeValue(int key, int layer)
{
    // As in setValue, a global key also needs a valid layer index, although the layer itself is
    // then left untouched.
    if (!isValidLayerIndex(layer))
        return false;
    if (isGlobalKey(key))
        return m_global.values.remove(key) > 0;
    return m_layers[layer].values.remove(key) > 0;
}

bool MediaParams::removeValue(int key)
{
    return removeValue(key, m_currentLayer);
}

bool MediaParams::removeValueFromAllLayers(int key)
{
    bool removed = false;
    // The call stands left of || so that it runs for each layer; the other way round, removal
    // would stop after the first hit. A global key goes in the first round and later rounds find
    // nothing.
    for (int i = 0; i < m_layers.size(); ++i)
        removed = removeValue(key, i) || removed;
    return removed;
}

// Afterwards the filled keys count as held, so queries that test for presence, such as
// findLayerWithKey and hasAdjustments, no longer separate chosen values from defaults.
void MediaParams::fillMissingWithDefaults()
{
    const QSet<int> &info = layerInfoKeys();
    for (int key : registry().parameterIds()) {
        // A layer's name and uuid are its own, never a default's.
        if (isDisplayKey(key) || info.contains(key))
            continue;
        const QVariant fallback = registry().defaultValue(key);
        if (isGlobalKey(key)) {
            if (!m_global.values.contains(key))
                m_global.values.insert(key, fallback);
            continue;
        }
        for (Layer &record : m_layers)
            if (!record.values.contains(key))
                record.values.insert(key, fallback);
    }
}

int MediaParams::intValue(int key, int layer) const
{
    // An invalid value, a text that is not a number and a real zero all come back as 0, so callers
    // cannot tell them apart.
    bool ok = false;
    const int result = value(key, layer).toInt(&ok);
    return ok ? result : 0;
}

QString MediaParams::stringValue(int key, int layer) const
{
    return value(key, layer).toString();
}

// ---------------------------------------------------------------- layers

MediaParams::Layer MediaParams::layer(int index) const
{
    // The result is a copy; changes to it reach the edit only through setLayer. A bad index gives
    // a nameless record rather than a fresh layer.
    return isValidLayerIndex(index) ? m_layers.at(index) : Layer::emptyRecord();
}

MediaParams::Layer MediaParams::currentLayer() const
{
    return layer(m_currentLayer);
}

void MediaParams::setLayer(int index, const Layer &record)
{
    if (isValidLayerIndex(index))
        m_layers[index] = record;
}

void MediaParams::replaceCurrentLayer(const Layer &record)
{
    setLayer(m_currentLayer, record);
}

bool MediaParams::isValidLayerIndex(int index) const
{
    return index >= 0 && index < m_layers.size();
}

void MediaParams::setCurrentLayer(int index)
{
    // An index out of range leaves the selection as it was; ensureCurrentLayer is the variant that
    // grows the list instead.
    if (isValidLayerIndex(index))
        m_currentLayer = index;
}

void MediaParams::ensureCurrentLayer(int index)
{
    if (index < 0)
        return;
    // Each new layer is named after its position: with one layer and index 3, "Layer 2", "Layer 3"
    // and "Layer 4" are added.
    while (m_layers.size() <= index)
        m_layers.append(Layer(m_layers.size()));
    m_currentLayer = index;
}

MediaParams::Layer MediaParams::appendLayer()
{
    m_layers.append(Layer(m_layers.size()));
    m_currentLayer = m_layers.size() - 1;
    // This is a copy of the new layer, so values set on it do not land in the edit; setValue does
    // that, the new layer being current by now.
    return m_layers.last();
}

void MediaParams::insertLayer(int index, bool makeCurrent)
{
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > m_layers.size())
        return;
    m_layers.insert(index, Layer(index));
    // Unless the new layer is to be current, the selection follows the layer it was on: with layer
    // 2 current, an insertion at 1 moves it to 3.
    if (makeCurrent)
        m_currentLayer = index;
    else if (m_currentLayer >= index)
        ++m_currentLayer;
}

void MediaParams::appendCopyOfCurrentLayer()
{
    // The copy goes to the end of the list and the selection stays on the source.
    if (isValidLayerIndex(m_currentLayer))
        m_layers.append(m_layers.at(m_currentLayer));
}

void MediaParams::clearCurrentLayer()
{
    // The layer's name, uuid and automatic-name flag stay, and so do the global values.
    if (isValidLayerIndex(m_currentLayer))
        m_layers[m_currentLayer].values.clear();
}

void MediaParams::removeLayer(int index)
{
    // The last remaining layer is kept, so removal never leaves the edit without one.
    if (!isValidLayerIndex(index) || m_layers.size() == 1)
        return;
    m_layers.removeAt(index);
    // With layer 2 current, removing layer 1 gives index 1, which is still the same layer.
    // Removing the current layer selects the one before it, or the new first one when it was at 0.
    if (m_currentLayer >= index)
        m_currentLayer = qMax(0, m_currentLayer - 1);
    const int m = m_currentLayer;
    // The selection steps off a layer that holds the transform, to the next one or, failing that,
    // the previous one. With A, B and C, where B holds the transform and C is current, removing C
    // lands on B first and then moves to A. A lone layer stays selected.
    if (isValidLayerIndex(m)
        && (m_layers.at(m).values.contains(EditKey::Transform)
            || m_global.values.contains(EditKey::Transform))) {
        if (isValidLayerIndex(m + 1))
            m_currentLayer = m + 1;
        else if (m >= 1)
            m_currentLayer = m - 1;
    }
}

int MediaParams::findLayerWithKey(int key) const
{
    // A key in the global record belongs to no single layer, so it is reported as found at index
    // 0. Only presence counts, not the value.
    const bool global = m_global.values.contains(key);
    for (int i = 0; i < m_layers.size(); ++i) {
        if (global || m_layers.at(i).values.contains(key))
            return i;
    }
    return -1;
}

int MediaParams::firstVisibleLayer() const
{
    for (int i = 0; i < m_layers.size(); ++i) {
        // Read through Layer::value, so a layer without a stored visibility follows the registered
        // default.
        if (m_layers.at(i).value(EditKey::LayerVisible).toBool())
            return i;
    }
    return -1;
}

int MediaParams::transformLayerIndex() const
{
    // Gives the same answer as findLayerWithKey for the transform key, including -1 for an empty
    // list.
    if (m_global.values.contains(EditKey::Transform))
        return m_layers.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_layers.size(); ++i) {
        if (m_layers.at(i).values.contains(EditKey::Transform))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- queries

bool MediaParams::isEmpty() const
{
    if (!m_global.isEmptyGlobal())
        return false;
    return m_layers.isEmpty() || (m_layers.size() == 1 && m_layers.first().isEmptyLayer());
}

bool MediaParams::hasEdits() const
{
    // A second layer counts as an edit even while it holds nothing.
    if (m_layers.size() > 1)
        return true;
    if (m_layers.isEmpty())
        return false;
    const Layer current = currentLayer();
    // The modified flag counts by being present, even when false. It is tested separately because
    // hasAdjustments skips it, as it does the brush keys searched for below.
    if (current.values.contains(EditKey::SettingModified) || current.hasAdjustments())
        return true;
    for (auto it = current.values.constBegin(); it != current.values.constEnd(); ++it) {
        if (isBrushKey(it.key()))
            return true;
    }
    // These entries can sit in the global record, which the checks on the current layer do not
    // see.
    return m_global.values.contains(EditKey::CropAndRotation)
        || m_global.values.contains(EditKey::Transform);
}

// A crop or aspect of the older crop-and-rotate tool. The registered
// default ("None") is none at all: a fresh layer carries it.
static bool isOlderCropText(int key, const QString& text)
{
    return !text.isEmpty() && text != registry().defaultValue(key).toString();
}

// A non-zero stored version wins; otherwise the version is inferred from the values in use, oldest
// first. Old highlights or shadows give 1, the newer pair 2, an older crop or a changed transform
// parameter 3, and none of these 4. So highlights of 20 together with an older crop give 2.
int MediaParams::processEngineVersion(int layer) const
{
    if (const int base = intValue(EditKey::BaseEngineVersion, m_currentLayer))
        return base;
    const int l = layer == -1 ? m_currentLayer : layer;
    if (const int engine = intValue(EditKey::ProcessEngineVersion, l))
        return engine;
    if (intValue(EditKey::OldHighlights, l) != 0 || intValue(EditKey::OldShadows, l) != 0)
        return 1;
    if (intValue(EditKey::Highlights, l) != 0 || intValue(EditKey::Shadows, l) != 0)
        return 2;
    if (isOlderCropText(EditKey::CropAndRotation, stringValue(EditKey::CropAndRotation, l))
        || isOlderCropText(EditKey::AspectRatio, stringValue(EditKey::AspectRatio, m_currentLayer)))
        return 3;
    for (int key : registry().parametersInCategory(EditKey::TransformCategory)) {
        if (value(key) != registry().defaultValue(key))
            return 3;
    }
    return 4;
}

bool MediaParams::needsLegacyCropHandling() const
{
    // A transform layer settles the matter before any older crop text is looked at.
    if (transformLayerIndex() >= 0)
        return false;
    // Tested apart from the engine version, because a stored version of 4 would otherwise hide an
    // older crop text.
    if (isOlderCropText(EditKey::CropAndRotation, stringValue(EditKey::CropAndRotation, m_currentLayer)))
        return true;
    return processEngineVersion(0) < 4;
}



int MediaParams::effectiveLayerIntensity() const
{
    if (!value(EditKey::LayerVisible).toBool())
        return 0;
    // Both factors are percentages. Multiplying first keeps the precision that integer division
    // would lose: 50 and 80 give 4000 / 100 = 40, whereas 50 / 100 would already be 0. The result
    // is truncated, so 75 and 33 give 24.
    return intValue(EditKey::OverallIntensity, m_currentLayer)
        * intValue(EditKey::LayerIntensity, m_currentLayer) / 100;
}

bool MediaParams::hasTextureVignetteOrBokeh() const
{
    // One description is read in turn, as the overlay reader does: a text it
    // rejects leaves the previous state.
    bool enabled = true;
    for (const Layer &record : m_layers) {
        for (int key : {EditKey::BorderLayer, EditKey::TexturesLayer, EditKey::LightLeakLayer}) {
            readOverlayEnabled(record.value(key).toString(), enabled);
            if (enabled)
                return true;
        }
        // Any non-zero amount counts, negative ones included.
        if (record.value(EditKey::VignetteAmount).toInt() != 0
            || record.value(EditKey::BokehAmount).toInt() != 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- diagnostics

QDebug operator<<(QDebug debug, const MediaParams::Layer &layer)
{
    // Prints the stored values only; parameters that read as defaults do not appear.
    debug << layer.displayName() << ":" << layer.values;
    return debug;
}

QDebug operator<<(QDebug debug, const MediaParams &edit)
{
    // The global record and the entries of the layer list are printed through the Layer operator
    // above.
    debug << "MediaParams. Version:" << edit.version() << " CurrentLayer:" << edit.currentLayerIndex()
          << "\n"
          << "Base layer: \n"
          << edit.global() << "Layers:" << edit.layerCount() << "\n"
          << edit.layers();
    return debug;
}
