#pragma once

#include "LCHpod.h"

#include <QList>
#include <QMap>
#include <QString>

class QJsonArray;

// The colour ranges of a colour-range mask, by id, with the mask's
// sensitivity and feathering (each 0..10). A set with no stored range and
// next id 1 acts as if it held the whole-axes range under id 1; adding a
// range, or setting id 1, stores it.
class ColorConstraintSet
{
public:
    ColorConstraintSet();

    // No constraints, next id 1, sensitivity and feathering 0.
    void reset();

    double sensitivity() const { return m_sensitivity; }
    void setSensitivity(double value);
    double feathering() const { return m_feathering; }
    void setFeathering(double value);

    // The stored constraints, or 1 for the implicit one.
    int count() const;
    // No stored constraint and both settings exactly 0.
    bool isEmpty() const;
    QList<int> ids() const;
    bool contains(int id) const;
    // A copy of the constraint; a whole-axes one for an id not stored.
    LCHpod constraint(int id) const;
    // Stores the pointer itself (shared with the caller) under the next id
    // and returns that id; the implicit constraint is stored under 1 first.
    int addConstraint(const LCHpodPtr &points);
    // A stored id, or 1 in the implicit case, takes a copy of the points;
    // other ids are ignored.
    void setConstraint(int id, const LCHpod &points);
    // The next id follows the highest remaining one (1 when none remains).
    void removeConstraint(int id);

    int nextId() const { return m_nextId; }
    const QMap<int, LCHpodPtr> &constraints() const { return m_constraints; }

    // The text form, a JSON array: "[]" for an empty set, otherwise
    // [N, [id, hue P0..P3, lum P0..P3, sat P0..P3], ..., sensitivity, feathering].
    QString toString() const;
    // Adds the array's constraints and takes its settings; false (and the set
    // cleared) when its count or an id is bad; false and unchanged when it has
    // fewer than two elements.
    bool fromJsonArray(const QJsonArray &array);

    // Same settings and the very same constraint objects under the same ids.
    bool operator==(const ColorConstraintSet &other) const;
    bool operator!=(const ColorConstraintSet &other) const { return !(*this == other); }

private:
    bool isImplicit() const { return m_constraints.isEmpty() && m_nextId == 1; }
    void followHighestId();

    double m_sensitivity = 0.0;
    double m_feathering = 0.0;
    QMap<int, LCHpodPtr> m_constraints;
    int m_nextId = 1;
};
