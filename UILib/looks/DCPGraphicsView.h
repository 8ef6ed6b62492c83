#pragma once

#include "BrowseGraphicsView.h"

// The camera profile browser's grid view over its own profile grid.
class DCPGraphicsView : public BrowseGraphicsView
{
    Q_OBJECT

public:
    explicit DCPGraphicsView(QWidget* parent = nullptr);
};
