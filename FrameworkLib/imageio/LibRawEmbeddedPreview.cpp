#include "LibRawEmbeddedPreview.h"

#include "CreateLibRawProcessor.h"
#include "JpegImageIO2.h"
#include "RawImageIO.h"

#include <QByteArray>

#include <libraw/libraw.h>

namespace {

// Embedded previews larger than this are not taken.
constexpr unsigned kMaxPreviewBytes = 256u * 1024u * 1024u;

// Damaged sensor data is no concern of a preview read.
void quietDataError(void*, const char*, const int) {}

} // namespace

bool readLibRawEmbeddedPreview(const QString& path, const ReadImageOptions& options, bool requireRequestedSize,
                               BFImageBufferPtr& output)
{
    QByteArray bytes;
    ReadImageOptions previewOptions = options;
    try {
        std::shared_ptr<LibRaw> raw = createLibRawProcessor();
        raw->set_dataerror_handler(quietDataError, nullptr);
        if (RawImageIO::OpenFile(path, *raw) != LIBRAW_SUCCESS || raw->unpack_thumb() != LIBRAW_SUCCESS)
            return false;
        const libraw_thumbnail_t& thumbnail = raw->imgdata.thumbnail;
        if (thumbnail.tformat != LIBRAW_THUMBNAIL_JPEG || !thumbnail.thumb || thumbnail.tlength == 0 ||
            thumbnail.tlength > kMaxPreviewBytes)
            return false;
        bytes = QByteArray(thumbnail.thumb, int(thumbnail.tlength));
        // Previews are stored the way the sensor was held.
        if (previewOptions.orientation == 0)
            previewOptions.orientation = RawImageIO::OrientationForFlip(raw->imgdata.sizes.flip);
    } catch (...) {
        return false;
    }
    // LibRaw's memory is gone before the decode.
    BFImageBufferPtr decoded;
    if (!JpegImageIO2::decodeJpegBytes(bytes, decoded, previewOptions, requireRequestedSize).Succeeded() || !decoded)
        return false;
    decoded->userFlag = true;
    output = decoded;
    return true;
}
