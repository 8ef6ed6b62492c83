#include "SourceSampleDepth.h"

#include "ExternalTools.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Files ImageMagick writes at a given depth, a raw by its extension, and
// files whose header says nothing, against the depth read from the header.
TEST(SourceSampleDepth, FromTheHeaderOfEachKindOfFile)
{
    if (!ExternalTools::present(QStringLiteral("convert")))
        GTEST_SKIP() << "convert is needed";
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        const char* depth;
        int bits;
        const char* format = "";  // ImageMagick's prefix, where its own choice would be a palette
    };
    for (const Case& c : {Case{"eight.tif", "8", 8}, Case{"sixteen.tif", "16", 16}, Case{"eight.png", "8", 8, "PNG24:"},
                          Case{"sixteen.png", "16", 16}, Case{"sixteen.psd", "16", 16}, Case{"eight.psd", "8", 8},
                          Case{"photo.jpg", "8", 8}}) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"),
                                       {"-size", "16x8", "gradient:red-blue", "-depth", c.depth, QString::fromLatin1(c.format) + path}))
            << c.name;
        EXPECT_EQ(SourceSampleDepth::bitsOf(path), c.bits) << c.name;
    }

    // A camera raw is developed from more than 8 bits, whatever its bytes.
    QFile raw(dir.filePath("frame.NEF"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("not really a raw");
    raw.close();
    EXPECT_EQ(SourceSampleDepth::bitsOf(raw.fileName()), 16);

    for (const char* name : {"garbage.tif", "garbage.png", "garbage.psd", "missing.tif"}) {
        if (QString::fromLatin1(name) != "missing.tif") {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("8BP");
        }
        EXPECT_EQ(SourceSampleDepth::bitsOf(dir.filePath(QString::fromLatin1(name))), 8) << name;
    }
}

}  // namespace
