/*
 * Blurs one square of the output. Run copies the square and its margin from the stage's linear
 * input into planes of its own, blurs them into a second set of planes, adds the grain and writes
 * the result into the tile. With a selection mask the blur is a weighted convolution mixed with
 * the sharp input, and without one it is the sector form around the focus regions. The stage is
 * only read, so its fields must be complete before the task starts.
 */
#include "BlurRenderStageTask.h"

#include "AbortTester.h"
#include "ApertureFactory.h"
#include "BFImageBuffer.h"
#include "BlurGrain.h"
#include "BlurRenderStage.h"
#include "BokehConvolution.h"
#include "BokehKernelSettings.h"
#include "DepthMap.h"
#include "FilmSimulatorFrameBuffers.h"
#include "ProgressRange.h"
#include "RenderParameters.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <stdexcept>

BlurRenderStageTask::BlurRenderStageTask(BlurRenderStage* stage_, RenderParameters* parameters)
    : TileRenderStageTask(stage_, parameters), blurStage(stage_)
{
}

BlurRenderStageTask::~BlurRenderStageTask() = default;

void BlurRenderStageTask::Run()
{
    AbortTester* abort = renderParameters->abortTester;
    // The tester may be null. An abort leaves Run as an exception; the tile is written only at the
    // very end, except when it shows the depth map.
    auto askAbort = [abort] {
        if (abort)
            abort->ThrowIfAbortRequested();
    };
    askAbort();
    const BlurRenderStage& stage = *blurStage;
    const BlurStageSettings& s = stage.settings;
    const SingleChannelImage<float>& depth = *stage.depthMap;
    if (stage.showsDepthMap()) {
        ShowDepthMap(depth, *tile);
        return;
    }

    // Grain takes the last tenth of the progress when it is on; otherwise the blur runs up to 1.
    const double grainStart = s.grainStrength > 0 ? 0.9 : 1.0;
    ProgressRange setup(progressSink, 0.0, 0.05);
    ProgressRange blur(progressSink, 0.05, grainStart);
    ProgressRange grain(progressSink, grainStart, 1.0);

    const BFImageBuffer& input = *stage.linearInput;
    // The kernel reaches beyond the square, so the input planes include the margin while the
    // output planes cover the square alone.
    const IntRect inputArea = s.inputAreaFor(tile->area);
    const BlurPlaneList in = BokehConvolution::makePlanes(input.organization.totalChannels, inputArea);
    const BlurPlaneList out = BokehConvolution::makePlanes(tile->organization.totalChannels, tile->area);
    setup.UpdateProgress(0.1);
    BokehConvolution::fillPlanes(input, stage.hasAlpha, in, 1.0f);
    setup.UpdateProgress(0.9);

    // At 0.1 pixel or less the blur is left out and the planes are copied.
    if (s.radius > 0.1f) {
        if (s.highlightThreshold > 0 && s.highlightBoost > 0) {
            // The list is copied but its entries still point to the planes of in, so boosting
            // colours changes the input of the convolution. Alpha is the last plane and is taken
            // out first, so it is not boosted.
            BlurPlaneList colours = in;
            if (stage.hasAlpha)
                colours.pop_back();
            const float t = float(s.highlightThreshold) / 100.0f;
            const float b = float(s.highlightBoost) / 100.0f;
            // Both settings act by their squares: 50 and 50 give a threshold of 1 - 0.25 = 0.75
            // and a gain of 1 + 20 x 0.25 = 6.
            BokehConvolution::highlightBoost(colours, depth, 1.0f - t * t, 0.05f, 1.0f + 20.0f * b * b);
        }
        askAbort();
        blur.UpdateProgress(0.025);
        BokehKernelSettings kernel;
        makeBokehKernel(s.shape, float(s.curvature), float(s.rotation), float(s.creamy), float(s.zoom),
                        s.olderKernels, s.radius, kernel);
        // Taken from the stage, not from this square's part of the map; levels chosen per square
        // could differ and show at the borders.
        kernel.levels = stage.levels;
        blur.UpdateProgress(0.05);

        if (stage.hasSelectionMask) {
            ProgressRange convolution(blur, 0.05, 0.9);
            ProgressRange blending(blur, 0.9, 1.0);
            // The weight covers the margin as well, since the convolution draws on pixels outside
            // the square.
            BlurPlane weight(inputArea);
            BokehConvolution::fillWeight(weight, depth);
            if (BokehConvolution::isZero(weight, tile->area)) {
                // Every pixel of the square is in focus: the mix keeps the input.
                BokehConvolution::fillPlanes(input, stage.hasAlpha, out, 1.0f);
            } else {
                BokehConvolution::normalised(in, out, kernel, depth, weight, s.twistAngle, stage.focusCentre(),
                                             abort, &convolution);
                askAbort();
                // The convolution left the inputs multiplied by the weight;
                // the mix needs the unblurred square again, and only the square.
                const BlurPlaneList sharp = BokehConvolution::makePlanes(int(in.size()), tile->area);
                BokehConvolution::fillPlanes(input, stage.hasAlpha, sharp, 1.0f);
                askAbort();
                BokehConvolution::mix(sharp, out, weight);
            }
            askAbort();
            if (stage.smoothSigma > 1e-7f) {
                BlurPlane mask(tile->area);
                FillMaskPlane(mask, *renderParameters->selectionMask, s.invertSelection, 0.0f);
                askAbort();
                // Runs after the mix because it works on the finished planes, and is skipped at
                // sigma 0.
                BokehConvolution::smoothBlending(out, mask, &blending, abort, stage.smoothSigma, stage.inputGamma);
                askAbort();
            }
        } else {
            ProgressRange convolution(blur, 0.05, 1.0);
            // Without a mask the centre comes from the focus regions, not from the sums over the
            // depth map.
            const QPointF c = stage.focusRegions.weightedCenter(depth.area);
            BokehConvolution::sectors(in, out, kernel, depth, Vector2<float>(float(c.x()), float(c.y())),
                                      s.twistAngle, abort, &convolution);
            askAbort();
        }
    } else {
        for (size_t i = 0; i < std::min(in.size(), out.size()); ++i) {
            out[i]->CopyFrom(*in[i]);
            blur.UpdateProgress(double(i + 1) / double(out.size()));
        }
    }

    askAbort();
    if (s.grainStrength >= 1) {
        // The original input image decides how many planes count as colour; the linear input
        // stands in when there is none.
        const PixelOrganization& source = renderParameters->inputImage ? renderParameters->inputImage->organization
                                                                       : input.organization;
        addBlurGrain(out, source.colorChannels, depth, s.radius, s.diagonal, float(s.grainStrength) * 0.01f,
                     float(s.grainSize) * 0.01f, stage.grainSeed, stage.inputGamma, abort, &grain);
    }
    // A refusal becomes an exception, so a tile that was not written cannot pass for a finished
    // one.
    if (!FilmSimulatorUtils::planesToBuffer(out, stage.hasAlpha, *tile))
        throw std::runtime_error("blur: the tile cannot take the blurred planes");
}
