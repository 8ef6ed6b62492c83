/*
 * Finishes one strip: changes the gray left by BlackAndWhiteFirstPixelTask in the stage's gray
 * image, then writes the colour strip from it. That gray must be complete for the strip before Run
 * starts.
 */
#include "BlackAndWhiteLastPixelTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "EditValue.h"
#include "FilmSimulatorFrameBuffers.h"
#include "FilmToneFunctions.h"
#include "FourCharCode.h"
#include "LumivaneRenderStage.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "ToneGrayToColor.h"

BlackAndWhiteLastPixelTask::~BlackAndWhiteLastPixelTask() = default;

void BlackAndWhiteLastPixelTask::Run()
{
    LumivaneRenderStage const& film = filmStageOf(*this);
    RenderParameters& parameters = *renderParameters;
    MediaParams const& params = *parameters.params;
    parameters.abortTester->ThrowIfAbortRequested();
    BFImageBuffer gray(*film.grayImage, tile->area);
    film.compositeOverlays(false, parameters, progressSink.get(), 0.5, 0.6, gray);
    // Grain goes between the two overlay calls, so what the second call draws stays free of it.
    if (LumivaneRenderStage::IsGrainActive(parameters))
        applyMonochromeGrain(parameters, film.grainSeed(params), gray);
    if (progressSink)
        progressSink->UpdateProgress(0.8);
    film.compositeOverlays(true, parameters, progressSink.get(), 0.8, 0.9, gray);
    if (LumivaneRenderStage::IsSplitToningActive(params))
    {
        // Sliders run from 0 to 100 and are scaled to 0 to 1, so 25 becomes 0.25.
        float const s1 = float(EditValue::readSlider(params, fourCharCode("BW1s"), 0.0, 100.0)) * 0.01f;
        float const s2 = float(EditValue::readSlider(params, fourCharCode("BW2s"), 0.0, 100.0)) * 0.01f;
        toneGrayToColor(parameters, gray, *tile, film.grayWorkingToSRGB, film.sRGBToWorking, s1, s2);
    }
    else
    {
        FilmSimulatorUtils::expandGrayToColor(gray, *tile);
        parameters.abortTester->ThrowIfAbortRequested();
    }
    if (progressSink)
        progressSink->UpdateProgress(1.0);
}
