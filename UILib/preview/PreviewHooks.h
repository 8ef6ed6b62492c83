#pragma once

#include <QPixmap>

#include <functional>

class ImageMediaItem;

// What the preview asks of the main window and the in-preview tools. The
// window installs the answers; until it does the preview behaves as when no
// tool is open: not fitted by the window, no alignment grid, no crop tool,
// no status icon; the crop tool's actions do nothing.
class PreviewHooks
{
public:
    static bool isFit();
    static bool alignmentGridShown();
    // The crop-and-rotate tool exists and has been started.
    static bool cropToolActive();
    // Any tool that draws over the preview is open (crop, brush, spot fix,
    // transform); without the window's answer, the crop tool alone.
    static bool inPreviewToolActive();
    static QPixmap statusIcon(const ImageMediaItem& item);
    // The window goes back to the thumbnail grid.
    static void showGrid();
    // The active crop tool starts again on the image the preview now shows.
    static void restartCropTool();
    // The active crop tool applies what it has and lets the preview go.
    static void finishCropTool();

    static void setIsFit(std::function<bool()> answer);
    static void setAlignmentGridShown(std::function<bool()> answer);
    static void setCropToolActive(std::function<bool()> answer);
    static void setInPreviewToolActive(std::function<bool()> answer);
    static void setShowGrid(std::function<void()> action);
    static void setStatusIcon(std::function<QPixmap(const ImageMediaItem&)> answer);
    static void setRestartCropTool(std::function<void()> action);
    static void setFinishCropTool(std::function<void()> action);
    // Back to the answers of a window without tools.
    static void reset();
};
