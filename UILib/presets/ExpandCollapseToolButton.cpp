/*
 * Joins clicked to updateState, so a click and a direct call of the slot report alike.
 */
#include "ExpandCollapseToolButton.h"

ExpandCollapseToolButton::ExpandCollapseToolButton(QWidget* parent) : QToolButton(parent)
{
    connect(this, &QToolButton::clicked, this, &ExpandCollapseToolButton::updateState);
}

void ExpandCollapseToolButton::updateState()
{
    emit stateChanged(state_);
}
