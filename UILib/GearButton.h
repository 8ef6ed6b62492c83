#pragma once

#include <QString>

class QToolButton;
class QWidget;

// The 24 x 24 gear button that opens a preset menu at once.
QToolButton* makeGearButton(QWidget* parent, const QString& objectName, const QString& toolTip);
