/*
 * Supplies a LUT grid to the base view, which keeps lutGrid's static_cast valid.
 */
#include "LUTGraphicsView.h"

#include "LUTGraphicsWidget.h"

LUTGraphicsView::LUTGraphicsView(QWidget* parent) : BrowseGraphicsView(new LUTGraphicsWidget, parent)
{
}

LUTGraphicsWidget* LUTGraphicsView::lutGrid() const
{
    return static_cast<LUTGraphicsWidget*>(grid());
}
