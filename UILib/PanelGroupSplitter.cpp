/*
 * A vertical splitter whose panes cannot be dragged down to nothing.
 */
#include "PanelGroupSplitter.h"

PanelGroupSplitter::PanelGroupSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setChildrenCollapsible(false);
}

PanelGroupSplitter::~PanelGroupSplitter() = default;
