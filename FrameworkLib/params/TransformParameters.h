#pragma once

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QSize>
#include <QString>

// The crop-and-transform settings of one image: stretch, rotation, move,
// keystone or four-point perspective, crop size and proportions, the fill
// colour of uncovered canvas, the switch that keeps the crop on image pixels
// and a preview-only switch. Values are kept in the frame of the stored
// pixels; accessors take the EXIF orientation (1 to 8) the image is shown in
// and convert. Setters ignore values outside their bounds. Stored in an edit
// as the JSON text of toJsonString.
class TransformParameters : public QObject
{
    Q_OBJECT

public:
    explicit TransformParameters(QObject* parent = nullptr);
    ~TransformParameters() override;

    void copyFrom(const TransformParameters& other);
    TransformParameters& operator=(const TransformParameters& other);
    // Reference parameters take no part.
    bool operator==(const TransformParameters& other) const;
    bool operator!=(const TransformParameters& other) const { return !(*this == other); }

    static const TransformParameters& defaults();
    static QPointF toOrientation(int orientation, const QPointF& stored);
    static QPointF fromOrientation(int orientation, const QPointF& shown);

    bool isConstrained() const { return constrain; }
    void setConstrained(bool value);
    int perspectiveType() const { return type; }
    void setPerspectiveType(int value);
    double verticalKeystone(int orientation) const;
    void setVerticalKeystone(int orientation, double value);
    double horizontalKeystone(int orientation) const;
    void setHorizontalKeystone(int orientation, double value);
    QPolygonF quadPerspective(int orientation) const;
    void setQuadPerspective(int orientation, const QPolygonF& quad);
    double xScale(int orientation) const;
    void setXScale(int orientation, double value);
    double yScale(int orientation) const;
    void setYScale(int orientation, double value);
    double rotation(int orientation) const;
    void setRotation(int orientation, double degrees);
    QPointF offset(int orientation) const;
    void setOffset(int orientation, const QPointF& value);
    QSize adjustedSize(int orientation) const;
    void setAdjustedSize(int orientation, const QSize& size);
    QSize aspectRatio(int orientation) const;
    void setAspectRatio(int orientation, const QSize& ratio);
    QColor fillColor() const { return fill; }
    void setFillColor(const QColor& color);
    bool isPreviewOnly() const { return previewOnly; }
    void setPreviewOnly(bool value);

    void resetPerspective();
    void resetGeometry();
    void invert();

    bool hasReferenceParameters() const { return reference != nullptr; }
    void referenceParameters(TransformParameters& out) const;
    void setReferenceParameters(const TransformParameters& parameters);
    void clearReferenceParameters();

    static QList<int> perspectiveTypes();
    static QString perspectiveTypeName(int type);
    bool hasPerspective() const;
    bool hasAdjustedSize() const;
    bool sameSizing(const TransformParameters& other) const;
    static int aspectOrientation(const QSize& size);
    // The crop at full resolution, never larger than bound.
    QSize adjustedSizeWithin(int orientation, const QSize& bound) const;
    // The crop's size when the image of full size imageSize is present at
    // available.
    QSize transformedSize(int orientation, const QSize& imageSize, const QSize& available) const;
    // The size the whole image must have for the crop to fit inside bound.
    QSize outputSize(int orientation, const QSize& imageSize, const QSize& bound) const;
    QSize widthForHeight(const QSize& size, int orientation, const QSize& imageSize) const;
    QSize heightForWidth(const QSize& size, int orientation, const QSize& imageSize) const;

    // With constrain on: the offset and crop size changed so that the crop
    // shows only pixels inside outline, the transformed image's outline on
    // the canvas of imageSize (all in orientation).
    void applyConstraint(int orientation, const QSize& imageSize, const QPolygonF& outline);
    // With constrain on: offset (requested on entry) becomes the furthest
    // offset towards it, from lastGood, at which the crop still fits.
    void constrainOffset(int orientation, const QSize& imageSize, const QPolygonF& outline, const QPointF& lastGood,
                         QPointF& offset) const;
    // Points on the boundary count as inside.
    static bool polygonContainsPoint(const QPolygonF& polygon, const QPointF& centre, const QPointF& point);
    static bool polygonContainsRect(const QPolygonF& polygon, const QRectF& rect);
    static QRectF rectFromPoints(const QPointF& a, const QPointF& b);
    static QPolygonF bandAroundLine(const QLineF& line, double width);

    QString toJsonString() const;
    // Empty text: the defaults. False, unchanged, when the text is not a
    // JSON object; members of the wrong type or out of bounds keep defaults.
    bool fromJsonString(const QString& text);

    // The default quadrilateral: the closed square (-0.5, -0.5)..(0.5, 0.5).
    static QPolygonF defaultQuad();
    // Whether a "CrTx" text leaves a render as it is: the identity or a
    // preview-only transform. A text that does not read changes it.
    static bool leavesRenderUnchanged(const QString& text);
    // Makes the edit's render hash ask leavesRenderUnchanged.
    static void installRenderCheck();

signals:
    void dataChanged();

private:
    // Stores value and signals, when it differs from the field's.
    template <typename T>
    void store(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit dataChanged();
    }
    double keystone(int orientation, bool vertical) const;
    void setKeystone(int orientation, bool vertical, double value);
    QPointF cropTopLeft(int orientation, const QSize& imageSize, const QPointF& offset) const;
    QSize completedRatio(const QSize& size, int orientation, const QSize& imageSize, bool width) const;

    bool constrain = true;
    double xScaleValue = 1.0;
    double yScaleValue = 1.0;
    int type = 0;
    double verticalKeystoneValue = 0;
    double horizontalKeystoneValue = 0;
    QPolygonF quad;
    double rotationValue = 0;
    QPointF offsetValue;
    QSize adjusted{-1, -1};
    QSize ratio{-1, -1};
    QColor fill{Qt::black};
    bool previewOnly = false;
    TransformParameters* reference = nullptr;
};
