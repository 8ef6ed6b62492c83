#pragma once

#include <QString>

#include <functional>

class PresetManager;
class QMenu;
class QToolButton;
class QWidget;

// The 24 x 24 gear button that opens a preset menu at once.
QToolButton* makeGearButton(QWidget* parent, const QString& objectName, const QString& toolTip);

// Gives the button its preset menu (tooltips shown): filled by the manager
// `manager` returns each time the menu is about to show (nothing without
// one) and emptied each time it hides.
QMenu* attachPresetMenu(QToolButton* button, const QString& objectName, std::function<PresetManager*()> manager);
