// The user's values written into a copy of an original: the copy's bytes
// as a DNG (a TIFF structure) or a PSD, chosen by the input's first byte;
// its image data found, the metadata written and the image data checked.
#include "FuzzSupport.h"
#include "ImageMediaItem.h"
#include "OriginalCopyValues.h"
#include "XMPLibInitContainer.h"

#include <QUuid>

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    static XMPLibInitContainer xmp;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString name = (data[0] & 1) ? QStringLiteral("copy.psd") : QStringLiteral("copy.dng");
    const QString path = FuzzSupport::inputFile(data + 1, size - 1, name);
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 7, 6, QSize(-1, -1));
    item->setStarRating(4);
    item->setColorLabel(QStringLiteral("Yellow"));
    ImageMediaItemMetadata values = item->metadata();
    values.title = QStringLiteral("Harbour");
    item->setMetadata(values);
    OriginalCopyValues::write(path, name, *item);
    return 0;
}
