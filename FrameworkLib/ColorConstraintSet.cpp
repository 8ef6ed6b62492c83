/*
 * Keeps the ranges in a map under ids from a counter that only reset sets back.
 */
#include "ColorConstraintSet.h"

ColorConstraintSet::ColorConstraintSet() = default;

void ColorConstraintSet::reset()
{
    m_constraints.clear();
    m_nextId = 1;
}

void ColorConstraintSet::setConstraint(int id, const LCHpod &points)
{
    if (m_constraints.isEmpty() && m_nextId == 1) {
        m_constraints.insert(1, std::make_shared<LCHpod>(points));
        m_nextId = 2;
        return;
    }
    auto it = m_constraints.find(id);
    if (it != m_constraints.end())
        it.value() = std::make_shared<LCHpod>(points);
}

int ColorConstraintSet::addConstraint(const LCHpodPtr &points)
{
    const int id = m_nextId++;
    // A null pointer is replaced by a default-constructed range, so the map gets no null entry
    // here.
    m_constraints.insert(id, points ? points : std::make_shared<LCHpod>());
    return id;
}
