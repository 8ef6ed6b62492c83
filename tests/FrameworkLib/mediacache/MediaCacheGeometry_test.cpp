/*
 * Checks how the media cache works out sizes, read areas and output colour, then how its source
 * lookup uses those sizes. The first tests call static functions of MediaCache with tables of
 * inputs and expected results and need no cache. The later ones run on a fixture with a cache of
 * its own, where a source read fills the lane that later lookups are answered from. Because of
 * that, the order of load and lookup matters within those tests.
 */
#include "MediaCacheFixture.h"

#include <QThreadPool>

#include "BuiltInIccProfiles.h"
#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "TransformParameters.h"

namespace {

// The scale is the smaller of the two side ratios, held at 1 unless enlarging is allowed. For 6000
// x 4000 into 300 x 300 that is min(0.05, 0.075) = 0.05, giving 300 x 200. Sides round to the
// nearest pixel (4000 * 2048 / 6000 = 1365.33 gives 1365, and at 4096 it is 2730.67, giving 2731)
// but do not fall below 1: the 10000 x 1 strip would otherwise end up with no height.
TEST(MediaCacheGeometry, ScaleRectToFitCases)
{
    struct Case {
        IntRect source;
        QSize target;
        bool enlarge;
        IntRect expected;
        double scale;
    };
    const QList<Case> cases{
        {IntRect(0, 0, 6000, 4000), QSize(300, 300), false, IntRect(0, 0, 300, 200), 0.05},
        {IntRect(0, 0, 100, 50), QSize(300, 300), false, IntRect(0, 0, 100, 50), 1.0},
        {IntRect(0, 0, 100, 50), QSize(300, 300), true, IntRect(0, 0, 300, 150), 3.0},
        {IntRect(0, 0, 10000, 1), QSize(300, 300), false, IntRect(0, 0, 300, 1), 0.03},
        {IntRect(0, 0, 6000, 4000), QSize(2048, 1440), false, IntRect(0, 0, 2048, 1365), 2048.0 / 6000},
        {IntRect(0, 0, 6000, 4000), QSize(4096, 2880), false, IntRect(0, 0, 4096, 2731), 4096.0 / 6000},
    };
    for (const Case& c : cases) {
        IntRect out;
        double scale = -1;
        MediaCache::scaleRectToFit(c.source, c.target, out, scale, c.enlarge);
        EXPECT_EQ(out, c.expected) << c.source.right << "x" << c.source.bottom;
        EXPECT_DOUBLE_EQ(scale, c.scale);
    }
    IntRect out;
    double scale = -1;
    // An empty source yields the whole target and leaves the scale unwritten. A caller that may
    // pass one has to initialise the scale itself, as the -1 here shows.
    MediaCache::scaleRectToFit(IntRect(), QSize(640, 480), out, scale, false);
    EXPECT_EQ(out, IntRect(0, 0, 640, 480));
    EXPECT_EQ(scale, -1);
}

TEST(MediaCacheGeometry, FrameKeyText)
{
    // The numbers are the edges left, top, right and bottom, not a width and height.
    EXPECT_EQ(MediaCache::frameKey(IntRect(1, 2, 300, 200)), "{1,2,300,200}");
}

TEST(MediaCacheGeometry, SourceRectForFrameFollowsTheCropSwitchAndForm)
{
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
    const IntRect frame(0, 0, 300, 200);
    MediaParams edit;
    edit.setValue(fourCharCode("CrRt"), "{0,0,0,0.5,0.5}");
    // A crop of 3000 wide read for a 300 frame: a tenth of the whole image.
    EXPECT_EQ(MediaCache::sourceRectForFrame(item, frame, edit), IntRect(0, 0, 600, 400));
    // The crop rectangle stays in the edit; switching it off is enough to have the plain frame
    // read.
    edit.setValue(fourCharCode("CRtE"), false);
    EXPECT_EQ(MediaCache::sourceRectForFrame(item, frame, edit), frame);
    MediaParams malformed;
    // Four numbers instead of five are not taken for a crop. The malformed text is ignored and the
    // frame is read as if there were no crop.
    malformed.setValue(fourCharCode("CrRt"), "{0,0,0.5,0.5}");
    EXPECT_EQ(MediaCache::sourceRectForFrame(item, frame, malformed), frame);
}

// A transform cropping to 3000 x 2000 of a 6000 x 4000 image is read at
// twice the frame; one that leaves the render alone reads the frame.
TEST(MediaCacheGeometry, SourceRectForFrameReadsWhatATransformNeeds)
{
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
    const IntRect frame(0, 0, 300, 200);
    TransformParameters cropped;
    cropped.setAdjustedSize(1, QSize(3000, 2000));
    TransformParameters previewOnly;
    // Copies the crop first, so that the preview-only flag is the one difference from the case
    // that doubles the read.
    previewOnly.copyFrom(cropped);
    previewOnly.setPreviewOnly(true);
    const struct {
        QString transform;
        IntRect expected;
    } cases[] = {
        { cropped.toJsonString(), IntRect(0, 0, 600, 400) },
        { previewOnly.toJsonString(), frame },
        { TransformParameters::defaults().toJsonString(), frame },
    };
    for (const auto& c : cases) {
        MediaParams edit;
        edit.setValue(fourCharCode("CrTx"), c.transform);
        EXPECT_EQ(MediaCache::sourceRectForFrame(item, frame, edit), c.expected) << c.transform.toStdString();
    }
}

// The sizes a crop and a perspective without crop are read at, at the frame
// sizes of a thumbnail and of the preview class; a crop on a hidden layer
// crops nothing.
TEST(MediaCacheGeometry, SourceRectForFrameOfACropAndAPerspective)
{
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
    TransformParameters cropped;
    cropped.setAdjustedSize(1, QSize(3000, 2000));
    TransformParameters keystone;
    keystone.setVerticalKeystone(1, 0.2);
    // The read is the whole image scaled by the smaller ratio of frame to crop. In the preview row
    // the ratios are 2048 / 3000 = 0.6827 and 1365 / 2000 = 0.6825. The second wins, so 6000 x
    // 4000 becomes 4095 x 2730 and not 4096 x 2731.
    const struct {
        const char* what;
        QString transform;
        bool visible;
        IntRect frame;
        IntRect expected;
    } cases[] = {
        {"crop, thumbnail", cropped.toJsonString(), true, IntRect(0, 0, 300, 200), IntRect(0, 0, 600, 400)},
        {"crop, preview", cropped.toJsonString(), true, IntRect(0, 0, 2048, 1365), IntRect(0, 0, 4095, 2730)},
        {"perspective, thumbnail", keystone.toJsonString(), true, IntRect(0, 0, 300, 200), IntRect(0, 0, 300, 200)},
        {"perspective, preview", keystone.toJsonString(), true, IntRect(0, 0, 2048, 1365),
         IntRect(0, 0, 2048, 1365)},
        {"hidden crop", cropped.toJsonString(), false, IntRect(0, 0, 300, 200), IntRect(0, 0, 300, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MediaParams edit;
        edit.setValue(0, fourCharCode("CrTx"), c.transform);
        edit.setValue(0, fourCharCode("LyVi"), c.visible);
        EXPECT_EQ(MediaCache::sourceRectForFrame(item, c.frame, edit), c.expected);
    }
}

// The layout and profile a render is written in. "Original" (9999) keeps
// the source's space: its embedded profile travels with the output also when
// the raster is the source's own, in 5000 already.
TEST(MediaCacheGeometry, OutputPixelOrganizationCarriesTheSourceProfile)
{
    using Kind = MediaCacheRequest::Kind;
    const auto adobe = std::make_shared<PixelOrganization::ProfileData>(BuiltInIccProfiles::adobeRgb());
    const auto embedded = [](const PixelOrganization::ProfileDataPtr& icc) {
        PixelOrganization organization;
        organization.SetEmbeddedProfile(icc);
        return organization;
    };
    const auto inSpace = [](int colorSpace) {
        PixelOrganization organization;
        organization.SetColorSpace(colorSpace);
        return organization;
    };
    // Handed to each request and compared again below: a row that expects the display profile has
    // to get this very one back.
    const ColorManager::ColorProfilePtr display = ColorManager::createSRGBProfile();
    // For a final rendering, 9999 resolves to 5000 if the source has a profile, even when the
    // edited raster is in 1003; a source without one leaves the raster's space. A specific request
    // such as 1000 is taken as it is. The thumbnail row shows that a display kind does not follow
    // the request: 1000 is asked, the raster's 1003 stays, and the profile is the display's.
    const struct {
        const char* what;
        PixelOrganization raster;
        PixelOrganization source;
        int requested;
        Kind kind;
        int colorSpace;
        bool sourceIcc;
        bool displayProfile;
    } cases[] = {
        {"unedited, in its own profile", embedded(adobe), embedded(adobe), 9999, Kind::FinalRendering, 5000, true,
         false},
        {"edited, from a profiled source", inSpace(1003), embedded(adobe), 9999, Kind::FinalRendering, 5000, true,
         false},
        {"a raw source", inSpace(1003), inSpace(1006), 9999, Kind::FinalRendering, 1003, false, false},
        {"sRGB asked", embedded(adobe), embedded(adobe), 1000, Kind::FinalRendering, 1000, false, false},
        {"a preview", embedded(adobe), embedded(adobe), 9999, Kind::FullResPreview, 5000, true, true},
        {"a thumbnail of an edit", inSpace(1003), embedded(adobe), 1000, Kind::BatchThumbnail, 1003, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MediaCacheRequest request;
        request.kind = c.kind;
        request.colorSpace = c.requested;
        request.displayProfile = display;
        PixelOrganization out;
        ColorManager::ColorProfilePtr profile;
        MediaCache::outputPixelOrganization(c.raster, c.source, request, out, profile);
        EXPECT_EQ(out.colorSpace, c.colorSpace);
        if (c.sourceIcc) {
            ASSERT_TRUE(out.iccProfile);
            // Compares the profile's contents, so a copy of the source's data would pass as well.
            EXPECT_EQ(*out.iccProfile, *adobe);
        } else {
            EXPECT_FALSE(out.iccProfile);
        }
        ASSERT_TRUE(profile);
        EXPECT_TRUE(profile->handle());
        // The display check comes first because the preview row also reports 5000, yet its profile
        // is the display's and not the embedded one.
        if (c.displayProfile)
            EXPECT_EQ(profile, display);
        else if (c.colorSpace == PixelOrganization::kColorSpaceEmbeddedProfile)
            EXPECT_FALSE(ColorManager::instance().isStandardProfile(profile));
        else
            EXPECT_EQ(profile, ColorManager::instance().standardProfile(c.colorSpace));
    }
}

class MediaCacheLookupTest : public MediaCacheFixture
{
protected:
    void SetUp() override { makeCache(1, 1); }

    // Reads with an empty edit, no abort delegate and the same rectangle for both areas. The
    // layout and maximum value are dropped afterwards, as the tests look only at the raster and
    // the lane.
    void load(ImageMediaItem& item, const IntRect& frame, bool allowThumbnail, BFImageBufferPtr& raster)
    {
        PixelOrganization organization;
        int maxValue = -1;
        cache->loadSourceImage(item, MediaParams(), frame, frame, MediaCacheRequest::BatchThumbnail, raster, nullptr,
                               allowThumbnail, organization, maxValue, true);
    }
};

TEST_F(MediaCacheLookupTest, StandardSizesAndFrames)
{
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
    EXPECT_EQ(cache->thumbnailRectFor(item), IntRect(0, 0, 300, 200));
    EXPECT_EQ(cache->precacheRectFor(item), IntRect(0, 0, 2048, 1365));
    MediaCache::Options options;
    options.workerCount = 1;
    options.devicePixelRatio = 2.0;
    MediaCache hiDpi(options);
    // The pixel ratio enlarges the box before the image is fitted, so the height is rounded once
    // from the larger box: 2731, not twice the 1365 above.
    EXPECT_EQ(hiDpi.precacheRectFor(item), IntRect(0, 0, 4096, 2731));
    EXPECT_EQ(hiDpi.thumbnailSize(), QSize(600, 600));
}

TEST_F(MediaCacheLookupTest, FindSourceRasterForALargeFrameLooksOnlyAtTheFullSize)
{
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
    const IntRect R(0, 0, 3000, 2000);
    BFImageBufferPtr raster;
    IntRect frame;
    bool exact = false, thumb = false, preview = false, full = false;
    // The frame is larger than the 2048 x 1365 preview class, so neither smaller size can serve
    // it. Nothing has been loaded, hence no raster, but the flag still tells that the full size
    // was consulted.
    cache->findSourceRaster(item, true, false, R, R, raster, frame, exact, thumb, preview, full);
    EXPECT_FALSE(raster);
    EXPECT_TRUE(full);
    EXPECT_FALSE(thumb);
    EXPECT_FALSE(preview);
}

TEST_F(MediaCacheLookupTest, SourceReadFillsTheSizeClassesAndReusesThem)
{
    FileSpec spec;
    spec.width = 1200;
    spec.height = 800;
    auto item = makeItem("a.jpg", spec);
    const IntRect thumbFrame = cache->thumbnailRectFor(*item);
    BFImageBufferPtr raster;
    // The counter is static and shared with other tests, so it is reset right before the load
    // being measured.
    MemoryImageIO2::reads = 0;
    load(*item, thumbFrame, false, raster);
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->area, thumbFrame);
    EXPECT_TRUE(cache->sourceLane().contains(item->id(), "Thumb"));
    EXPECT_TRUE(cache->sourceLane().contains(item->id(), "Preview"));
    // One read of the file supplied both size classes.
    EXPECT_EQ(MemoryImageIO2::reads, 1);

    load(*item, thumbFrame, false, raster);
    ASSERT_TRUE(raster);
    // The count is unchanged, so the second load was answered from what the first one left in the
    // lane.
    EXPECT_EQ(MemoryImageIO2::reads, 1);
}

TEST_F(MediaCacheLookupTest, CachedImageForReturnsWhatTheSourceLaneHolds)
{
    FileSpec spec;
    auto item = makeItem("a.jpg", spec);
    MediaCacheRequest r = request(MediaCacheRequest::BatchThumbnail);
    // The item's file exists, but nothing of it has been loaded yet: the lookup returns null
    // instead of the image.
    EXPECT_FALSE(cache->cachedImageFor(item, r));
    const IntRect thumbFrame = cache->thumbnailRectFor(*item);
    BFImageBufferPtr raster;
    load(*item, thumbFrame, true, raster);
    // The request has to name the areas it wants. They match the frame just loaded, so the stored
    // thumbnail fits it.
    r.sourceArea = thumbFrame;
    r.targetArea = thumbFrame;
    // The lookup gives up while the global pool is busy; earlier tests may
    // still have work there.
    QThreadPool::globalInstance()->waitForDone();
    const BFImageBufferPtr shown = cache->cachedImageFor(item, r);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->area, thumbFrame);
}

}  // namespace
