#include "RawCaptureValues.h"

#include "CreateLibRawProcessor.h"

#include <QFile>

#include <libraw/libraw.h>

#include <cstring>

namespace {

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
        if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS)
            return values;
        const libraw_data_t& data = raw->imgdata;
        values.rawSize = QSize(int(data.sizes.raw_width), int(data.sizes.raw_height));
        values.shutter = data.other.shutter;
        values.focalLength = data.other.focal_len;
        values.focalLength35mm = float(data.lens.FocalLengthIn35mmFormat);
        values.fNumber = data.other.aperture;
        values.iso = data.other.iso_speed;
        if (data.other.timestamp > 0)
            values.captureTime = QDateTime::fromSecsSinceEpoch(qint64(data.other.timestamp), Qt::UTC);
        values.lensName = fixedText(data.lens.Lens);
        values.bodySerial = fixedText(data.shootinginfo.BodySerial);
        values.ok = true;
    } catch (...) {
        values = RawCaptureValues();
    }
    return values;
}
