/*
 * Naming is checked only after the destination passes, through short-circuit evaluation.
 */
#include "ImageSaveOptions.h"

bool ImageSaveOptions::validate(const QString& context, QWidget* parent) const
{
    return destination.validate(context, true, parent) && naming.validate(context, false, parent);
}
