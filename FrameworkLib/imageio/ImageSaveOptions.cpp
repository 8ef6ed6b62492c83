/*
 * Combines the destination and naming checks, stopping at the first failure.
 */
#include "ImageSaveOptions.h"

bool ImageSaveOptions::validate(const QString& context, QWidget* parent)
{
    return destination.validate(context, true, parent) && naming.validate(context, false, parent);
}
