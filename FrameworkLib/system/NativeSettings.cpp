/*
 * Adds only a constructor, which hands the parent to ChangeOnlySettings.
 */
#include "NativeSettings.h"

NativeSettings::NativeSettings(QObject* parent)
    : ChangeOnlySettings(parent)
{
}
