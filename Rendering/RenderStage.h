#pragma once

#include "ActiveItemRenderCacheInterface.h"
#include "BFResult.h"
#include "IntRect.h"
#include "RenderStageTask.h"
#include "Vector2.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class BFImageBuffer;
class MediaParams;
class ProgressUpdateSink;
class RenderParameters;
class RenderPipeline;

// One step of a pipeline: turns the current input image of a block into the
// block's output, by dividing the work into tasks. A cacheable stage can take
// its result from the active item's render cache when the cache holds one for
// the same area and the same values of its parameter keys.
class RenderStage
{
public:
    RenderStage(RenderPipeline* pipeline_, const QString& name_);
    virtual ~RenderStage();

    virtual std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                          RenderParameters* parameters) = 0;
    // Asked from the last stage to the first: the input area this stage needs
    // for outputArea, and, when its input has another size than its output,
    // that size in inputImageSize.
    virtual void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                                   const RenderParameters& parameters, Vector2<int>& inputImageSize,
                                   IntRect& inputArea);
    virtual double RelativeCost(const RenderParameters& parameters);
    virtual bool LoadFromCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                               const IntRect& area, std::shared_ptr<ActiveImageCacheEntry>& entry);
    virtual void StoreInCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                              std::shared_ptr<BFImageBuffer> result);
    // Reads the parameters' currentInput, writes their currentOutput.
    virtual BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                             ActiveItemRenderCacheInterface& cache);

    // name followed by the layer in decimal: "BasicPanel2".
    QString cacheName() const;

    // Runs the tasks, several of them in parallel on the global pool with the
    // calling thread taking part, and folds their outcomes: -108 over -1 over
    // 1 over 0. Throws RenderAbortException before any task runs when an
    // abort is pending.
    static BFResult ProcessTasks(std::shared_ptr<ProgressUpdateSink> progress, ActiveItemRenderCacheInterface cache,
                                 std::vector<std::shared_ptr<RenderStageTask>>& tasks);

    RenderPipeline* pipeline = nullptr;  // not owned
    int layer = 0;
    QList<int> parameterKeys;
    QString name;
    bool cacheable = false;
    int index = 0;
    QMap<QString, QVariant> diagnostics;
    // Set by stages that write into their current input: the run then hands
    // them a private copy when that input is a cached result, which must
    // never change.
    bool writesInputInPlace = false;
};

using RenderStagePtr = std::shared_ptr<RenderStage>;

// True when every key's value in the layer equals the stored value at its
// position; false when values are missing. No keys: true.
bool ParameterValuesMatch(const MediaParams* params, int layer, const QList<int>& keys,
                          const QList<QVariant>& storedValues);
// The keys' values in the layer, in key order (values is cleared first).
void CollectParameterValues(const MediaParams* params, int layer, const QList<int>& keys, QList<QVariant>& values);
