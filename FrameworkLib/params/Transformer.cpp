/*
 * Turns crop-and-transform settings into a matrix and runs pixels and points through it. Pixel
 * calls first get the crop size from TransformParameters::transformedSize, then build the matrix
 * for the canvas at hand, warp, and cut the centred crop out of the result. Point calls use the
 * same matrix or its inverse, and add or subtract the crop's centring shift where output
 * coordinates are meant. Tiles go the other way round: each output pixel is carried back to the
 * source and sampled there. Transformer keeps no state between calls, and a pixel call whose
 * buffers do not fit returns without touching its destination.
 */
#include "Transformer.h"

#include "ColorManager.h"
#include "TransformParameters.h"

#include <opencv2/imgproc.hpp>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr double kDegreesToRadians = 0.017453292;

// Matrices here act on column vectors, so in a product the rightmost factor is applied first.
cv::Mat translation(double x, double y)
{
    return (cv::Mat_<double>(3, 3) << 1, 0, x, 0, 1, y, 0, 0, 1);
}

// Reads the first two rows only and never divides, so a 2 x 3 affine matrix is enough.
cv::Point2f affinePoint(const cv::Mat& m, const cv::Point2f& p)
{
    return cv::Point2f(float(m.at<double>(0, 0) * p.x + m.at<double>(0, 1) * p.y + m.at<double>(0, 2)),
                       float(m.at<double>(1, 0) * p.x + m.at<double>(1, 1) * p.y + m.at<double>(1, 2)));
}

// A quadrilateral that spans no area, or folds over itself, defines no
// perspective.
bool isProperQuad(const QPolygonF& quad)
{
    // Only the first four corners count; a closed polygon's repeated fifth point is ignored.
    if (quad.size() < 4)
        return false;
    // Takes the cross product of each pair of successive edges. A convex quadrilateral turns the
    // same way at all four corners, in either winding, so the first sign sets what the others must
    // match. The default square gives 1 at each corner: edges (1, 0) and (0, 1) make 1 * 1 - 0 *
    // 0. A bow-tie or a dented shape mixes signs and is rejected.
    double sign = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = quad[i], b = quad[(i + 1) % 4], c = quad[(i + 2) % 4];
        const double cross = (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
        // Zero means coinciding corners or three in one line, for which the four point pairs fix
        // no usable projective matrix.
        if (std::fabs(cross) < 1e-9)
            return false;
        if (sign == 0)
            sign = cross;
        else if ((cross > 0) != (sign > 0))
            return false;
    }
    return true;
}

// Only type 1 takes its shape from the quadrilateral, so only there can a bad one cancel the
// perspective; the other types work from the keystone values.
bool usesPerspective(const TransformParameters& params, int orientation)
{
    if (!params.hasPerspective())
        return false;
    return params.perspectiveType() != 1 || isProperQuad(params.quadPerspective(orientation));
}

// Narrows to float, the point type the OpenCV calls here are given.
std::vector<cv::Point2f> toPoints(const QPolygonF& polygon)
{
    std::vector<cv::Point2f> points;
    points.reserve(size_t(polygon.size()));
    for (const QPointF& p : polygon)
        points.emplace_back(float(p.x()), float(p.y()));
    return points;
}

// The fill colour at the scale of the samples: 0..1 for floats, the
// buffer's own white for integers.
cv::Scalar fillValue(const QColor& colour, int depth, double white)
{
    if (depth == CV_32F || depth == CV_64F)
        return cv::Scalar(colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF());
    return cv::Scalar(colour.redF() * white, colour.greenF() * white, colour.blueF() * white, colour.alphaF() * white);
}

// Used for a bare cv::Mat, which carries no maximum of its own. The 255 returned for float depths
// does no harm, because fillValue ignores white for them.
double whiteOf(int depth)
{
    return depth == CV_16U ? 65535.0 : 255.0;
}

// The transformed buffer as an image of the source's layout (8-bit RGBA,
// interleaved), sharing the buffer's rows; null when there are none. This is
// what the image readers' toQImage gives for that layout: they sit above this
// library.
QImage imageOfBuffer(const BFImageBufferPtr& buffer)
{
    // QImage takes its bytes per line as an int, hence the limit on rowStride.
    if (!buffer || buffer->area.IsEmpty() || buffer->IsPlanar() || !buffer->data || buffer->rowStride > INT32_MAX ||
        buffer->bytesPerSample != 1 || buffer->organization.totalChannels != 4 || buffer->pixelStep != 4)
        return QImage();
    // The image owns a heap copy of the shared pointer and deletes it in its cleanup function, so
    // the pixels stay alive until the last QImage sharing them is gone, even if the caller drops
    // the buffer.
    return QImage(static_cast<uchar*>(buffer->Values(0)), buffer->Width(), buffer->Height(), int(buffer->rowStride),
                  QImage::Format_RGBA8888, [](void* info) { delete static_cast<BFImageBufferPtr*>(info); },
                  new BFImageBufferPtr(buffer));
}

} // namespace

Transformer::Transformer(QObject* parent)
    : QObject(parent)
{
}

// Builds the 2 x 3 matrix for a w x h picture whose top-left corner lies at (ox, oy) on the
// canvas. The offsets are non-zero only when the picture sits inside a larger canvas; w and h stay
// the picture's own size.
cv::Mat Transformer::affineMatrix(const TransformParameters& params, int o, int w, int h, int ox, int oy) const
{
    const cv::Mat t1 = translation(double(float(w) * 0.5f + float(ox)), double(float(h) * 0.5f + float(oy)));
    const cv::Mat t2 = translation(double(-float(w) * 0.5f - float(ox)), double(-float(h) * 0.5f - float(oy)));
    const cv::Mat s = (cv::Mat_<double>(3, 3) << params.xScale(o), 0, 0, 0, params.yScale(o), 0, 0, 0, 1);
    const double a = params.rotation(o) * kDegreesToRadians;
    const cv::Mat r = (cv::Mat_<double>(3, 3) << std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1);
    const QPointF offset = params.offset(o);
    // The offset is in halves of the picture's size: 0.5 at a width of 4000 moves by 0.5 * 4000 *
    // 0.5 = 1000 pixels. Being relative, it fits a reduced preview as well as the full image.
    const cv::Mat move = translation(offset.x() * w * 0.5, offset.y() * h * 0.5);
    // Read from the right: centre to the origin, stretch, rotate, centre back, move. Stretching
    // before rotating keeps the stretch along the picture's own axes, and moving last keeps the
    // offset along the canvas axes, whatever the rotation.
    const cv::Mat m = move * t1 * r * s * t2;
    return m.rowRange(0, 2).clone();
}

// Pairs four source corners with four targets and solves for the matrix between them. The targets
// have already been through the affine matrix, so the result holds stretch, rotation and move too
// and must not be combined with affineMatrix again.
cv::Mat Transformer::perspectiveMatrix(const TransformParameters& params, int o, int w, int h, int ox, int oy) const
{
    const cv::Mat affine = affineMatrix(params, o, w, h, ox, oy);
    cv::Point2f source[4];
    cv::Point2f target[4];
    if (params.perspectiveType() == 1) {
        const QPolygonF quad = params.quadPerspective(o);
        // Corner coordinates run from -1 to 1 across the picture, with 0 at its centre. At a width
        // of 4000 the default quadrilateral's -0.5 and 0.5 become 1000 and 3000.
        for (int i = 0; i < 4; ++i)
            source[i] = cv::Point2f(float(0.5 * w + quad.value(i).x() * 0.5 * w + ox),
                                    float(0.5 * h + quad.value(i).y() * 0.5 * h + oy));
        // The quadrilateral is straightened into an upright rectangle about the mean of its
        // corners, as wide and high as its opposite sides are on average. Sides spanning 1000 and
        // 2000 pixels horizontally give a width of 1500.
        const double kx = (double(source[0].x) + source[1].x + source[2].x + source[3].x) / 4;
        const double ky = (double(source[0].y) + source[1].y + source[2].y + source[3].y) / 4;
        const double sx = double(std::fabs(source[1].x - source[0].x) + std::fabs(source[2].x - source[3].x)) / 2;
        const double sy = double(std::fabs(source[3].y - source[0].y) + std::fabs(source[2].y - source[1].y)) / 2;
        const cv::Point2f r0(float(kx - sx / 2), float(ky - sy / 2));
        const cv::Point2f r1(float(kx + sx / 2), r0.y);
        const cv::Point2f r2(r1.x, float(ky + sy / 2));
        const cv::Point2f r3(r0.x, r2.y);
        // Runs top-left, top-right, bottom-right, bottom-left and is paired with the quadrilateral
        // by index, so the corners must be listed in that order for the picture to come out
        // upright.
        const cv::Point2f rect[4] = {r0, r1, r2, r3};
        for (int i = 0; i < 4; ++i)
            target[i] = affinePoint(affine, rect[i]);
    } else {
        // Keystone starts from the whole picture's corners, clockwise from the top-left, and pulls
        // the two corners of one side towards each other.
        source[0] = cv::Point2f(float(ox), float(oy));
        source[1] = cv::Point2f(float(w + ox), float(oy));
        source[2] = cv::Point2f(float(w + ox), float(h + oy));
        source[3] = cv::Point2f(float(ox), float(h + oy));
        cv::Point2f d[4] = {source[0], source[1], source[2], source[3]};
        const double v = params.verticalKeystone(o), dv = v * w * 0.5;
        // A negative value narrows the bottom edge, a positive one the top. With v = 0.2 and w =
        // 4000, dv is 400 and the top edge shrinks from 0..4000 to 400..3600. In the negative
        // branch dv is itself negative, which is why the signs look reversed.
        if (v < 0) {
            d[2].x = float(d[2].x + dv);
            d[3].x = float(d[3].x - dv);
        } else if (v > 0) {
            d[0].x = float(d[0].x + dv);
            d[1].x = float(d[1].x - dv);
        }
        const double k = params.horizontalKeystone(o), dh = k * h * 0.5;
        // The same for the sides: negative shortens the right edge, positive the left. It adds to
        // the vertical keystone, since that changed only x and this changes only y.
        if (k < 0) {
            d[1].y = float(d[1].y - dh);
            d[2].y = float(d[2].y + dh);
        } else if (k > 0) {
            d[0].y = float(d[0].y + dh);
            d[3].y = float(d[3].y - dh);
        }
        // The targets keep their fractions: tiles, whole images and points
        // then use the very same mapping.
        for (int i = 0; i < 4; ++i)
            target[i] = affinePoint(affine, d[i]);
    }
    return cv::getPerspectiveTransform(source, target);
}

cv::Mat Transformer::matrix(const TransformParameters& params, int o, int w, int h, int ox, int oy) const
{
    if (usesPerspective(params, o))
        return perspectiveMatrix(params, o, w, h, ox, oy);
    // Padding the affine matrix with the row 0 0 1 lets callers invert it and multiply it like a
    // perspective one. copyTo writes into full itself because the row range already has the right
    // size and type.
    cv::Mat full = cv::Mat::eye(3, 3, CV_64F);
    affineMatrix(params, o, w, h, ox, oy).copyTo(full.rowRange(0, 2));
    return full;
}

void Transformer::warpWithMatrix(const TransformParameters& /*params*/, const cv::Mat& src, cv::Mat& dst,
                                 const cv::Mat& m, const cv::Size& dsize, const cv::Scalar& fill) const
{
    // A 3 x 3 matrix warps projectively even without a perspective: the
    // affine warp rounds its sample positions from where the warped region
    // starts, so two tiles of one picture would not meet at their seam.
    if (m.rows == 3)
        cv::warpPerspective(src, dst, m, dsize, cv::INTER_CUBIC, cv::BORDER_CONSTANT, fill);
    else
        cv::warpAffine(src, dst, m, dsize, cv::INTER_CUBIC, cv::BORDER_CONSTANT, fill);
}

void Transformer::mapPointsWithMatrix(const TransformParameters& params, const std::vector<cv::Point2f>& in,
                                      std::vector<cv::Point2f>& out, const cv::Mat& m) const
{
    // in and out must be different vectors: out is emptied before in is read.
    out.clear();
    if (in.empty())
        return;
    // A perspective whose quadrilateral was rejected still takes the projective branch, but its
    // matrix ends in 0 0 1, so the divisor is 1 and the result is the affine one.
    if (params.hasPerspective() && m.rows == 3)
        cv::perspectiveTransform(in, out, m);
    else
        cv::transform(in, out, m.rowRange(0, 2));
}

// Adds before to the points, maps them, then subtracts after. Going to the output passes the
// centring shift as after; coming back passes it as before, with the inverse matrix.
QPolygonF Transformer::throughMatrix(const TransformParameters& params, const QPolygonF& polygon, const cv::Mat& m,
                                     const QPointF& before, const QPointF& after) const
{
    if (polygon.isEmpty())
        return polygon;
    std::vector<cv::Point2f> mapped;
    mapPointsWithMatrix(params, toPoints(polygon.translated(before)), mapped, m);
    QPolygonF result;
    for (const cv::Point2f& p : mapped)
        result.append(QPointF(double(p.x), double(p.y)) - after);
    return result;
}

// Where the crop's top-left corner lies on the canvas: a 3000 x 2000 crop of a 4000 x 3000 image
// gives (500, 500). It turns negative when the crop is larger than the image.
QPointF Transformer::centringShift(const TransformParameters& params, int o, const QSize& imageSize) const
{
    const QSize out = params.transformedSize(o, imageSize, imageSize);
    return QPointF((imageSize.width() - out.width()) / 2.0, (imageSize.height() - out.height()) / 2.0);
}

void Transformer::mapPoints(const TransformParameters& params, int o, const QSize& imageSize, QPolygonF& points) const
{
    points = throughMatrix(params, points, matrix(params, o, imageSize.width(), imageSize.height()), QPointF(),
                           centringShift(params, o, imageSize));
}

void Transformer::mapPoint(const TransformParameters& params, int o, const QSize& imageSize, QPointF& p) const
{
    QPolygonF one(QVector<QPointF>{p});
    mapPoints(params, o, imageSize, one);
    p = one.first();
}

void Transformer::mapPointsBack(const TransformParameters& params, int o, const QSize& imageSize,
                                QPolygonF& points) const
{
    // Undoes mapPoints in reverse order: the shift is added first, which turns output coordinates
    // into canvas ones, and then the inverse matrix leads to the source.
    const cv::Mat inverse = matrix(params, o, imageSize.width(), imageSize.height()).inv(cv::DECOMP_LU);
    points = throughMatrix(params, points, inverse, centringShift(params, o, imageSize), QPointF());
}

void Transformer::mapPointBack(const TransformParameters& params, int o, const QSize& imageSize, QPointF& p) const
{
    QPolygonF one(QVector<QPointF>{p});
    mapPointsBack(params, o, imageSize, one);
    p = one.first();
}

void Transformer::inverseMapPoints(const TransformParameters& params, int o, int w, int h,
                                   const QList<cv::Point2f>& in, QList<cv::Point2f>& out) const
{
    // in must not be the same list as out, which is emptied before in is read.
    out.clear();
    if (in.isEmpty())
        return;
    const std::vector<cv::Point2f> points(in.begin(), in.end());
    std::vector<cv::Point2f> mapped;
    mapPointsWithMatrix(params, points, mapped, matrix(params, o, w, h).inv(cv::DECOMP_LU));
    for (const cv::Point2f& p : mapped)
        out.append(p);
}

QPolygonF Transformer::mapPolygon(const TransformParameters& params, int o, const QSize& imageSize,
                                  const QPolygonF& polygon) const
{
    return throughMatrix(params, polygon, matrix(params, o, imageSize.width(), imageSize.height()), QPointF(), QPointF());
}

QPolygonF Transformer::sourceOutline(const TransformParameters& params, int o, const QSize& imageSize) const
{
    const QPointF d = centringShift(params, o, imageSize);
    const QSize out = params.transformedSize(o, imageSize, imageSize);
    // These corners already include the shift, so they are canvas points and throughMatrix gets
    // none. The first corner is repeated to close the outline.
    const QPolygonF corners(QVector<QPointF>{d, d + QPointF(out.width(), 0), d + QPointF(out.width(), out.height()),
                                             d + QPointF(0, out.height()), d});
    const cv::Mat inverse = matrix(params, o, imageSize.width(), imageSize.height()).inv(cv::DECOMP_LU);
    return throughMatrix(params, corners, inverse, QPointF(), QPointF());
}

QPolygonF Transformer::transformedOutline(const TransformParameters& params, int o, const QSize& imageSize) const
{
    // Works on a copy so that the caller's parameters, and whoever listens to their signals, are
    // not disturbed.
    TransformParameters whole;
    whole.copyFrom(params);
    whole.setOffset(o, QPointF());
    whole.setAdjustedSize(o, QSize(-1, -1));
    const double w = imageSize.width(), h = imageSize.height();
    return mapPolygon(whole, o, imageSize,
                      QPolygonF({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h), QPointF(0, 0)}));
}

void Transformer::constrainParameters(TransformParameters& params, int o, const QSize& imageSize) const
{
    // The outline leaves the move out, so it stays valid while applyConstraint changes the offset.
    params.applyConstraint(o, imageSize, transformedOutline(params, o, imageSize));
}

// Warps src, which may be a reduced version of the image, and leaves the centred crop in dst. The
// matrix is built from the size of src, so relative settings scale with it. dst must have the type
// of src as well as the right size: then copyTo fills its existing pixels, which matters when dst
// is only a header on a buffer.
void Transformer::warpWithFill(const TransformParameters& params, int o, const QSize& imageSize, const cv::Mat& src,
                               cv::Mat& dst, double white) const
{
    const QSize s = params.transformedSize(o, imageSize, QSize(src.cols, src.rows));
    if (dst.cols != s.width() || dst.rows != s.height() || src.empty())
        return;
    const cv::Scalar fill = fillValue(params.fillColor(), src.depth(), white);
    if (src.cols == dst.cols && src.rows == dst.rows) {
        cv::Mat result;
        warpWithMatrix(params, src, result, matrix(params, o, src.cols, src.rows), src.size(), fill);
        result.copyTo(dst);
        return;
    }
    // The crop fits inside the picture in both directions, so it is cut from the middle of the
    // warped picture: 600 x 400 out of 1000 x 800 starts at (200, 200).
    if (src.cols >= dst.cols && src.rows >= dst.rows) {
        cv::Mat warped;
        warpWithMatrix(params, src, warped, matrix(params, o, src.cols, src.rows), src.size(), fill);
        warped(cv::Rect((src.cols - dst.cols) / 2, (src.rows - dst.rows) / 2, dst.cols, dst.rows)).copyTo(dst);
        return;
    }
    // The crop is larger than the picture in at least one direction, so the picture is first
    // centred on a filled canvas that covers both. For a 1000 x 800 picture and a 1200 x 600 crop
    // the canvas is 1200 x 800, the picture lies at (100, 0) and the cut starts at (0, 100).
    const int cols = std::max(src.cols, dst.cols), rows = std::max(src.rows, dst.rows);
    cv::Mat canvas(rows, cols, src.type(), fill);
    const int tx = (cols - src.cols) / 2, ty = (rows - src.rows) / 2;
    src.copyTo(canvas(cv::Rect(tx, ty, src.cols, src.rows)));
    cv::Mat warped;
    // Passing tx and ty keeps the picture's own centre as the pivot and its own size as the unit
    // of the offset, not the canvas's.
    warpWithMatrix(params, canvas, warped, matrix(params, o, src.cols, src.rows, tx, ty), canvas.size(), fill);
    dst.setTo(fill);
    warped(cv::Rect((cols - dst.cols) / 2, (rows - dst.rows) / 2, dst.cols, dst.rows)).copyTo(dst);
}

void Transformer::warp(const TransformParameters& params, int o, const QSize& imageSize, const cv::Mat& src,
                       cv::Mat& dst) const
{
    warpWithFill(params, o, imageSize, src, dst, whiteOf(src.depth()));
}

bool Transformer::bufferAsMat(const BFImageBuffer& buffer, cv::Mat& mat)
{
    // Emptied first, so a refused buffer never leaves an earlier header in mat.
    mat = cv::Mat();
    int depth = -1;
    switch (buffer.bytesPerSample) {
    case 1: depth = CV_8U; break;
    case 2: depth = CV_16U; break;
    // Four-byte samples are taken as floats, not integers.
    case 4: depth = CV_32F; break;
    default: return false;
    }
    const int channels = buffer.organization.totalChannels;
    // OpenCV addresses packed pixels only.
    if (buffer.organization.IsPlanar() || buffer.pixelStep != channels || buffer.channelStep != 1 || channels < 1 ||
        channels > 4 || buffer.area.IsEmpty() || !buffer.data)
        return false;
    // The header neither copies nor owns the pixels: the buffer must outlive it, and writing to
    // mat writes to the buffer. The row stride is in bytes and may include padding.
    mat = cv::Mat(buffer.area.Height(), buffer.area.Width(), CV_MAKETYPE(depth, channels), buffer.data,
                  size_t(buffer.rowStride));
    return true;
}

void Transformer::transformBuffer(const TransformParameters& params, int o, const QSize& imageSize,
                                  const BFImageBuffer& src, BFImageBuffer& dst) const
{
    if (src.bytesPerSample != dst.bytesPerSample ||
        src.organization.totalChannels != dst.organization.totalChannels)
        return;
    const QSize s = params.transformedSize(o, imageSize, QSize(src.area.Width(), src.area.Height()));
    if (dst.area.Width() != s.width() || dst.area.Height() != s.height())
        return;
    cv::Mat in, out;
    if (!bufferAsMat(src, in) || !bufferAsMat(dst, out))
        return;
    // Integer buffers scale the fill by their own maxValue, which need not be the full range of
    // the sample type. The result reaches dst because out is a header on its pixels.
    warpWithFill(params, o, imageSize, in, out, dst.bytesPerSample == 4 ? 1.0 : double(dst.maxValue));
}

void Transformer::transformBufferAround(const TransformParameters& params, int o, const QSize& imageSize,
                                        const BFImageBuffer& src, BFImageBuffer& dst, const QRect& picture) const
{
    if (src.bytesPerSample != dst.bytesPerSample ||
        src.organization.totalChannels != dst.organization.totalChannels || src.Width() != dst.Width() ||
        src.Height() != dst.Height())
        return;
    const QSize size(src.Width(), src.Height());
    // With a crop as large as src there is no centring shift, so canvas coordinates are also dst
    // coordinates, which the region below relies on.
    if (params.transformedSize(o, imageSize, size) != size)
        return;
    cv::Mat in, out;
    if (!bufferAsMat(src, in) || !bufferAsMat(dst, out))
        return;
    const cv::Scalar fill = fillValue(params.fillColor(), in.depth(), dst.bytesPerSample == 4 ? 1.0 : double(dst.maxValue));
    // Must come before the warp, which writes only the region the picture reaches.
    out.setTo(fill);
    const cv::Mat m = matrix(params, o, in.cols, in.rows);
    // The far edges are left + width and top + height, because QRect::right() and bottom() name
    // the last pixel: for left 10 and width 100, right() is 109 but the edge is 110.
    std::vector<cv::Point2f> corners = {cv::Point2f(float(picture.left()), float(picture.top())),
                                        cv::Point2f(float(picture.left() + picture.width()), float(picture.top())),
                                        cv::Point2f(float(picture.left() + picture.width()),
                                                    float(picture.top() + picture.height())),
                                        cv::Point2f(float(picture.left()), float(picture.top() + picture.height()))};
    std::vector<cv::Point2f> mapped;
    mapPointsWithMatrix(params, corners, mapped, m);
    // The interpolation reaches two pixels beyond the picture's edge.
    const cv::Rect reach = cv::boundingRect(mapped) + cv::Size(4, 4) - cv::Point(2, 2);
    // Clipped to dst. When the picture has moved out of it altogether nothing is left to warp, and
    // dst stays plain fill.
    const cv::Rect region = reach & cv::Rect(0, 0, out.cols, out.rows);
    if (region.empty())
        return;
    // The extra translation comes last and makes the region's corner the origin: with region.x =
    // 300, canvas column 310 becomes column 10 of part.
    const cv::Mat shifted = translation(-region.x, -region.y) * m;
    // A view into dst; its size and type match the warp's result, so the warp writes there
    // directly.
    cv::Mat part = out(region);
    warpWithMatrix(params, in, part, shifted, region.size(), fill);
}

BFImageBufferPtr Transformer::bufferFromImage(const QImage& image)
{
    // The buffer's layout is QImage's RGBA8888, unpremultiplied: row copies.
    const QImage rgba =
        image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
    // A QImage holds sRGB: the buffer says so, for whoever converts it on.
    PixelOrganization organization(ColorModelRGB, 3, true);
    organization.SetColorSpace(ColorManager::kSRGB);
    auto buffer = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, rgba.width(), rgba.height()), 1);
    const size_t rowBytes = size_t(rgba.width()) * 4;
    // Copied row by row because the buffer and the QImage may pad their rows differently.
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(static_cast<uint8_t*>(buffer->data) + size_t(y) * size_t(buffer->rowStride), rgba.constScanLine(y),
                    rowBytes);
    return buffer;
}

QImage Transformer::imageFromBuffer(const BFImageBufferPtr& buffer)
{
    return imageOfBuffer(buffer);
}

void Transformer::transformImage(const TransformParameters& params, int o, const QSize& imageSize, const QImage& src,
                                 QImage& dst) const
{
    // The pixels are copied here and dst is assigned last, so src and dst may be the same image.
    const BFImageBufferPtr in = bufferFromImage(src);
    const QSize s = params.transformedSize(o, imageSize, src.size());
    auto out = std::make_shared<BFImageBuffer>(in->organization, IntRect(0, 0, s.width(), s.height()), 1);
    transformBuffer(params, o, imageSize, *in, *out);
    const QImage image = imageOfBuffer(out);
    if (!image.isNull())
        dst = image;
}

void Transformer::transformTile(const TransformParameters& params, int o, const QSize& imageSize,
                                const QSize& outputSize, const BFImageBuffer& src, BFImageBuffer& dst) const
{
    if (src.bytesPerSample != dst.bytesPerSample ||
        src.organization.totalChannels != dst.organization.totalChannels)
        return;
    cv::Mat in, out;
    if (!bufferAsMat(src, in) || !bufferAsMat(dst, out))
        return;
    const cv::Scalar fill = fillValue(params.fillColor(), in.depth(), src.bytesPerSample == 4 ? 1.0 : double(src.maxValue));
    const cv::Mat inverse = matrix(params, o, imageSize.width(), imageSize.height()).inv(cv::DECOMP_LU);
    // Half the difference between canvas and crop, the same centring as centringShift. For a
    // 4000-wide image, a 3000-wide output and a tile starting at 256, the first pixel lies at
    // canvas column 256 + 500 = 756.
    const float shiftX = float(imageSize.width() - outputSize.width()) * 0.5f;
    const float shiftY = float(imageSize.height() - outputSize.height()) * 0.5f;
    std::vector<cv::Point2f> positions;
    positions.reserve(size_t(out.rows) * size_t(out.cols));
    for (int i = 0; i < out.rows; ++i)
        for (int j = 0; j < out.cols; ++j)
            positions.emplace_back(float(dst.area.left) + shiftX + float(j), float(dst.area.top) + shiftY + float(i));
    std::vector<cv::Point2f> sources;
    mapPointsWithMatrix(params, positions, sources, inverse);
    cv::Mat map(out.rows, out.cols, CV_32FC2);
    for (int i = 0; i < out.rows; ++i)
        for (int j = 0; j < out.cols; ++j) {
            const cv::Point2f& p = sources[size_t(i) * size_t(out.cols) + size_t(j)];
            // The map must be relative to the first pixel of src: source column 756 in a src
            // starting at 600 is read at 156.
            map.at<cv::Vec2f>(i, j) = cv::Vec2f(p.x - float(src.area.left), p.y - float(src.area.top));
        }
    // Positions outside src yield the fill colour, and bicubic sampling reads a 4 x 4
    // neighbourhood. src must therefore extend a little beyond the mapped positions, except where
    // the picture itself ends, or fill bleeds into the tile's edges.
    cv::remap(in, out, map, cv::noArray(), cv::INTER_CUBIC, cv::BORDER_CONSTANT, fill);
}
