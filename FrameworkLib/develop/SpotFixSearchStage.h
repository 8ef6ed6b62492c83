#pragma once

#include "BrushStroke.h"
#include "RenderStage.h"
#include "SingleChannelImage.h"

#include <QList>
#include <QMultiMap>

#include <memory>

class SpotFixSearchPipeline;

// The one stage of the spot source search. It renders the spot's mask over
// the spot's block M (its stroke box with a margin), derives a grey
// block-match channel of brightness plus local contrast for the whole image,
// and walks from a wide look at rings of candidate blocks down to single
// pixel steps, keeping every pass's best that is no worse than the best so far.
class SpotFixSearchStage : public RenderStage
{
public:
    // One pass: a grid of candidate block positions in square rings around a centre.
    struct SearchWindow
    {
        Vector2<int> centre;
        Vector2<int> step;
        int rings = 1;
    };

    explicit SpotFixSearchStage(SpotFixSearchPipeline* pipeline);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    // The run's image area.
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                           const RenderParameters& parameters, Vector2<int>& inputImageSize,
                           IntRect& inputArea) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // The candidate blocks of a window that lie inside source, ring by ring;
    // around the spot's own position also the blocks on its four corners.
    static QList<Vector2<int>> GenerateCandidates(const SearchWindow& window, const IntRect& source,
                                                  const IntRect& block);
    // Costs of every candidate, in an order that does not depend on the task
    // count: equal costs from the last candidate to the first.
    static BFResult MultiThreadedBlockMatch(RenderParameters& parameters, const SingleChannelImage<unsigned char>& channel,
                                            const SingleChannelImage<unsigned short>& mask,
                                            const QList<Vector2<int>>& candidates,
                                            QMultiMap<float, Vector2<int>>& costs);
    // The mean absolute channel difference between the spot's unmasked
    // surroundings and the candidate block, raised where the candidate
    // overlaps the brush.
    static float BlockMatchCost(const SingleChannelImage<unsigned char>& channel,
                                const SingleChannelImage<unsigned short>& mask, const Vector2<int>& candidate);
    // The block-match channel over strip of the source image.
    static void ComputeBlockMatchChannel(const BFImageBuffer& source, SingleChannelImage<unsigned char>& strip);
    // margin of a stroke box: 0.3 times its area over its perimeter, rounded.
    static int Margin(const IntRect& box);

    SpotFixSearchPipeline* owner = nullptr;  // not owned
    std::shared_ptr<SingleChannelImage<unsigned short>> mask;
    BrushStroke stroke;
};
