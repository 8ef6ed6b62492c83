#pragma once

#include "Stroke.h"

#include <QJsonValue>
#include <QPolygonF>

// One painted stroke of a brush: its path in normalised image coordinates
// (0..1 across the image area), the brush diameter as a fraction of the
// area's diagonal, the soft edge and the peak strength in percent.
class BrushStroke : public Stroke
{
public:
    BrushStroke() = default;
    BrushStroke(bool erasing, int feathering, int pressure, const QPointF &firstPoint, qint32 podIndex,
                double width);
    explicit BrushStroke(const QPolygonF &points);
    // The oldest stored form (see fromLegacyString).
    explicit BrushStroke(const QString &legacyText);

    int type() const override { return BrushKind; }

    QPolygonF &points() { return m_points; }
    const QPolygonF &points() const { return m_points; }
    void setPoints(const QPolygonF &points) { m_points = points; }
    void addPoint(const QPointF &point) { m_points.append(point); }

    double width() const { return m_width; }
    void setWidth(double width) { m_width = float(width); }
    int feathering() const { return m_feathering; }
    void setFeathering(int feathering) { m_feathering = feathering; }
    // Truncated towards zero; values beyond the integer range are clamped.
    void setFeathering(float feathering);
    int pressure() const { return m_pressure; }
    void setPressure(int pressure) { m_pressure = pressure; }
    void setPressure(float pressure);

    void translate(const QPointF &offset) override;
    QRectF boundingRect(const IntRect &area) const override;
    DoubleRect boundingDoubleRect(const IntRect &area) const override;
    IntRect boundingIntRect(const IntRect &area) const override;
    QByteArray toLocal8Bit() const override;
    QString toString() const override;

    // Reads the text form, given as the JSON array or as a string holding
    // its text. A value of another shape leaves the stroke as it was.
    void fromJson(const QJsonValue &value);
    // "e,width,feathering,pressure)" after one leading character, then one
    // character, then the point numbers up to the last character:
    // "(0,0.05,50,10)[0.1,0.2,0.3,0.4]". An empty text, or one without ")",
    // leaves the stroke as it was.
    void fromLegacyString(const QString &text);

    // Points compared with Qt's fuzzy rule, the brush values exactly.
    bool operator==(const BrushStroke &other) const;
    // Same number of points, each equal under the fuzzy rule.
    static bool samePoints(const QPolygonF &a, const QPolygonF &b, int count);
    bool operator!=(const BrushStroke &other) const { return !(*this == other); }

private:
    QPolygonF m_points;
    float m_width = 300.0f;
    qint32 m_feathering = 50;
    qint32 m_pressure = 10;
};
