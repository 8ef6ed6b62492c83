/*
 * Turns the integer vignette sliders into pixel-based geometry, two noise fields and a kernel
 * choice, then runs the vignette operator with them. Two rectangles are in play: the centre and
 * scale come from the whole image, while the noise fields take their size from the area being
 * rendered. The operator must receive the same image rectangle that the set-up was measured on, so
 * both go through effectImageRect.
 */
#include "FilmSimulatorVignette.h"

#include "ApplyVignette.h"
#include "BFImageBuffer.h"
#include "EditValue.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "NoiseField.h"
#include "ProgressUpdateSink.h"
#include "ParsePointText.h"
#include "RenderParameters.h"

#include <algorithm>
#include <cmath>

namespace FilmSimulatorUtils
{

namespace {

// Tells a stored value apart from a default: the current layer or the global values must contain
// the key themselves.
bool hasOwnValue(MediaParams const& params, int key)
{
    return params.currentLayer().values.contains(key) || params.global().values.contains(key);
}

}  // namespace

IntRect effectImageRect(RenderParameters const& renderParameters)
{
    return renderParameters.orientedArea.IsEmpty() ? renderParameters.fullSourceArea
                                                   : renderParameters.orientedArea;
}

bool isVignetteActive(MediaParams const& params)
{
    return EditValue::readInt(params, fourCharCode("EXva")) != 0
           && EditValue::readBool(params, fourCharCode("VGen"));
}

VignetteSetup vignetteSetup(RenderParameters const& renderParameters, bool destinationHasAlpha)
{
    // params is dereferenced unchecked, so the render parameters must carry one.
    MediaParams const& params = *renderParameters.params;
    auto readInt = [&](const char(&code)[5]) { return EditValue::readInt(params, fourCharCode(code)); };
    const int amount = readInt("EXva");
    const int size = readInt("EXvs");
    const int roundness = readInt("EXrn");
    const int softness = readInt("EXvf");
    const int distortion = readInt("EXda");
    const int lumpSize = readInt("EXds");
    const int burn = readInt("EXvb");
    const int seed = EditValue::readInt(params, fourCharCode("RndS"));

    double fx = 0.5;
    double fy = 0.5;
    const int centreKey = fourCharCode("EXce");
    // The stored point is a fraction of the image size. Without one the vignette stays centred at
    // (0.5, 0.5).
    if (hasOwnValue(params, centreKey)) {
        const QPointF centre = parsePointText(params.value(centreKey).toString());
        fx = centre.x();
        fy = centre.y();
    }

    VignetteSetup setup;
    const IntRect image = effectImageRect(renderParameters);
    const int width = image.right - image.left;
    const int height = image.bottom - image.top;
    VignetteSettings& s = setup.settings;
    // Rounds to the nearest pixel with halves going up: left 100, width 4001 and fx 0.25 give 100
    // + 1000 = 1100.
    s.centerX = image.left + int(std::floor(fx * width + 0.5));
    s.centerY = image.top + int(std::floor(fy * height + 0.5));
    // Size 50 gives 1 / 1.4 = 0.71 and size -50 gives 1 / 0.75 = 1.33. A smaller scale means
    // distances grow more slowly from the centre, so the vignette is larger. The lower bound keeps
    // the divisor positive.
    const double k = size > 0 ? 0.008 : 0.005;
    const double scale = 1.0 / std::max(1e-7, 1.0 + size * k);
    // At size 0 a distance of half the width maps to 1. An image without width gets 0 instead of a
    // division by zero.
    s.scaleX = width > 0 ? float(scale * 2.0 / width) : 0.0f;
    s.scaleY = height > 0 ? float(scale * 2.0 / height) : 0.0f;
    // Maps 0..100 to 0.01..1, so the softness does not reach 0.
    s.softness = float(softness * 0.01 * 0.99 + 0.01);
    s.amount = float(amount * 0.01);
    s.roundness = float(roundness * 0.01);

    const IntRect& render = renderParameters.requestedSourceArea;
    const IntRect& full = renderParameters.fullSourceArea;
    const double renderScale = renderParameters.inverseScale > 0.0 ? renderParameters.inverseScale : 1.0;
    const double fullSpan = double(full.right - full.left) + double(full.bottom - full.top);
    // Slider 0..100 covers 1 % to 50 % of width plus height, and at least one pixel. A 6000 x 4000
    // image with slider 50 gives 10000 x 0.255 = 2550.
    const float lump = float(std::max(1.0, fullSpan * (lumpSize * 0.01 * 0.49 + 0.01)));
    // The two fields differ in their seed alone, which gives the two directions different noise of
    // equal size and strength.
    for (int i = 0; i < 2; ++i) {
        VignetteNoiseField& field = setup.fields[i];
        field.seed = seed + i;
        field.width = render.right - render.left;
        field.height = render.bottom - render.top;
        field.lumpScale = lump;
        // The strength follows the lump size and shrinks with the render scale: distortion 100,
        // lump 2550 and scale 2 give 382.5.
        field.amplitude = float(distortion * double(lump) * 0.003 / renderScale);
        field.renderScale = renderScale;
    }
    setup.distorted = distortion > 0;
    // The sign picks the colour and the destination's alpha picks the variant. Burn 0..100 becomes
    // 1..0 for the black kernels; the white ones keep the default 1.
    if (amount < 0) {
        setup.kernel = destinationHasAlpha ? VignetteKernel::WhiteAlpha : VignetteKernel::White;
    } else {
        setup.kernel = destinationHasAlpha ? VignetteKernel::BlackAlpha : VignetteKernel::Black;
        setup.burn = float(1.0 - burn * 0.01);
    }
    return setup;
}

void applyVignette(RenderParameters const& renderParameters, std::shared_ptr<ProgressUpdateSink> const& progress,
                   BFImageBuffer const& source, BFImageBuffer& destination)
{
    VignetteSetup const setup = vignetteSetup(renderParameters, destination.organization.hasAlpha);
    auto field = [](VignetteNoiseField const& f) {
        return NoiseField<float>(f.seed, false, Vector2<int>(f.width, f.height), true,
                                 Vector2<float>(f.lumpScale, f.lumpScale), f.amplitude, float(f.renderScale));
    };
    NoiseField<float> const fieldX = field(setup.fields[0]);
    NoiseField<float> const fieldY = field(setup.fields[1]);
    VignetteChannelInfo channels;
    channels.colourChannels = destination.organization.colorChannels;
    channels.burnFactor = setup.burn;
    // Both fields are passed even when the distortion is 0; the distorted flag tells the operator
    // which case it is. The abort tester must exist, while progress may be null for the final
    // report below.
    ApplyVignette(setup.kernel, source, destination, effectImageRect(renderParameters), fieldX, fieldY,
                  setup.settings, setup.distorted, channels, progress.get(), *renderParameters.abortTester);
    if (progress)
        progress->UpdateProgress(1.0);
}

}  // namespace FilmSimulatorUtils
