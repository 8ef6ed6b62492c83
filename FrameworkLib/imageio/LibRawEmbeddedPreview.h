#pragma once

#include "BFImageBuffer.h"
#include "ReadImageOptions.h"

#include <QString>

// Decodes the JPEG thumbnail that LibRaw finds in the raw file at path.
// Without an orientation override the preview takes the raw file's. With
// requireRequestedSize a preview smaller than the request is not taken. The
// buffer is marked as coming from thumbnail data. False, output untouched,
// when there is no usable preview.
bool readLibRawEmbeddedPreview(const QString& path, const ReadImageOptions& options, bool requireRequestedSize,
                               BFImageBufferPtr& output);
