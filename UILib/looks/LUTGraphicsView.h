#pragma once

#include "BrowseGraphicsView.h"

class LUTGraphicsWidget;

// The LUT browser's grid view over its own LUT grid.
class LUTGraphicsView : public BrowseGraphicsView
{
    Q_OBJECT

public:
    explicit LUTGraphicsView(QWidget* parent = nullptr);
    LUTGraphicsWidget* lutGrid() const;
};
