/*
 * Hands the base view a newly made grid of camera profiles.
 */
#include "DCPGraphicsView.h"

#include "DCPGraphicsWidget.h"

DCPGraphicsView::DCPGraphicsView(QWidget* parent) : BrowseGraphicsView(new DCPGraphicsWidget, parent)
{
}
