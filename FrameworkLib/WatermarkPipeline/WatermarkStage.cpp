/*
 * Draws watermark items onto a finished render, strip by strip. DivideIntoTasks lays out the
 * layers or takes them from a process-wide cache, groups their footprints into patches that do not
 * overlap, builds the colour transforms and cuts the output into strips. Each strip task copies or
 * converts its pixels into the output, then redoes the parts under patches in float with the
 * layers composited. The tasks read the stage's members, so these must be complete before a task
 * runs. The image folder, the font list and the cache are shared by the process, each behind its
 * own mutex.
 */
#include "WatermarkStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "CopyFloatToShortImage.h"
#include "LogToConsole.h"
#include "MakeStripTasks.h"
#include "OwnFile.h"
#include "ProductFolders.h"
#include "ProgressAbortDelegate.h"
#include "ProgressRange.h"
#include "RenderParameters.h"
#include "RunProcessOverlayPipeline.h"
#include "TileRenderStageTask.h"
#include "WatermarkPipeline.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// Guards folderSlot(). A function-local static is built once, on first use, even when several
// threads arrive together.
QMutex& folderMutex()
{
    static QMutex mutex;
    return mutex;
}

// Empty until setImageFolder() stores a folder, and imageFolder() then gives its default. The
// reference may be used only while folderMutex() is held.
QString& folderSlot()
{
    static QString folder;
    return folder;
}

// The placeholder picture: the help icon, or a drawn question mark where
// the program's resources are not linked in.
QImage placeholderImage()
{
    QImage icon(QStringLiteral(":/res/help-normal.png"));
    if (!icon.isNull())
        return icon.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage drawn(48, 48, QImage::Format_RGBA8888_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 4-pixel pen reaches 2 pixels to either side of the circle, from 1 to 47, so the outline
    // is not cut off by the 48-pixel picture.
    painter.setPen(QPen(QColor(128, 128, 128), 4));
    painter.drawEllipse(QRectF(3, 3, 42, 42));
    QFont font;
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, QStringLiteral("?"));
    return drawn;
}

// Reads a watermark image (or the placeholder) and makes the layer picture
// for the target box, in the form the text layers have: 16-bit ProPhoto
// with alpha. 1 with the result in out, 0 when it cannot be made.
int loadWatermarkImage(const QString& path, int fitMode, int width, int height, bool flipHorizontal, float zoom,
                       float angle, bool flipVertical, float offsetX, float offsetY, BFImageBufferPtr& out,
                       ProgressAbortDelegate* abort)
{
    // Cleared first, so that every return of 0 leaves the caller without a stale picture.
    out.reset();
    if (width <= 0 || height <= 0)
        return 0;
    QImage picture;
    // Tested before any lookup: resolveImage() would cut the placeholder's path down to its file
    // name and search the image folder for it.
    if (path == WatermarkStage::placeholderPath()) {
        picture = placeholderImage();
    } else {
        const QString found = WatermarkStage::resolveImage(path);
        if (found.isEmpty())
            return 0;
        // The image folder is the user's own: only the user's own regular
        // files there are read, never through a link.
        QFile file(found);
        QString why;
        if (!OwnFile::open(file, QIODevice::ReadOnly, &why)) {
            LogToConsole(QStringLiteral("Watermark image not read: %1").arg(OwnFile::refusal(found, why)));
            return 0;
        }
        // Decoded from the opened file rather than by name, so the picture comes from the very
        // file that passed the check. Without a format name, Qt goes by the content.
        if (!picture.load(&file, nullptr))
            return 0;
        // Premultiplied colour keeps the hidden colour of transparent pixels from bleeding into
        // the edges when the picture is scaled. The byte order R, G, B, A fits the three channels
        // plus alpha described below.
        picture = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
    if (picture.isNull())
        return 0;
    // A logo far larger than its box is scaled down first; the overlay
    // pipeline then fits it exactly.
    if (picture.width() > 2 * width || picture.height() > 2 * height)
        picture = picture.scaled(2 * width, 2 * height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    PixelOrganization organization(ColorModelRGB, 3, true);
    organization.SetColorSpace(ColorManager::kSRGB);
    // Built over the picture's own bytes, so picture must stay alive and unchanged until the
    // overlay run has returned.
    auto source = std::make_shared<BFImageBuffer>(picture.bits(), IntRect(0, 0, picture.width(), picture.height()),
                                                  int(picture.bytesPerLine()), 1, organization);
    const float offset[2] = {offsetX, offsetY};
    // Running out of memory counts as an image that cannot be made; other exceptions go on to the
    // caller.
    try {
        out = RunProcessOverlayPipeline(source, std::max(1, QThread::idealThreadCount()), IntRect(0, 0, width, height),
                                        fitMode, flipHorizontal, zoom, angle, flipVertical, offset, nullptr, abort, 1);
    } catch (const std::bad_alloc&) {
        out.reset();
    }
    return out ? 1 : 0;
}

// Formats a date in the user's locale and local time zone. The named tokens choose a ready-made
// form, and %CUSTOM% takes the pattern from the second string.
QString dateTimeText(const QVariant& value, const QString& format, const QString& custom)
{
    const QDateTime when = value.toDateTime().toLocalTime();
    const QLocale locale;
    if (format == QLatin1String("%LONGDATE%"))
        return locale.toString(when.date(), QLocale::LongFormat);
    if (format == QLatin1String("%SHORTDATE%"))
        return locale.toString(when.date(), QLocale::ShortFormat);
    if (format == QLatin1String("%TIME%"))
        return locale.toString(when.time(), QLocale::ShortFormat);
    if (format == QLatin1String("%LONGDATETIME%"))
        return locale.toString(when, QLocale::LongFormat);
    if (format == QLatin1String("%SHORTDATETIME%"))
        return locale.toString(when, QLocale::ShortFormat);
    if (format == QLatin1String("%CUSTOM%"))
        return locale.toString(when, custom);
    // Text that is none of the tokens serves as the pattern itself, so "yyyy" gives the year.
    return locale.toString(when, format);
}


// Layers laid out, rasterised and shadowed for one set of items over one
// render area: an export of many same-sized photographs prepares them once.
struct PreparedLayers
{
    // Made by preparedKey(); a set is reused only for an equal key.
    QString key;
    LayerComposition composition;
    std::vector<WatermarkStage::Patch> patches;
    // The pixels of all patches together, the measure for the cache's total limit.
    int64_t coveredPixels = 0;
    int skippedImageItems = 0;
};

// Guards preparedCache(). It is held for the lookup and for the insertion but not while layers are
// prepared, so one run's slow preparation does not hold up the others.
QMutex& preparedMutex()
{
    static QMutex mutex;
    return mutex;
}

// The last few prepared sets, most recently used first; small, as each holds rasters.
std::vector<std::shared_ptr<const PreparedLayers>>& preparedCache()
{
    // Entries are const and shared: a run that has taken one keeps it alive even if another run
    // drops it from the cache meanwhile.
    static std::vector<std::shared_ptr<const PreparedLayers>> cache;
    return cache;
}

// Limits the number of sets; the pixel total below can drop older sets before this is reached.
constexpr size_t kPreparedCacheSize = 8;
// All kept sets together cover no more than this: as much memory as two of
// the largest sets, shared by several small ones (a text and a logo each in
// their corner), so that exports alternating between presets keep theirs.
constexpr int64_t kPreparedCacheTotalPixels = 8000000;
// Layers over more of the picture than this (their patches' pixels added
// up) are not kept: their rasters would stay in memory long after the export.
constexpr int64_t kPreparedCacheMaxPixels = 4000000;

// Holds the four style fields that addLayer() uses. A field used there but absent here would let a
// layer with the old style be taken from the cache.
QString styleKey(const WatermarkTextStyle& style)
{
    return QStringLiteral("%1/%2/%3/%4")
        .arg(style.font)
        .arg(int(style.italics))
        .arg(int(style.bold))
        .arg(style.color.rgba64().toArgb32());
}


}  // namespace

// The work on one strip. It reads the stage and the pipeline through const references and writes
// pixels only to its own tile.
class WatermarkStage::ThisTask : public TileRenderStageTask
{
public:
    ThisTask(RenderStage* stage_, RenderParameters* parameters_) : TileRenderStageTask(stage_, parameters_) {}

    void Run() override;
};

void WatermarkStage::ThisTask::Run()
{
    RenderParameters& P = *renderParameters;
    const auto& owner = *static_cast<const WatermarkStage*>(stage);
    const auto& pipeline = *static_cast<const WatermarkPipeline*>(owner.pipeline);
    // Without a sink, root stays null and the direct progress updates are skipped.
    ProgressUpdateSink* root = progressSink ? progressSink->RootSink() : nullptr;
    const double at0 = progressSink ? progressSink->MapProgress(0.0) : 0.0;
    const double at1 = progressSink ? progressSink->MapProgress(0.1) : 0.1;
    const double at2 = progressSink ? progressSink->MapProgress(1.0) : 1.0;
    ProgressRange layerProgress(progressSink.get(), 0.0, 0.1);

    // Abort is tested before the strip, after its conversion, and before and after the compositing
    // of each patch. It leaves by exception, so the tile may then be only partly written.
    P.abortTester->ThrowIfAbortRequested();
    if (root)
        root->UpdateProgress(at0);
    if (!P.currentInput || !tile)
        throw std::invalid_argument("WatermarkStage: no input");
    const BFImageBuffer& input = *P.currentInput;

    // Most of the image is only converted; the float working copy covers
    // just what the layers can change.
    if (owner.inputIsOutputForm) {
        // The length in bytes of the tile's part of a row: 1000 pixels of 6 bytes make 6000. It is
        // valid for both images because inputIsOutputForm demands equal pixel strides; copying row
        // by row leaves their row strides free to differ.
        const size_t row = size_t(tile->area.Width()) * size_t(tile->pixelStride);
        for (int y = tile->area.top; y < tile->area.bottom; ++y)
            std::memcpy(TypedSample<uint16_t>(*tile, tile->area.left, y, 0),
                        TypedSample<uint16_t>(input, tile->area.left, y, 0), row);
    } else if (!ColorManager::transformImage(owner.outputTransform, input, *tile)) {
        throw std::runtime_error("WatermarkStage: the strip could not be converted");
    }
    P.abortTester->ThrowIfAbortRequested();
    if (root)
        root->UpdateProgress(at1);
    PixelOrganization organization(input.organization);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    const double patchCount = double(owner.patches.size());
    for (size_t p = 0; p < owner.patches.size(); ++p) {
        const Patch& patch = owner.patches[p];
        // A patch that crosses several strips is composited piece by piece. Each piece uses the
        // same render area, so the pieces join without a shift.
        const IntRect region = patch.area.Intersection(tile->area);
        if (region.IsEmpty())
            continue;
        // Four bytes per sample with a full scale of 1, the form workingTransform delivers. The
        // pixels come from the input again and not from the tile, so the layers blend over values
        // not yet rounded to 16 bits.
        BFImageBuffer work(organization, region, 4);
        work.maxValue = 1;
        if (!ColorManager::transformImage(owner.workingTransform, input, work))
            throw std::runtime_error("WatermarkStage: the strip could not be converted");
        P.abortTester->ThrowIfAbortRequested();
        // Patches share the layer range equally, and layers share their patch's part: the second
        // of four patches covers 0.25 to 0.5 of it.
        ProgressRange patchProgress(layerProgress, double(p) / patchCount, double(p + 1) / patchCount);
        const double layerCount = double(patch.layers.size());
        for (size_t i = 0; i < patch.layers.size(); ++i) {
            ProgressRange range(patchProgress, double(i) / layerCount, double(i + 1) / layerCount);
            // The indices in a patch are ascending, so layers are drawn in the order of their
            // items and a later one lies on top.
            owner.composition.layerAt(patch.layers[i])
                ->composite(work, pipeline.renderArea, range, 1.0f, 0.0f, QPointF());
        }
        P.abortTester->ThrowIfAbortRequested();

        // Replaces the pixels written by the first step. Since patches do not overlap, no patch
        // overwrites the result of another.
        CopyFloatToShortImage(work, *tile);
    }
    P.abortTester->ThrowIfAbortRequested();
    if (root)
        root->UpdateProgress(at2);
}

WatermarkStage::WatermarkStage(WatermarkPipeline* pipeline_) : RenderStage(pipeline_, QStringLiteral("Watermark"))
{
    // The composition gets its pictures through this function. It captures nothing, so the copies
    // of the composition kept in the cache do not depend on this stage's lifetime.
    composition.setLoader([](const QString& path, int fit, int width, int height, int, bool flipH, float zoom,
                             float angle, bool flipV, float x, float y, BFImageBufferPtr& out,
                             const std::shared_ptr<ProgressAbortDelegate>& abort, bool) {
        return loadWatermarkImage(path, fit, width, height, flipH, zoom, angle, flipV, x, y, out, abort.get());
    });
}

WatermarkStage::~WatermarkStage()
{
    workingTransform.reset();
    outputTransform.reset();
    composition.clear();
}

void WatermarkStage::setImageFolder(const QString& folder)
{
    QMutexLocker locker(&folderMutex());
    folderSlot() = folder;
}

QString WatermarkStage::imageFolder()
{
    {
        // The stored folder is copied into the return value while the lock is held; the default
        // below needs no lock.
        QMutexLocker locker(&folderMutex());
        if (!folderSlot().isEmpty())
            return folderSlot();
    }
    return userProductFolder() + QStringLiteral("/WatermarkPreset");
}

QString WatermarkStage::resolveImage(const QString& image)
{
    // Only the file name counts: a preset that travelled, or a user folder
    // that moved, still finds its images, and no path reaches elsewhere.
    const QString name = QFileInfo(QDir::fromNativeSeparators(image)).fileName();
    // "." and ".." count as file names here but would lead to the folder itself or its parent.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QFileInfo file(QDir(imageFolder()).filePath(name));
    // An empty result stands for a missing, unreadable or non-regular file; addLayer() and
    // loadWatermarkImage() both test for it.
    return file.isFile() && file.isReadable() ? file.absoluteFilePath() : QString();
}

const QString& WatermarkStage::placeholderPath()
{
    // A name no file of the image folder can have (it holds a separator).
    static const QString path = QStringLiteral("placeholder/help_24_normal.png");
    return path;
}

QString WatermarkStage::itemText(const WatermarkItemSettings& item, const QMap<int, QVariant>* metadata)
{
    QString text;
    if (item.type == WatermarkText) {
        text = item.text;
    } else if (metadata && metadata->contains(item.metadataType)) {
        const QVariant value = metadata->value(item.metadataType);
        // Only field 8 is formatted as a date and time; the others use the variant's own text.
        text = item.metadataType == 8 ? dateTimeText(value, item.dateTimeFormat, item.customDateTimeFormat)
                                      : value.toString();
    }
    // Empty text, a missing map and a field absent from the map all become one space, so the text
    // layer never receives an empty string.
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

QString WatermarkStage::usableFontFamily(const QString& family)
{
    // The family list is read on the first call and then kept for the process, so fonts installed
    // later are not found. The mutex covers both the filling and the search, as several renders
    // may ask at once.
    static QMutex mutex;
    static QStringList families;
    {
        QMutexLocker locker(&mutex);
        if (families.isEmpty())
            families = QFontDatabase().families();
        if (!family.isEmpty() && families.contains(family, Qt::CaseInsensitive))
            return family;
    }
    // An empty or unknown family falls back to the application's font, so a preset from another
    // computer still draws its text.
    return QGuiApplication::font().family();
}

// Appends one layer for an item, turning percentages into fractions, such as opacity 75 into 0.75.
// An item that is left out adds no layer, so a layer's index can be lower than its item's.
void WatermarkStage::addLayer(const WatermarkItemSettings& item, const ColorManager::ColorTransformPtr& textTransform)
{
    auto& pipeline = *static_cast<WatermarkPipeline*>(this->pipeline);
    // Whatever is neither text nor metadata is handled as an image.
    const bool image = item.type != WatermarkText && item.type != WatermarkMetadata;
    QString file;
    if (image) {
        file = QFileInfo(QDir::fromNativeSeparators(item.image)).fileName();
        if (file.isEmpty() || resolveImage(file).isEmpty()) {
            // An export or print must never carry the editor's placeholder.
            if (!pipeline.interactive) {
                ++pipeline.skippedImageItems;
                return;
            }
            // From here on, an empty name on an image item means that the placeholder is drawn.
            file.clear();
        }
    }

    composition.addLayer();
    SingleLayer& layer = *composition.layerAt(composition.currentIndex());
    layer.opacity = float(item.opacity) * 0.01f;
    layer.alignment = item.anchor;
    layer.positionX = float(item.offsetX) * 0.01f;
    layer.positionY = float(item.offsetY) * 0.01f;
    layer.angle = item.angle;
    layer.shadowEnabled = item.shadowEnable;
    layer.shadowOffsetX = float(item.shadowOffsetX) * 0.01f;
    layer.shadowOffsetY = float(item.shadowOffsetY) * 0.01f;
    layer.shadowOpacity = float(item.shadowOpacity) * 0.01f;
    layer.shadowSoftness = float(item.shadowBlur) * 0.01f;
    if (item.sizeMode == WatermarkFit) {
        layer.sizeMode = 2;
        layer.sizeFraction = 0.0f;
    } else if (item.sizeMode == WatermarkFill) {
        layer.sizeMode = 3;
        layer.sizeFraction = 0.0f;
    } else {
        layer.sizeMode = 4;
        // The size is a percentage limited to the whole: 25 gives 0.25 and 130 gives 1. Fit and
        // fill do not depend on it and store 0.
        layer.sizeFraction = std::clamp(float(item.size) * 0.01f, 0.0f, 1.0f);
    }

    if (image) {
        if (file.isEmpty()) {
            // The placeholder keeps the item's anchor, offsets and angle, so it shows where the
            // image would be. Opacity, size and shadow are fixed instead, which keeps it visible
            // even for a nearly transparent item.
            layer.setImageFile(placeholderPath());
            layer.shadowEnabled = false;
            layer.shadowOffsetX = 0.0f;
            layer.shadowOffsetY = 0.0f;
            layer.shadowOpacity = 1.0f;
            layer.shadowSoftness = 0.0f;
            layer.sizeMode = 4;
            layer.opacity = 1.0f;
            layer.sizeFraction = 0.02f;
        } else {
            layer.setImageFile(file);
        }
        return;
    }

    const WatermarkTextStyle& style = item.styleInUse();
    const QColor rgb = style.color.toRgb();
    unsigned char in[3] = {uchar(rgb.red()), uchar(rgb.green()), uchar(rgb.blue())};
    // Starts as a copy of the input, so that the colour passes through unchanged when there is no
    // transform.
    unsigned char out[3] = {in[0], in[1], in[2]};
    if (textTransform)
        ColorManager::doTransform(textTransform, in, out, 1);
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535 and 128
    // becomes 32896.
    const QColor colour = QColor::fromRgba64(quint16(out[0] * 257), quint16(out[1] * 257), quint16(out[2] * 257));
    layer.setText(usableFontFamily(style.font), style.italics ? QFont::StyleItalic : QFont::StyleNormal, style.bold,
                  colour, itemText(item, pipeline.metadata));
}

// Joins the inputs of the layer preparation into one string: the render rectangle, the interactive
// flag, the channel count and each item's settings in order. A setting that addLayer() starts to
// use has to be added here too, or a changed item would get its old layers from the cache.
QString WatermarkStage::preparedKey(int channels) const
{
    const auto& pipeline = *static_cast<const WatermarkPipeline*>(this->pipeline);
    const IntRect& area = pipeline.renderArea;
    QStringList parts{QStringLiteral("%1,%2,%3,%4;%5;%6")
                          .arg(area.left)
                          .arg(area.top)
                          .arg(area.right)
                          .arg(area.bottom)
                          .arg(int(pipeline.interactive))
                          .arg(channels)};
    for (const WatermarkItemSettings& item : pipeline.items) {
        QString image;
        if (item.type == WatermarkImage) {
            // A replaced picture of the same name is read again.
            const QString file = resolveImage(QFileInfo(QDir::fromNativeSeparators(item.image)).fileName());
            // The full path, the modification time and the size identify the file, so changing the
            // image folder changes the key as well.
            const QFileInfo info(file);
            image = file.isEmpty() ? QString()
                                   : QStringLiteral("%1@%2:%3")
                                         .arg(file)
                                         .arg(info.lastModified().toMSecsSinceEpoch())
                                         .arg(info.size());
        }
        const QString text =
            item.type == WatermarkImage ? QString() : itemText(item, pipeline.metadata);
        // Nine significant digits are enough to tell any two float angles apart.
        parts << QStringLiteral("%1|%2|%3|%4|%5|%6,%7|%8|%9")
                     .arg(item.type)
                     .arg(item.sizeMode)
                     .arg(item.size)
                     .arg(item.opacity)
                     .arg(item.anchor)
                     .arg(item.offsetX)
                     .arg(item.offsetY)
                     .arg(double(item.angle), 0, 'g', 9)
                     .arg(styleKey(item.styleInUse()))
              << QStringLiteral("%1|%2,%3|%4|%5")
                     .arg(int(item.shadowEnable))
                     .arg(item.shadowOffsetX)
                     .arg(item.shadowOffsetY)
                     .arg(item.shadowOpacity)
                     .arg(item.shadowBlur)
              << text << image;
    }
    // Fields joined by a character no text, font or path here holds.
    return parts.join(QChar(0x1f));
}

// Groups layers whose footprints touch the same pixels. On one axis, 0 to 10, 20 to 30 and 5 to 25
// start as three patches; the first joins the third into 0 to 25, which then reaches the second,
// leaving one patch from 0 to 30 with layers 0, 1 and 2. An empty footprint gets no patch, so its
// layer is not drawn.
std::vector<WatermarkStage::Patch> WatermarkStage::patchesOf(const std::vector<IntRect>& footprints)
{
    std::vector<Patch> patches;
    for (size_t i = 0; i < footprints.size(); ++i)
        if (!footprints[i].IsEmpty())
            patches.push_back(Patch{footprints[i], {int(i)}});
    // Joining two patches can make their box reach a third: join until no
    // two overlap. A pixel where layers overlap then sees all of them, in order.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t a = 0; a < patches.size() && !joined; ++a)
            for (size_t b = a + 1; b < patches.size() && !joined; ++b)
                if (!patches[a].area.Intersection(patches[b].area).IsEmpty()) {
                    patches[a].area = patches[a].area.Union(patches[b].area);
                    patches[a].layers.insert(patches[a].layers.end(), patches[b].layers.begin(),
                                             patches[b].layers.end());
                    // Joining appends the second list, which can give 0, 2, 1; sorting restores
                    // the drawing order.
                    std::sort(patches[a].layers.begin(), patches[a].layers.end());
                    // Erasing moves the later patches down, so both loops stop and the search
                    // starts again. Each join removes one patch, so the search comes to an end.
                    patches.erase(patches.begin() + std::ptrdiff_t(b));
                    joined = true;
                }
    }
    return patches;
}

// Fills the members that the strip tasks read, then creates the tasks. Layers and patches come
// from the cache when the key matches; the two image transforms are made anew for each run, as
// they depend on the input's own format.
std::vector<std::shared_ptr<RenderStageTask>> WatermarkStage::DivideIntoTasks(int taskCount,
                                                                              RenderParameters* parameters)
{
    auto& pipeline = *static_cast<WatermarkPipeline*>(this->pipeline);
    ColorManager& colours = ColorManager::instance();
    // Text colours are 8-bit sRGB triples, so both sides have one byte per sample, a full scale of
    // 255 and no alpha.
    const ColorManager::ColorTransformPtr textTransform =
        colours.getColorTransform(colours.standardProfile(ColorManager::kSRGB), 1, 255, false,
                                  colours.standardProfile(ColorManager::kProPhotoRGB), 1, 255, false, 0, false);
    // Part of the key because prepareShadow() is given it; 3 is assumed while there is no input,
    // which is refused further down.
    const int channels = parameters->currentInput ? parameters->currentInput->organization.colorChannels : 3;
    const QString key = preparedKey(channels);
    std::shared_ptr<const PreparedLayers> prepared;
    {
        QMutexLocker lock(&preparedMutex());
        auto& cache = preparedCache();
        const auto found = std::find_if(cache.begin(), cache.end(),
                                        [&key](const auto& entry) { return entry->key == key; });
        if (found != cache.end()) {
            prepared = *found;
            // Moves the entry to the front and keeps the order of the rest, so the sets unused for
            // longest are dropped first. The pointer is taken before this, because found refers to
            // another entry afterwards.
            std::rotate(cache.begin(), found, found + 1);
        }
    }
    if (prepared) {
        // Compositing only reads the layers, so runs may share them.
        composition = prepared->composition;
        patches = prepared->patches;
        // addLayer() does not run for a cached set, so the stored count is handed back for the
        // caller's report.
        pipeline.skippedImageItems = prepared->skippedImageItems;
    } else {
        // addLayer() appends and counts upwards, so layers and count must both start from nothing.
        composition.clear();
        pipeline.skippedImageItems = 0;
        const QList<WatermarkItemSettings> items = pipeline.items;
        for (const WatermarkItemSettings& item : items)
            addLayer(item, textTransform);
        composition.prepare(pipeline.renderArea, *parameters->params, 0, pipeline.abort);
        std::vector<IntRect> footprints;
        for (int i = 0; i < composition.layerCount(); ++i) {
            SingleLayer& layer = *composition.layerAt(i);
            layer.prepareShadow(pipeline.renderArea, channels);
            // Stored for every layer, even when empty, because patchesOf() takes the position in
            // this list as the layer's index.
            footprints.push_back(layer.footprint(pipeline.renderArea));
        }
        patches = patchesOf(footprints);
        // Patches do not overlap, so no pixel is counted twice: two patches of 1000 x 500 make
        // 1,000,000.
        int64_t covered = 0;
        for (const Patch& patch : patches)
            covered += int64_t(patch.area.Width()) * int64_t(patch.area.Height());
        // An aborted preparation may be incomplete: never kept.
        const bool small = covered <= kPreparedCacheMaxPixels;
        // A set that is not kept still serves this run, as composition and patches are already
        // filled.
        if (small && (!pipeline.abort || !pipeline.abort->AbortRequested())) {
            auto entry = std::make_shared<PreparedLayers>();
            entry->key = key;
            entry->composition = composition;
            entry->patches = patches;
            entry->coveredPixels = covered;
            entry->skippedImageItems = pipeline.skippedImageItems;
            QMutexLocker lock(&preparedMutex());
            auto& cache = preparedCache();
            cache.insert(cache.begin(), entry);
            int64_t total = 0;
            size_t kept = 0;
            // Keeps sets from the front while both limits hold. With 3, 4 and 2 million pixels the
            // first two make 7 million, the third would make 9, so it and all behind it go. The
            // new set in front always stays, since its own limit is half the total.
            while (kept < cache.size() && kept < kPreparedCacheSize
                   && total + cache[kept]->coveredPixels <= kPreparedCacheTotalPixels)
                total += cache[kept++]->coveredPixels;
            cache.resize(kept);
        }
    }

    const BFImageBuffer* input = parameters->currentInput.get();
    const BFImageBuffer* output = parameters->outputImage.get();
    if (!input || !output)
        throw std::invalid_argument("WatermarkStage: no input or output");
    // For the tasks' float working buffers: 4 bytes per sample and a full scale of 1.
    workingTransform = colours.getColorTransform(colours.profileFor(input->organization), input->bytesPerSample,
                                                 input->maxValue, input->organization.hasAlpha,
                                                 colours.standardProfile(ColorManager::kProPhotoRGB), 4, 1,
                                                 output->organization.hasAlpha, 0, true);
    // The same conversion into the 16-bit output, whose full scale is 32768; used for the strips
    // when the pixels cannot simply be copied.
    outputTransform = colours.getColorTransform(colours.profileFor(input->organization), input->bytesPerSample,
                                                input->maxValue, input->organization.hasAlpha,
                                                colours.standardProfile(ColorManager::kProPhotoRGB), 2, 32768,
                                                output->organization.hasAlpha, 0, true);
    if (!workingTransform || !outputTransform)
        throw std::runtime_error("WatermarkStage: no transform into the working space");
    // Renders reach this stage as 16-bit ProPhoto already: their pixels are
    // copied, which gives the conversion's very bytes at a fraction of its cost.
    inputIsOutputForm = input->organization.colorSpace == ColorManager::kProPhotoRGB && input->bytesPerSample == 2
                        && input->maxValue == 32768 && output->bytesPerSample == 2
                        && input->organization.totalChannels == output->organization.totalChannels
                        && input->organization.hasAlpha == output->organization.hasAlpha
                        && input->pixelStride == output->pixelStride && input->area.Intersection(output->area) == output->area;

    // Straight into the final image: this stage is the pipeline's last.
    parameters->currentOutput = parameters->outputImage;
    // The tasks receive this stage and read its patches, layers and transforms while they run, so
    // it has to outlive them.
    return MakeStripTasks<ThisTask>(taskCount, parameters, parameters->currentOutput.get(), this);
}
