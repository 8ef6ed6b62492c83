/*
 * Copies one strip from the current input to the current output, reporting progress before and
 * after.
 */
#include "CopyImageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <stdexcept>

void CopyImageTask::Run()
{
    RenderParameters& P = *renderParameters;
    // Progress goes straight to the root sink, so this task's range is mapped by hand: a range of
    // 0.2 to 0.6 first reports 0.24, then 0.6.
    ProgressUpdateSink* root = progressSink ? progressSink->RootSink() : nullptr;
    double const p0 = progressSink ? progressSink->MapProgress(0.0) : 0.0;
    double const p1 = progressSink ? progressSink->MapProgress(1.0) : 0.0;
    if (root)
        root->UpdateProgress(p0 + 0.1 * (p1 - p0));
    P.abortTester->ThrowIfAbortRequested();
    if (!P.currentInput || !P.currentOutput || !tile)
        throw std::invalid_argument("CopyImageTask: no image to copy");
    P.currentOutput->CopyFrom(tile->area, *P.currentInput);
    P.abortTester->ThrowIfAbortRequested();
    if (root)
        root->UpdateProgress(p1);
}
