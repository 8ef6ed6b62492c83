#pragma once

#include "RenderStage.h"

#include <QColor>

class DisplayParams;
class LumivaneRenderPipeline;

// The preview of a layer's mask ("LyMk"): after the selected layer, the
// rendered image is replaced by the mask alone in the overlay colour (mode 1
// "Mask Only"), a grey picture of the image's lightness (2) or half its
// chroma (3), or the image itself (0 "Overlay", 4 "Transparency").
class ShowLayerMaskStage : public RenderStage
{
public:
    ShowLayerMaskStage(LumivaneRenderPipeline* pipeline, const DisplayParams& display);
    ~ShowLayerMaskStage() override;

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    double RelativeCost(const RenderParameters& parameters) override;

    LumivaneRenderPipeline* owner() const { return m_owner; }

    class ShowLayerMaskTask;

    std::shared_ptr<BFImageBuffer> maskSource;
    QColor overlayColor;
    // How strongly the preview lays the overlay over the image; the stage's
    // own output draws the mask at full strength.
    float overlayOpacity = 1.0f;
    int maskDisplayMode = 0;

private:
    LumivaneRenderPipeline* m_owner;
};
