#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QSize>

#include <memory>
#include <vector>

#include "BFResult.h"
#include "Image.h"
#include "IntRect.h"
#include "FilterParameters.h"
#include "PreviewErrorException.h"
#include "PreviewRenderAbortTester.h"
#include "RenderContext.h"
#include "RenderStage.h"
#include "RenderStageTask.h"
#include "SingleChannelImage.h"

namespace amplon {

class IHostAdapter;

// The displayed size of the whole enlarged image at a zoom, each side at
// least 4.
QSize scaledOutputSize(double zoom);
// The reduce step of a stage's tasks: an abort (1) turns success into 1, a
// failure (-1) turns success or abort into -1, out of memory (-108) always
// wins.
void combineTaskResults(BFResult& total, BFResult const& one);
// The part of the render a pass asks the filter for: the selection at the
// view's zoom, divided by 3 while the zoom is below 2 each way; the
// selection itself for a tile at full resolution.
IntRect requestedOutputArea(IntRect const& selection, Vector2<int> const& view, Vector2<int> const& output,
                            double reduction);
// Makes image cover area: none for an empty area, the same pixels moved to
// the area's origin when the size is unchanged, else a new image.
void ensureImageArea(std::shared_ptr<Image<unsigned char>>& image, PixelOrganization const& layout,
                     IntRect const& area);

// Writes grey's sample into each colour channel of colour, and its alpha
// where colour has alpha, over the area the two share.
void expandGrayToRgb(Image<unsigned char>& colour, Image<unsigned char> const& grey);

// One pass of the progressive preview: reads the current host image at a
// reduced size, runs the enlargement pipeline's stages over the visible
// part of the enlarged image, one stage after another, each stage's tasks
// as one map-reduce on the global thread pool, and turns the composed
// result (or the unprocessed source) into pixmaps. The pass's last step
// composes the result and makes its display image (scaled, corrected,
// in the pixmap's layout) on the pool too, so a paint only blits it. The
// rest runs on the GUI thread; the watcher's finished() drives each step.
class PreviewTile : public QObject
{
    Q_OBJECT

public:
    // interpolation: the display scaling method (1 linear, 2 cubic);
    // reduction: 3 for the third-resolution tile, 1 for the full one.
    PreviewTile(int interpolation, double reduction);
    ~PreviewTile() override;

    // imageSize: the whole enlarged image as displayed; visible: the
    // visible part in output pixels; area: the visible part in displayed
    // pixels. Stops a pass still running.
    void setView(QSize const& imageSize, double zoom, QRectF const& visible, QRectF const& area);
    // Reads the source when it is dirty; true when it was. Throws when the
    // host cannot be read (the source stays dirty). A host that gives a
    // scaling source has the source reduced on the pool: until then the
    // source stays dirty (sourcePending()), and its end refreshes the tile
    // again, says sourcePixmapReady() and starts a pass asked for meanwhile.
    bool refreshSource();
    bool sourcePending() const;
    // Starts a pass; false (and the running one stopped) while one runs.
    // With the source pending the pass starts once it is there.
    bool startProcessing();
    // Stops a running pass; true when none was running.
    bool abort();
    bool isBusy() const;
    double progress() const;
    // The unprocessed source as shown: a step on the pool scales and
    // corrects it for the current view, and until it ends this is the last
    // one made (for an earlier view, see sourcePixmapArea), or null.
    QPixmap* sourcePixmap(QPoint const& position);
    bool sourcePixmapCurrent() const { return !sourcePix.isNull() && sourcePixGeneration == generation; }
    // Where the source pixmap sits in the displayed image of its own view.
    QRect sourcePixmapArea() const { return sourcePixArea; }
    // Null until a pass of the current view has composed its result.
    QPixmap* renderedPixmap(QPoint const& position);
    bool coversView() const;
    // Where the last pixmap sits in the displayed image.
    QRect pixmapArea() const;
    // The next refresh reads the host again, and the masks of the last
    // image or selection are dropped.
    void invalidateSource();
    bool sourceDirty() const { return sourceIsDirty; }
    bool resultValid() const { return !resultInvalid; }
    void invalidateResult() { resultInvalid = true; }

    IntRect renderArea() const { return renderRect; }
    IntRect sourceArea() const { return sourceRect; }
    IntRect neededArea() const { return neededRect; }
    std::shared_ptr<Image<unsigned char>> result() const { return composed; }

signals:
    void processDone();
    void renderingError(amplon::PreviewErrorException e);
    // The pass could not finish with its source or view: run again.
    void forcePipelineRerun();
    // A pass ended, finished, stopped or failed: the tile is free again.
    void passEnded();
    // The source pixmap of the current view is there.
    void sourcePixmapReady();

private slots:
    void advanceStage();
    void OnFutureCanceled();
    void finishSourceDisplay();
    void finishSourceRead();
    // The host's pixels asked for came, or did not.
    void hostPixelsCame(int id);
    void hostPixelsRefused(int id);

private:
    int effectiveReduction() const;
    void computeAreas();
    // Asks the host for the current image's pixels, listening for them
    // first; false when it cannot hand them over.
    bool awaitHostPixels(IHostAdapter& adapter);
    void stopRunning();
    // Ends the chain: the pass's masks and tasks go.
    void endPass();
    void reportOnce(int code);
    void advance();
    struct DisplayWork;
    // The last step of a pass: composing and the display image on the
    // pool; its end on the GUI thread takes the pixmap over.
    void startDisplay();
    void finishDisplay(DisplayWork& work);
    struct SourceRead;
    // The source of this view reduced from the host's scaling source.
    void startSourceRead(std::shared_ptr<Image<unsigned char> const> const& from, PixelOrganization const& layout);
    // The read of the wanted source, finished: taken into the tile.
    bool takeSourceRead(PixelOrganization const& layout);
    // The part of a refresh that reads nothing: what the view shows.
    void takeViewAreas();
    struct SourceDisplayWork;
    // The source pixmap of the current view, made on the pool.
    void startSourceDisplay();
    // The displayed part of the image, in view pixels.
    IntRect shownPart() const;
    void makePixmap(std::shared_ptr<Image<unsigned char>> const& image, IntRect const& shownArea, QPixmap& target,
                    QPoint const& position);

    std::shared_ptr<Image<unsigned char>> composed;
    QPixmap renderedPix;
    QPixmap sourcePix;
    int sourcePixGeneration = 0;
    // The view whose source pixmap a step was last started for.
    int sourceStepGeneration = 0;
    QRect sourcePixArea;
    std::shared_ptr<SourceDisplayWork> sourceDisplay;
    QFutureWatcher<void> sourceWatcher;
    // The last source read started on the pool, done or not.
    std::shared_ptr<SourceRead> sourceRead;
    QFutureWatcher<void> readWatcher;
    // Counts the images (invalidateSource): a read of an earlier one is
    // never taken.
    int imageToken = 0;
    // A pass was asked for while the source was pending.
    bool passWanted = false;
    // The image (imageToken) whose pixels the host is handing over, and the
    // one whose pixels it did not hand over (-1 none).
    int awaitedToken = -1, refusedToken = -1;
    double reduction;
    int interpolation;
    IntRect renderRect, viewRect, sourceRect;
    std::shared_ptr<DisplayWork> display;
    bool composing = false;
    // Where the last paint put the image on the screen: the display
    // correction of the next pass is the one for there.
    QPoint displayPosition;
    // Shared with the display step, which may end after the tile.
    std::shared_ptr<PreviewRenderAbortTester> const abortTester = std::make_shared<PreviewRenderAbortTester>();
    QFutureWatcher<BFResult> watcher;
    std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> tasks;
    size_t currentStage = 0;
    std::vector<std::shared_ptr<RenderStage<unsigned char>>> stages;
    RenderContext<unsigned char> context;
    FilterParameters parameterCopy;
    std::shared_ptr<Image<unsigned char>> stageInput, stageOutput;
    IntRect requestedArea, shownRect;
    bool stageRunning = false;
    std::shared_ptr<SingleChannelImage<unsigned char>> fullMask, scaledMask;
    // The masks the running pass's tasks point at: kept until it ends, even
    // when the tile drops its own for the next image.
    std::shared_ptr<SingleChannelImage<unsigned char>> passFullMask, passScaledMask;
    double totalCost = 0, doneCost = 0, stageCost = 0;
    QRectF displayedRect, visibleRect, areaRect;
    QSize imageSize;
    double zoom = 1.0;
    bool sourceIsDirty = false, resultInvalid = false, busy = false, errorReported = false,
         sourceInvalidated = false, passCanceled = false;
    bool passEndedUnsaid = false;
    std::shared_ptr<Image<unsigned char>> source;
    IntRect neededRect;
    int generation = 1, startedGeneration = 0;
};

} // namespace amplon
