/*
 * Passes its base manager the store name, a factory for parentless presets and their meta-object.
 */
#include "ImageSizingPresetManager.h"

#include "ImageSizingPreset.h"

ImageSizingPresetManager::ImageSizingPresetManager(QObject *parent)
    : EditorPresetManager(QStringLiteral("ImageSizingPreset"), [] { return new ImageSizingPreset; }, &ImageSizingPreset::staticMetaObject,
                          parent)
{
}
