#pragma once

#include "DisplayParams.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>

class QDataStream;
class QDebug;

// The edit of one image: layers of parameter values keyed by four-character
// codes (layer 0 is the base layer), a record of the values that exist once
// per image, the current layer, the preview display state, the format
// version and the names of the product and filter that wrote it. A value
// that is not stored reads as its registered default.
//
// A value type: its containers are implicitly shared, so copies are cheap
// until one side writes. One object is used by one thread at a time.
class MediaParams
{
public:
    class Layer
    {
    public:
        explicit Layer(int position = 0);

        QHash<int, QVariant> values;
        QString name;
        bool autoName = true;
        QString uuid;

        // The stored value, else the registered default (invalid when unregistered).
        QVariant value(int key) const;
        // The emptiness of the edit's global layer: no name, uuid or automatic
        // name, and no values but perhaps the reset marker.
        bool isEmptyGlobal() const;
        // The emptiness of the single layer of an otherwise empty edit: an
        // automatic name, no uuid and no values.
        bool isEmptyLayer() const;
        bool hasAdjustments() const;
        // "pLNa", "pLNA" and "pLUU" address the record's fields; false for other keys.
        bool setJsonValue(int key, const QVariant &value);
        void writeJson(QJsonObject &object) const;
        QString displayName() const;
        bool isModified() const;
        void resetName(int index);

        // Equal names, and equal values key by key with defaults standing in
        // for missing keys; the automatic name and the uuid do not count.
        bool operator==(const Layer &other) const;
        bool operator!=(const Layer &other) const { return !(*this == other); }
        // Every field as it is held: whether a stored edit must be written
        // again, where a layer that only got its uuid or lost its automatic
        // name has changed too.
        bool isIdentical(const Layer &other) const;

        static Layer emptyRecord();
    };

    // Kinds of text for fromBytes.
    enum TextKind { JsonText = 0, XmlText = 1, DetectText = 2 };

    static constexpr unsigned kCurrentVersion = 20210901;

    MediaParams();
    MediaParams(const MediaParams &other);
    MediaParams &operator=(const MediaParams &other);
    ~MediaParams();

    // The version, the current layer and every field of the global record
    // and of each layer as it is held (values, name, automatic-name flag,
    // identifier); the set and filter names, the validity and the display
    // parameters take no part.
    bool operator==(const MediaParams &other) const;
    bool operator!=(const MediaParams &other) const { return !(*this == other); }
    // The same as ==; the name says so where a write or an undo step
    // depends on it.
    bool isIdentical(const MediaParams &other) const;
    bool hasSameEdits(const MediaParams &other) const;

    // Fields.
    QString setName() const { return m_setName; }
    void setSetName(const QString &name) { m_setName = name; }
    QString filterName() const { return m_filterName; }
    void setFilterName(const QString &name) { m_filterName = name; }
    unsigned version() const { return m_version; }
    void setVersion(unsigned version) { m_version = version; }
    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }
    const QList<Layer> &layers() const { return m_layers; }
    int layerCount() const { return m_layers.size(); }
    const Layer &global() const { return m_global; }
    int currentLayerIndex() const { return m_currentLayer; }
    const DisplayParams &displayParams() const { return m_displayParams; }
    DisplayParams &displayParams() { return m_displayParams; }

    // Values.
    QVariant value(int key, int layer) const;
    QVariant value(int key) const;
    void setValue(int layer, int key, const QVariant &value);
    void setValue(int key, const QVariant &value);
    void setValues(const QHash<int, QVariant> &values);
    bool removeValue(int key, int layer);
    bool removeValue(int key);
    bool removeValueFromAllLayers(int key);
    // Every layer and the global values gain the registered default of each
    // parameter they do not hold; what they hold stays.
    void fillMissingWithDefaults();
    int intValue(int key, int layer) const;
    QString stringValue(int key, int layer) const;

    static QString keyToString(int key);
    // 0 for a text longer than four characters or holding a character above U+00FF.
    static int stringToKey(const QString &text);
    static const QSet<int> &globalKeys();
    static const QSet<int> &layerInfoKeys();
    static const QList<int> &settingInfoKeys();
    static bool isDisplayKey(int key);
    static bool isGlobalKey(int key);

    // Layers.
    Layer layer(int index) const;
    Layer currentLayer() const;
    void setLayer(int index, const Layer &record);
    void replaceCurrentLayer(const Layer &record);
    bool isValidLayerIndex(int index) const;
    void setCurrentLayer(int index);
    void ensureCurrentLayer(int index);
    Layer appendLayer();
    void insertLayer(int index, bool makeCurrent);
    void appendCopyOfCurrentLayer();
    void clearCurrentLayer();
    void removeLayer(int index);
    int findLayerWithKey(int key) const;
    int firstVisibleLayer() const;

    // Queries.
    bool isEmpty() const;
    bool hasEdits() const;
    int processEngineVersion(int layer = -1) const;
    bool needsLegacyCropHandling() const;
    int effectiveLayerIntensity() const;
    bool hasTextureVignetteOrBokeh() const;

    // Render hash.
    unsigned renderHash() const;
    static void writeHashValue(QDataStream &stream, const QVariant &value);

    // Text form and files. The readers fill a fresh edit and hand it over
    // only when the whole text was read; on failure the target is left as it
    // was and the reason goes to *error when given.
    QString toXmlString(bool forFile, const QString &filterName, bool raw) const;
    MediaParams strippedCopy(bool forFile) const;
    QByteArray toJson(const QString &filterName, bool forFile) const;
    bool saveToFile(const QString &path, const QString &filterName, QString *error = nullptr) const;
    static bool fromXmlString(const QString &text, MediaParams &edit, int kind, QString *error = nullptr);
    static bool loadFromFile(const QString &path, MediaParams &edit, bool forceEnglish,
                             QString *error = nullptr);
    static bool fromBytes(const QByteArray &bytes, MediaParams &edit, int kind, bool forceEnglish,
                          QString *error = nullptr);
    static bool readJson(const QByteArray &bytes, MediaParams &edit, QString *error = nullptr);
    static bool readXml(const QString &text, MediaParams &edit, QString *error = nullptr);

    // Setting information.
    void setSettingInfo(const QString &name, const QString &category, const QString &description);
    void clearSettingInfo(int layer);
    bool settingInfo(const QString &filterName, QString &name, QString &category,
                     QString &description) const;
    bool localiseSettingInfo(bool forceEnglish);

    // Merging, defaults and reset.
    void merge(const MediaParams &other, bool atCurrentLayer, QSet<int> &changedKeys);
    MediaParams withDefaults() const;
    void removeDefaultValues();
    void addMissingDefaults(bool allLayers);
    void reset();
    void resetKeepingCropAndSpots();
    bool hasCropOrSpotValues() const;
    void collapseToCurrentLayer();

    // The index of the transform layer (the first holding "CrTx"; 0 when the
    // global values hold it), or -1.
    int transformLayerIndex() const;

    // Transform layer and masks: the masks of layers above the transform layer
    // are kept in the transformed geometry, those below it in the plain one.
    // orientation and size are those of the image the edit belongs to.
    //
    // Moves count layers from `from` so that the first lands at `to`, keeping
    // the current layer with its layer and re-projecting the masks of layers
    // that crossed the transform layer. Nothing happens for a block outside
    // the layer list.
    void moveLayers(int from, int count, int to, int orientation, const QSize &size);
    // Called just before "LyVi" of the transform layer flips.
    void remapMasksForTransformVisibility(int orientation, const QSize &size);
    // Re-projects a mask value taken from layer `source` for layer `destination`.
    void remapMaskForLayerMove(int orientation, const QSize &size, int source, int destination,
                               QVariant &mask) const;

    static void registerMetaType();

    // Name, category and description of a setting, as noted by the JSON reader.
    struct SettingTexts
    {
        QString name;
        QString category;
        QString description;
    };
    void migrateSettingInfo(const SettingTexts &plain, const SettingTexts &firstLanguage,
                            bool layerEntries);

private:
    bool isNeutralTransformLayer(int index) const;
    class TextReader;
    friend class TextReader;

    QString m_setName;
    QString m_filterName;
    unsigned m_version = kCurrentVersion;
    bool m_valid = true;
    QList<Layer> m_layers;
    Layer m_global;
    int m_currentLayer = 0;
    DisplayParams m_displayParams;
};

using MediaParamsPtr = std::shared_ptr<MediaParams>;

QDebug operator<<(QDebug debug, const MediaParams &edit);
// The layer's shown name, ":" and its values.
QDebug operator<<(QDebug debug, const MediaParams::Layer &layer);

Q_DECLARE_METATYPE(MediaParams)
Q_DECLARE_METATYPE(MediaParamsPtr)
