// The masks a render hands out become the grey images the preview draws:
// each sample scale maps to 0..255, the area becomes the offset, and a map
// the preview has not registered is left alone.
#include "LayerMaskImageResult.h"

#include "LayerMaskMap.h"
#include "SingleChannelImage.h"

#include <QMetaType>

#include <gtest/gtest.h>

#include <memory>

namespace {

using SharedImage = std::shared_ptr<QImage>;

template <typename T>
BFImageBufferPtr filledMask(const IntRect& area, T value)
{
    auto mask = std::make_shared<SingleChannelImage<T>>(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *mask->SampleAt(x, y) = value;
    return mask;
}

TEST(LayerMaskImageResult, EachSampleScaleBecomesGrey)
{
    const IntRect area(10, 20, 14, 23);
    const struct
    {
        BFImageBufferPtr mask;
        int grey;
    } cases[] = {
        { filledMask<unsigned short>(area, 32768), 255 }, // 16-bit masks are full at half range
        { filledMask<unsigned short>(area, 16384), 128 },
        { filledMask<unsigned short>(area, 65535), 255 }, // beyond full stays full
        { filledMask<float>(area, 0.25f), 64 },
        { filledMask<float>(area, -1.0f), 0 },
        { filledMask<unsigned char>(area, 200), 200 },
    };
    for (const auto& c : cases) {
        const QImage grey = LayerMaskImageResult::greyImage(*c.mask);
        ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(grey.size(), QSize(4, 3));
        EXPECT_EQ(grey.offset(), QPoint(10, 20));
        EXPECT_EQ(qGray(grey.pixel(3, 2)), c.grey) << c.mask->bytesPerSample;
    }
    EXPECT_TRUE(LayerMaskImageResult::greyImage(*filledMask<unsigned short>(IntRect(0, 0, 0, 5), 1)).isNull());
}

TEST(LayerMaskImageResult, TheMasksEntryBecomesTheRegisteredImageMap)
{
    QMap<int, QVariant> results;
    results.insert(LayerMaskImageResult::kLayerMasksEntry,
                   QVariant::fromValue(LayerMaskMap{ { 1, filledMask<unsigned short>(IntRect(0, 0, 2, 2), 32768) } }));
    // Until the preview registers its map, nothing changes.
    if (QMetaType::type("LayerMaskImages") == QMetaType::UnknownType) {
        EXPECT_FALSE(LayerMaskImageResult::convert(results));
        EXPECT_TRUE(results.value(1).canConvert<LayerMaskMap>());
        qRegisterMetaType<QMap<int, SharedImage>>("LayerMaskImages");
    }
    ASSERT_TRUE(LayerMaskImageResult::convert(results));
    const QVariant converted = results.value(1);
    EXPECT_EQ(converted.userType(), QMetaType::type("LayerMaskImages"));
    const auto* images = static_cast<const QMap<int, SharedImage>*>(converted.constData());
    ASSERT_TRUE(images->contains(1));
    EXPECT_EQ(qGray(images->value(1)->pixel(1, 1)), 255);
    // Anything else under the entry is left as it is.
    QMap<int, QVariant> other;
    other.insert(1, QStringLiteral("text"));
    EXPECT_FALSE(LayerMaskImageResult::convert(other));
    EXPECT_EQ(other.value(1).toString(), QStringLiteral("text"));
}

} // namespace
