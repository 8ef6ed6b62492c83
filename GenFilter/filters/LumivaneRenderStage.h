#pragma once

#include "ColorManager.h"
#include "LayerComposition.h"
#include "RenderStage.h"
#include "RenderStageTask.h"

#include <QPointF>
#include <QStringList>

#include <memory>

class BFImageBuffer;
class PixelOrganization;
class ProgressUpdateSink;

// The film look of one layer: black and white ("FiMO" "e4bw") or colour film
// (any other mode), rendered in passes of tile tasks. Colour film runs up to
// four passes (infrared copy, first per-pixel pass, neighbourhood pass, last
// per-pixel pass), black and white up to three (first, neighbourhood, last),
// each only when one of its effects is active; a look with nothing active
// hands its input on. The overlay layers of the edit (light leak and
// texture, border) are read and prepared by every render and laid onto the
// tiles of the last per-pixel pass.
class LumivaneRenderStage : public RenderStage
{
public:
    LumivaneRenderStage(RenderPipeline* pipeline, int layer);

    // One task per square of the output buffer that does nothing: the
    // passes of Process make their own tasks.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    // The output area grown by the blur taps of the focus blur, the focus
    // sharpening and the infrared halation.
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                           const RenderParameters& parameters, Vector2<int>& inputImageSize,
                           IntRect& inputArea) override;
    double RelativeCost(const RenderParameters& parameters) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // True when the current layer's film settings change no pixel: colour film
    // without tone curve, split toning or LUT, and every effect amount, colour
    // edit, colour strip and overlay layer at its registered default.
    static bool IsFilmLookNeutral(const MediaParams& params);
    // False with "TCen" off; otherwise true unless every channel of the tone
    // curve, with push processing added to the composite's contrast, is the
    // identity.
    static bool IsToneCurveActive(const MediaParams& params);
    static bool IsSplitToningActive(const MediaParams& params);
    // A named LUT file (not "None"), an intensity of 1 or more and "LUen" on.
    static bool IsLutActive(const MediaParams& params);
    // The display's grain switch and "CGeg" on, and one of the three grain
    // amounts, shrunk for the render scale, at least 1e-6.
    static bool IsGrainActive(const RenderParameters& parameters);
    // "TXen" on and one of the overlay layers held by the keys enabled.
    static bool IsTextureActive(const MediaParams& params, const QList<int>& layerKeys);
    // "TXen" on and a layer of the prepared composition enabled (a layer
    // whose file could not be read is off).
    static bool IsTextureActive(const MediaParams& params, const LayerComposition& composition);
    // The point the texture layers protect: "TLcp" when the edit holds it,
    // else the centre.
    static QPointF TextureCentre(const MediaParams& params);
    // The light-leak and texture layers ("TLLy", "TDLy") and the border
    // layer ("TBLy").
    static const QList<int>& textureLayerKeys();
    static const QList<int>& borderLayerKeys();
    // The film vignette: "VGen" on and a vignette amount.
    static bool IsFilmVignetteActive(const MediaParams& params);
    // A one-row float image of n pixels, the organisation's colour channels
    // without alpha, every channel of pixel i holding i / (n - 1); a single
    // pixel holds 0.
    static std::shared_ptr<BFImageBuffer> MakeRampImage(const PixelOrganization& organization, int n);

    // The categories whose keys decide whether a cached result still holds.
    static const QList<int>& filmCategories();

    // The seed of the film grain: the full-edit pipeline's grain seed, or the
    // same sum without a pipeline seed when the stage runs in another pipeline.
    int grainSeed(const MediaParams& params) const;

    // What the passes of one render read; rebuilt by every Process. The
    // source of a pass is the image it reads (the stage input, or the
    // previous pass's result).
    std::shared_ptr<BFImageBuffer> passSource;
    std::shared_ptr<BFImageBuffer> infraredSource;
    std::shared_ptr<BFImageBuffer> toneTable;
    // Black and white: the gray working image over the input area, and the
    // one the neighbourhood pass writes so that no square reads another's
    // result.
    std::shared_ptr<BFImageBuffer> grayImage;
    std::shared_ptr<BFImageBuffer> spatialGrayImage;
    ColorManager::ColorTransformPtr workingToSRGB;
    ColorManager::ColorTransformPtr sRGBToWorking;
    ColorManager::ColorTransformPtr grayWorkingToSRGB;
    ColorManager::ColorTransformPtr graySRGBToWorking;
    // The light-leak and texture layers, and the border layer, of the edit,
    // prepared by Process. They outlive a render, so that pictures read for
    // layers whose texts have not changed are used again.
    LayerComposition textureComposition;
    LayerComposition borderComposition;

    // Lays the texture layers (at "Texture Opacity", protecting the
    // "Protect Center" share around TextureCentre) or the border layers (at
    // full opacity, unprotected) onto a tile of the film image when they are
    // active; reports the end of the range from..to of the sink either way.
    void compositeOverlays(bool border, const RenderParameters& parameters, ProgressUpdateSink* sink, double from,
                           double to, BFImageBuffer& target) const;

private:
    BFResult processColorFilm(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> const& progress,
                              ActiveItemRenderCacheInterface& cache);
    BFResult processBlackAndWhite(RenderParameters& parameters,
                                  std::shared_ptr<ProgressUpdateSink> const& progress,
                                  ActiveItemRenderCacheInterface& cache);
    // Reads the overlay layers of the edit into the two compositions (kept
    // as they are while their texts stay the same) and prepares them.
    void prepareOverlays(const RenderParameters& parameters);
    void prepareTransforms(const BFImageBuffer& input, bool rgbToSRGB, bool rgbFromSRGB, bool grayToSRGB,
                           bool grayFromSRGB);
    void release();

    QStringList textureTexts;
    QStringList borderTexts;
};

// The film stage a task of its passes belongs to.
inline LumivaneRenderStage& filmStageOf(RenderStageTask const& task)
{
    return *static_cast<LumivaneRenderStage*>(task.stage);
}

