#pragma once

class QWidget;

// A horizontal line (dynamic property "HorizontalDivider") followed by 7 px
// of space, between the groups of a panel.
QWidget* createHorizontalDivider(QWidget* parent);
