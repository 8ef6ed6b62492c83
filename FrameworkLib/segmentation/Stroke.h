#pragma once

#include "DoubleRect.h"
#include "IntRect.h"

#include <QByteArray>
#include <QJsonValue>
#include <QPointF>
#include <QRectF>
#include <QString>

// Base of the elements of a layer mask (brush strokes, fills and regions).
// Strokes are plain values; containers copy them by their kind code.
class Stroke
{
public:
    enum Kind {
        RadialKind = 1,
        PlanarKind = 2,
        HalfPlanarKind = 3,
        BrushKind = 4,
        FillKind = 5,
        SegmentationKind = 6,
    };

    Stroke() = default;
    Stroke(const Stroke &) = default;
    Stroke &operator=(const Stroke &) = default;
    virtual ~Stroke();

    virtual int type() const = 0;
    // Moves the stroke by an offset in normalised image units.
    virtual void translate(const QPointF &offset);
    // The pixel rectangle the stroke covers for an image area.
    virtual QRectF boundingRect(const IntRect &area) const;
    virtual DoubleRect boundingDoubleRect(const IntRect &area) const;
    // boundingRect rounded outward; empty when the stroke covers nothing.
    virtual IntRect boundingIntRect(const IntRect &area) const;
    // The bytes that stand for the stroke when edit values are compared and hashed.
    virtual QByteArray toLocal8Bit() const;
    virtual QString toString() const;

    // The stroke takes away from the mask instead of adding to it.
    bool isErasing() const { return m_erasing; }
    void setErasing(bool erasing) { m_erasing = erasing; }
    // Id of the colour constraint that limits the stroke; 0 for none.
    qint32 podIndex() const { return m_podIndex; }
    void setPodIndex(qint32 index) { m_podIndex = index; }

    // A JSON number that is a whole 32-bit integer, else 0 (fractions,
    // values beyond the range, NaN and what is no number).
    static qint32 wholeNumber(const QJsonValue &value);

protected:
    // The rounded-out pixel rectangle of a covered area, empty for a
    // rectangle of negative size or one beyond the integer range.
    static IntRect roundedOut(const QRectF &rect);

private:
    bool m_erasing = false;
    qint32 m_podIndex = 0;
};

// A new copy of the stroke made by the class its kind names (1 to 6); null
// for any other kind. Containers of strokes copy through it.
Stroke *cloneStroke(const Stroke &stroke);
