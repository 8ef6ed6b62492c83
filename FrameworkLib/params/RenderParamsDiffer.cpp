/*
 * Decides whether two edits differ in geometry, lens values or noise values, and whether a single
 * key belongs to the render cache keys. Geometry is compared as legacy crops, as effective
 * transform sizes or as a mix of both, depending on what needsLegacyCropHandling() says of each
 * edit. The lens and noise lists serve both public functions, so a key added to one of them
 * affects both answers.
 */
#include "RenderParamsDiffer.h"

#include "CropRotateValue.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "TransformParameters.h"

#include <QSet>

namespace {

const QList<int>& lensKeys()
{
    static const QList<int> keys {
        fourCharCode("LMvm"), fourCharCode("LMcb"), fourCharCode("LMcr"), fourCharCode("LMcB"), fourCharCode("LMdb"),
        fourCharCode("LMdp"), fourCharCode("LMda"), fourCharCode("LMvc"), fourCharCode("LCev"), fourCharCode("LCpv"),
        fourCharCode("LCec"), fourCharCode("LCvc"), fourCharCode("LCel"), fourCharCode("LCsp"), fourCharCode("LCep"),
        fourCharCode("LCpd"), fourCharCode("LMcR"),
    };
    return keys;
}

const QList<int>& noiseKeys()
{
    static const QList<int> keys {
        fourCharCode("NPch"), fourCharCode("NPns"), fourCharCode("NPhp"), fourCharCode("NPfg"), fourCharCode("NPfr"),
        fourCharCode("NPlm"), fourCharCode("CFnr"), fourCharCode("CFtp"), fourCharCode("CFnp"),
    };
    return keys;
}

bool anyValueDiffers(const MediaParams& a, const MediaParams& b, const QList<int>& keys)
{
    for (int key : keys) {
        if (a.value(key) != b.value(key))
            return true;
    }
    return false;
}

// A crop rectangle that cuts something away or turns the image.
bool isRealCrop(const QString& text)
{
    return CropRotateValue::isModifiedText(text);
}

// All that is compared of a transform: two transforms that differ in other ways but agree in these
// fields count as equal.
struct Sizing
{
    QSize adjusted;
    bool previewOnly = false;
    bool operator!=(const Sizing& other) const { return adjusted != other.adjusted || previewOnly != other.previewOnly; }
};

Sizing sizingOf(const QString& text)
{
    TransformParameters transform;
    // Text that cannot be parsed counts as the default transform and so makes no difference by
    // itself.
    if (!transform.fromJsonString(text))
        transform.copyFrom(TransformParameters::defaults());
    return { transform.adjustedSize(1), transform.isPreviewOnly() };
}

Sizing defaultSizing()
{
    return { TransformParameters::defaults().adjustedSize(1), false };
}

bool transformChangesSize(const QString& text)
{
    const Sizing sizing = sizingOf(text);
    return !sizing.previewOnly && sizing.adjusted != defaultSizing().adjusted;
}

// The transform that shapes the render: the first layer's that holds one,
// when that layer is shown and the transform is not for previews only.
Sizing effectiveSizing(const MediaParams& params)
{
    const int layer = params.findLayerWithKey(EditKey::Transform);
    if (layer < 0 || !params.value(EditKey::LayerVisible, layer).toBool())
        return defaultSizing();
    const Sizing sizing = sizingOf(params.value(EditKey::Transform, layer).toString());
    // With preview-only transforms replaced by the default, previewOnly is false in every result,
    // and geometryDiffers() in effect compares sizes alone.
    return sizing.previewOnly ? defaultSizing() : sizing;
}

bool legacyCropsDiffer(const MediaParams& a, const MediaParams& b)
{
    const QString textA = a.value(EditKey::CropAndRotation).toString();
    const QString textB = b.value(EditKey::CropAndRotation).toString();
    const bool onA = a.value(EditKey::CropEnable).toBool();
    const bool onB = b.value(EditKey::CropEnable).toBool();
    if ((textA.isEmpty() && textB.isEmpty()) || (!onA && !onB))
        return false;
    // With equal texts only the switch can matter, and only if the crop does something: turning on
    // a crop that cuts and turns nothing is no difference.
    if (textA == textB)
        return onA != onB && isRealCrop(textA);
    // Only the enabled crop has an effect, so the text of the other edit is ignored.
    if (onA != onB)
        return isRealCrop(onA ? textA : textB);
    // Both crops are on here and their texts differ, yet two texts that both leave the image whole
    // still count as equal.
    return isRealCrop(textA) || isRealCrop(textB);
}

bool geometryDiffers(const MediaParams& a, const MediaParams& b)
{
    const bool legacyA = a.needsLegacyCropHandling();
    const bool legacyB = b.needsLegacyCropHandling();
    if (legacyA && legacyB)
        return legacyCropsDiffer(a, b);
    // A legacy crop and a transform cannot be compared directly, so each is measured against doing
    // nothing: an enabled real crop on one side, or a size-changing transform on the other, is a
    // difference.
    if (legacyA != legacyB) {
        const MediaParams& legacy = legacyA ? a : b;
        const MediaParams& other = legacyA ? b : a;
        if (legacy.value(EditKey::CropEnable).toBool() && isRealCrop(legacy.value(EditKey::CropAndRotation).toString()))
            return true;
        return transformChangesSize(other.value(EditKey::Transform).toString());
    }
    return effectiveSizing(a) != effectiveSizing(b);
}

} // namespace

bool renderParamsDiffer(const MediaParams& a, const MediaParams& b)
{
    return geometryDiffers(a, b) || anyValueDiffers(a, b, lensKeys()) || anyValueDiffers(a, b, noiseKeys());
}

bool isRenderCacheKey(int key)
{
    // The set is built once, on the first call, and includes keys that renderParamsDiffer() does
    // not compare by value.
    static const QSet<int> keys = [] {
        QSet<int> all { EditKey::CropAndRotation, EditKey::Transform, fourCharCode("DFfr") };
        for (int key : lensKeys())
            all.insert(key);
        for (int key : noiseKeys())
            all.insert(key);
        // Adds 18 keys, "TEn2" to "TEnj". Looping over a QByteArray leaves out the terminating
        // zero that a loop over the bare literal would visit.
        for (const char c : QByteArray("23456789abcdefghij")) {
            const char code[5] = { 'T', 'E', 'n', c, '\0' };
            all.insert(fourCharCode(code));
        }
        return all;
    }();
    return keys.contains(key);
}
