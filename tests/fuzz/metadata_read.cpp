// The whole metadata read of one media file into a catalog item, over any
// bytes: once as the image file itself and once as a sidecar beside a small
// real JPEG, read as a file-name sidecar and as the program's own.
#include "BFXmpPathInfo.h"
#include "FuzzSupport.h"
#include "ImageMediaItem.h"
#include "MetaDataIO.h"
#include "VirtualMediaItem.h"
#include "VirtualPathsPoolPrivate.h"
#include "XMPLibInitContainer.h"

#include <QFile>
#include <QImage>

namespace {

QString smallJpeg()
{
    static const QString path = [] {
        const QString file = FuzzSupport::privateFolder().filePath(QStringLiteral("base.jpg"));
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(file, "JPEG");
        return file;
    }();
    return path;
}

void readItem(const QString& imagePath, const QString& sidecar, BFXmpPathInfo::BFXmpVersion version)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
    item->setFilePath(FilePathString(imagePath));
    BFXmpPathInfo info{FilePathString(imagePath)};
    if (!sidecar.isEmpty())
        info.setXmpPath(sidecar, version);
    VirtualMediaItem virtualItem(MediaList{item});
    MetaDataIO().PushMetaData(virtualItem, info);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    static XMPLibInitContainer xmp;
    smallJpeg();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readItem(FuzzSupport::inputFile(data, size, QStringLiteral("input.jpg")), QString(), BFXmpPathInfo::XmpNone);
    const QString sidecar = FuzzSupport::inputFile(data, size, QStringLiteral("base.jpg.xmp"));
    readItem(smallJpeg(), sidecar, BFXmpPathInfo::XmpFileName);
    readItem(smallJpeg(), sidecar, BFXmpPathInfo::XmpVersion7);
    // Keywords read are registered; the tree must not grow from input to input.
    VirtualPathsPoolPrivate::reset();
    return 0;
}
