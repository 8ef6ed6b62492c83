/*
 * Holds one overlay layer, an image or a text, and blends it with an optional shadow onto a float
 * image. Settings travel as a list of text fields through fromStringList and toStringList; the
 * picture in image comes from an outside loader or from renderText. composite then finds the
 * offset with placement, multiplies the shadow in and lays the picture over it. Callers that draw
 * a render area in strips can call prepareShadow first, once image and position are settled, so
 * that composite and footprint reuse one shadow. Layer and shadow samples are 16-bit with 32768 as
 * full scale.
 */
#include "SingleLayer.h"

#include "AbortTester.h"
#include "ColorManager.h"
#include "CropAndRotationParameters.h"
#include "LogToConsole.h"
#include "OrientationForRotationAngle.h"
#include "OverlayImageOps.h"
#include "ProgressUpdateSink.h"
#include "RunProcessOverlayPipeline.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <new>

// Splits the fields of a stored layer. A value holding it would shift the fields behind it, which
// is why setFilePath refuses such a path.
QString const SingleLayer::separator = QStringLiteral("*^*");

namespace
{

int readInt(QString const& field)
{
    bool ok = false;
    int const value = field.toInt(&ok, 10);
    return ok ? value : 0;
}

bool readFlag(QString const& field)
{
    return readInt(field) != 0;
}

float readFloat(QString const& field)
{
    bool ok = false;
    double const value = field.toDouble(&ok);
    // Edits come from sidecars and presets: "inf", "nan" and overflowing
    // values read as 0 like any other unreadable number.
    return ok && std::isfinite(value) && std::fabs(value) <= 3.4e38 ? float(value) : 0.0f;
}

QString writeFloat(float value)
{
    return QString::asprintf("%g", double(value));
}

QString writeFlag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

float cappedZoom(float zoom)
{
    return std::min(zoom, SingleLayer::maximumZoom);
}

// ---- Blend kinds: s the layer sample, d the target sample.
float blend(int kind, float s, float d)
{
    // Samples are in units where 1 is full scale. Kinds 3 and 9 share one formula but switch on d
    // and on s respectively. Kinds 6, 7 and 8 are 2, 1 and 0 with s replaced by 1 - s: for s =
    // 0.25 and d = 0.5, kind 1 gives 0.125, kind 7 gives 0.375 and kind 6 gives 0.875.
    switch (kind) {
    case 1:
        return s * d;
    case 2:
        return 1 - (1 - s) * (1 - d);
    case 3:
        return d <= 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
    case 4:
        return std::max(s, d);
    case 5:
        return d * (1 - d) * s + (1 - (1 - s) * (1 - d)) * d;
    case 6:
        return 1 - s * (1 - d);
    case 7:
        return (1 - s) * d;
    case 8:
        return 1 - s;
    case 9:
        return s <= 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
    default:
        return s;
    }
}

// Lays a 16-bit layer image (in the target's colour model) onto the float
// target at an integer offset with the kind, strength and protection.
void blendOnto(BFImageBuffer& target, BFImageBuffer const& layer, int kind, float strength, bool useAlpha,
               IntRect const& area, float protectAmount, QPointF const& centre, int ox, int oy)
{
    IntRect moved = layer.area;
    moved.Offset(Vector2<int>(ox, oy));
    IntRect const region = moved.Intersection(target.area);
    if (region.IsEmpty())
        return;
    int const channels = target.organization.colorChannels;
    int const targetStart = target.organization.ColorStart();
    int const layerStart = layer.organization.ColorStart();
    bool const alpha = useAlpha && layer.organization.hasAlpha;
    int const alphaIndex = layer.organization.AlphaIndex();
    bool const protect = protectAmount > 1e-6f;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            // The blend weight is the product of strength, the layer's alpha and the protection:
            // strength 0.8 with alpha 16384 gives 0.4.
            float k = strength;
            if (alpha)
                k *= float(*TypedSample<uint16_t>(layer, x - ox, y - oy, alphaIndex)) / 32768.0f;
            if (protect)
                k *= ProtectFalloff(x, y, area, protectAmount, float(centre.x()), float(centre.y()));
            // Transparent pixels of a layer (most of a watermark's square)
            // change nothing.
            if (k == 0.0f)
                continue;
            for (int c = 0; c < channels; ++c) {
                float const s = float(*TypedSample<uint16_t>(layer, x - ox, y - oy, layerStart + c)) / 32768.0f;
                // Moves the target from its old value towards the blended one by k: 0.2 towards
                // 0.6 at k = 0.5 gives 0.4. Nothing is clamped.
                float* d = TypedSample<float>(target, x, y, targetStart + c);
                *d = *d + (blend(kind, s, *d) - *d) * k;
            }
        }
}

// The layer image in the target's colour model (the image itself when it
// already is).
BFImageBufferPtr inColourModelOf(BFImageBuffer const& target, BFImageBufferPtr const& layer)
{
    if (layer->organization.colorChannels == target.organization.colorChannels)
        return layer;
    PixelOrganization organization(target.organization.colorChannels == 1 ? ColorModelGray : ColorModelRGB,
                                   target.organization.colorChannels, layer->organization.hasAlpha);
    auto copy = std::make_shared<BFImageBuffer>(organization, layer->area, 2);
    convertColorModel16(*layer, *copy);
    return copy;
}

// Lets makeShadow call the blur without a caller's abort object; no abort is ever requested, so
// the blur is not cut short halfway through a shadow.
class NoAbort : public AbortTester
{
public:
    bool AbortRequested() override { return false; }
};

class DummyProgress : public ProgressUpdateSink
{
public:
    void UpdateProgress(double) override {}
};

}  // namespace

SingleLayer::SingleLayer()
{
    clear();
}

// The text, shadow and sizeFraction settings and the flags quarterTurnFlag, moveFreely and
// allowMoveFreely are not touched here.
void SingleLayer::clear()
{
    blendMode = 0;
    sizeMode = 0;
    opacity = 1.0f;
    zoom = 1.0f;
    enabled = true;
    spareFlag1 = spareFlag2 = false;
    flipHorizontal = flipVertical = invert = false;
    loadOffsetX = loadOffsetY = 0.0f;
    angle = 0.0f;
    isText = 0;
    alignment = 0;
    positionX = positionY = 0.0f;
    filePath.clear();
    loaded = false;
    image.reset();
}

void SingleLayer::fromString(QString const& text)
{
    QStringList list = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    fromStringList(list, list.size());
}

void SingleLayer::fromStringList(QStringList& list, int count)
{
    // A list of fewer than 9 fields, or shorter than count, leaves the layer and the list as they
    // were.
    if (count < 9 || list.size() < count)
        return;
    // Compared before filePath is overwritten: a picture already read stays valid while other
    // settings change, and a new path forces a new read.
    loaded = loaded && list.at(0) == filePath;
    filePath = list.at(0);
    blendMode = readInt(list.at(1));
    sizeMode = readInt(list.at(2));
    opacity = readFloat(list.at(3));
    enabled = readFlag(list.at(4));
    spareFlag1 = readFlag(list.at(5));
    spareFlag2 = readFlag(list.at(6));
    loadOffsetX = readFloat(list.at(7));
    loadOffsetY = readFloat(list.at(8));
    invert = flipHorizontal = flipVertical = false;
    zoom = 1.0f;
    angle = 0.0f;
    positionX = positionY = 0.0f;
    quarterTurnFlag = true;
    // The fields after the ninth are optional in steps, and a step that is incomplete counts as
    // absent: with 15 fields the angle is read, but the position stays at 0, 0.
    if (count >= 13) {
        invert = readFlag(list.at(9));
        flipHorizontal = readFlag(list.at(10));
        flipVertical = readFlag(list.at(11));
        // Capped like setZoom: preparation multiplies the picture's size by it.
        zoom = cappedZoom(readFloat(list.at(12)));
        if (count >= 14)
            angle = readFloat(list.at(13));
        if (count >= 16) {
            positionX = readFloat(list.at(14));
            positionY = readFloat(list.at(15));
        }
        if (count >= 17)
            quarterTurnFlag = readFlag(list.at(16));
        if (count >= 18)
            moveFreely = readFlag(list.at(17));
        if (count >= 19)
            allowMoveFreely = readFlag(list.at(18));
    }
    // The fields used are taken off the front, so several layers in one list can be read by
    // calling this repeatedly.
    list.erase(list.begin(), list.begin() + count);
}

void SingleLayer::toStringList(QStringList& list) const
{
    // The order is the index order of fromStringList, 19 fields in all; a field added here needs
    // its index there. Text, shadow, alignment and sizeFraction are not among them.
    list << filePath << QString::number(blendMode) << QString::number(sizeMode) << writeFloat(opacity)
         << writeFlag(enabled) << writeFlag(spareFlag1) << writeFlag(spareFlag2) << writeFloat(loadOffsetX)
         << writeFloat(loadOffsetY) << writeFlag(invert) << writeFlag(flipHorizontal) << writeFlag(flipVertical)
         << writeFloat(zoom) << writeFloat(angle) << writeFloat(positionX) << writeFloat(positionY)
         << writeFlag(quarterTurnFlag) << writeFlag(moveFreely) << writeFlag(allowMoveFreely);
}

QString SingleLayer::toString() const
{
    QStringList list;
    toStringList(list);
    return list.join(separator);
}

void SingleLayer::setZoom(float value)
{
    zoom = cappedZoom(value);
}

bool SingleLayer::followCrop(QTransform const& square, double scale, float angleChange)
{
    if (!moveFreely || !std::isfinite(scale) || scale <= 0.0)
        return false;
    // The load offset is the picture's centre in half sides of the frame.
    QPointF const centre = square.map(QPointF(loadOffsetX, loadOffsetY));
    loadOffsetX = float(centre.x());
    loadOffsetY = float(centre.y());
    // Just one of the two sizes is scaled, since a positive sizeFraction decides the picture's
    // size; scaling zoom as well would apply the change twice. At scale 1.5 a zoom of 2 becomes 3,
    // while a zoom of 3 is held at the cap of 4.
    if (sizeFraction > 0.0f)
        sizeFraction = std::min(float(sizeFraction * scale), maximumSizeFraction);
    else
        setZoom(float(zoom * scale));
    angle += angleChange;
    return true;
}

void SingleLayer::setFilePath(QString const& path)
{
    if (path.contains(separator)) {
        LogToConsole(QStringLiteral("Overlay: a file path holding \"%1\" is refused").arg(separator));
        return;
    }
    if (path == filePath)
        return;
    filePath = path;
    loaded = false;
    isText = 0;
}

void SingleLayer::setImageFile(QString const& path)
{
    isText = 0;
    setFilePath(path);
}

void SingleLayer::setText(QString const& family, QFont::Style style, bool isBold, QColor const& colour,
                          QString const& value)
{
    isText = 1;
    fontFamily = family;
    fontStyle = int(style);
    bold = isBold;
    textColor = colour;
    text = value;
}

bool SingleLayer::isSafeOverlayPath(QString const& path)
{
    if (path.isEmpty() || path.contains(separator) || QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char('~')))
        return false;
    QString const normal = QDir::fromNativeSeparators(path);
    // Whole path parts are compared, so "frames/a..b.jpg" passes this loop while "frames/../b.jpg"
    // does not.
    for (QString const& part : normal.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return !normal.contains(QLatin1Char(':'));
}

// Bisects for the largest pixel size whose text bounds stay within the rectangle's width or height
// L. lo is a size that fits or 1, hi one too big or L itself, which is not tried. With L = 10 and
// sizes up to 7 fitting, it tries 5, 7 and 8 and returns 7. The font is left at the last size
// tried, so pass a copy.
int SingleLayer::findPixelSize(QFont& font, QString const& value, QRect const& rect, bool fitWidth)
{
    int const L = fitWidth ? rect.right() - rect.left() + 1 : rect.bottom() - rect.top() + 1;
    if (L <= 2)
        return 1;
    int lo = 1;
    int hi = L;
    while (true) {
        int const m = (lo + hi) / 2;
        font.setPixelSize(m);
        QRect const bounds = QFontMetrics(font).boundingRect(rect, Qt::AlignCenter, value);
        int candidate;
        if ((fitWidth ? bounds.width() : bounds.height()) > L) {
            hi = m;
            candidate = lo;
        } else {
            candidate = m;
        }
        if (candidate >= hi - 1)
            return std::max(1, candidate);
        lo = candidate;
    }
}

void SingleLayer::renderText(IntRect const& area, int purpose, ProgressAbortDelegate* abort)
{
    Q_UNUSED(purpose);
    int const w = area.right - area.left;
    int const h = area.bottom - area.top;
    auto empty = [this]() {
        image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 0, 0), 2);
    };
    if (w <= 0 || h <= 0) {
        empty();
        return;
    }
    QFont font(fontFamily);
    font.setStyle(QFont::Style(fontStyle));
    font.setWeight(bold ? 75 : 50);
    font.setStyleStrategy(QFont::PreferAntialias);

    // Folded into 0 to 360 just for choosing the orientation: -90 becomes 270 and counts as
    // sideways. angle itself is unchanged here.
    float a = std::isfinite(angle) ? std::fmod(angle, 360.0f) : 0.0f;
    if (a < 0)
        a += 360.0f;
    int pixelSize;
    if (sizeMode == 2 || sizeMode == 3) {
        QRect fit(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1));
        // Text turned closer to sideways runs along the other side of the area, so width and
        // height swap for the fit.
        if ((a > 45 && a < 135) || (a > 225 && a < 315))
            fit = fit.transposed();
        QFont copy = font;
        pixelSize = findPixelSize(copy, text, fit, sizeMode == 2);
    } else {
        double const fraction = std::clamp(double(std::isfinite(sizeFraction) ? sizeFraction : 0.0f), 0.0,
                                           double(maximumSizeFraction));
        // Half the sizeFraction of the diagonal: 0.2 in a 3000 by 4000 area gives 500 pixels.
        pixelSize = int(std::floor(std::hypot(double(w), double(h)) * fraction * 0.5 + 0.5));
    }
    font.setPixelSize(std::max(1, pixelSize));
    QRect const bounds = QFontMetrics(font).boundingRect(QRect(0, 0, w, h), Qt::AlignCenter, text);
    bool const turned = (a > 45 && a <= 135) || (a > 225 && a <= 315);
    int const lw = turned ? h : w;
    int const lh = turned ? w : h;
    int const rw = std::max(0, std::min(bounds.width(), lw));
    int const rh = std::max(0, std::min(bounds.height(), lh));
    if (rw == 0 || rh == 0) {
        textImage = QImage();
        empty();
        return;
    }
    textImage = QImage(rw, rh, QImage::Format_RGBA8888_Premultiplied);
    if (textImage.isNull()) {
        empty();
        return;
    }
    textImage.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read through bits().
        QPainter painter(&textImage);
        painter.setFont(font);
        painter.setPen(textColor);
        painter.drawText(QRect(0, 0, rw, rh), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    PixelOrganization organization(ColorModelRGB, 3, true);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    image = std::make_shared<BFImageBuffer>(textImage.bits(), IntRect(0, 0, rw, rh), int(textImage.bytesPerLine()), 1,
                                            organization);

    // M sets a window around the middle of the unit square whose side is 1 / zoom: zoom 0.5 gives
    // M = 1.5 and a window from -0.5 to 1.5, twice the square. The floor of 1e-3 prevents a
    // division by zero.
    float const M = (1.0f / std::max(zoom, 1e-3f) - 1.0f) * 0.5f + 1.0f;
    int const side = std::max(rw, rh);
    IntRect const square(0, 0, side, side);
    float residual = angle;
    int orientation = 1;
    OrientationForRotationAngle(4, image->area, square, residual, orientation, quarterTurnFlag);
    angle = residual;
    CropAndRotationParameters window;
    window.angle = residual;
    window.topLeft = Vector2<float>(1 - M, 1 - M);
    window.bottomRight = Vector2<float>(M, M);
    float const offset[2] = {loadOffsetX, loadOffsetY};
    BFImageBufferPtr placed;
    try {
        // A large text (a watermark over a whole photograph) is placed on
        // every core.
        placed = RunProcessOverlayPipeline(image, std::max(1, QThread::idealThreadCount()), square, 4, flipHorizontal,
                                           zoom, residual, flipVertical, offset, &window, abort, orientation);
    } catch (std::bad_alloc const&) {
        placed.reset();
    }
    if (placed)
        image = placed;
    else
        empty();
}

int SingleLayer::blendKind() const
{
    if (!invert)
        return blendMode >= 0 && blendMode <= 9 ? blendMode : 0;
    // Inverting swaps the blend formula and leaves the picture's samples alone: plain 0 becomes 8,
    // which yields 1 - s, and multiply 1 becomes 6. A mode outside 0 to 9 counts as 0, so it gives
    // 8 when inverted.
    static int const inverted[10] = {8, 6, 7, 9, 7, 5, 1, 2, 0, 3};
    return blendMode >= 1 && blendMode <= 9 ? inverted[blendMode] : 8;
}

void SingleLayer::placement(IntRect const& area, IntRect const& layerArea, double& ox, double& oy) const
{
    // The result is added to the layer's own coordinates and may be fractional; composite and
    // footprint round it alike, so that the reported region matches the drawn one.
    double const aw = area.Width(), ah = area.Height();
    double const lw = layerArea.Width(), lh = layerArea.Height();
    if (alignment != 0) {
        // With an alignment the position is a fraction of the free space, which is zero once the
        // layer is as large as the area. Aligned right (4) in an area from 0 to 1000 with a layer
        // 200 wide, positionX -0.1 gives -80 + 1000 - 200 = 720. If several bits of a direction
        // are set, the lowest wins.
        double const mx = std::max(0.0, aw - lw) * positionX;
        double const my = std::max(0.0, ah - lh) * positionY;
        // Anchored to the render area, which need not start at (0, 0).
        ox = (alignment & 1)   ? mx + area.left
             : (alignment & 2) ? mx + (area.left + area.right) / 2.0 - (layerArea.left + layerArea.right) / 2.0
             : (alignment & 4) ? mx + area.right - lw
                               : mx + area.left;
        oy = (alignment & 8)    ? my + area.top
             : (alignment & 16) ? my + (area.top + area.bottom) / 2.0 - (layerArea.top + layerArea.bottom) / 2.0
             : (alignment & 32) ? my + area.bottom - lh
                                : my + area.top;
    } else {
        // Without an alignment the position counts in half sides of the area. If either side of
        // the layer is too large, both axes are first centred: 1200 in 1000 starts at -100.
        bool const fits = lw <= aw && lh <= ah;
        double const cx = fits ? 0.0 : double(int(aw - lw) / 2);
        double const cy = fits ? 0.0 : double(int(ah - lh) / 2);
        ox = positionX * aw * 0.5 + cx;
        oy = positionY * ah * 0.5 + cy;
    }
}

BFImageBufferPtr SingleLayer::makeShadow(IntRect const& area, double ox, double oy) const
{
    double const lw = image->Width(), lh = image->Height();
    double const b = std::min(lw, lh);
    // A softness of 0.5 on a picture whose shorter side is 1000 gives sigma 100 and a margin of
    // 300, three sigma, past which a Gaussian is practically zero.
    double const sigma = std::clamp(double(shadowSoftness), 0.0, 1.0) * b * 0.2;
    int const m = sigma < 0.01 ? 0 : int(std::ceil(3 * sigma));
    int const sx = int(std::floor(b * shadowOffsetX + ox + 0.5));
    int const sy = int(std::floor(b * shadowOffsetY + oy + 0.5));
    IntRect shifted = image->area;
    shifted.Offset(Vector2<int>(sx, sy));
    // Over the render area, not a target's strip: the blur then sees the
    // same shadow whichever strip it is drawn into.
    IntRect const R = shifted.Expanded(m).Intersection(area.Expanded(m));
    if (R.IsEmpty())
        return nullptr;
    auto shadow = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), R, 2);
    IntRect const inner = shifted.Intersection(R);
    bool const alpha = image->organization.hasAlpha;
    for (int y = R.top; y < R.bottom; ++y)
        for (int x = R.left; x < R.right; ++x) {
            // 32768 means no shadow, because the result is multiplied onto the target; a fully
            // opaque pixel gives 0. The min keeps an alpha above 32768 from wrapping round.
            uint16_t value = 32768;
            if (x >= inner.left && x < inner.right && y >= inner.top && y < inner.bottom)
                value = alpha ? uint16_t(32768 - std::min<int>(32768, *TypedSample<uint16_t>(
                                                                   *image, x - sx, y - sy,
                                                                   image->organization.AlphaIndex())))
                              : uint16_t(0);
            *TypedSample<uint16_t>(*shadow, x, y, 0) = value;
        }
    if (sigma > 1e-6) {
        NoAbort never;
        DummyProgress quiet;
        blurImage16(*shadow, R, 1, never, quiet, float(sigma), float(sigma), 0.0, 1.0);
    }
    return shadow;
}

void SingleLayer::prepareShadow(IntRect const& area, int channels)
{
    // Dropped first, so an early return leaves no shadow of an earlier picture behind. The reuse
    // test compares just the area and the image pointer, so call this again after changing
    // position, shadow settings or pixels.
    preparedShadow.reset();
    preparedShadowArea = IntRect();
    preparedShadowFor = nullptr;
    if (!shadowEnabled || !image || image->area.IsEmpty() || image->bytesPerSample != 2)
        return;
    double ox = 0.0, oy = 0.0;
    placement(area, image->area, ox, oy);
    preparedShadow = makeShadow(area, ox, oy);
    // Made once in the targets' colour model, not once per strip.
    if (preparedShadow && channels == 3) {
        BFImageBuffer model(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 1, 1), 4);
        preparedShadow = inColourModelOf(model, preparedShadow);
    }
    preparedShadowArea = area;
    preparedShadowFor = image.get();
}

IntRect SingleLayer::footprint(IntRect const& area) const
{
    if (!enabled || !image || image->area.IsEmpty())
        return IntRect();
    double ox = 0.0, oy = 0.0;
    placement(area, image->area, ox, oy);
    // Only the visible part of the picture counts: a text is drawn into a
    // square far larger than its letters.
    IntRect placed = image->area;
    if (image->organization.hasAlpha) {
        const int alphaIndex = image->organization.AlphaIndex();
        // right and bottom are exclusive: one visible pixel at x = 10 gives 10 to 11. With no
        // visible pixel, left stays above right and the rectangle is empty.
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        for (int y = image->area.top; y < image->area.bottom; ++y) {
            const uint16_t* px = TypedSample<uint16_t>(*image, image->area.left, y, alphaIndex);
            const int64_t step = image->pixelStride / int64_t(sizeof(uint16_t));
            for (int x = image->area.left; x < image->area.right; ++x, px += step)
                if (*px != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        }
        placed = left < right ? IntRect(left, top, right, bottom) : IntRect();
    }
    placed.Offset(Vector2<int>(int(std::floor(ox + 0.5)), int(std::floor(oy + 0.5))));
    if (!shadowEnabled)
        return placed;
    // A shadow already made tells its true extent; otherwise the bound uses the largest possible
    // margin, 3 times 0.2 or 0.6 of the shorter side, plus 1 for rounding: 301 pixels for a side
    // of 500.
    if (preparedShadow && preparedShadowArea == area && preparedShadowFor == image.get())
        return placed.Union(preparedShadow->area);
    // An unprepared shadow lies within the render area grown by its margin.
    return area.Expanded(int(std::ceil(0.6 * std::min(image->Width(), image->Height()))) + 1);
}

void SingleLayer::composite(BFImageBuffer& target, IntRect const& area, ProgressUpdateSink& progress, float O,
                            float protectAmount, QPointF const& protectCentre) const
{
    progress.UpdateProgress(0.0);
    int const channels = target.organization.colorChannels;
    // Needs a float target with one or three channels and a 16-bit picture; anything else is left
    // untouched, yet progress still reaches 1. enabled is not looked at here:
    // LayerComposition::composite filters on it.
    if (!image || image->area.IsEmpty() || target.bytesPerSample != 4 || (channels != 1 && channels != 3) ||
        image->bytesPerSample != 2) {
        progress.UpdateProgress(1.0);
        return;
    }
    int const kind = blendKind();
    float const E = O * opacity;
    BFImageBufferPtr const layer = inColourModelOf(target, image);
    progress.UpdateProgress(0.3);

    double ox = 0.0, oy = 0.0;
    placement(area, layer->area, ox, oy);

    if (shadowEnabled) {
        // A shadow made once for this render area serves every strip.
        BFImageBufferPtr const shadow =
            preparedShadow && preparedShadowArea == area && preparedShadowFor == image.get() ? preparedShadow
                                                                                             : makeShadow(area, ox, oy);
        if (shadow) {
            BFImageBufferPtr const inModel = inColourModelOf(target, shadow);
            // The shadow's area already includes its offset, hence 0, 0, and kind 1 darkens by
            // multiplying.
            blendOnto(target, *inModel, 1, shadowOpacity * E, false, area, protectAmount, protectCentre, 0, 0);
        }
    }
    progress.UpdateProgress(0.6);

    int const ix = int(std::floor(ox + 0.5));
    int const iy = int(std::floor(oy + 0.5));
    blendOnto(target, *layer, kind, E, true, area, protectAmount, protectCentre, ix, iy);
    progress.UpdateProgress(1.0);
}
