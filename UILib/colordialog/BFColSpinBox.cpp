/*
 * Holds typed, stepped and assigned values within one byte's range.
 */
#include "BFColSpinBox.h"

BFColSpinBox::BFColSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setRange(0, 255);
}
