/*
 * Hands the parent to the control half alone.
 */
#include "InPreviewParameterControl.h"

namespace amplon {

InPreviewParameterControl::InPreviewParameterControl(QWidget* parent) : ParameterControl(parent), QGraphicsItem(nullptr)
{
}

} // namespace amplon
