#include "DisplayColourService.h"

#include "ColorManager.h"
#include "DisplayProfileSource.h"

#include <QCryptographicHash>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QByteArray adobeRgbBytes()
{
    const auto data = ColorManager::profileToIccData(ColorManager::createAdobeRGBProfile());
    return QByteArray(reinterpret_cast<const char*>(data->data()), int(data->size()));
}

// A source whose answer the test sets.
struct FixedSource : DisplayProfileSource
{
    explicit FixedSource(QByteArray* bytes, QString label) : bytes(bytes), label(std::move(label)) {}
    QByteArray profileFor(const QScreen*, int) const override
    {
        ++asked;
        return *bytes;
    }
    QString name() const override { return label; }
    QByteArray* bytes;
    QString label;
    mutable int asked = 0;
};

struct Sources
{
    QByteArray first;
    QByteArray second;
    std::unique_ptr<DisplayColourService> service()
    {
        std::vector<std::unique_ptr<DisplayProfileSource>> list;
        list.push_back(std::make_unique<FixedSource>(&first, QStringLiteral("first")));
        list.push_back(std::make_unique<FixedSource>(&second, QStringLiteral("second")));
        return std::make_unique<DisplayColourService>(std::move(list));
    }
};

TEST(DisplayColourService, SignalsOnlyWhenTheProfilesBytesChange)
{
    Sources sources;
    auto service = sources.service();
    QSignalSpy changed(service.get(), &DisplayColourService::displayProfileChanged);
    const QRect frame(10, 10, 300, 200);
    // sRGB at the start: nothing to announce.
    service->updateForFrame(frame);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(service->isSRGB());

    sources.second = adobeRgbBytes();
    for (int move = 0; move < 20; ++move)
        service->updateForFrame(frame.translated(move, move));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toInt(), 1);
    EXPECT_FALSE(service->isSRGB());
    EXPECT_EQ(service->sourceName(), QStringLiteral("second"));
    EXPECT_EQ(service->digest(), QCryptographicHash::hash(sources.second, QCryptographicHash::Sha256));

    // The first source wins once it has a profile; the same bytes are no change.
    sources.first = sources.second;
    service->updateForFrame(frame);
    EXPECT_EQ(changed.count(), 1);
    // Bytes that do not open are passed over, with a log line.
    sources.first = QByteArray(200, 'x');
    service->updateForFrame(frame);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(service->sourceName(), QStringLiteral("second"));

    sources.first.clear();
    sources.second.clear();
    service->updateForFrame(frame);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(service->isSRGB());
    EXPECT_EQ(service->generation(), 2);
}

TEST(DisplayColourService, ConvertsImagesForAProfiledDisplayAndLeavesThemAloneOnSRGB)
{
    Sources sources;
    auto service = sources.service();
    QImage red(8, 4, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    // sRGB display: the very image comes back.
    EXPECT_EQ(service->convertedForDisplay(red).cacheKey(), red.cacheKey());

    sources.first = adobeRgbBytes();
    service->updateForFrame(QRect(0, 0, 100, 100));
    const QImage shown = service->convertedForDisplay(red);
    ASSERT_EQ(shown.size(), red.size());
    // sRGB red through XYZ into Adobe RGB (1998) primaries is linear
    // (0.715, 0, 0); encoded with its 2.2 gamma, 255 * 0.715^(1/2.2) = 219.
    // Two steps either side for the engine's rounding.
    const QColor pixel = shown.pixelColor(3, 2);
    EXPECT_NEAR(pixel.red(), 219, 2);
    EXPECT_LE(pixel.green(), 2);
    EXPECT_LE(pixel.blue(), 2);

    // Coverage survives the conversion.
    QImage half(2, 2, QImage::Format_ARGB32);
    half.fill(QColor(0, 0, 255, 128));
    EXPECT_EQ(service->convertedForDisplay(half).pixelColor(1, 1).alpha(), 128);
}

} // namespace
