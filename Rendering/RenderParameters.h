#pragma once

#include "IntRect.h"
#include "Vector2.h"

#include <memory>

class AbortTester;
class BFImageBuffer;
class MediaParams;
class StageImagePool;

// What every stage and task of a run reads: the block's images and areas and
// the edit. Filled and updated by RunPipelineInBlocks; stages keep no pointer
// to it beyond the block.
class RenderParameters
{
public:
    IntRect fullSourceArea;
    IntRect requestedSourceArea;
    IntRect sourceArea;
    IntRect inputArea;           // the block input's area; the key area of stored results
    int itemValue = 0;
    Vector2<int> itemSize{-1, -1};
    // The EXIF orientation (1 to 8) the item is shown in, which its stored
    // crop follows; 0 for a render without an item.
    int itemOrientation = 0;
    IntRect orientedArea;
    IntRect outputArea;          // the requested area at output scale
    std::shared_ptr<BFImageBuffer> inputImage;
    std::shared_ptr<BFImageBuffer> outputImage;
    std::shared_ptr<BFImageBuffer> currentInput;
    std::shared_ptr<BFImageBuffer> currentOutput;
    // The selection mask of the layer being rendered (one channel of 8-bit,
    // 16-bit or float samples over its own area); empty when it has none.
    std::shared_ptr<BFImageBuffer> selectionMask;
    Vector2<int> stageInputSize;
    IntRect stageOutputArea;
    // Set by the run for each stage: nothing but the run holds the current
    // input (no cache entry, no view, not the block's input image), so the
    // stage may write its result over it.
    bool currentInputWritable = false;
    // Set by the run for the stage that reads the source: the caller handed
    // it over, nothing else shares its memory and no stage reads its pixels
    // again, so a stage making an image of its own may give the rows it has
    // read back (ReleasedRows).
    bool currentInputReadOnce = false;
    std::shared_ptr<void> extra;
    MediaParams* params = nullptr;      // owned by the run
    AbortTester* abortTester = nullptr;  // never null during a run
    double inverseScale = 0.0;
    bool alphaFlag = false;
    int kind = 0;
    int requestValue = 0;
    int blockIndex = 0;
    int blockCount = 0;
    bool extraFlag = false;
    int taskCount = 0;
    // Memory for the images the stages make (StageImagePool::MakeImage);
    // set by the run, empty in a record that the run has not filled.
    std::shared_ptr<StageImagePool> imagePool;
};
