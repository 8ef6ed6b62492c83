/*
 * Keeps one process-wide record of callbacks, value codecs and the product name, and gives access
 * to it through static functions. A setter overwrites its slot; a reader runs the installed
 * callback or falls back to a neutral result, so edits can still be read and written with nothing
 * installed. The record has no lock, so the setters must be done before another thread reads.
 */
#include "MediaParamsServices.h"

#include "MediaParams.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
struct Services
{
    bool hasStrokeListCodec = false;
    MediaParamsServices::ValueCodec strokeListCodec;
    bool hasSpotFixListCodec = false;
    MediaParamsServices::ValueCodec spotFixListCodec;
    MediaParamsServices::TransformCheck transformCheck;
    MediaParamsServices::EditConversion foreignConversion;
    MediaParamsServices::EditConversion legacyUpgrade;
    MediaParamsServices::MaskRemap maskRemap;
    QString productDisplayName = QStringLiteral("Lumivane X7");
};

// Built on the first call, so a setter can run from another file's static initialiser without
// depending on the order in which files are initialised.
Services &services()
{
    static Services s;
    return s;
}
} // namespace

void MediaParamsServices::setStrokeListCodec(const ValueCodec &codec)
{
    services().strokeListCodec = codec;
    // The codec is stored even when its type is 0, but the flag then makes the getter return null.
    services().hasStrokeListCodec = codec.type != 0;
}

const MediaParamsServices::ValueCodec *MediaParamsServices::strokeListCodec()
{
    // The pointer leads into the record itself: it stays valid, but a later set call changes the
    // codec under whoever kept it.
    return services().hasStrokeListCodec ? &services().strokeListCodec : nullptr;
}

void MediaParamsServices::setSpotFixListCodec(const ValueCodec &codec)
{
    services().spotFixListCodec = codec;
    services().hasSpotFixListCodec = codec.type != 0;
}

const MediaParamsServices::ValueCodec *MediaParamsServices::spotFixListCodec()
{
    return services().hasSpotFixListCodec ? &services().spotFixListCodec : nullptr;
}

void MediaParamsServices::setTransformCheck(const TransformCheck &check)
{
    services().transformCheck = check;
}

bool MediaParamsServices::transformLeavesRenderUnchanged(const QString &transformText)
{
    if (services().transformCheck)
        return services().transformCheck(transformText);
    // Without the transform type: a text that holds no settings object reads
    // as the identity, as the transform reader leaves it; any settings count
    // as a real transform, so that the render hash never hides a change.
    const QJsonDocument document = QJsonDocument::fromJson(transformText.toUtf8());
    // An empty text, "{}" and "[1]" give true; {"a": 1} gives false.
    return !document.isObject() || document.object().isEmpty();
}

void MediaParamsServices::setForeignSettingsConversion(const EditConversion &conversion)
{
    services().foreignConversion = conversion;
}

void MediaParamsServices::setLegacyUpgrade(const EditConversion &upgrade)
{
    services().legacyUpgrade = upgrade;
}

bool MediaParamsServices::convertForeignSettings(MediaParams &edit)
{
    if (!services().foreignConversion)
        return false;
    services().foreignConversion(edit);
    // True says that a conversion ran, not that it changed or accepted anything.
    return true;
}

bool MediaParamsServices::upgradeLegacySettings(MediaParams &edit)
{
    if (!services().legacyUpgrade)
        return false;
    services().legacyUpgrade(edit);
    return true;
}

void MediaParamsServices::setMaskRemap(const MaskRemap &remap)
{
    services().maskRemap = remap;
}

void MediaParamsServices::remapMask(QVariant &mask, const QString &sourceTransform,
                                    const QString &targetTransform, int orientation,
                                    const QSize &size)
{
    if (services().maskRemap)
        services().maskRemap(mask, sourceTransform, targetTransform, orientation, size);
}

void MediaParamsServices::setProductDisplayName(const QString &name)
{
    services().productDisplayName = name;
}

QString MediaParamsServices::productDisplayName()
{
    return services().productDisplayName;
}

