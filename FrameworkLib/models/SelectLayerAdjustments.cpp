/*
 * Copies and compares a layer selection by its include flag and category map. The QObject base
 * takes no part: a copy starts without a parent, assignment leaves the target's parent as it is,
 * and equality ignores QObject state.
 */
#include "SelectLayerAdjustments.h"

SelectLayerAdjustments::SelectLayerAdjustments(QObject *parent)
    : QObject(parent)
{
}

SelectLayerAdjustments::SelectLayerAdjustments(bool include, const QHash<int, bool> &adjustments)
    : QObject(nullptr)
    , m_include(include)
    , m_adjustments(adjustments)
{
}

SelectLayerAdjustments::SelectLayerAdjustments(const SelectLayerAdjustments &other)
    : QObject(nullptr)
    , m_include(other.m_include)
    , m_adjustments(other.m_adjustments)
{
}

SelectLayerAdjustments &SelectLayerAdjustments::operator=(const SelectLayerAdjustments &other)
{
    m_include = other.m_include;
    m_adjustments = other.m_adjustments;
    return *this;
}

bool SelectLayerAdjustments::operator==(const SelectLayerAdjustments &other) const
{
    return m_include == other.m_include && m_adjustments == other.m_adjustments;
}
