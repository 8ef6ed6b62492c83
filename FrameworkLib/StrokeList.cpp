/*
 * Implements the list's inversion, its comparison by content and its passage through QVariant, for
 * which the type is registered with Qt's meta-type system.
 */
#include "StrokeList.h"

StrokeList::StrokeList(bool inverted)
    : m_inverted(inverted)
{
}

void StrokeList::invert()
{
    m_inverted = !m_inverted;
    for (Stroke &stroke : m_strokes)
        stroke.inverted = !stroke.inverted;
}

bool StrokeList::operator==(const StrokeList &other) const
{
    return m_inverted == other.m_inverted && m_strokes == other.m_strokes;
}

void StrokeList::registerMetaType()
{
    qRegisterMetaType<StrokeList>("StrokeList");
    // With the comparator, QVariants holding lists compare through operator== instead of by
    // address.
    QMetaType::registerEqualsComparator<StrokeList>();
}

StrokeList StrokeList::fromVariant(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<StrokeList>())
        return value.value<StrokeList>();
    return StrokeList(true);
}
