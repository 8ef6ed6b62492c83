#pragma once

#include <QImage>
#include <QMap>
#include <QMetaType>

#include <memory>

using SharedImage = std::shared_ptr<QImage>;
using LayerMaskImages = QMap<int, SharedImage>;

Q_DECLARE_METATYPE(SharedImage)
Q_DECLARE_METATYPE(LayerMaskImages)

// The types the preview passes through QVariants and queued signals: the
// mask images of a render's extras (under "std::shared_ptr<QImage>" and
// their map), the split mode. Registered once; later calls do nothing.
class PreviewMetaTypes
{
public:
    static void registerAll();
};
