#pragma once

#include <QImage>
#include <QMap>
#include <QMetaType>

#include <memory>

// The grey images of a render's layer masks, by layer, as the media cache
// hands them to the preview through a render's extras.
using SharedImage = std::shared_ptr<QImage>;
using LayerMaskImages = QMap<int, SharedImage>;

Q_DECLARE_METATYPE(SharedImage)
Q_DECLARE_METATYPE(LayerMaskImages)
