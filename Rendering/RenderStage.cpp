/*
 * Runs one pipeline stage: Process has the stage divide its work into tasks, and ProcessTasks runs
 * them, directly when there is just one and through the pool otherwise, and answers with a single
 * BFResult. LoadFromCache and StoreInCache keep finished results together with the parameter
 * values they were made from. The pipeline's resultStored flag links the two, since a store turns
 * off loading for as long as the flag stays set.
 */
#include "RenderStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "MediaParams.h"
#include "PoolTaskRunner.h"
#include "ProgressUpdateSink.h"
#include "RenderAbortException.h"
#include "RenderParameters.h"
#include "RenderPipeline.h"

#include <new>

namespace {

// Turns whatever a task throws into a result code, because outcomes are combined as values. An
// abort keeps a code of its own so that the reduction can rank it below a real failure.
BFResult RunTaskCatching(RenderStageTask& task)
{
    try
    {
        task.Run();
        return BFResult(BFResult::kSuccess);
    }
    catch (RenderAbortException const&)
    {
        return BFResult(BFResult::kAborted);
    }
    catch (std::bad_alloc const&)
    {
        return BFResult(BFResult::kOutOfMemory);
    }
    catch (...)
    {
        return BFResult(BFResult::kFailure);
    }
}

// Map and reduce steps of the task map-reduce.
BFResult ProcessTask(const std::shared_ptr<RenderStageTask>& task)
{
    // This extra reference keeps the task alive until Run returns, even if the caller's pointer is
    // reset meanwhile.
    std::shared_ptr<RenderStageTask> const held = task;
    return RunTaskCatching(*held);
}

// Keeps the gravest outcome, rising from success through aborted and failure to out of memory. The
// order in which results arrive does not change the code: aborted then failure gives failure, and
// so does failure then aborted.
void ReduceTaskResults(BFResult& accumulated, const BFResult& value)
{
    switch (value.code)
    {
    case BFResult::kOutOfMemory:
        accumulated = value;
        break;
    case BFResult::kFailure:
        if (accumulated.code == BFResult::kSuccess || accumulated.code == BFResult::kAborted)
            accumulated = value;
        break;
    case BFResult::kAborted:
        if (accumulated.code == BFResult::kSuccess)
            accumulated = value;
        break;
    default:
        break;
    }
}

}  // namespace

RenderStage::RenderStage(RenderPipeline* pipeline_, const QString& name_) : pipeline(pipeline_), name(name_) {}

RenderStage::~RenderStage() = default;

void RenderStage::RequiredInputArea(const IntRect& outputArea, const IntRect&, const RenderParameters&,
                                    Vector2<int>&, IntRect& inputArea)
{
    inputArea = outputArea;
}

double RenderStage::RelativeCost(const RenderParameters&)
{
    return 1.0;
}

bool RenderStage::LoadFromCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                                const IntRect& area, std::shared_ptr<ActiveImageCacheEntry>& entry)
{
    entry.reset();
    // Once a stage of this run stored a new result, every later result may
    // depend on it, so nothing later may come from the cache.
    if (pipeline && pipeline->resultStored)
        return false;
    // The lookup takes no parameter values, so a found entry may belong to other settings. They
    // are compared below, and entry stays null unless they match.
    std::shared_ptr<ActiveImageCacheEntry> found =
        cache.LoadStageResult(parameters.inputArea, area, index, cacheName(), -1);
    if (!found)
        return false;
    if (!ParameterValuesMatch(parameters.params, layer, parameterKeys, found->parameterValues.toList()))
        return false;
    entry = found;
    return true;
}

void RenderStage::StoreInCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                               std::shared_ptr<BFImageBuffer> result)
{
    // Gathered with the same layer and keys, in the same order, as LoadFromCache compares, since
    // values are matched by position.
    QList<QVariant> values;
    CollectParameterValues(parameters.params, layer, parameterKeys, values);
    auto entry = std::make_shared<ActiveImageCacheEntry>(std::move(result), QVariant(values));
    cache.StoreStageResult(entry, parameters.inputArea, index, cacheName(), -1);
    if (pipeline)
        pipeline->resultStored = true;
}

BFResult RenderStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                              ActiveItemRenderCacheInterface& cache)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks = DivideIntoTasks(parameters.taskCount, &parameters);
    return ProcessTasks(std::move(progress), cache, tasks);
}

QString RenderStage::cacheName() const
{
    // The layer number keeps equally named stages of different layers apart: the name Tone on
    // layer 2 gives Tone2.
    return name + QString::number(layer);
}

BFResult RenderStage::ProcessTasks(std::shared_ptr<ProgressUpdateSink> progress, ActiveItemRenderCacheInterface,
                                   std::vector<std::shared_ptr<RenderStageTask>>& tasks)
{
    for (auto const& task : tasks)
        task->SetProgressSink(progress);

    // A pending abort leaves before any task runs, as RenderAbortException.
    if (!tasks.empty())
    {
        RenderParameters* const parameters = tasks.front()->renderParameters;
        // An abort seen here leaves as an exception, while one thrown inside a task comes back as
        // kAborted, so callers have to handle both.
        if (parameters && parameters->abortTester)
            parameters->abortTester->ThrowIfAbortRequested();
    }

    if (tasks.size() == 1)
        return RunTaskCatching(*tasks.front());

    // Several tasks (or none): a blocking map-reduce on the global pool.
    return PoolTaskRunner::Run(tasks, ProcessTask, ReduceTaskResults);
}

bool ParameterValuesMatch(const MediaParams* params, int layer, const QList<int>& keys,
                          const QList<QVariant>& storedValues)
{
    bool match = true;
    // Too few stored values are a mismatch, while surplus ones are ignored: two keys against three
    // stored values compare the first two. An empty key list matches anything.
    for (int i = 0; i < keys.size(); ++i)
    {
        if (i >= storedValues.size())
            return false;
        // Without parameters the current value is an invalid QVariant, just as
        // CollectParameterValues records it, so results stored and checked without parameters
        // still match.
        QVariant const current = params ? params->value(keys.at(i), layer) : QVariant();
        match = match && (storedValues.at(i) == current);
    }
    return match;
}

void CollectParameterValues(const MediaParams* params, int layer, const QList<int>& keys, QList<QVariant>& values)
{
    values.clear();
    // Appends one value per key even without parameters, so that entry i belongs to key i.
    for (int key : keys)
        values.append(params ? params->value(key, layer) : QVariant());
}
