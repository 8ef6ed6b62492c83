#pragma once

#include "LCHpod.h"

#include <QMap>

// Colour ranges of a colour-range mask, by id; ids start at 1.
class ColorConstraintSet
{
public:
    ColorConstraintSet();

    // No constraints, next id 1.
    void reset();
    // On an empty set whose next id is 1, adds id 1 (the next id becomes 2);
    // otherwise the constraint with that id, when present, takes the points.
    void setConstraint(int id, const LCHpod &points);
    // Stores the range under the next id, advances it and returns the id used.
    int addConstraint(const LCHpodPtr &points);

    bool isEmpty() const { return m_constraints.isEmpty(); }
    int nextId() const { return m_nextId; }
    const QMap<int, LCHpodPtr> &constraints() const { return m_constraints; }
    LCHpodPtr constraint(int id) const { return m_constraints.value(id); }

private:
    QMap<int, LCHpodPtr> m_constraints;
    int m_nextId = 1;
};
