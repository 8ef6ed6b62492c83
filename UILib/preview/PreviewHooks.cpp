/*
 * Keeps one process-wide set of callbacks through which the preview questions and commands its
 * window. A query calls the installed callback or falls back to a default, and an action without a
 * callback does nothing. The crop tool's answer is also handed to ThumbnailModel, so installing
 * and resetting it must update both places.
 */
#include "PreviewHooks.h"

#include "ImageMediaItem.h"
#include "ThumbnailModel.h"

namespace {

struct Answers {
    std::function<bool()> isFit;
    std::function<bool()> alignmentGridShown;
    std::function<bool()> cropToolActive;
    std::function<bool()> inPreviewToolActive;
    std::function<void()> showGrid;
    std::function<QPixmap(const ImageMediaItem&)> statusIcon;
    std::function<void()> restartCropTool;
    std::function<void()> finishCropTool;
};

Answers& answers()
{
    // Created on the first call, so hooks can be installed even while other files' static objects
    // are being built.
    static Answers installed;
    return installed;
}

}  // namespace

bool PreviewHooks::isFit()
{
    // Calling an empty std::function throws std::bad_function_call, hence the test before the call
    // here and in the functions below.
    return answers().isFit ? answers().isFit() : false;
}

bool PreviewHooks::alignmentGridShown()
{
    return answers().alignmentGridShown ? answers().alignmentGridShown() : false;
}

bool PreviewHooks::cropToolActive()
{
    return answers().cropToolActive ? answers().cropToolActive() : false;
}

bool PreviewHooks::inPreviewToolActive()
{
    return answers().inPreviewToolActive ? answers().inPreviewToolActive() : cropToolActive();
}

void PreviewHooks::showGrid()
{
    if (answers().showGrid)
        answers().showGrid();
}

QPixmap PreviewHooks::statusIcon(const ImageMediaItem& item)
{
    // Without a window's own answer, the badge the thumbnails show.
    return answers().statusIcon ? answers().statusIcon(item) : item.validityBadge();
}

void PreviewHooks::restartCropTool()
{
    if (answers().restartCropTool)
        answers().restartCropTool();
}

void PreviewHooks::finishCropTool()
{
    if (answers().finishCropTool)
        answers().finishCropTool();
}

void PreviewHooks::setIsFit(std::function<bool()> answer) { answers().isFit = std::move(answer); }
void PreviewHooks::setAlignmentGridShown(std::function<bool()> answer)
{
    answers().alignmentGridShown = std::move(answer);
}
void PreviewHooks::setCropToolActive(std::function<bool()> answer)
{
    // While the tool has the image, its thumbnails keep their orientation.
    ThumbnailModel::setTurnsRefused(answer);
    // The move comes second because it leaves answer in an unspecified state; setTurnsRefused()
    // has to be given its value before that.
    answers().cropToolActive = std::move(answer);
}
void PreviewHooks::setInPreviewToolActive(std::function<bool()> answer)
{
    answers().inPreviewToolActive = std::move(answer);
}
void PreviewHooks::setShowGrid(std::function<void()> action)
{
    answers().showGrid = std::move(action);
}
void PreviewHooks::setStatusIcon(std::function<QPixmap(const ImageMediaItem&)> answer)
{
    answers().statusIcon = std::move(answer);
}
void PreviewHooks::setRestartCropTool(std::function<void()> action)
{
    answers().restartCropTool = std::move(action);
}
void PreviewHooks::setFinishCropTool(std::function<void()> action)
{
    answers().finishCropTool = std::move(action);
}
void PreviewHooks::reset()
{
    answers() = Answers();
    // Clearing the struct does not reach the predicate handed to ThumbnailModel, so that one is
    // withdrawn separately.
    ThumbnailModel::setTurnsRefused(nullptr);
}
