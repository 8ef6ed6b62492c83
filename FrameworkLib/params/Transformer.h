#pragma once

#include "BFImageBuffer.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QSize>

#include <opencv2/core.hpp>

#include <vector>

class TransformParameters;

// Applies a TransformParameters to pixels and coordinates: the stretch,
// rotation and move as an affine matrix, keystone or quadrilateral
// perspective as a projective one; points and outlines between the source
// image and the cropped output in both directions; whole-image warps and
// tile remaps. Every path uses the one 3x3 matrix of matrix(), so tiles,
// whole images and mapped points agree.
class Transformer : public QObject
{
    Q_OBJECT

public:
    explicit Transformer(QObject* parent = nullptr);

    cv::Mat affineMatrix(const TransformParameters& params, int orientation, int w, int h, int ox = 0,
                         int oy = 0) const;
    cv::Mat perspectiveMatrix(const TransformParameters& params, int orientation, int w, int h, int ox = 0,
                              int oy = 0) const;
    // The perspective matrix when the parameters have a perspective (a
    // quadrilateral that spans no area has none), else the affine matrix
    // as 3x3.
    cv::Mat matrix(const TransformParameters& params, int orientation, int w, int h, int ox = 0, int oy = 0) const;
    // Every warp and point map of a matrix goes through these two. Points
    // map projectively when the parameters have a perspective, affinely (on
    // the matrix's first two rows) otherwise; a 3 x 3 matrix always warps
    // projectively, so tiles meet at their seams. The warp is bicubic with a
    // constant border of fill.
    void warpWithMatrix(const TransformParameters& params, const cv::Mat& src, cv::Mat& dst, const cv::Mat& matrix,
                        const cv::Size& dsize, const cv::Scalar& fill) const;
    void mapPointsWithMatrix(const TransformParameters& params, const std::vector<cv::Point2f>& in,
                             std::vector<cv::Point2f>& out, const cv::Mat& matrix) const;

    // Source to output (the centred crop), in place, and back.
    void mapPoint(const TransformParameters& params, int orientation, const QSize& imageSize, QPointF& p) const;
    void mapPoints(const TransformParameters& params, int orientation, const QSize& imageSize,
                   QPolygonF& points) const;
    void mapPointBack(const TransformParameters& params, int orientation, const QSize& imageSize, QPointF& p) const;
    void mapPointsBack(const TransformParameters& params, int orientation, const QSize& imageSize,
                       QPolygonF& points) const;
    // Canvas points of a w x h image back to the source, without the crop's
    // centring shift; out is cleared first.
    void inverseMapPoints(const TransformParameters& params, int orientation, int w, int h,
                          const QList<cv::Point2f>& in, QList<cv::Point2f>& out) const;
    // Source to canvas, without the crop's centring shift.
    QPolygonF mapPolygon(const TransformParameters& params, int orientation, const QSize& imageSize,
                         const QPolygonF& polygon) const;
    // What the output shows, as a closed outline in source coordinates.
    QPolygonF sourceOutline(const TransformParameters& params, int orientation, const QSize& imageSize) const;
    // The whole transformed image on the canvas (no move, no crop).
    QPolygonF transformedOutline(const TransformParameters& params, int orientation, const QSize& imageSize) const;
    void constrainParameters(TransformParameters& params, int orientation, const QSize& imageSize) const;

    // dst must already have the transformed size; otherwise it is left alone.
    void warp(const TransformParameters& params, int orientation, const QSize& imageSize, const cv::Mat& src,
              cv::Mat& dst) const;
    void transformBuffer(const TransformParameters& params, int orientation, const QSize& imageSize,
                         const BFImageBuffer& src, BFImageBuffer& dst) const;
    // transformBuffer for a src and dst of one size where only picture, a
    // rectangle of src, differs from the fill colour: only what it reaches
    // is warped, the rest of dst filled.
    void transformBufferAround(const TransformParameters& params, int orientation, const QSize& imageSize,
                               const BFImageBuffer& src, BFImageBuffer& dst, const QRect& picture) const;
    void transformImage(const TransformParameters& params, int orientation, const QSize& imageSize,
                        const QImage& src, QImage& dst) const;
    // Fills one tile of the output (its area in output coordinates) from src,
    // which covers the source region the tile needs.
    void transformTile(const TransformParameters& params, int orientation, const QSize& imageSize,
                       const QSize& outputSize, const BFImageBuffer& src, BFImageBuffer& dst) const;

    // 8-bit RGBA, interleaved and unpremultiplied.
    static BFImageBufferPtr bufferFromImage(const QImage& image);
    // Such a buffer as an image sharing its rows; null for other layouts.
    static QImage imageFromBuffer(const BFImageBufferPtr& buffer);
    // A header on the buffer's pixels; empty for sample types OpenCV does
    // not share and for pixels that are not packed channel after channel.
    static bool bufferAsMat(const BFImageBuffer& buffer, cv::Mat& mat);

private:
    QPolygonF throughMatrix(const TransformParameters& params, const QPolygonF& polygon, const cv::Mat& m,
                            const QPointF& before, const QPointF& after) const;
    void warpWithFill(const TransformParameters& params, int orientation, const QSize& imageSize, const cv::Mat& src,
                      cv::Mat& dst, double white) const;
    QPointF centringShift(const TransformParameters& params, int orientation, const QSize& imageSize) const;
};
