#pragma once

#include "IntRect.h"

#include <QString>

#include <memory>

class PipelineRunRequest;
class RenderPipeline;
class RenderStage;

// Runs the pipeline over the request block by block and returns its status:
// 0 success, 1 aborted, -108 out of memory, -1 failure (or a stage's
// non-zero result). The destination, when given, receives the rendered area.
// With request.releaseSource, in the last block of a run without a Transform
// stage: the stage that reads a source nothing else holds may give its rows
// back as it goes, and once a stage has made an image of its own the run lets
// go of the source (request.source is reset and the stages see a description
// of it without pixels), so that it is freed before the later stages run.
int RunPipelineInBlocks(PipelineRunRequest& request, std::shared_ptr<RenderPipeline>& pipeline);

// One timing line of a stage run, through LogToConsole.
void LogStageRun(int stageIndex, const std::shared_ptr<RenderStage>& stage, bool cacheHit, bool cacheHitKnown,
                 int blockIndex, const IntRect& block, int milliseconds, bool skipped);

// The text of that line.
QString StageRunLogLine(int stageIndex, const RenderStage& stage, bool cacheHit, bool cacheHitKnown, int blockIndex,
                        const IntRect& block, int milliseconds, bool skipped);
