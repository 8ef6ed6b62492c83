/*
 * Loads the LUT named in the edit and runs the matching render operation on the image, converting
 * into the LUT's colour space and back where needed. The LUT and the operation are obtained before
 * the image is touched, so a failure there leaves its samples as they were.
 */
#include "FilmLutStep.h"

#include "BFImageBuffer.h"
#include "BFImageBufferMetaType.h"
#include "ColorManager.h"
#include "CubeLUT.h"
#include "EditValue.h"
#include "FourCharCode.h"
#include "HalideCPURenderOpSet.h"
#include "HalideLUTWithIntensityOp.h"
#include "MediaParams.h"
#include "RenderOpType.h"
#include "ValueNode.h"

#include <memory>

namespace {

bool convert(BFImageBuffer& image, int from, int to)
{
    ColorManager& manager = ColorManager::instance();
    auto const transform =
        manager.getColorTransformSameFormat(manager.standardProfile(from), manager.standardProfile(to), 4, 1,
                                            image.organization.hasAlpha, 0, true);
    return transform && ColorManager::transformImage(transform, image, image);
}

}  // namespace

bool applyFilmLut(MediaParams const& params, BFImageBuffer& image, bool convertColorSpace)
{
    // Built on the first call and shared by later ones; the language makes this initialisation
    // thread-safe.
    static HalideCPURenderOpSet const operations;
    QString const file = params.value(fourCharCode("LutF")).toString();
    // A stored 50 becomes 0.5, and an absent value reads as 0.
    float const intensity = float(EditValue::readInt(params, fourCharCode("LutI"))) / 100.0f;
    int const interpolation = EditValue::readInt(params, fourCharCode("LutP"));
    int const lutSpace = EditValue::readInt(params, fourCharCode("Lutc"));

    CubeLUTPtr const lut = CubeLUT::loadNamedLut(file);
    if (!lut || !lut->isValid())
        return false;
    std::shared_ptr<IRenderOp> const op = operations.createOperation(RenderOpType::LUTWithIntensity);
    if (!op)
        return false;
    // Nothing is copied back from target, so the result reaches image only through samples that
    // both objects share.
    auto const target = std::make_shared<BFImageBuffer>(image);
    op->setInputValue(0, ValueNode(QVariant::fromValue(BFImageBufferPtr(target))));
    op->setInputValue(1, ValueNode(QVariant::fromValue(lut)));
    op->setInputValue(2, ValueNode(QVariant::fromValue(intensity)));
    op->setInputValue(3, ValueNode(QVariant::fromValue(interpolation)));

    int const imageSpace = image.organization.colorSpace;
    // An image already in the LUT's space skips both conversions as well.
    bool const roundTrip = convertColorSpace && lutSpace != ColorManager::kProPhotoRGB && lutSpace != imageSpace;
    if (roundTrip && !convert(image, imageSpace, lutSpace))
        return false;
    op->evaluate();
    if (roundTrip)
        convert(image, lutSpace, imageSpace);
    return true;
}
