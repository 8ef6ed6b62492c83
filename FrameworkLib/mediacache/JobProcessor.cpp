/*
 * Runs cache jobs one at a time: setEntry hands a job over and marks the processor busy, process
 * takes it, emits complete with the result and then marks it idle. In between, runJob prepares a
 * private copy of the edit, works out the geometry, and takes a raster from the rendered lane or
 * loads and renders the source. Depending on the request kind, that raster becomes a histogram, a
 * set of layers, an analysis or a finished picture. Failures are recorded as text under
 * ErrorResult in the entry's results, beside a result that is then usually empty.
 */
#include "JobProcessor.h"

#include "LinkedMasks.h"
#include "LayerMaskImageResult.h"

#include "ApplyWatermarks.h"
#include "ColorManager.h"

#include "ActiveItemRenderCacheInterface.h"
#include "AnalysisRaster.h"
#include "AutoAnalysis.h"
#include "CaptureInfo.h"
#include "LogToConsole.h"
#include "BFImageBufferMetaType.h"
#include "BFResult.h"
#include "DngTemperature.h"
#include "DummyAbortTester.h"
#include "FourCharCode.h"
#include "HistogramData.h"
#include "HostSelectionMask.h"
#include "MediaItemPropertyID.h"
#include "MediaCache.h"
#include "MediaCacheActiveItems.h"
#include "MediaCacheMetaTypes.h"
#include "MediaParams.h"
#include "NoiseReductionParameters.h"
#include "ParallelTeam.h"
#include "ParameterRegistry.h"
#include "PipelineRunHelpers.h"
#include "RasterSpaceExhausted.h"
#include "RenderAllLayersResult.h"
#include "RunCameraDenoise.h"
#include "RunComputeHistogramPipeline.h"
#include "RunCreativePipeline.h"
#include "RunOutputSharpenPipeline.h"
#include "SourceLensCorrection.h"
#include "StrokeList.h"
#include "TempTintUtils.h"
#include "TransformParameters.h"
#include "Transformer.h"
#include "VudivoderPluginImageIO2.h"

#include <QElapsedTimer>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <cmath>
#include <new>

namespace {

// Values under these keys do not by themselves make an edit count as changing pixels. A key added
// here lets renderEdit pass the source through unrendered when nothing else asks for a render.
const QSet<int>& nonEditKeys()
{
    static const QSet<int> keys = {fourCharCode("SEca"), fourCharCode("SEde"), fourCharCode("SEna"),
                                   fourCharCode("SElc"), fourCharCode("SEls"), fourCharCode("SEld"),
                                   fourCharCode("SEus"), fourCharCode("CrRt"), fourCharCode("CrAr"),
                                   fourCharCode("CRtE"), fourCharCode("CUla"), fourCharCode("NLnl")};
    return keys;
}

bool changesPixels(const QHash<int, QVariant>& values)
{
    // A shortcut that needs no lookup: the keys of a hash are distinct, so 13 values cannot all be
    // among the 12 keys of the set.
    if (values.size() > nonEditKeys().size())
        return true;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (!nonEditKeys().contains(it.key()))
            return true;
    return false;
}

// A fresh preview display part: no display mode, the output sharpening kept.
void resetPreviewDisplay(MediaParams& edit)
{
    DisplayParams fresh;
    fresh.setOutputSharpening(edit.displayParams().outputSharpening());
    // Watermarks belong to the output, not to the preview's display.
    fresh.setWatermarkItems(edit.displayParams().watermarkItems());
    edit.displayParams() = fresh;
}

// The offset carries the raster's position within its frame, which the image's own pixels do not
// tell. A null image is returned as it is, without reading the raster's area.
QImage toDisplayImage(const BFImageBufferPtr& raster, double devicePixelRatio)
{
    QImage image = RenderAllLayersResult::displayImage(raster, devicePixelRatio);
    if (!image.isNull())
        image.setOffset(QPoint(raster->area.left, raster->area.top));
    return image;
}

// The item's uncropped size as it is shown (orientations 5 to 8 turn it).
QSize shownSize(const ImageMediaItem& item)
{
    // The stored size is that of the unturned image. With orientation 6, for example, 6000x4000 is
    // shown as 4000x6000.
    const QSize size = item.imageSize();
    return item.orientation() >= 5 && item.orientation() <= 8 ? size.transposed() : size;
}

// The results hold one text under this key, so a later failure replaces an earlier one. Callers
// with a general message therefore check first whether a more exact cause is there.
void recordFailure(MediaCacheJobEntry& entry, const QString& why)
{
    entry.results.insert(MediaCacheJobEntry::ErrorResult, why);
}

}  // namespace

JobProcessor::JobProcessor(MediaCache* cache) : m_cache(cache) {}

// The busy flag is set together with the entry, before the job runs, so that waitUntilIdle also
// waits for a job that is handed over but not started.
void JobProcessor::setEntry(const MediaCacheJobEntry& entry)
{
    QMutexLocker locker(&m_busyMutex);
    m_entry = entry;
    m_busy = true;
}

bool JobProcessor::isBusy() const
{
    QMutexLocker locker(&m_busyMutex);
    return m_busy;
}

// Waits in two steps: first for the busy flag, which falls after complete has been emitted, then
// for the thread pool to let go of the object. Deleting or reusing the processor after the first
// step alone could still meet the end of its run.
void JobProcessor::waitUntilIdle()
{
    {
        QMutexLocker locker(&m_busyMutex);
        while (m_busy)
            m_idle.wait(&m_busyMutex);
    }
    // The pool marks the run over just after process() returns.
    while (isRunning())
        QThread::yieldCurrentThread();
}

void JobProcessor::setIdle()
{
    QMutexLocker locker(&m_busyMutex);
    m_busy = false;
    m_idle.wakeAll();
}

// A display mode other than 0 counts as a change even with no values set. After that the global
// values and each layer are tested, and one key outside the set is enough.
bool JobProcessor::editChangesPixels(const MediaParams& edit)
{
    if (edit.displayParams().displayMode() != 0)
        return true;
    if (changesPixels(edit.global().values))
        return true;
    for (const MediaParams::Layer& layer : edit.layers())
        if (changesPixels(layer.values))
            return true;
    return false;
}

// Looks for the layer with the CrTx value and, if it is visible and its transform is preview-only,
// converts the strokes of the layers above it. The transform's own layer and those below keep
// their strokes unchanged.
void JobProcessor::projectStrokesAbovePreviewTransform(MediaParams& edit, const ImageMediaItem& item)
{
    const int transformKey = fourCharCode("CrTx");
    const int strokesKey = fourCharCode("BRst");
    const int m = edit.findLayerWithKey(transformKey);
    if (m < 0 || m + 1 >= edit.layerCount())
        return;
    const QVariant visible = edit.value(fourCharCode("LyVi"), m);
    if (!(visible.isValid() && visible.toBool()))
        return;
    TransformParameters parameters;
    if (!parameters.fromJsonString(edit.value(transformKey, m).toString()) || !parameters.isPreviewOnly())
        return;
    for (int i = m + 1; i < edit.layerCount(); ++i) {
        // Strokes may sit in the layer or in the global values. The converted strokes are written
        // to the layer itself, so the global ones stay unconverted for the layers that still need
        // them.
        if (!edit.layer(i).values.contains(strokesKey) && !edit.global().values.contains(strokesKey))
            continue;
        StrokeList strokes = StrokeList::fromVariant(edit.value(strokesKey, i));
        if (strokes.isEmpty())
            continue;
        strokes.applyPreviewTransform(parameters, item.orientation(), shownSize(item));
        edit.setValue(i, strokesKey, QVariant::fromValue(strokes));
    }
}

// Reads the transform, constrains a copy of it and writes that back only if it differs, so an edit
// whose transform already fits stays untouched. Edits without a transform, or with one that is not
// marked as constrained, are left alone.
void JobProcessor::constrainTransform(MediaParams& edit, const ImageMediaItem& item)
{
    const int transformKey = fourCharCode("CrTx");
    const int own = edit.findLayerWithKey(transformKey);
    if (own < 0)
        return;
    TransformParameters read;
    read.fromJsonString(edit.value(transformKey, own).toString());
    if (!read.isConstrained())
        return;
    TransformParameters constrained;
    constrained.copyFrom(read);
    Transformer().constrainParameters(constrained, item.orientation(), shownSize(item));
    if (constrained != read)
        edit.setValue(own, transformKey, constrained.toJsonString());
}

void JobProcessor::stripEditKeepingCrop(MediaParams& edit)
{
    const int transformKey = fourCharCode("CrTx");
    if (!edit.global().values.contains(transformKey)) {
        for (int index = 0; index < edit.layerCount(); ++index) {
            // The layer is copied, emptied and set back. Emptied layers stay in the list, so the
            // layer holding the transform keeps its index.
            MediaParams::Layer layer = edit.layer(index);
            if (layer.values.contains(transformKey))
                continue;
            layer.values.clear();
            edit.setLayer(index, layer);
        }
    }
    edit.setCurrentLayer(0);
}

// The numbers are the keys under which ApplyWatermarks gets the texts, so they must keep their
// meaning. Values the item does not have, such as an ISO of 0, become empty strings instead of a
// misleading zero.
QMap<int, QVariant> JobProcessor::watermarkMetadata(const ImageMediaItem& item, const MediaCacheRequest& request)
{
    const ImageMediaItemMetadata& data = item.metadata();
    QMap<int, QVariant> map;
    map.insert(0, data.copyright);
    map.insert(1, data.contactName);
    map.insert(2, data.contactEmail);
    map.insert(3, data.contactAddress);
    map.insert(4, data.title);
    map.insert(5, data.description);
    map.insert(6, item.fileName());
    map.insert(7, data.name);
    map.insert(8, data.effectiveCaptureTime());
    QString exposure = data.exposureTime;
    // Turns "1/250 s" into "1/250 sec" by adding to the ending that is already there.
    if (exposure.endsWith(QLatin1String(" s")))
        exposure += QLatin1String("ec");
    map.insert(9, exposure);
    const double fNumber = data.fNumber;
    map.insert(10, fNumber > 1e-7 ? QString::fromUtf8("\u0192") + QStringLiteral(" / %1").arg(fNumber, 0, 'g', -1)
                                  : QString());
    map.insert(11, data.iso > 0 ? QStringLiteral("ISO %1").arg(data.iso) : QString());
    const double focal = data.focalLength;
    QString focalText;
    if (focal > 1e-7) {
        focalText = QString::number(focal, 'f', 5);
        // Removes trailing zeros, and the decimal point if nothing is left behind it: "50.00000"
        // becomes "50" and "24.50000" becomes "24.5".
        focalText.remove(QRegularExpression(QStringLiteral("\\.?0+$")));
        focalText += QLatin1String(" mm");
    }
    map.insert(12, focalText);
    map.insert(13, data.cameraMake);
    map.insert(14, data.cameraModel);
    map.insert(15, data.cameraSerial);
    map.insert(16, data.lensName);
    // Key 17 is the name of the file being written; without an output path it falls back to the
    // item's own file name under key 6.
    map.insert(17, request.outputPath.isEmpty() ? map.value(6) : QVariant(QFileInfo(request.outputPath).fileName()));
    return map;
}

// Turns the analysis findings into an edit that holds just the values to change. Temperature and
// tint are held back in the loop, since they need each other and the reference white before they
// can become slider values. For files that are not raw, or when one of the two is missing, neither
// is set.
MediaParams JobProcessor::autoAnalysisEdit(const QList<QPair<int, float>>& found, const MediaParams& edit,
                                           const AutoSettings& settings, bool rawFile, double whiteX, double whiteY)
{
    const int temperatureKey = fourCharCode("CFte");
    const int tintKey = fourCharCode("CFti");
    MediaParams result;
    bool haveTemperature = false;
    bool haveTint = false;
    double temperature = 0.0;
    double tint = 0.0;
    for (const QPair<int, float>& pair : found) {
        if (pair.first == temperatureKey) {
            haveTemperature = true;
            temperature = pair.second;
        } else if (pair.first == tintKey) {
            haveTint = true;
            tint = pair.second;
        } else {
            // The attribute decides the stored type: 2 is rounded to a whole number, so 12.6
            // becomes 13, and 6 is stored as a double. Findings with another attribute are left
            // out.
            const int attribute = ParameterRegistry::instance().parameterAttribute(pair.first);
            if (attribute == 2)
                result.setValue(pair.first, int(std::lround(pair.second)));
            else if (attribute == 6)
                result.setValue(pair.first, double(pair.second));
        }
    }
    if (rawFile && haveTemperature && haveTint) {
        // The estimate's temperature and tint come from the DNG conversion,
        // so the reference must too: the program's own model is offset.
        double referenceTemperature = 0.0;
        double referenceTint = 0.0;
        DngTemperature::xyToTemperatureTint(whiteX, whiteY, referenceTemperature, referenceTint);
        WhiteBalance reference{float(referenceTemperature), float(referenceTint)};
        WhiteBalance target{temperature, tint};
        double temperatureSlider = 0.0;
        double tintSlider = 0.0;
        TempTintUtils::tempTintToSliders(reference, target, temperatureSlider, tintSlider);
        // Half of the computed slider distance is applied, for tint as well: a distance of 20
        // gives 10.
        result.setValue(temperatureKey, temperatureSlider * 0.5);
        result.setValue(tintKey, tintSlider * 0.5);
    }
    if (settings.tone.checked || settings.dynamicContrast.checked) {
        bool isInt = false;
        // A DPve of 1 or 2 is set to 0 when tone or dynamic contrast was requested. Higher values,
        // and ones that do not convert to a whole number, are not touched.
        const int dpve = edit.value(fourCharCode("DPve")).toInt(&isInt);
        if (isInt && dpve != 0 && dpve <= 2)
            result.setValue(fourCharCode("DPve"), 0);
    }
    return result;
}

QVariant JobProcessor::autoAnalysisResult(MediaCacheJobEntry& entry, const BFImageBufferPtr& rendered,
                                          const MediaParams& edit)
{
    DummyAbortTester never;
    AbortTester& abort = entry.abortDelegate ? static_cast<AbortTester&>(*entry.abortDelegate) : never;
    const AnalysisRaster raster = AnalysisRaster::fromRendered(rendered, abort);
    if (!raster.image) {
        recordFailure(entry, QStringLiteral("automatic analysis needs camera colour data or a colour profile"));
        return QVariant();
    }
    CaptureInfo capture;
    capture.readFromMediaItem(*entry.item);
    auto analysis = std::make_unique<AutoAnalysis>();
    // The sliders and channel factors must be in place before analyze runs, since it starts from
    // the edit's current values and from the scaling that was applied to the raster.
    analysis->load_Sliders(edit);
    analysis->channelFactors[0] = raster.channelFactors[0];
    analysis->channelFactors[1] = raster.channelFactors[1];
    analysis->overallFactor = raster.overallFactor;
    if (!analysis->analyze(raster.image, capture, entry.request.autoSettings)) {
        recordFailure(entry, QStringLiteral("automatic analysis failed"));
        return QVariant();
    }
    QList<QPair<int, float>> found;
    for (const SliderResult& r : analysis->clampedResults())
        found.append({int(r.key), r.value});
    // The analysed image is balanced (a raw at its shot's white), so its
    // neutral, not the item's own white, is what the estimate is measured from.
    // Only raw file types (1, 2 and 7) take a white point ('exim').
    const bool rawFile = entry.item->supportsProperty(MPR_WhiteXY);
    return QVariant::fromValue(
        autoAnalysisEdit(found, edit, entry.request.autoSettings, rawFile, analysis->whiteX, analysis->whiteY));
}

// Works out three rectangles: image is the uncropped picture, frame is the whole picture at the
// requested scale, and output is the part of that frame to deliver. Later steps place partial
// renders by frame, so output must lie in the same coordinates.
JobProcessor::Geometry JobProcessor::computeJobGeometry(const ImageMediaItem& item, const MediaCacheRequest& request,
                                                        const MediaParams& edit)
{
    Geometry geometry;
    const QSize cropped = item.croppedSize();
    const IntRect base(0, 0, cropped.width(), cropped.height());
    // Edits below version 4 take the cropped size as the full image size as well.
    const QSize uncropped = edit.version() < 4 ? cropped : item.imageSize();
    geometry.image = IntRect(0, 0, uncropped.width(), uncropped.height());
    const bool thumbnail = request.kind == MediaCacheRequest::SettingThumbnail;
    double scale = 1.0;
    if (request.wholeImage || thumbnail) {
        MediaCache::scaleRectToFit(base, request.targetSize, geometry.output, scale, false);
    } else {
        geometry.output = request.targetArea;
        // The requested source area is the whole picture at the wanted zoom, so its width gives
        // the scale: 3000 over a cropped width of 6000 is 0.5. An empty picture falls back to 1
        // and avoids a division by zero.
        scale = base.Width() > 0 ? double(request.sourceArea.Width()) / base.Width() : 1.0;
    }
    if (!request.sourceArea.IsEmpty() && !thumbnail) {
        geometry.frame = request.sourceArea;
    } else {
        geometry.frame = base.ScaledWithRounding(scale);
        // Rounding can leave nothing of a very narrow picture: 6000x10 at a scale of 0.01 gives
        // 60x0, which is widened to 60x1 so that there is still a frame to render.
        if (geometry.frame.right <= geometry.frame.left)
            geometry.frame.right = geometry.frame.left + 1;
        if (geometry.frame.bottom <= geometry.frame.top)
            geometry.frame.bottom = geometry.frame.top + 1;
    }
    // A requested area that reaches beyond the frame is cut back to it, as there are no pixels
    // outside.
    geometry.output.Intersect(geometry.frame);
    return geometry;
}

// A request value of -1 means that the source's own maximum is kept.
int JobProcessor::outputMaxValue(const MediaCacheRequest& request, int sourceMaxValue, bool pluginLaunch)
{
    int value = request.maxChannelValue == -1 ? sourceMaxValue : request.maxChannelValue;
    // The host's 16-bit range only goes back to the host; files get the full range.
    if (value == 32768 && request.kind == MediaCacheRequest::FinalRendering && !pluginLaunch)
        value = 65535;
    return value;
}

void JobProcessor::process()
{
    MediaCacheJobEntry entry;
    {
        QMutexLocker locker(&m_busyMutex);
        // The member is emptied after the copy, so the processor does not keep the item, the edit
        // and the abort delegate alive until the next job arrives.
        entry = m_entry;
        m_entry = MediaCacheJobEntry();
    }
    QVariant result;
    if (entry.request.kind == MediaCacheRequest::MakeSpaceForPreCache) {
        try {
            m_cache->makeSpaceForPreCache(entry.abortDelegate.get());
        } catch (...) {
            // What was made room for stays; the wish list goes on as it is.
        }
    } else {
        // Whatever happens, the job comes back: a failure, never a lost job.
        try {
            result = runJob(entry);
            finishResult(entry, result);
        } catch (const std::bad_alloc&) {
            result = QVariant::fromValue(BFImageBufferPtr());
            recordFailure(entry, QStringLiteral("out of memory"));
        } catch (...) {
            result = QVariant::fromValue(BFImageBufferPtr());
            recordFailure(entry, QStringLiteral("unknown error"));
        }
    }
    // The render's OpenMP helpers would otherwise stay with this job thread
    // for good, one idle team per job thread.
    ParallelTeam::releaseIdleThreads();
    // The result goes out before the processor turns idle, so whoever waits in waitUntilIdle knows
    // that complete has already been emitted.
    emit complete(entry, result);
    setIdle();
}

// Brings a finished raster into the form the request asks for: a list of sizes for a tiled
// preview, or a display image. Other kinds already carry their own result type, and aborted jobs
// pass through unchanged.
void JobProcessor::finishResult(MediaCacheJobEntry& entry, QVariant& result)
{
    const int kind = entry.request.kind;
    if (entry.aborted() || !entry.item->isRenderable())
        return;
    if (kind == MediaCacheRequest::PixelPickingRequest || kind == MediaCacheRequest::CalculateHistogram
        || kind == MediaCacheRequest::RenderAllLayers || kind == MediaCacheRequest::AutoAnalyze)
        return;
    if (result.userType() != qMetaTypeId<BFImageBufferPtr>())
        return;
    const BFImageBufferPtr raster = result.value<BFImageBufferPtr>();
    if (kind == MediaCacheRequest::FullResPreview && !entry.request.tiles.isEmpty()) {
        QList<BFImageBufferPtr> sizes;
        if (raster) {
            QList<IntRect> targets;
            for (const QPair<int, int>& tile : qAsConst(entry.request.tiles)) {
                // Sizes are only ever made by scaling down. With a raster of 2000x1500, the tiles
                // 1000x750 and 500x375 are made, but a single tile 2400 wide empties the target
                // list and thereby the whole result.
                if (tile.first > raster->Width() || tile.second > raster->Height()) {
                    targets.clear();
                    break;
                }
                targets.append(IntRect(0, 0, tile.first, tile.second));
            }
            if (!targets.isEmpty()) {
                sizes = RunResizePipelines(raster, raster->area, targets, targets, m_cache->renderThreads(),
                                           entry.abortDelegate);
                if (entry.aborted())
                    sizes.clear();
                // The full raster comes first, followed by the sizes in the order of the tiles.
                // The receiver gets either the complete list or an empty one, since it could not
                // tell which size is missing from a partial one.
                if (sizes.size() == targets.size())
                    sizes.prepend(raster);
                else
                    sizes.clear();
            }
        }
        result = QVariant::fromValue(sizes);
        return;
    }
    if (raster && entry.request.toImage)
        result = QVariant(toDisplayImage(raster, entry.request.devicePixelRatio));
}

// Tries to answer from rasters that were already rendered with the same edit. It returns a raster
// with exactly the output area, resized if necessary, or an empty pointer when the caller has to
// render. The pre-cache case returns the raster in the size found and sets isAnswer, which ends
// the job.
BFImageBufferPtr JobProcessor::fetchFromRenderedLane(MediaCacheJobEntry& entry, const MediaParams& reference,
                                                     const Geometry& geometry, int threads, bool& isAnswer)
{
    isAnswer = false;
    const MediaCacheRequest& request = entry.request;
    const int kind = request.kind;
    // The lane is searched by the hash of the item's edit, so a request that leaves the edit out
    // or adds a preset, LUT or DCP profile would find pixels of another look. The listed kinds do
    // without the lane as well.
    if (!request.applyCurrentEdit || !request.presetName.isEmpty() || !request.lutFile.isEmpty()
        || !request.dcpProfile.isEmpty() || kind == MediaCacheRequest::FinalRendering
        || kind == MediaCacheRequest::PixelPickingRequest || kind == MediaCacheRequest::RenderAllLayers
        || kind == MediaCacheRequest::AutoAnalyze)
        return {};
    IntRect found;
    BFImageBufferPtr raster = m_cache->findRendered(entry.item->id(), reference.renderHash(), geometry.frame,
                                                    geometry.output, request.countsAsPrecache, found);
    if (!raster)
        return {};
    if (kind == MediaCacheRequest::PreCacheStandardSize) {
        isAnswer = true;
        return raster;
    }
    if (raster->area == geometry.output)
        return raster;
    // When the lane names the frame of the raster it found, that frame is mapped to the wanted
    // one, which also places a partial raster correctly. Without one, the raster's own area is
    // stretched to the output.
    BFImageBufferPtr resized = found.IsEmpty()
        ? RunResizePipeline(raster, raster->area, geometry.output, geometry.output, threads, entry.abortDelegate)
        : RunResizePipeline(raster, found, geometry.frame, geometry.output, threads, entry.abortDelegate);
    if (resized && resized->Width() > 1.1 * geometry.output.Width())
        m_cache->storeRendered(entry.item->id(), reference.renderHash(), geometry.frame, resized, kind,
                               entry.abortDelegate);
    return resized;
}

// Decides first whether a render is needed at all, then either passes the source on or runs the
// creative pipeline, and stores the result in the rendered lane where that is allowed. The source
// is taken by value so that the caller can hand over its reference. A null return means failure or
// abort.
BFImageBufferPtr JobProcessor::renderEdit(MediaCacheJobEntry& entry, BFImageBufferPtr source, MediaParams& edit,
                                          const MediaParams& reference, const Geometry& geometry, int threads,
                                          ActiveItemRenderCacheInterface& renderCache)
{
    const MediaCacheRequest& request = entry.request;
    const int kind = request.kind;
    renderCache = ActiveItemRenderCacheInterface();
    // Set here already because the return without a render below skips the later place. The extra
    // reference also raises the source's use count, so that return then makes a copy.
    if (request.options.contains(2))
        renderCache.jobValues.insert(2, QVariant::fromValue(source));

    const bool pixelEdit = editChangesPixels(edit);
    // Camera-native pixels have to pass the pipeline even without an edit, unless the analysis
    // exception below applies. Output sharpening and keepCrop ask for a render as well.
    bool render = (pixelEdit && request.applyCurrentEdit) || source->organization.colorSpace == ColorManager::kCameraNative
        || kind == MediaCacheRequest::RenderAllLayers;
    if (!render)
        render = edit.displayParams().outputSharpening().level != 0 || request.keepCrop;
    // The analysis works on the plain source while the first layer is current. Only with a higher
    // layer selected does it need the render, and this overrides the reasons collected above.
    if (render && kind == MediaCacheRequest::AutoAnalyze)
        render = reference.currentLayerIndex() > 0;

    // Serving the host plug-in, the host's selection limits the edit; a
    // render without the mask would change pixels outside it.
    BFImageBufferPtr selection;
    if (m_cache->pluginLaunch()) {
        QString why;
        const HostSelectionMask::Outcome outcome = HostSelectionMask::read(
            m_cache->activeItems(), VudivoderPluginImageIO2::hostSource(), geometry.frame,
            entry.item->croppedSize().width(), kind, entry.abortDelegate.get(), request.countsAsPrecache, selection,
            why);
        // The reason is logged and recorded only if the job was not aborted, since an abort also
        // ends the reading but is no failure to report.
        if (outcome == HostSelectionMask::Failed) {
            if (!entry.aborted()) {
                LogToConsole(QStringLiteral("MediaCache: render of %1 stopped: %2").arg(entry.item->filePath(), why));
                recordFailure(entry, why);
            }
            return nullptr;
        }
    }

    if (!render) {
        const IntRect area = geometry.output.IsEmpty() ? source->area : geometry.output;
        // Nothing to render: a source no cache holds goes on itself, not a
        // whole copy of it. One a cache holds is copied, so that nothing
        // done to the result later can reach the cached pixels.
        if (area == source->area && source.use_count() == 1)
            return source;
        auto copy = std::make_shared<BFImageBuffer>(source->organization, area, source->bytesPerSample,
                                                    source->userFlag);
        // The constructor does not take the maximum value, so it is carried over by hand; without
        // it the copy's samples would be read against the wrong range.
        copy->maxValue = source->maxValue;
        copy->CopyFrom(source->area, *source);
        return copy;
    }

    // Previews and layer renders keep their stage results with the item.
    if ((kind == MediaCacheRequest::FullResPreview || kind == MediaCacheRequest::RenderAllLayers)
        && !request.noStageCache) {
        renderCache.itemId = entry.item->id();
        renderCache.requestKind = kind;
    }
    // The render without the edit still uses the pipeline, with either an empty edit or one
    // reduced to its crop. The render cache is replaced as well, so that stage results of this
    // bare render are not kept under the item, where a render with the edit would find them.
    if (!request.applyCurrentEdit) {
        if (request.keepCrop)
            stripEditKeepingCrop(edit);
        else
            edit.reset();
        resetPreviewDisplay(edit);
        renderCache = ActiveItemRenderCacheInterface();
    }
    renderCache.requestValues = request.options;
    // Set again because the cache object may have been replaced just above, and with it the value
    // stored at the start.
    if (request.options.contains(2))
        renderCache.jobValues.insert(2, QVariant::fromValue(source));
    if (kind == MediaCacheRequest::FinalRendering)
        resetPreviewDisplay(edit);

    // Read before the call, because source is moved from there and must not be read afterwards.
    const IntRect sourceArea = source->area;
    QElapsedTimer timer;
    if (m_cache->pipelineSpeedTest())
        timer.start();
    int outcome = BFResult::kSuccess;
    BFImageBufferPtr rendered = RunCreativePipeline(entry.abortDelegate, threads, edit, sourceArea, geometry.frame,
                                                    0, kind, std::move(source), selection, geometry.output,
                                                    &renderCache, entry.item, &outcome);
    // The render's own cause, which an export or a batch names.
    if (!rendered && outcome == BFResult::kOutOfMemory && !entry.aborted())
        recordFailure(entry, QStringLiteral("out of memory"));
    // The timer is valid only if the speed test started it. The placeholders are filled by number
    // and not by position: the kind name comes last as %6 although it stands first in the text.
    if (timer.isValid() && kind == MediaCacheRequest::FullResPreview && !entry.aborted())
        LogToConsole(QStringLiteral("MediaCache: CreativeRenderingPipeline for %6 size[%2x%3] bpc[%4] threads[%5]  "
                                    "time[%1 ms]")
                         .arg(timer.elapsed())
                         .arg(rendered ? rendered->Width() : -1)
                         .arg(rendered ? rendered->Height() : -1)
                         .arg(rendered ? rendered->bytesPerSample : -1)
                         .arg(threads)
                         .arg(MediaCacheRequest::kindName(kind)));
    // These kinds produce pixels for one purpose, such as an export or a histogram, and are not
    // kept for later searches.
    const bool storable = kind != MediaCacheRequest::FinalRendering && kind != MediaCacheRequest::SettingThumbnail
        && kind != MediaCacheRequest::PixelPickingRequest && kind != MediaCacheRequest::CalculateHistogram
        && kind != MediaCacheRequest::AutoAnalyze;
    // The lane files the raster under the hash of the reference edit. A render that left out a
    // pixel-changing edit would therefore be found later as if it had that edit, and one with a
    // display mode would show that mode in place of the picture.
    if (rendered && !entry.aborted() && storable && !(pixelEdit && !request.applyCurrentEdit)
        && reference.displayParams().displayMode() == 0)
        m_cache->storeRendered(entry.item->id(), reference.renderHash(), geometry.frame, rendered, kind,
                               entry.abortDelegate);
    return rendered;
}

// Collects the mask and image that the render left in the cache for each layer, and converts the
// images to the output format. A job must have rendered with this same renderCache before.
QVariant JobProcessor::renderAllLayers(const MediaCacheJobEntry& entry, const ActiveItemRenderCacheInterface& renderCache,
                                       const BFImageBufferPtr& raster, const PixelOrganization& source,
                                       int sourceMaxValue, const MediaParams& edit, int threads)
{
    const MediaCacheRequest& request = entry.request;
    PixelOrganization organization;
    ColorManager::ColorProfilePtr profile;
    MediaCache::outputPixelOrganization(raster->organization, source, request, organization, profile);
    const int maxValue = request.maxChannelValue == -1 ? sourceMaxValue : request.maxChannelValue;
    auto layers = std::make_shared<RenderAllLayersResult>(request.toImage, request.devicePixelRatio);
    for (int i = 0; i < edit.layerCount(); ++i) {
        const auto mask = renderCache.LayerMask(IntRect(), IntRect(), i);
        const auto image = renderCache.LayerImage(IntRect(), IntRect(), i);
        BFImageBufferPtr converted;
        // A layer without the LyVi value counts as visible.
        const QVariant visible = edit.value(fourCharCode("LyVi"), i);
        if ((!visible.isValid() || visible.toBool()) && image && image->image) {
            // Each layer gets its own copy of the profile pointer, so the conversion of one layer
            // cannot change it for the next.
            ColorManager::ColorProfilePtr layerProfile = profile;
            converted = RunOutputPipeline(image->image, image->image->area, request.kind, maxValue, organization,
                                          layerProfile, threads, !renderCache.HasItem());
        }
        // Added for hidden layers and those without an image too, with an empty picture, so that
        // the position in the result matches the layer index in the edit.
        layers->addLayer(converted, mask ? mask->image : BFImageBufferPtr());
    }
    return QVariant::fromValue(layers);
}

// The source's organization is passed beside the raster's because the render may have changed the
// colour space; the choice of output format and the gamut handling below depend on where the
// pixels came from.
BFImageBufferPtr JobProcessor::convertForOutput(const MediaCacheJobEntry& entry, const BFImageBufferPtr& raster,
                                                const PixelOrganization& source, int sourceMaxValue,
                                                const IntRect& frame, int threads)
{
    PixelOrganization organization;
    ColorManager::ColorProfilePtr profile;
    MediaCache::outputPixelOrganization(raster->organization, source, entry.request, organization, profile);
    const int maxValue = outputMaxValue(entry.request, sourceMaxValue, m_cache->pluginLaunch());
    // A raw's render reaches colours no output space holds: they are brought
    // into the output's gamut, not clipped channel by channel.
    const bool raw = source.colorSpace == ColorManager::kCameraNative;
    BFImageBufferPtr output =
        RunOutputPipeline(raster, frame, entry.request.kind, maxValue, organization, profile, threads, true, raw);
    // The pipeline returns a new buffer, so the flag has to be carried over; the image lane uses
    // it to mark thumbnail-made rasters.
    if (output)
        output->userFlag = raster->userFlag;
    return output;
}

// Without watermark items the same raster comes back, so a null return stands for a failed or
// aborted drawing and ends the picture.
BFImageBufferPtr JobProcessor::applyWatermarks(MediaCacheJobEntry& entry, const BFImageBufferPtr& raster,
                                              const IntRect& frame, const MediaParams& edit, int threads)
{
    if (edit.displayParams().watermarkItems().isEmpty())
        return raster;
    const QMap<int, QVariant> metadata = watermarkMetadata(*entry.item, entry.request);
    // Only what the user looks at shows the placeholder of an image item
    // without an image; written files never carry it.
    const bool interactive = entry.request.kind != MediaCacheRequest::FinalRendering;
    // Placed on the whole frame, also when only part of it is rendered.
    BFImageBufferPtr marked =
        ApplyWatermarks(raster, frame, threads, edit, &metadata, entry.abortDelegate, interactive);
    if (!marked && !entry.aborted())
        recordFailure(entry, QStringLiteral("watermarks could not be drawn"));
    return marked;
}

// Resolves the noise reduction from the item and the edit together and writes the outcome into the
// edit, so that the later stages find it there.
void JobProcessor::storeNoiseReduction(const ImageMediaItem& item, MediaParams& edit)
{
    NoiseReductionParameters noise;
    noise.load(item, edit);
    noise.store(edit);
}

// The order of the preparation matters: the reference copy is taken before noise reduction,
// overrides and linked masks change the edit, so its hash stays that of the item's edit for the
// rendered lane. Geometry and loading follow only once the edit is final.
QVariant JobProcessor::runJob(MediaCacheJobEntry& entry)
{
    const MediaCacheRequest& request = entry.request;
    const int kind = request.kind;
    const int threads = m_cache->threadCountForRequest(entry.request);
    ImageMediaItem& item = *entry.item;

    MediaParams edit = request.params ? *request.params : item.params();
    // Kept from before the display part is reset, since the automatic analysis reads the edit as
    // it was sent.
    const MediaParams submitted = edit;
    if (kind == MediaCacheRequest::CalculateHistogram || kind == MediaCacheRequest::AutoAnalyze)
        resetPreviewDisplay(edit);
    const MediaParams reference = edit;
    storeNoiseReduction(item, edit);
    if (request.applyCurrentEdit && request.overrideParams
        && (!request.presetName.isEmpty() || !request.lutFile.isEmpty() || !request.dcpProfile.isEmpty()
            || kind == MediaCacheRequest::PixelPickingRequest)) {
        // Pixel picking takes the override as it is. For the others it is merged into the edit
        // when requested as a layer, and otherwise replaces the edit.
        if (kind == MediaCacheRequest::PixelPickingRequest) {
            edit = *request.overrideParams;
        } else if ((request.presetAsLayer && !request.presetName.isEmpty())
                   || (request.lutAsLayer && !request.lutFile.isEmpty())
                   || (request.dcpAsLayer && !request.dcpProfile.isEmpty())) {
            // Appending a layer may move the selection, so the index is noted beforehand and
            // restored after the merge. The override's values then sit in the new layer while the
            // user's current layer remains selected.
            const int current = edit.currentLayerIndex();
            const bool newLayer = request.presetAsLayer && !request.presetName.isEmpty();
            if (newLayer)
                edit.appendLayer();
            QSet<int> changed;
            edit.merge(*request.overrideParams, true, changed);
            edit.removeDefaultValues();
            if (newLayer)
                edit.setCurrentLayer(current);
        } else {
            // The override replaces the edit but keeps the item's crop.
            MediaParams replaced = *request.overrideParams;
            // These two values are carried over only where the edit really holds them; the check
            // avoids writing a default over the override's own value.
            for (const int key : {fourCharCode("CrRt"), fourCharCode("CRtE")}) {
                if (edit.currentLayer().values.contains(key) || edit.global().values.contains(key))
                    replaced.setValue(key, edit.value(key));
            }
            const int transformKey = fourCharCode("CrTx");
            const int held = edit.findLayerWithKey(transformKey);
            const int own = replaced.findLayerWithKey(transformKey);
            // A transform in the override wins and is fitted to this item, as it may have been
            // made for a picture of another size. Otherwise the item's transform moves into a new
            // bottom layer, together with its visibility, so that a hidden transform stays hidden.
            if (own >= 0) {
                constrainTransform(replaced, item);
            } else if (held >= 0) {
                replaced.insertLayer(0, false);
                replaced.setValue(0, transformKey, edit.value(transformKey, held).toString());
                replaced.setValue(0, fourCharCode("LyVi"), edit.value(fourCharCode("LyVi"), held).toBool());
            }
            edit = replaced;
        }
    }

    // A layer linked to another layer's mask renders with that mask.
    LinkedMasks::resolve(edit);

    // Strokes painted over a preview-only transform were drawn on the
    // transformed image; the render does not apply that transform, so the
    // strokes move back onto the image's own pixels.
    if (request.applyCurrentEdit)
        projectStrokesAbovePreviewTransform(edit, item);

    // Removed after the overrides were merged, so that a preset cannot bring an excluded parameter
    // back.
    for (const int key : m_cache->excludedParameters())
        edit.removeValueFromAllLayers(key);

    const Geometry geometry = computeJobGeometry(item, request, edit);
    BFImageBufferPtr raster;
    PixelOrganization sourceOrganization;
    int sourceMaxValue = request.maxChannelValue;
    ActiveItemRenderCacheInterface renderCache;
    BFImageBufferPtr output;
    QVariant kindResult;
    try {
        // Options ask for values that are collected during a render, which a raster from the lane
        // cannot supply.
        if (request.options.isEmpty()) {
            bool isAnswer = false;
            raster = fetchFromRenderedLane(entry, reference, geometry, threads, isAnswer);
            if (isAnswer)
                return QVariant::fromValue(raster);
        }
        if (!raster) {
            BFImageBufferPtr source;
            PixelOrganization readOrganization;
            int readMaxValue = sourceMaxValue;
            QString refusal;
            m_cache->loadSourceImage(item, edit, geometry.frame, geometry.frame, kind, source, entry.abortDelegate,
                                     request.countsAsPrecache, readOrganization, readMaxValue, true, &refusal);
            // Noted before the lens correction, which may turn the source null as well. The
            // message further down uses it to tell a failed correction from an unreadable file.
            const bool read = bool(source);
            // The lens correction the edit asks for, after noise reduction;
            // an edit that is not applied gets none. A source cropped at the
            // read was corrected there, before the crop.
            if (source && request.applyCurrentEdit && !SourceIsCroppedAtRead(edit))
                source = SourceLensCorrection::shared().correct(item, edit, source, threads, entry.abortDelegate);
            if (source) {
                sourceOrganization = source->organization;
                sourceMaxValue = source->maxValue;
                // Handed over: the render frees the decoded source once it has its own image.
                raster = renderEdit(entry, std::move(source), edit, reference, geometry, threads, renderCache);
                // Copied even if the render gave no raster, so that the values collected up to
                // then reach the caller with the job.
                for (auto it = renderCache.jobValues.constBegin(); it != renderCache.jobValues.constEnd(); ++it)
                    entry.results.insert(it.key(), it.value());
                if (request.toImage)
                    LayerMaskImageResult::convert(entry.results);
                // The general message is used only if renderEdit has not already recorded a more
                // exact cause, such as exhausted memory or the host selection.
                if (!raster && !entry.aborted() && !entry.results.contains(MediaCacheJobEntry::ErrorResult))
                    recordFailure(entry, QStringLiteral("render failed"));
            } else if (!entry.aborted()) {
                recordFailure(entry, read                ? QStringLiteral("lens correction failed")
                                     : !refusal.isEmpty() ? refusal
                                                          : QStringLiteral("source could not be read"));
            }
        } else {
            // A raster from the lane has no decoded source behind it, so its own format stands in
            // for that of the source in the output conversion.
            sourceOrganization = raster->organization;
            sourceMaxValue = raster->maxValue;
        }
        if (raster) {
            if (kind == MediaCacheRequest::CalculateHistogram) {
                HistogramData histogram;
                RunComputeHistogramPipeline(raster, raster->area, threads, &histogram, nullptr, entry.abortDelegate);
                kindResult = QVariant::fromValue(histogram);
            } else if (kind == MediaCacheRequest::RenderAllLayers) {
                kindResult = renderAllLayers(entry, renderCache, raster, sourceOrganization, sourceMaxValue, edit,
                                             threads);
            } else if (kind == MediaCacheRequest::AutoAnalyze) {
                // The analysis starts from the edit as it was submitted.
                kindResult = autoAnalysisResult(entry, raster, submitted);
            } else {
                // Watermarks are part of the picture that output sharpening sharpens.
                raster = applyWatermarks(entry, raster, geometry.frame, edit, threads);
                // A picture that could not be sharpened is no result: an export
                // must not be written silently without the sharpening it asks for.
                if (raster && edit.displayParams().outputSharpening().level != 0) {
                    raster = RunOutputSharpenPipeline(raster, geometry.frame, threads, edit, entry.abortDelegate);
                    if (!raster && !entry.aborted())
                        recordFailure(entry, QStringLiteral("output sharpening failed"));
                }
                if (raster) {
                    output =
                        convertForOutput(entry, raster, sourceOrganization, sourceMaxValue, geometry.frame, threads);
                    if (!output && !entry.aborted())
                        recordFailure(entry, QStringLiteral("output conversion failed"));
                }
            }
        }
    } catch (const RasterSpaceExhausted& full) {
        output.reset();
        kindResult = QVariant();
        recordFailure(entry, QString::fromLocal8Bit(full.what()));
    } catch (const std::bad_alloc&) {
        // A failure, never a tiny placeholder that an export would write.
        output.reset();
        kindResult = QVariant();
        recordFailure(entry, QStringLiteral("out of memory"));
    } catch (const std::exception& error) {
        output.reset();
        kindResult = QVariant();
        recordFailure(entry, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        output.reset();
        kindResult = QVariant();
        recordFailure(entry, QStringLiteral("unknown error"));
    }

    switch (kind) {
    case MediaCacheRequest::PixelPickingRequest: {
        // The caller gets two items in a fixed order: the source kept under key 2, then the
        // rendered output. If either is missing the list is empty, so one item can never be
        // mistaken for the other.
        QVariantList list;
        if (entry.results.contains(2))
            list.append(entry.results.value(2));
        if (list.size() == 1 && output)
            list.append(QVariant::fromValue(output));
        if (list.size() < 2)
            list.clear();
        return list;
    }
    case MediaCacheRequest::CalculateHistogram:
        // A failed or aborted job still answers with a histogram, an empty one, so the receiver
        // can read the type without a special case.
        return kindResult.isValid() ? kindResult : QVariant::fromValue(HistogramData());
    case MediaCacheRequest::RenderAllLayers:
        // Stage results of a layer render cut short would be taken up by the next one.
        if (entry.aborted())
            renderCache.DropRememberedResults();
        return kindResult;
    case MediaCacheRequest::AutoAnalyze:
        return kindResult;
    default:
        // The pointer is null when a step failed or the job was aborted. It is still wrapped as a
        // raster pointer, which finishResult checks for before it converts the result.
        return QVariant::fromValue(output);
    }
}
