#pragma once

#include "ColorEdit.h"
#include "RenderStage.h"

#include <QColor>

#include <memory>

class BFImageBuffer;

// Shows which pixels a colour edit of the layer selects ("PVce"): a mask is
// built from the edit's hue, saturation and lightness curves over the image
// rendered so far, and the overlay colour is painted through it, over the
// image (mode 0, 4 and others), as the mask alone (1), or over a grey image
// of the lightness (2) or of half the chroma (3). Colour, opacity and mode
// come from the colour-range overlay settings of the display parameters.
// When the current input is not float ProPhoto the owning pipeline's working
// image is shown instead. One task per horizontal strip; the mask and grey
// image are made once per stage run.
class ColorOverlayStage : public RenderStage
{
public:
    ColorOverlayStage(RenderPipeline* pipeline, int layer);
    ~ColorOverlayStage() override;

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;

    class ColorOverlayTask;

    std::shared_ptr<BFImageBuffer> sourceImage;
    QColor overlayColor;
    float opacity = 0.0f;
    int mode = 0;
    // The colour edit shown, taken from the layer's "CHel" list by the item
    // to show; its from-curves select. Full range (selects everything) until
    // an edit is found.
    ColorEdit colorEdit;

private:
    void BuildMask();
    void BuildGreyImage();

    std::shared_ptr<BFImageBuffer> mask;       // one-channel 16-bit over the source area
    std::shared_ptr<BFImageBuffer> greyImage;  // modes 2 and 3
};
