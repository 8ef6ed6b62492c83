/*
 * Holds the inputs of one watermark run and builds its single stage, which reads them back through
 * its pipeline pointer.
 */
#include "WatermarkPipeline.h"

#include "WatermarkStage.h"

WatermarkPipeline::WatermarkPipeline(const QList<WatermarkItemSettings>& items_, const QMap<int, QVariant>* metadata_,
                                     std::shared_ptr<ProgressAbortDelegate> abort_, bool interactive_)
    : items(items_), metadata(metadata_), abort(std::move(abort_)), interactive(interactive_)
{
}

WatermarkPipeline::~WatermarkPipeline()
{
    ReleaseStages();
}

void WatermarkPipeline::BuildStages(const MediaParams&, int)
{
    // Stages of an earlier build are released first, so that building again does not add a second
    // watermark stage.
    ReleaseStages();
    stages.push_back(std::make_shared<WatermarkStage>(this));
    NumberStages();
}
