/*
 * Renders one upright tile from a source held in stored orientation. The tile's area is mapped
 * back to stored coordinates, the source region it needs is widened to 16 bits, scaled, passed
 * through the pipeline's colour transform and at last turned into the tile. Abort is tested
 * between the costly steps, and unusable input or a failed conversion leaves by exception.
 */
#include "InputRenderStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BFImageUtilsCropRotate.h"
#include "BFImageUtilsScaling.h"
#include "ColorManager.h"
#include "CopyToSixteenBit.h"
#include "CopyWithOrientation.h"
#include "CropRotateFromEdit.h"
#include "Image.h"
#include "InputRenderPipeline.h"
#include "OrientationGeometry.h"
#include "RenderParameters.h"
#include "RenderStage.h"

#include <stdexcept>

void InputRenderStageTask::Run()
{
    RenderParameters& P = *renderParameters;
    AbortTester& abort = *P.abortTester;
    abort.ThrowIfAbortRequested();
    if (!P.inputImage || !tile)
        throw std::invalid_argument("InputRenderStageTask: no input");
    BFImageBuffer const& S = *P.inputImage;
    // Only 8- and 16-bit sources convert to the 16-bit working range.
    if (S.bytesPerSample != 1 && S.bytesPerSample != 2)
        throw std::invalid_argument("InputRenderStageTask: source is not 8- or 16-bit");

    int const o = OrientationOf(S.organization);
    IntRect tileStored;
    OrientedToStoredRect(o, P.inputArea, tile->area, tileStored);
    // The whole stored frame. (The run hands stages an orientedArea of the
    // stored size, which is no upright frame for quarter turns.)
    IntRect const frameStored = P.inputArea;

    CropRotateValue crop;
    // This flag picks both the area calculation and the scaler below. The two must agree, or
    // needed would not match the pixels that the scaler reads.
    bool const cropped = CropRotateFromEdit(*P.params, crop);
    auto const method = BFImageUtils::LanczosAdapt;
    IntRect needed;
    if (cropped)
        BFImageUtils::ScaleCropAndRotateImageInputAreaDesired(tileStored, P.sourceArea, frameStored, method, needed,
                                                              crop.parameters(), P.fullSourceArea);
    else
        BFImageUtils::ScaleImageInputAreaDesired(tileStored, P.sourceArea, frameStored, method, needed);
    // Only what the source holds is converted; nothing uninitialised is read.
    needed.Intersect(S.area);

    std::shared_ptr<BFImageBuffer> scaled;
    {
        // The inner scope frees this source copy before the colour conversion allocates its own
        // buffer, which limits the memory a tile holds at once.
        BFImageBuffer work(S.organization, needed, 2);
        CopyToSixteenBit(S, work);
        abort.ThrowIfAbortRequested();
        scaled = std::make_shared<BFImageBuffer>(S.organization, tileStored, 2);
        Image<unsigned short> to(*scaled);
        Image<unsigned short> const from(work);
        if (cropped)
            BFImageUtils::ScaleCropAndRotateImage<unsigned short>(to, from, P.sourceArea, frameStored, method,
                                                                  crop.parameters(), P.fullSourceArea);
        else
            BFImageUtils::ScaleImage<unsigned short>(to, from, P.sourceArea, frameStored, method);
    }
    abort.ThrowIfAbortRequested();

    auto const* pipeline = static_cast<InputRenderPipeline const*>(stage->pipeline);
    // Without a transform the scaled samples go on unconverted.
    if (pipeline && pipeline->colorTransform)
    {
        auto converted = std::make_shared<BFImageBuffer>(scaled->organization, scaled->area, 2);
        if (!ColorManager::transformImage(pipeline->colorTransform, *scaled, *converted))
            throw std::runtime_error("InputRenderStageTask: colour conversion failed");
        scaled = converted;
        abort.ThrowIfAbortRequested();
    }

    // The turn comes last because all the steps before it work in stored coordinates; the frame
    // passed here is the one that mapped the tile's area back.
    CopyWithOrientation(*scaled, P.inputArea, *tile);
    abort.ThrowIfAbortRequested();
}
