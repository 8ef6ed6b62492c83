/*
 * Opens a raw file with LibRaw and copies the decoder's capture fields into a plain value object
 * that outlives the decoder. The ok flag is set last, after every field has been copied, so an
 * early return leaves it false.
 */
#include "RawCaptureValues.h"

#include "CreateLibRawProcessor.h"
#include "RawImageIO.h"

#include <QFile>

#include <libraw/libraw.h>

#include <cmath>
#include <cstring>

namespace {

// Shot apertures LibRaw reports a hair off a standard stop are that stop.
float snappedFNumber(float aperture)
{
    static const float stops[] = {1.4f, 2.0f, 2.8f, 4.0f, 5.6f, 8.0f, 11.0f, 16.0f, 22.0f};
    for (float stop : stops) {
        // The stops lie much further apart than the tolerance, so at most one can match; 1.8 is
        // near none and stays 1.8.
        if (std::fabs(stop - aperture) < 0.01f)
            return stop;
    }
    return aperture;
}

// LibRaw's text fields are fixed arrays; they need not end in a null byte.
template <size_t N>
QByteArray fixedText(const char (&text)[N])
{
    return QByteArray(text, int(strnlen(text, N)));
}

} // namespace

RawCaptureValues RawCaptureValues::read(const QString& path)
{
    RawCaptureValues values;
    if (path.isEmpty())
        return values;
    try {
        std::shared_ptr<LibRaw> raw = createLibRawProcessor();
        if (RawImageIO::OpenFile(path, *raw) != LIBRAW_SUCCESS)
            return values;
        const libraw_data_t& data = raw->imgdata;
        values.rawSize = QSize(int(data.sizes.raw_width), int(data.sizes.raw_height));
        values.shutter = data.other.shutter;
        values.focalLength = data.other.focal_len;
        values.focalLength35mm = float(data.lens.FocalLengthIn35mmFormat);
        values.fNumber = snappedFNumber(data.other.aperture);
        values.iso = data.other.iso_speed;
        values.timestamp = qint64(data.other.timestamp);
        // Without a positive time captureTime stays invalid instead of showing 1970, while
        // timestamp keeps the decoder's number.
        if (data.other.timestamp > 0)
            values.captureTime = QDateTime::fromSecsSinceEpoch(qint64(data.other.timestamp), Qt::UTC);
        values.lensName = fixedText(data.lens.Lens);
        values.bodySerial = fixedText(data.shootinginfo.BodySerial);
        values.internalBodySerial = fixedText(data.shootinginfo.InternalBodySerial);
        values.ok = true;
    } catch (...) {
        // An exception may come after some fields were filled; starting afresh keeps half-read
        // values from the caller.
        values = RawCaptureValues();
    }
    return values;
}
