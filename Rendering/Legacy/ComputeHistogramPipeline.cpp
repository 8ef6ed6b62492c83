/*
 * Sets up the conversion, blur and counting stages in that order, so that the counts come from
 * softened ProPhoto samples. Earlier stages are released first, or a rebuild would append a second
 * set.
 */
#include "ComputeHistogramPipeline.h"

#include "BlurStage.h"
#include "ComputeHistogramStage.h"
#include "ConvertToProPhotoStage.h"

void ComputeHistogramPipeline::BuildStages(const MediaParams&, int)
{
    ReleaseStages();
    stages.push_back(std::make_shared<ConvertToProPhotoStage>(this));
    stages.push_back(std::make_shared<BlurStage>(this));
    stages.push_back(std::make_shared<ComputeHistogramStage>(this));
}

void ComputeHistogramPipeline::InputAreaForOutputArea(const IntRect&, const IntRect&, const MediaParams&,
                                                      IntRect& inputArea, double)
{
    inputArea.MakeEmpty();
}
