/*
 * Keeps one process-wide pointer, unowned: install replaces it without deleting.
 */
#include "ColorEditorTools.h"

namespace {
ColorEditorTools* current = nullptr;
}

ColorEditorTools* ColorEditorTools::installed()
{
    return current;
}

void ColorEditorTools::install(ColorEditorTools* tools)
{
    current = tools;
}
