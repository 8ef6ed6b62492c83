#include "MediaCacheFixture.h"

#include "ProgressAbortDelegate.h"
#include "TemporaryHome.h"
#include "TextureLibrary.h"

#include <QDir>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

#include <string>

namespace {

// The in-memory reader, also answering the size query overlays start with.
class SizedMemoryImageIO2 : public MemoryImageIO2
{
public:
    SizedMemoryImageIO2(const QString& path, int width, int height)
        : MemoryImageIO2(path, width, height), m_size(width, height)
    {
    }
    ReadImageResult readImageSize(QSize& size, bool) override
    {
        size = m_size;
        return ReadImageResult(GenericResultCode::Succeeded);
    }

private:
    QSize m_size;
};

// A read whose first sample is given by its column: rising from left to
// right, or the same everywhere.
class FilledImageIO2 : public SizedMemoryImageIO2
{
public:
    FilledImageIO2(const QString& path, int width, int height, std::function<uint8_t(int x, int width)> sample)
        : SizedMemoryImageIO2(path, width, height), sample_(std::move(sample))
    {
    }
    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override
    {
        const ReadImageResult result = SizedMemoryImageIO2::readImage(output, options);
        if (output)
            for (int y = output->area.top; y < output->area.bottom; ++y)
                for (int x = output->area.left; x < output->area.right; ++x)
                    *TypedSample<uint8_t>(*output, x, y, 0) = sample_(x, std::max(1, output->Width()));
        return result;
    }

private:
    std::function<uint8_t(int x, int width)> sample_;
};

uint8_t rising(int x, int width)
{
    return uint8_t(255 * x / width);
}

uint8_t even(int, int)
{
    return 200;
}

class MediaCacheOverlaysTest : public MediaCacheFixture
{
protected:
    void SetUp() override
    {
        makeCache();
        cache->setReaderFactory([this](const QString& path) -> std::shared_ptr<ImageIO2> {
            QMutexLocker locker(&specsMutex);
            if (!specs.contains(path))
                return nullptr;
            return std::make_shared<SizedMemoryImageIO2>(path, specs.value(path).width, specs.value(path).height);
        });
        textures = folder.filePath(QStringLiteral("Textures"));
        QDir().mkpath(textures);
        MediaCache::setTextureFolders({textures});
    }
    void TearDown() override
    {
        MediaCache::setTextureFolders({});
        MediaCacheFixture::TearDown();
    }

    // An (empty) file the in-memory reader answers for.
    QString addFile(const QString& path, int width, int height)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QMutexLocker locker(&specsMutex);
        specs.insert(path, sized(width, height));
        return path;
    }

    int load(const QString& path, float angle, BFImageBufferPtr& overlay, int keepOrientation = 1)
    {
        return cache->loadOverlay(path, 0, 400, 300, keepOrientation, false, 1.0f, angle, false, 0.0f, 0.0f, overlay,
                                  std::make_shared<ProgressAbortDelegate>(), false);
    }

    QString textures;
};

TEST_F(MediaCacheOverlaysTest, KeysFollowEverySetting)
{
    const QString a = MediaCache::overlayKey(0, 400, 300, 1, false, false, 1.0f, 10.0f, 0, 0, false);
    EXPECT_EQ(a, MediaCache::overlayKey(0, 400, 300, 1, false, false, 1.0f, 10.0f, 0, 0, false));
    EXPECT_NE(a, MediaCache::overlayKey(0, 400, 300, 1, false, false, 1.0f, 11.0f, 0, 0, false));
    EXPECT_NE(a, MediaCache::overlayKey(0, 400, 300, 1, false, false, 1.0f, 10.0f, 0, 0, true));
    EXPECT_NE(a, MediaCache::overlayKey(2, 400, 300, 1, false, false, 1.0f, 10.0f, 0, 0, false));
    EXPECT_NE(a, MediaCache::overlayKey(0, 400, 300, 0, false, false, 1.0f, 10.0f, 0, 0, false));
    EXPECT_EQ(a.size(), 24);  // Base64 of 16 bytes
}

// The key's bytes: big-endian int32 width, height and fit mode, the two flips
// as bytes, scale, angle and offset as doubles, enlarging, then the
// quarter-turn flag as int32 (MD5 of 400, 300, 0, true, false, 1, 10, 0.25,
// -0.5, false, 1 in that form).
TEST_F(MediaCacheOverlaysTest, KeyBytesHaveTheirFixedOrder)
{
    EXPECT_EQ(MediaCache::overlayKey(0, 400, 300, 1, true, false, 1.0f, 10.0f, 0.25f, -0.5f, false),
              QStringLiteral("CQKayyQr5RKif8Elh+nM9A=="));
}

TEST_F(MediaCacheOverlaysTest, RelativeOverlaysAreCachedAbsoluteOnesAreNot)
{
    addFile(textures + "/paper.jpg", 800, 600);
    const int readsBefore = MemoryImageIO2::reads.load();
    BFImageBufferPtr first, second;
    ASSERT_EQ(load(QStringLiteral("paper.jpg"), 0.0f, first), 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->area, IntRect(0, 0, 400, 300));
    ASSERT_EQ(load(QStringLiteral("paper.jpg"), 0.0f, second), 1);
    EXPECT_EQ(MemoryImageIO2::reads.load() - readsBefore, 1);  // the second came from the lane
    ASSERT_EQ(load(QStringLiteral("paper.jpg"), 5.0f, second), 1);
    EXPECT_EQ(MemoryImageIO2::reads.load() - readsBefore, 2);  // another angle renders again

    const QString absolute = addFile(folder.filePath("frame.jpg"), 800, 600);
    load(absolute, 0.0f, second);
    load(absolute, 0.0f, second);
    EXPECT_EQ(MemoryImageIO2::reads.load() - readsBefore, 4);
}

// A portrait overlay on a landscape target: stretched with fit mode 0 it is
// first turned a quarter, the flag choosing which way; fitted inside (mode 2)
// it keeps its orientation.
TEST_F(MediaCacheOverlaysTest, FitModeZeroTurnsAnOverlayOfTheOtherShape)
{
    cache->setReaderFactory([](const QString& path) -> std::shared_ptr<ImageIO2> {
        return std::make_shared<FilledImageIO2>(path, 300, 400, rising);
    });
    QFile(textures + "/tall.jpg").open(QIODevice::WriteOnly);
    const auto sample = [](const BFImageBufferPtr& b, int x, int y) { return int(*TypedSample<uint16_t>(*b, x, y, 0)); };
    struct Case { int fitMode; int flag; const char* rises; };
    for (const Case& c : { Case { 0, 0, "up" }, Case { 0, 1, "down" }, Case { 2, 0, "right" }, Case { 2, 1, "right" } }) {
        BFImageBufferPtr overlay;
        ASSERT_EQ(cache->loadOverlay(QStringLiteral("tall.jpg"), c.fitMode, 400, 300, c.flag, false, 1.0f, 0.0f, false,
                                     0.0f, 0.0f, overlay, std::make_shared<ProgressAbortDelegate>(), false),
                  1);
        ASSERT_TRUE(overlay);
        const IntRect a = overlay->area;
        const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
        const int top = sample(overlay, cx, a.top + 2), bottom = sample(overlay, cx, a.bottom - 3);
        const int left = sample(overlay, a.left + 2, cy), right = sample(overlay, a.right - 3, cy);
        const std::string rises = bottom > top + 1000 ? "down" : top > bottom + 1000 ? "up" : right > left + 1000 ? "right" : "none";
        EXPECT_EQ(rises, c.rises) << "fit " << c.fitMode << " flag " << c.flag;
    }
}

// An overlay whose samples rise from left to right: scale and angle move
// them on the target; scale 1 and no angle give the plain fit.
TEST_F(MediaCacheOverlaysTest, ScaleAndAnglePlaceTheOverlay)
{
    cache->setReaderFactory([](const QString& path) -> std::shared_ptr<ImageIO2> {
        return std::make_shared<FilledImageIO2>(path, 400, 300, rising);
    });
    const QString path = textures + "/ramp.jpg";
    QFile(path).open(QIODevice::WriteOnly);
    auto render = [&](float scale, float angle) {
        BFImageBufferPtr overlay;
        EXPECT_EQ(cache->loadOverlay(QStringLiteral("ramp.jpg"), 0, 400, 300, 1, false, scale, angle, false, 0.0f, 0.0f,
                                     overlay, std::make_shared<ProgressAbortDelegate>(), false),
                  1);
        return overlay;
    };
    const BFImageBufferPtr plain = render(1.0f, 0.0f);
    ASSERT_TRUE(plain);
    const auto sample = [](const BFImageBufferPtr& b, int x, int y) { return *TypedSample<uint16_t>(*b, x, y, 0); };
    for (const auto& c : { std::make_pair(0.5f, 0.0f), std::make_pair(1.0f, 30.0f) }) {
        const BFImageBufferPtr placed = render(c.first, c.second);
        ASSERT_TRUE(placed);
        ASSERT_EQ(placed->area, plain->area);
        int differing = 0;
        for (int y = 10; y < 300; y += 40)
            for (int x = 10; x < 400; x += 40)
                differing += sample(placed, x, y) != sample(plain, x, y);
        EXPECT_GT(differing, 20) << c.first << " " << c.second;
    }
}

TEST_F(MediaCacheOverlaysTest, RelativePathsStayInsideTheTexturesFolders)
{
    addFile(folder.filePath("secret.jpg"), 80, 60);
    BFImageBufferPtr overlay;
    EXPECT_EQ(load(QStringLiteral("../secret.jpg"), 0.0f, overlay), 0);
    EXPECT_FALSE(overlay);
    EXPECT_TRUE(MediaCache::resolveOverlayPath(QStringLiteral("../secret.jpg")).isEmpty());
    EXPECT_EQ(load(QStringLiteral("missing.jpg"), 0.0f, overlay), 0);
}

// A run without a window (a batch) sets no folders: plain names are then
// found in the user's textures folder all the same.
TEST_F(MediaCacheOverlaysTest, WithoutFoldersSetTheUsersTexturesFolderIsSearched)
{
    TemporaryHome home;
    MediaCache::setTextureFolders({});
    const QString grain = addFile(texturesFolder() + QStringLiteral("grain.jpg"), 80, 60);
    EXPECT_EQ(MediaCache::resolveOverlayPath(QStringLiteral("grain.jpg")), QFileInfo(grain).canonicalFilePath());
    BFImageBufferPtr overlay;
    EXPECT_EQ(load(QStringLiteral("grain.jpg"), 0.0f, overlay), 1);
    EXPECT_TRUE(overlay);
}

// No texture ships as a Qt resource, so ":" names are refused like "//"
// ones, which Qt also counts as absolute; the file behind "//" + path is real.
TEST_F(MediaCacheOverlaysTest, OnlyWholeLocalPathsAndTextureNamesAreRead)
{
    addFile(textures + "/x.jpg", 80, 60);
    const QString whole = addFile(folder.filePath("x.jpg"), 80, 60);
    const QString doubled = addFile("/" + whole, 80, 60);
    struct Case
    {
        QString path;
        bool read;
    };
    const Case cases[] = {
        {":x.jpg", false}, {":/x.jpg", false}, {"x.jpg", true}, {whole, true}, {doubled, false}, {"//x.jpg", false},
    };
    for (const Case& c : cases) {
        BFImageBufferPtr overlay;
        EXPECT_EQ(load(c.path, 0.0f, overlay), c.read ? 1 : 0) << c.path.toStdString();
        EXPECT_EQ(bool(overlay), c.read) << c.path.toStdString();
        EXPECT_EQ(MediaCache::resolveOverlayPath(c.path).isEmpty(), !c.read) << c.path.toStdString();
    }
}

TEST_F(MediaCacheOverlaysTest, RgbFilesJoinTheirAlphaCompanions)
{
    const QString rgb = addFile(textures + "/light_rgb.jpg", 200, 100);
    BFImageBufferPtr read;
    ASSERT_TRUE(cache->readOverlayImage(rgb, QSize(200, 100), read));
    EXPECT_FALSE(read->organization.hasAlpha);  // no companion yet
    addFile(textures + "/light_alpha.jpg", 200, 100);
    ASSERT_TRUE(cache->readOverlayImage(rgb, QSize(200, 100), read));
    EXPECT_TRUE(read->organization.hasAlpha);
    EXPECT_EQ(read->organization.totalChannels, 4);
}

}  // namespace

// Enlarged for rotation, an overlay of the target's shape comes out turned
// by the angle about the target's centre, whole in size and shape: it
// covers exactly the turned rectangle, neither stretched nor squeezed.
TEST_F(MediaCacheOverlaysTest, AnOverlayEnlargedForRotationIsTurnedWithoutStretching)
{
    cache->setReaderFactory([](const QString& path) -> std::shared_ptr<ImageIO2> {
        return std::make_shared<FilledImageIO2>(path, 400, 300, even);
    });
    QFile(textures + "/even.jpg").open(QIODevice::WriteOnly);
    for (const float angle : { 0.0f, 30.0f, -20.0f }) {
        SCOPED_TRACE(angle);
        BFImageBufferPtr overlay;
        ASSERT_EQ(cache->loadOverlay(QStringLiteral("even.jpg"), 0, 400, 300, 1, false, 1.0f, angle, false, 0.0f,
                                     0.0f, overlay, std::make_shared<ProgressAbortDelegate>(), true),
                  1);
        ASSERT_TRUE(overlay);
        ASSERT_EQ(overlay->area, IntRect(0, 0, 400, 300));
        // The turn's direction is the pipeline's: either way round, but one
        // of them holds at every sample away from the edges.
        int wrong[2] = { 0, 0 };
        int checked = 0;
        for (int y = 2; y < 300; y += 7)
            for (int x = 2; x < 400; x += 7) {
                const double px = x + 0.5 - 200, py = y + 0.5 - 150;
                for (int way = 0; way < 2; ++way) {
                    const double a = qDegreesToRadians(double(way ? -angle : angle));
                    const double u = px * std::cos(a) - py * std::sin(a);
                    const double v = px * std::sin(a) + py * std::cos(a);
                    const double inside = std::min(200 - std::abs(u), 150 - std::abs(v));
                    if (std::abs(inside) < 6)
                        continue;
                    checked += way == 0;
                    const bool covered = *TypedSample<uint16_t>(*overlay, x, y, 0) > 0;
                    wrong[way] += covered != (inside > 0);
                }
            }
        EXPECT_GT(checked, 1500);
        EXPECT_EQ(std::min(wrong[0], wrong[1]), 0) << wrong[0] << " " << wrong[1];
    }
}

// Enlarged for rotation, the quarter turns and the rest of the angle turn the
// same way: an overlay turned a little past 45 degrees (where a quarter turn
// takes over) looks as one turned a little short of it, never flipped.
TEST_F(MediaCacheOverlaysTest, AnEnlargedOverlayTurnsOnSmoothlyPastAQuarterTurnsBoundary)
{
    cache->setReaderFactory([](const QString& path) -> std::shared_ptr<ImageIO2> {
        return std::make_shared<FilledImageIO2>(path, 400, 300, rising);
    });
    QFile(textures + "/ramp.jpg").open(QIODevice::WriteOnly);
    const auto render = [&](float angle, int flag) {
        BFImageBufferPtr overlay;
        EXPECT_EQ(cache->loadOverlay(QStringLiteral("ramp.jpg"), 0, 400, 300, flag, false, 1.0f, angle, false, 0.0f,
                                     0.0f, overlay, std::make_shared<ProgressAbortDelegate>(), true),
                  1);
        return overlay;
    };
    const auto sample = [](const BFImageBufferPtr& b, int x, int y) { return int(*TypedSample<uint16_t>(*b, x, y, 0)); };
    struct Case { float before; float after; int flag; };
    for (const Case& c : { Case { 44.0f, 46.0f, 1 }, Case { -44.0f, -46.0f, 1 }, Case { 134.0f, 136.0f, 1 },
                           Case { 44.0f, 46.0f, 0 }, Case { -44.0f, -46.0f, 0 } }) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after << " flag " << c.flag);
        const BFImageBufferPtr a = render(c.before, c.flag);
        const BFImageBufferPtr b = render(c.after, c.flag);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->area, b->area);
        // Mean difference over the samples both cover, against the ramp's
        // full range of 65535.
        double sum = 0.0;
        int count = 0;
        for (int y = 60; y < 240; y += 5)
            for (int x = 80; x < 320; x += 5) {
                const int p = sample(a, x, y), q = sample(b, x, y);
                if (p > 0 && q > 0) {
                    sum += std::abs(p - q);
                    ++count;
                }
            }
        ASSERT_GT(count, 500);
        EXPECT_LT(sum / count, 65535.0 * 0.05) << sum / count;
    }
}
