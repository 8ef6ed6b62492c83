#pragma once

#include "RenderStage.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <opencv2/core.hpp>

class LumivaneRenderPipeline;
class MediaParams;

// The Transform panel's perspective correction of the first layer: vertical
// and horizontal keystone, rotation, aspect, scale and offset folded into one
// homography ("Tfvp" ... "Tfyo"), and with "Constrain Crop" a zoom onto the
// largest centred rectangle the warped image covers. Needs the whole image
// while active; warps with bicubic interpolation, 0 outside the image.
class PerspectiveCorrectionStage : public RenderStage
{
public:
    PerspectiveCorrectionStage(RenderPipeline* pipeline, int layer);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                           const RenderParameters& parameters, Vector2<int>& inputImageSize,
                           IntRect& inputArea) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    static std::vector<std::shared_ptr<RenderStageTask>> CreateTasks(int stripCount, RenderParameters& parameters,
                                                                     BFImageBuffer& output,
                                                                     PerspectiveCorrectionStage& stage);

    // Whether the current layer's values change the image.
    static bool IsActive(const MediaParams& params);

    // The 3x3 homography (doubles) from source pixel positions to output
    // positions in the frame of rect's size.
    static cv::Mat ComputeTransform(const QRectF& rect, const MediaParams& params);
    static cv::Mat RotationMatrix(double radians);
    static cv::Mat TranslationMatrix(double tx, double ty);
    static cv::Mat ScaleMatrix(double s);
    static double DegreesToRadians(double degrees);
    static double RadiansToDegrees(double radians);

    static QList<QPointF> MapPoints(const cv::Mat& h, const QList<QPointF>& points);
    static QList<QPointF> MapPointsForward(const QRectF& rect, const MediaParams& params, const QList<QPointF>& points);
    static QList<QPointF> MapPointsBackward(const QRectF& rect, const MediaParams& params,
                                            const QList<QPointF>& points);
    static QList<QPointF> MapNormalizedPointsBackward(const QRectF& rect, const MediaParams& params,
                                                      const QList<QPointF>& points);
    static void SourceOutline(QPolygonF& outline, const QRectF& rect, const MediaParams& params);

    // The largest centred rectangle of the image's aspect inside the outline
    // that h makes of the image; (0, 0, 0, 0) when there is none.
    static cv::Rect FindConstrainedCrop(const cv::Mat& h, float width, float height, float offsetX, float offsetY);
};
