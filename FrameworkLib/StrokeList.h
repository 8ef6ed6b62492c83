#pragma once

#include <QList>
#include <QMetaType>
#include <QVariant>

// The strokes and regions of a layer mask, stored under "BRst" in a layer's
// values. An inverted list starts filled: the layer applies everywhere
// except where strokes take it away.
//
// This is the list as the edit models use it: the inverted flag and the
// strokes with their own inversion flags. The stroke geometry, the text form
// and the re-projection come with the brush tools and the mask rendering.
class StrokeList
{
public:
    struct Stroke
    {
        int kind = 0;      // brush, radial, planar, ...
        bool inverted = false;
        bool operator==(const Stroke &other) const
        {
            return kind == other.kind && inverted == other.inverted;
        }
    };

    explicit StrokeList(bool inverted = false);

    bool isInverted() const { return m_inverted; }
    bool isEmpty() const { return m_strokes.isEmpty(); }
    const QList<Stroke> &strokes() const { return m_strokes; }
    void append(const Stroke &stroke) { m_strokes.append(stroke); }

    // Toggles the inverted flag and inverts every stroke.
    void invert();

    bool operator==(const StrokeList &other) const;
    bool operator!=(const StrokeList &other) const { return !(*this == other); }

    static void registerMetaType();

    // The list a "BRst" value holds; a value that is no list gives the empty
    // inverted list.
    static StrokeList fromVariant(const QVariant &value);

private:
    bool m_inverted;
    QList<Stroke> m_strokes;
};

Q_DECLARE_METATYPE(StrokeList)
