#pragma once

#include "ColorConstraintSet.h"
#include "IntRect.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariant>

class QJsonValue;
class QTransform;
class Stroke;
class TransformParameters;

// The mask of one layer, stored under "BRst" in the layer's values: the
// strokes and regions in painting order, whether the mask starts full
// (inverted), and the colour constraints that strokes name by their pod
// index. A value type: the list owns its strokes and copies them; copies
// share only the read-only constraint objects.
//
// The text form (toString, fromString) is the stored format of layer masks:
// empty for the cleared list, else "[inverted,[constraints,]elements]]" with
// one JSON element per stroke. Text from sidecars and presets is outside
// input: what cannot be read is skipped, and nothing it holds is trusted
// beyond the limits below.
class StrokeList
{
public:
    // Most strokes a text brings.
    static constexpr int maximumStrokes = 100000;

    // Every cleared list is inverted.
    explicit StrokeList(bool inverted = true);
    StrokeList(const StrokeList &other);
    StrokeList &operator=(const StrokeList &other);
    ~StrokeList();

    bool isInverted() const { return m_inverted; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    const QList<Stroke *> &strokes() const { return m_strokes; }
    QList<Stroke *> &strokes() { return m_strokes; }
    bool isEmpty() const { return m_strokes.isEmpty(); }
    bool hasStrokes() const { return !m_strokes.isEmpty(); }
    int count() const { return m_strokes.size(); }
    const ColorConstraintSet &colorConstraints() const { return m_constraints; }
    ColorConstraintSet &colorConstraints() { return m_constraints; }

    // Adds a copy; a stroke of an unknown kind is not added.
    void addStroke(const Stroke &stroke);
    // A copy takes the place of the stroke at index; an invalid index is ignored.
    void replaceStroke(int index, const Stroke &stroke);
    void removeStroke(int index);
    // Kind and pod index (-1: any) of the first or last match, or -1.
    int indexOfFirst(int kind, int podIndex = -1) const;
    int indexOfLast(int kind, int podIndex = -1) const;
    void removeStrokes(int kind, int podIndex = -1);
    void removeStrokesWithPod(int podIndex);
    bool hasNoStrokeWithPod(int podIndex) const;
    // Removes the strokes of the pod and the pod; the next free id follows
    // the highest remaining one.
    void removePod(int podIndex);
    // Appends the point when the stroke at index is a brush stroke.
    void appendPointToStroke(const QPointF &point, int index);
    void translateBrushStrokes(const QPointF &offset, int podIndex = -1);
    // Toggles the inverted flag and the erasing flag of every stroke.
    void invert();
    // No strokes, inverted, no constraints.
    void clear();

    QString toString() const;
    // A text starting with "[" is the JSON form, any other the legacy form.
    void fromString(const QString &text);
    void fromJsonString(const QString &text);
    // The render-hash input.
    QByteArray toByteArray() const;

    bool operator==(const StrokeList &other) const;
    bool operator!=(const StrokeList &other) const { return !(*this == other); }

    // True when this list extends prefix by strokes or by points of its last
    // brush stroke (the inverted flags are not compared).
    bool startsWith(const StrokeList &prefix) const;
    // The strokes that turn older's mask into newer's: appended strokes, or
    // one brush stroke with the points added to the last one. False when
    // newer does not extend older; this list then keeps no strokes (it is
    // left as it was when the flags or constraints differ).
    bool createDeltaList(const StrokeList &older, const StrokeList &newer);
    // The union of the strokes' pixel rectangles; a fill covers the area.
    QRectF boundingRect(const IntRect &area) const;

    void transform(const QTransform &pointTransform, const QTransform &regionTransform, double widthFactor,
                   double regionFactor);
    // Quarter turn A takes the top-left corner to the top-right one, B the other way.
    void changeOrientation(bool turnA, bool turnB, bool mirrorA, bool mirrorB);
    void applyPreviewTransform(const TransformParameters &parameters, int orientation, const QSize &imageSize);
    void remapTransform(const TransformParameters &from, const TransformParameters &to, int orientation,
                        const QSize &imageSize);

    // The list a "BRst" value holds (the list itself or its text); any other
    // value gives the cleared list.
    static StrokeList fromVariant(const QVariant &value);

    static void registerMetaType();
    // Makes "BRst" values stroke lists in every edit, stored as their text.
    static void installEditServices();

private:
    void takeStrokesOf(StrokeList &other);
    void deleteStrokes();

    QList<Stroke *> m_strokes;
    bool m_inverted;
    ColorConstraintSet m_constraints;
};

Q_DECLARE_METATYPE(StrokeList)
