#include "InPreviewParameterControl.h"

InPreviewParameterControl::InPreviewParameterControl(QWidget* parent) : ParameterControl(parent) {}
