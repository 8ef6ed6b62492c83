// The row reader's header read hands out the file's ICC profile as libpng
// checked it, so that the reader need not open the file again for it.
#include "PngRowReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include "ColorManager.h"
#include "EmbeddedProfile.h"
#include "PixelOrganization.h"

namespace {

QByteArray bigEndian(quint32 v)
{
    QByteArray bytes;
    bytes.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    return bytes;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    const auto crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    return bigEndian(quint32(data.size())) + body + bigEndian(crc);
}

QByteArray deflated(const QByteArray& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray packed(int(size), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    packed.resize(int(size));
    return packed;
}

// A 4x2 8-bit PNG of the colour type (0 grey, 2 RGB), with an iCCP chunk
// holding the profile when there is one.
QByteArray png(int colorType, const QByteArray& profile)
{
    const int w = 4, h = 2, channels = colorType == 2 ? 3 : 1;
    QByteArray header = bigEndian(w) + bigEndian(h);
    header.append(char(8)).append(char(colorType)).append(char(0)).append(char(0)).append(char(0));
    QByteArray rows;
    for (int y = 0; y < h; ++y)
        rows.append(char(0)).append(QByteArray(w * channels, char(90 + y)));
    QByteArray file = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header);
    if (!profile.isEmpty())
        file += chunk("iCCP", QByteArray("icc\0\0", 5) + deflated(profile));
    return file + chunk("IDAT", deflated(rows)) + chunk("IEND", {});
}

} // namespace

TEST(PngRowReader, TheHeaderReadHandsOutTheProfileLibpngTook)
{
    PixelOrganization adobe(ColorModelRGB, 3, false);
    adobe.SetColorSpace(ColorManager::kAdobeRGB);
    const QByteArray rgbProfile = EmbeddedProfile::forWriting(adobe);
    ASSERT_FALSE(rgbProfile.isEmpty());
    struct Case
    {
        const char* what;
        int colorType;
        QByteArray profile;
        QByteArray handedOut;
        bool rejected;
    };
    const Case cases[] = {
        {"RGB with an RGB profile", 2, rgbProfile, rgbProfile, false},
        {"RGB without a profile", 2, {}, {}, false},
        // libpng refuses an RGB profile on a grey image.
        {"grey with an RGB profile", 0, rgbProfile, {}, true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("image.png"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray bytes = png(c.colorType, c.profile);
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        PngRowReader reader(path);
        ASSERT_TRUE(reader.takes());
        EXPECT_EQ(reader.iccProfile(), c.handedOut);
        EXPECT_EQ(reader.profileRejected(), c.rejected);
        // The rows still decode after the profile was taken.
        std::vector<unsigned char> row(size_t(reader.rowBytes()));
        EXPECT_TRUE(reader.decode([&row](int) { return row.data(); }, [](int) {})) << reader.error().toStdString();
        EXPECT_EQ(row[0], 91);
    }
}
