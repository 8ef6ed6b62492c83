#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>

class MediaParams;

// What an edit needs of other parts of the program: the value types that
// live with the layer rendering (brush strokes) and the spot-fix model
// (spot-heal list), the transform check of the render hash, the version
// conversions of the whole-edit filter and the product's name. The owners
// install their pieces once at start-up, before the parameter table is
// registered and before the first edit is read; afterwards everything here
// is only read.
//
// Until a value codec is installed the value travels in its portable form:
// the stroke list as its text, the spot-heal list as a list of JSON values.
class MediaParamsServices
{
public:
    struct ValueCodec
    {
        int type = 0;          // meta-type id of the values handled
        QVariant defaultValue; // registered default of the key
        std::function<QJsonValue(const QVariant &value, bool forFile)> toJson;
        // False when the JSON does not describe a value of the type.
        std::function<bool(const QJsonValue &json, QVariant *value)> fromJson;
        std::function<QByteArray(const QVariant &value)> toBytes; // render-hash input only
    };

    using EditConversion = std::function<void(MediaParams &edit)>;
    // True when a "CrTx" text describes a transform that leaves the render
    // unchanged (the identity, or a preview-only transform).
    using TransformCheck = std::function<bool(const QString &transformText)>;

    // A codec of type 0 removes the installed one.
    static void setStrokeListCodec(const ValueCodec &codec);
    static const ValueCodec *strokeListCodec();
    static void setSpotFixListCodec(const ValueCodec &codec);
    static const ValueCodec *spotFixListCodec();

    static void setTransformCheck(const TransformCheck &check);
    static bool transformLeavesRenderUnchanged(const QString &transformText);

    // Conversion of an edit written by another product of the family, and the
    // upgrade of an edit of version 20210900 or earlier. Unset: nothing runs.
    static void setForeignSettingsConversion(const EditConversion &conversion);
    static void setLegacyUpgrade(const EditConversion &upgrade);
    static bool convertForeignSettings(MediaParams &edit);
    static bool upgradeLegacySettings(MediaParams &edit);

    // Re-projection of a mask value (a "BRst" value, changed in place) from the
    // geometry of one transform to that of another, each given as its "CrTx"
    // text (empty: the identity). Installed by the owner of the stroke list;
    // unset, masks stay as they are.
    using MaskRemap = std::function<void(QVariant &mask, const QString &sourceTransform,
                                         const QString &targetTransform, int orientation,
                                         const QSize &size)>;
    static void setMaskRemap(const MaskRemap &remap);
    static void remapMask(QVariant &mask, const QString &sourceTransform,
                          const QString &targetTransform, int orientation, const QSize &size);

    static void setProductDisplayName(const QString &name);
    static QString productDisplayName();
};
