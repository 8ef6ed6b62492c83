#pragma once

#include "LayerMaskImages.h"

// The types the preview passes through QVariants and queued signals: the
// mask images of a render's extras (under "std::shared_ptr<QImage>" and
// their map), the split mode. Registered once; later calls do nothing.
class PreviewMetaTypes
{
public:
    static void registerAll();
};
