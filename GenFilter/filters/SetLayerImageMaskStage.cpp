/*
 * Passes one layer's image and mask on to the cache object during an all-layers render; in other
 * renders it only selects the layer. Process reads the mask state the pipeline object holds at
 * that moment (layerMask, layerMaskArea and layerMaskOutsideCovered), so it has to run while that
 * state still belongs to this layer. No tasks are made, as Process does all the work itself.
 */
#include "SetLayerImageMaskStage.h"

#include "BFImageBuffer.h"
#include "EditParameterKeys.h"
#include "EditValue.h"
#include "LumivaneRenderPipeline.h"
#include "MaskGenerationStage.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "SingleChannelImage.h"

#include <algorithm>

SetLayerImageMaskStage::SetLayerImageMaskStage(LumivaneRenderPipeline* pipeline_, int layer_)
    : RenderStage(pipeline_, QStringLiteral("SetLayerImageMask")), m_owner(pipeline_)
{
    layer = layer_;
    cacheable = false;
}

std::vector<std::shared_ptr<RenderStageTask>> SetLayerImageMaskStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

double SetLayerImageMaskStage::RelativeCost(const RenderParameters&)
{
    return 0.5;
}

BFResult SetLayerImageMaskStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink>,
                                         ActiveItemRenderCacheInterface& cache)
{
    parameters.params->setCurrentLayer(layer);
    if (parameters.kind != ActiveItemRenderCacheInterface::kRenderAllLayers)
        return BFResult(BFResult::kSuccess);
    IntRect const image = MaskGenerationStage::imageArea(parameters);
    cache.SetLayerImage(std::make_shared<ActiveImageCacheEntry>(parameters.currentInput, QVariant()), image, layer);

    // Outside 0..100 the scaled samples would leave the mask's range.
    int const intensity = std::clamp(EditValue::toInt(parameters.params->value(EditKey::LayerIntensity)), 0, 100);
    std::shared_ptr<BFImageBuffer> const generated = m_owner->layerMask;
    IntRect const valid = m_owner->layerMaskArea;
    bool const covered = m_owner->layerMaskOutsideCovered;
    std::shared_ptr<BFImageBuffer> mask;
    // The generated buffer is shared as it is only when nothing needs scaling and it holds valid
    // samples for the whole image. Otherwise a reader of the image area would meet pixels without
    // a valid sample.
    if (generated && intensity == 100 && image.EnclosedBy(generated->area) && image.EnclosedBy(valid))
    {
        mask = generated;
    }
    else
    {
        // Every pixel by the coverage convention: the generated samples inside
        // the mask's area, the inverted flag's coverage elsewhere.
        auto scaled = std::make_shared<SingleChannelImage<unsigned short>>(image);
        // Without a generated mask this is empty, so `in` stays false and the null pointer is not
        // dereferenced below.
        IntRect const inside = generated ? valid.Intersection(generated->area) : IntRect();
        // Full coverage is 32768: at intensity 50 a covered outside becomes 32768 * 50 / 100 =
        // 16384, and a sample of 30000 becomes 15000. Dividing first would truncate the fraction
        // to 0.
        int const outside = (covered ? 32768 : 0) * intensity / 100;
        for (int y = image.top; y < image.bottom; ++y)
            for (int x = image.left; x < image.right; ++x)
            {
                bool const in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
                *scaled->SampleAt(x, y) = static_cast<unsigned short>(
                    in ? intensity * int(*TypedSample<unsigned short>(*generated, x, y, 0)) / 100 : outside);
            }
        mask = scaled;
    }
    cache.SetLayerMask(std::make_shared<ActiveImageCacheEntry>(mask, QVariant()), image, layer);
    return BFResult(BFResult::kSuccess);
}
