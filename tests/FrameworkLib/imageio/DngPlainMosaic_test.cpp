#include "DngPlainMosaic.h"

#include "DngTagReader.h"
#include "RawTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libraw/libraw.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

uint16_t textured(int x, int y, int)
{
    return uint16_t((x * 131 + y * 7919 + (x ^ y) * 17) & 0xffff);
}

std::string pathOf(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The sample (x, y) of a one-channel 16-bit buffer.
uint16_t at(const BFImageBuffer& buffer, int x, int y)
{
    return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(buffer.data) + y * buffer.rowStride)[x];
}

struct Layout
{
    const char* name;
    int width;
    int height;
    int rowsPerStrip;
    bool bigEndian;
};

// Plainly stored mosaics in strips of any height, the last cut short, both
// byte orders: the copied samples are the stored ones, and LibRaw's
// unpacking of the same file gives them too.
TEST(DngPlainMosaic, StripsOfAnyHeightInBothByteOrdersGiveTheStoredSamples)
{
    const Layout layouts[] = {
        {"one strip", 70, 45, 0, false},
        {"strips of 7 rows", 70, 45, 7, false},
        {"strips of one row", 33, 30, 1, false},
        {"big-endian strips", 70, 45, 16, true},
        {"big-endian, one strip", 50, 66, 0, true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        RawTestFiles::RawFileSpec spec;
        spec.width = layout.width;
        spec.height = layout.height;
        spec.whiteLevel = 65535;
        spec.sample = textured;
        spec.rowsPerStrip = layout.rowsPerStrip;
        spec.bigEndian = layout.bigEndian;
        const QString path = dir.filePath(QStringLiteral("plain.dng"));
        ASSERT_TRUE(RawTestFiles::writeRawFile(path, spec));

        LibRaw raw;
        ASSERT_EQ(raw.open_file(pathOf(path).c_str()), LIBRAW_SUCCESS);
        ASSERT_EQ(raw.unpack(), LIBRAW_SUCCESS);
        const libraw_rawdata_t& unpacked = raw.imgdata.rawdata;
        ASSERT_EQ(unpacked.sizes.raw_width, layout.width);
        ASSERT_EQ(unpacked.sizes.raw_height, layout.height);
        const int pitch = unpacked.sizes.raw_pitch ? int(unpacked.sizes.raw_pitch / 2) : layout.width;

        DngTagReader tags;
        ASSERT_TRUE(tags.readFile(pathOf(path)));
        for (int threads : {1, 3, 8}) {
            const BFImageBufferPtr mosaic =
                DngPlainMosaic::read(tags.rawDirectory(), layout.width, layout.height, threads);
            ASSERT_TRUE(mosaic) << threads << " threads";
            ASSERT_EQ(mosaic->area, IntRect(0, 0, layout.width, layout.height));
            int wrong = 0;
            for (int y = 0; y < layout.height; ++y)
                for (int x = 0; x < layout.width; ++x) {
                    const uint16_t value = at(*mosaic, x, y);
                    wrong += value != textured(x, y, 0) || value != unpacked.raw_image[y * pitch + x];
                }
            EXPECT_EQ(wrong, 0) << threads << " threads";
        }
    }
}

// Mosaics that need a decoder, or whose pieces do not lie whole in the file,
// are left to it.
TEST(DngPlainMosaic, OtherStorageAndCutFilesAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto fileOf = [&dir](const char* name, const std::function<void(RawTestFiles::RawFileSpec&)>& change) {
        RawTestFiles::RawFileSpec spec;
        spec.width = 64;
        spec.height = 40;
        spec.sample = textured;
        change(spec);
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(RawTestFiles::writeRawFile(path, spec));
        return path;
    };
    const QString plain = fileOf("plain.dng", [](RawTestFiles::RawFileSpec&) {});
    const QString deflated = fileOf("deflated.dng", [](RawTestFiles::RawFileSpec& s) { s.deflate = true; });
    const QString table = fileOf("table.dng", [](RawTestFiles::RawFileSpec& s) {
        for (int i = 0; i < 4096; ++i)
            s.linearizationTable.push_back(uint16_t(i * 2));
    });
    const QString floats = fileOf("float.dng", [](RawTestFiles::RawFileSpec& s) { s.floatFormat = true; });
    const QString tiled = fileOf("tiled.dng", [](RawTestFiles::RawFileSpec& s) { s.tileSize = 32; });
    const QString linear = fileOf("linear.dng", [](RawTestFiles::RawFileSpec& s) { s.cfa.clear(); });
    // The plain file with its strip moved to start 100 bytes before the end.
    const QString cut = dir.filePath(QStringLiteral("cut.dng"));
    {
        QFile in(plain);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        DngTagReader tags;
        ASSERT_TRUE(tags.readHeldBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        const DngTiffDirectory::Entry* offsets = tags.rawDirectory().find(273);
        ASSERT_TRUE(offsets && offsets->count == 1 && offsets->type == DngTiffDirectory::Long);
        const uint32_t moved = uint32_t(bytes.size() - 100);
        std::memcpy(bytes.data() + offsets->valueOffset, &moved, 4); // a little-endian file
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    struct Case
    {
        const char* name;
        QString path;
        int width;
        int height;
        bool read;
    };
    const Case cases[] = {
        {"plain", plain, 64, 40, true},        {"other width", plain, 62, 40, false},
        {"other height", plain, 64, 41, false}, {"deflated", deflated, 64, 40, false},
        {"linearisation table", table, 64, 40, false}, {"three samples a pixel", linear, 64, 40, false},
        {"tiled", tiled, 64, 40, false},
        {"floating-point samples", floats, 64, 40, false},
        {"strip past the end", cut, 64, 40, false},
    };
    for (const Case& c : cases) {
        DngTagReader tags;
        ASSERT_TRUE(tags.readFile(pathOf(c.path))) << c.name;
        EXPECT_EQ(DngPlainMosaic::read(tags.rawDirectory(), c.width, c.height, 4) != nullptr, c.read) << c.name;
    }
}

} // namespace
