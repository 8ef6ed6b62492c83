// Watermarks drawn onto finished renders: the format of the result, where
// each item lands, in which order and colour, and the runs that must fail
// or leave an item out.
#include "ApplyWatermarks.h"
#include "ColorManager.h"
#include "DisplayParams.h"
#include "MediaParams.h"
#include "OtherUsersLinks.h"
#include "ProgressAbortDelegate.h"
#include "WatermarkStage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QThread>

#include <cstring>

namespace {

const QString kFont = QStringLiteral("DejaVu Sans");
// A full block: a solid square whose middle is the text colour itself.
const QString kBlock = QString(QChar(0x2588));

BFImageBufferPtr greyImage(int width, int height, int bytes, bool alpha = false)
{
    PixelOrganization organization(ColorModelRGB, 3, alpha);
    organization.SetColorSpace(ColorManager::kSRGB);
    auto image = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), bytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < organization.totalChannels; ++c) {
                const bool isAlpha = alpha && c == organization.AlphaIndex();
                if (bytes == 1)
                    *TypedSample<uint8_t>(*image, x, y, c) = isAlpha ? 255 : 128;
                else
                    *TypedSample<float>(*image, x, y, c) = isAlpha ? 1.0f : 0.5f;
            }
    return image;
}

WatermarkItemSettings textItem(const QString& text, int anchor = 33, int size = 20, QColor colour = Qt::white)
{
    WatermarkItemSettings item;
    item.type = WatermarkText;
    item.text = text;
    item.size = size;
    item.anchor = anchor;
    item.textStyle.font = kFont;
    item.textStyle.color = colour;
    item.metadataStyle = item.textStyle;
    return item;
}

MediaParams withItems(const QList<WatermarkItemSettings>& items)
{
    MediaParams params;
    params.displayParams().setWatermarkItems(items);
    return params;
}

BFImageBufferPtr draw(const QList<WatermarkItemSettings>& items, const BFImageBufferPtr& input, int tasks = 4,
                      const QMap<int, QVariant>* metadata = nullptr, bool interactive = false,
                      IntRect area = IntRect(), std::shared_ptr<ProgressAbortDelegate> abort = nullptr)
{
    if (area.IsEmpty())
        area = input->area;
    return ApplyWatermarks(input, area, tasks, withItems(items), metadata, abort, interactive);
}

BFImageBufferPtr draw(const QList<WatermarkItemSettings>& items)
{
    return draw(items, greyImage(400, 300, 1));
}

bool sameBytes(const BFImageBufferPtr& a, const BFImageBufferPtr& b)
{
    if (!a || !b || a->area != b->area || a->bytesPerSample != b->bytesPerSample
        || a->organization.totalChannels != b->organization.totalChannels)
        return false;
    const size_t row = size_t(a->area.Width()) * size_t(a->pixelStride);
    for (int y = a->area.top; y < a->area.bottom; ++y)
        // Rows by their byte stride: the sample steps count samples of the buffer's own type.
        if (std::memcmp(static_cast<const uint8_t*>(a->data) + (y - a->area.top) * a->rowStride,
                        static_cast<const uint8_t*>(b->data) + (y - b->area.top) * b->rowStride, row)
            != 0)
            return false;
    return true;
}

// The rectangle of the pixels whose colour differs from the background
// pixel; empty when none does.
QRect changedBox(const BFImageBufferPtr& image, const uint16_t* background)
{
    QRect box;
    for (int y = image->area.top; y < image->area.bottom; ++y)
        for (int x = image->area.left; x < image->area.right; ++x) {
            const uint16_t* px = TypedSample<uint16_t>(*image, x, y, 0);
            for (int c = 0; c < image->organization.colorChannels; ++c)
                if (px[c] != background[c]) {
                    box |= QRect(x, y, 1, 1);
                    break;
                }
        }
    return box;
}

// The background of a 16-bit result: an item drawn at opacity 0 changes nothing.
std::vector<uint16_t> background(const BFImageBufferPtr& input)
{
    WatermarkItemSettings invisible = textItem(QStringLiteral("x"));
    invisible.opacity = 0;
    const BFImageBufferPtr plain = draw({invisible}, input);
    const uint16_t* px = TypedSample<uint16_t>(*plain, 0, 0, 0);
    return std::vector<uint16_t>(px, px + plain->organization.totalChannels);
}

QRect boxOf(const QList<WatermarkItemSettings>& items)
{
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    const std::vector<uint16_t> back = background(input);
    return changedBox(draw(items, input), back.data());
}

}  // namespace

TEST(ApplyWatermarks, NoItemsGiveTheVeryInputWhateverItsFormat)
{
    for (int bytes : {1, 4}) {
        const BFImageBufferPtr input = greyImage(40, 30, bytes);
        EXPECT_EQ(ApplyWatermarks(input, input->area, 4, MediaParams(), nullptr, nullptr).get(), input.get());
    }
}

TEST(ApplyWatermarks, TheResultIsSixteenBitProPhotoWithTheInputsLayoutAndArea)
{
    for (int bytes : {1, 4})
        for (bool alpha : {false, true}) {
            const BFImageBufferPtr input = greyImage(64, 48, bytes, alpha);
            const BFImageBufferPtr output = draw({textItem(QStringLiteral("A"))}, input);
            ASSERT_TRUE(output);
            EXPECT_NE(output.get(), input.get());
            EXPECT_EQ(output->bytesPerSample, 2);
            EXPECT_EQ(output->organization.colorSpace, ColorManager::kProPhotoRGB);
            EXPECT_EQ(output->organization.colorChannels, 3);
            EXPECT_EQ(output->organization.hasAlpha, alpha);
            EXPECT_EQ(output->area, input->area);
        }
}

TEST(ApplyWatermarks, EachAnchorPutsTheItemInItsPartOfTheImage)
{
    // (anchor, centre of the changed pixels must lie left/centre/right, top/middle/bottom)
    struct Case {
        int anchor;
        int column;  // 0 left, 1 centre, 2 right
        int row;     // 0 top, 1 middle, 2 bottom
    };
    const Case cases[] = {{9, 0, 0}, {10, 1, 0}, {12, 2, 0}, {17, 0, 1}, {18, 1, 1},
                          {20, 2, 1}, {33, 0, 2}, {34, 1, 2}, {36, 2, 2}};
    for (const Case& c : cases) {
        const QRect box = boxOf({textItem(QStringLiteral("Lumivane"), c.anchor)});
        ASSERT_FALSE(box.isEmpty()) << c.anchor;
        const QPoint centre = box.center();
        const int column = centre.x() < 150 ? 0 : centre.x() > 250 ? 2 : 1;
        const int row = centre.y() < 120 ? 0 : centre.y() > 180 ? 2 : 1;
        EXPECT_EQ(column, c.column) << c.anchor << " " << centre.x();
        EXPECT_EQ(row, c.row) << c.anchor << " " << centre.y();
    }
}

TEST(ApplyWatermarks, OffsetsAreFractionsOfTheFreeSpace)
{
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    auto item = [](int anchor, int x, int y) {
        WatermarkItemSettings i = textItem(QStringLiteral("Lumivane"), anchor);
        i.offsetX = x;
        i.offsetY = y;
        return i;
    };
    // All the free space to the right is the right anchor; all of it
    // downwards is the bottom anchor.
    EXPECT_TRUE(sameBytes(draw({item(9, 100, 0)}, input), draw({item(12, 0, 0)}, input)));
    EXPECT_TRUE(sameBytes(draw({item(9, 0, 100)}, input), draw({item(33, 0, 0)}, input)));
    // Half of it is half the way.
    const QRect none = boxOf({item(9, 0, 0)});
    const QRect half = boxOf({item(9, 50, 0)});
    const QRect all = boxOf({item(9, 100, 0)});
    EXPECT_NEAR(half.left() - none.left(), (all.left() - none.left()) / 2.0, 1.0);
    EXPECT_EQ(half.top(), none.top());
}

TEST(ApplyWatermarks, ProportionalSizesAreClampedToTheWholeImage)
{
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    EXPECT_TRUE(sameBytes(draw({textItem(QStringLiteral("Lu"), 18, 150)}, input),
                          draw({textItem(QStringLiteral("Lu"), 18, 100)}, input)));
    EXPECT_TRUE(sameBytes(draw({textItem(QStringLiteral("Lu"), 18, -5)}, input),
                          draw({textItem(QStringLiteral("Lu"), 18, 0)}, input)));
    EXPECT_GT(boxOf({textItem(QStringLiteral("Lu"), 18, 40)}).width(),
              boxOf({textItem(QStringLiteral("Lu"), 18, 20)}).width());
}

TEST(ApplyWatermarks, TextColoursAreConvertedToTheProPhotoResultAndLaterItemsLieOnTop)
{
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    const WatermarkItemSettings white = textItem(kBlock, 18, 30, Qt::white);
    const WatermarkItemSettings black = textItem(kBlock, 18, 30, Qt::black);
    auto middle = [](const BFImageBufferPtr& image) {
        const uint16_t* px = TypedSample<uint16_t>(*image, 200, 150, 0);
        return std::vector<int>{px[0], px[1], px[2]};
    };
    // sRGB white and black are ProPhoto's own white and black.
    EXPECT_EQ(middle(draw({white}, input)), (std::vector<int>{32768, 32768, 32768}));
    EXPECT_EQ(middle(draw({black}, input)), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(middle(draw({black, white}, input)), (std::vector<int>{32768, 32768, 32768}));
    EXPECT_EQ(middle(draw({white, black}, input)), (std::vector<int>{0, 0, 0}));
    // A saturated red keeps red the strongest channel.
    const std::vector<int> red = middle(draw({textItem(kBlock, 18, 30, QColor(255, 0, 0))}, input));
    EXPECT_GT(red[0], red[1]);
    EXPECT_GT(red[0], red[2]);
}

TEST(ApplyWatermarks, OneAndEightTasksGiveTheSameBytes)
{
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    WatermarkItemSettings plain = textItem(QStringLiteral("Lumivane"), 18, 40);
    WatermarkItemSettings turned = plain;
    turned.angle = 30;
    WatermarkItemSettings shadowed = plain;
    shadowed.shadowEnable = true;
    shadowed.shadowOffsetX = 5;
    shadowed.shadowOffsetY = 5;
    shadowed.shadowBlur = 30;
    const WatermarkItemSettings corner = textItem(QStringLiteral("(c)"), 36, 10);
    const QList<QList<WatermarkItemSettings>> cases{{plain}, {turned}, {shadowed}, {plain, corner}};
    for (int i = 0; i < cases.size(); ++i) {
        // The font engine's caches may shade the very first drawing of a
        // text a little differently; what is compared is two warm runs.
        draw(cases.at(i), input, 2);
        EXPECT_TRUE(sameBytes(draw(cases.at(i), input, 1), draw(cases.at(i), input, 8))) << i;
    }
}

TEST(ApplyWatermarks, AnAbortFailsTheRun)
{
    auto abort = std::make_shared<ProgressAbortDelegate>();
    abort->SetAbortRequested(true);
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    EXPECT_FALSE(draw({textItem(QStringLiteral("A"))}, input, 4, nullptr, false, IntRect(), abort));
}

TEST(ApplyWatermarks, SizesAndAnchorsReferToTheRenderAreaFromTheAreasCorner)
{
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    const std::vector<uint16_t> back = background(input);
    for (int anchor : {9, 36}) {
        const BFImageBufferPtr output =
            draw({textItem(QStringLiteral("Lumivane"), anchor)}, input, 4, nullptr, false, IntRect(200, 150, 400, 300));
        ASSERT_TRUE(output);
        const QRect box = changedBox(output, back.data());
        ASSERT_FALSE(box.isEmpty());
        EXPECT_GE(box.left(), 200) << anchor;
        EXPECT_GE(box.top(), 150) << anchor;
    }
}

TEST(ApplyWatermarks, ImageItemsWithoutAnImageShowThePlaceholderOnlyWhereTheUserLooks)
{
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    const std::vector<uint16_t> back = background(input);
    WatermarkItemSettings missing;
    missing.type = WatermarkImage;
    missing.size = 80;
    missing.opacity = 40;
    missing.shadowEnable = true;
    for (const QString& image : {QString(), QStringLiteral("/gone/logo.png")}) {
        missing.image = image;
        // An export: the item is left out, not stamped with a help icon.
        const BFImageBufferPtr exported = draw({missing}, input, 4, nullptr, false);
        ASSERT_TRUE(exported);
        EXPECT_TRUE(changedBox(exported, back.data()).isEmpty()) << image.toStdString();
        // The editor: a small placeholder at the item's anchor (bottom left),
        // 2 % of the size whatever the item's own size.
        const QRect box = changedBox(draw({missing}, input, 4, nullptr, true), back.data());
        ASSERT_FALSE(box.isEmpty());
        EXPECT_LE(box.width(), 14);
        EXPECT_LE(box.left(), 1);
        EXPECT_GE(box.bottom(), 285);
    }
}

TEST(ApplyWatermarks, ImagesAreFoundByFileNameInTheWatermarkFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString logo = folder.filePath(QStringLiteral("logo.png"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                {QStringLiteral("-size"), QStringLiteral("40x20"), QStringLiteral("xc:red"), logo}),
              0);
    WatermarkStage::setImageFolder(folder.path());
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    const std::vector<uint16_t> back = background(input);
    WatermarkItemSettings item;
    item.type = WatermarkImage;
    item.size = 20;
    item.anchor = 12;
    // A path from another machine or a moved folder: only the name counts.
    item.image = QStringLiteral("/home/someone/old/WatermarkPreset/logo.png");
    const BFImageBufferPtr drawn = draw({item});
    const QRect box = changedBox(drawn, back.data());
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GT(box.left(), 250);
    EXPECT_LT(box.top(), 150);
    const uint16_t* px = TypedSample<uint16_t>(*drawn, box.center().x(), box.center().y(), 0);
    EXPECT_GT(px[0], px[1]);
    // A name no file of the folder has draws nothing in an export.
    for (const QString& name : {QStringLiteral(".."), QStringLiteral("other.png")}) {
        item.image = name;
        EXPECT_TRUE(changedBox(draw({item}), back.data()).isEmpty()) << name.toStdString();
    }
    WatermarkStage::setImageFolder(QString());
}

// The watermark folder is the user's own: a link planted there under an
// image's name, or another user's picture, is not drawn.
TEST(ApplyWatermarks, OnlyTheUsersOwnPicturesInTheWatermarkFolderAreDrawn)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(folder.isValid() && elsewhere.isValid());
    ASSERT_TRUE(OtherUsersLinks::share(folder.path()));
    const auto picture = [](const QString& path) {
        return QProcess::execute(QStringLiteral("convert"),
                                 {QStringLiteral("-size"), QStringLiteral("40x20"), QStringLiteral("xc:red"), path}) == 0;
    };
    const QString theirs = elsewhere.filePath(QStringLiteral("theirs.png"));
    ASSERT_TRUE(picture(folder.filePath(QStringLiteral("own.png"))));
    ASSERT_TRUE(picture(theirs) && OtherUsersLinks::giveAway(theirs));
    ASSERT_TRUE(OtherUsersLinks::plant(folder.filePath(QStringLiteral("their link.png")), theirs));
    ASSERT_TRUE(picture(folder.filePath(QStringLiteral("their file.png"))) &&
                OtherUsersLinks::giveAway(folder.filePath(QStringLiteral("their file.png"))));
    WatermarkStage::setImageFolder(folder.path());
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    const std::vector<uint16_t> back = background(input);
    const struct {
        const char* name;
        bool drawn;
    } cases[] = {{"own.png", true}, {"their link.png", false}, {"their file.png", false}};
    for (const auto& c : cases) {
        WatermarkItemSettings item;
        item.type = WatermarkImage;
        item.size = 20;
        item.anchor = 12;
        item.image = QString::fromUtf8(c.name);
        EXPECT_EQ(!changedBox(draw({item}), back.data()).isEmpty(), c.drawn) << c.name;
    }
    WatermarkStage::setImageFolder(QString());
}

TEST(ApplyWatermarks, AFontThisMachineLacksFallsBackToTheApplicationFont)
{
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    WatermarkItemSettings unknown = textItem(QStringLiteral("Lumivane"), 18, 30);
    unknown.textStyle.font = QStringLiteral("No Such Font Family 7");
    WatermarkItemSettings fallback = unknown;
    fallback.textStyle.font = QGuiApplication::font().family();
    const BFImageBufferPtr drawn = draw({unknown}, input);
    EXPECT_TRUE(sameBytes(drawn, draw({fallback}, input)));
    const std::vector<uint16_t> back = background(input);
    EXPECT_FALSE(changedBox(drawn, back.data()).isEmpty());
}

TEST(ApplyWatermarks, MetadataItemsDrawTheImagesOwnValues)
{
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    QMap<int, QVariant> metadata;
    metadata.insert(4, QStringLiteral("Harbour at dawn"));
    metadata.insert(8, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    auto field = [](int type, const QString& format = QStringLiteral("yyyyMMdd"), const QString& custom = QString()) {
        WatermarkItemSettings item = textItem(QString(), 18, 30);
        item.type = WatermarkMetadata;
        item.metadataType = type;
        item.dateTimeFormat = format;
        item.customDateTimeFormat = custom;
        return item;
    };
    struct Case {
        WatermarkItemSettings item;
        QString same;
    };
    const Case cases[] = {
        {field(4), QStringLiteral("Harbour at dawn")},
        {field(8, QStringLiteral("yyyy")), QStringLiteral("2024")},
        {field(8, QStringLiteral("%CUSTOM%"), QStringLiteral("dd.MM.")), QStringLiteral("06.05.")},
        {field(8, QStringLiteral("%TIME%")), QLocale().toString(QTime(7, 8, 9), QLocale::ShortFormat)},
        {field(5), QStringLiteral(" ")},  // absent from the map
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameBytes(draw({c.item}, input, 4, &metadata), draw({textItem(c.same, 18, 30)}, input)))
            << c.same.toStdString();
    // No map at all draws a blank too.
    EXPECT_TRUE(sameBytes(draw({field(4)}, input), draw({textItem(QStringLiteral(" "), 18, 30)}, input)));
}

// The media cache hands over its renders as 16-bit ProPhoto: every pixel the
// watermark does not reach keeps its bytes, so the export is the picture
// without a watermark there.
TEST(ApplyWatermarks, ASixteenBitProPhotoRenderKeepsItsBytesAwayFromTheWatermark)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto input = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, 400, 300), 2);
    input->maxValue = 32768;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<uint16_t>(*input, x, y, c) = uint16_t((x * 97 + y * 131 + c * 4099) % 32769);
    for (int tasks : {1, 8}) {
        const BFImageBufferPtr result = draw({textItem(kBlock, 33, 10)}, input, tasks);
        ASSERT_TRUE(result);
        QRect changed;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (std::memcmp(TypedSample<uint16_t>(*result, x, y, 0), TypedSample<uint16_t>(*input, x, y, 0), 6))
                    changed |= QRect(x, y, 1, 1);
        // The block in the bottom-left corner, at a tenth of the image.
        EXPECT_FALSE(changed.isEmpty());
        EXPECT_TRUE(QRect(0, 150, 200, 150).contains(changed)) << changed.x() << "," << changed.y() << " "
                                                               << changed.width() << "x" << changed.height();
    }
}

// An export prepares a preset's layers once for many images of one size;
// what the layers are made from still decides what is drawn.
TEST(ApplyWatermarks, PreparedLayersAreReusedOnlyForTheSameItemsAreaAndFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString logo = folder.filePath(QStringLiteral("logo.png"));
    const auto paint = [&logo](const char* colour, const char* size) {
        return QProcess::execute(QStringLiteral("convert"), {QStringLiteral("-size"), QString::fromLatin1(size),
                                                             QStringLiteral("xc:") + colour, logo});
    };
    ASSERT_EQ(paint("red", "40x20"), 0);
    WatermarkStage::setImageFolder(folder.path());
    WatermarkItemSettings item;
    item.type = WatermarkImage;
    item.size = 20;
    item.anchor = 12;
    item.image = QStringLiteral("logo.png");
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    const BFImageBufferPtr first = draw({item}, input);
    EXPECT_TRUE(sameBytes(draw({item}, input, 8), first));

    // Another size of the same image, another text, another file content.
    const BFImageBufferPtr wider = draw({item}, greyImage(600, 300, 1));
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->area.Width(), 600);
    const std::vector<uint16_t> back = background(input);
    const QRect box = changedBox(first, back.data());
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NE(changedBox(wider, back.data()), box);
    QThread::msleep(1100);
    ASSERT_EQ(paint("blue", "40x20"), 0);
    const BFImageBufferPtr blue = draw({item}, input);
    const uint16_t* px = TypedSample<uint16_t>(*blue, box.center().x(), box.center().y(), 0);
    EXPECT_GT(px[2], px[0]);
    const BFImageBufferPtr text = draw({textItem(kBlock)}, input);
    EXPECT_FALSE(sameBytes(text, first));
    WatermarkStage::setImageFolder(QString());
}

namespace {

// A plain logo of one colour; a PPM's file size depends on its dimensions only.
bool paintLogo(const QString& path, const char* colour, const char* size)
{
    return QProcess::execute(QStringLiteral("convert"), {QStringLiteral("-size"), QString::fromLatin1(size),
                                                         QStringLiteral("xc:") + colour, path})
           == 0;
}

// Paints the logo anew with its old time stamp: by name, time and size it
// is the file the prepared layers were made of.
bool repaintKeepingStamp(const QString& path, const char* colour, const char* size)
{
    const QFileInfo before(path);
    const QDateTime stamp = before.lastModified();
    const qint64 bytes = before.size();
    QFile repainted(path);
    if (!paintLogo(path, colour, size) || !repainted.open(QIODevice::ReadWrite)
        || !repainted.setFileTime(stamp, QFileDevice::FileModificationTime))
        return false;
    repainted.close();
    const QFileInfo after(path);
    return after.lastModified() == stamp && after.size() == bytes;
}

// A top-right image item of a red logo painted into folder, which becomes
// the image folder; no image when the logo cannot be painted.
WatermarkItemSettings redLogoItem(const QTemporaryDir& folder, const QString& name, const char* pixels, int size)
{
    WatermarkItemSettings item;
    item.type = WatermarkImage;
    item.size = size;
    item.anchor = 12;
    if (folder.isValid() && paintLogo(folder.filePath(name), "red", pixels)) {
        WatermarkStage::setImageFolder(folder.path());
        item.image = name;
    }
    return item;
}

}  // namespace

// A text and a logo in opposite corners of a large photograph: each is
// composited over its own corner only, the pixels between them keep their
// bytes, and the layers prepared for the first image serve the next one.
TEST(ApplyWatermarks, LayersInOppositeCornersChangeOnlyTheirCornersAndAreReusedOnALargeImage)
{
    QTemporaryDir folder;
    const QString logo = folder.filePath(QStringLiteral("logo.ppm"));
    const WatermarkItemSettings image = redLogoItem(folder, QStringLiteral("logo.ppm"), "60x30", 10);
    ASSERT_FALSE(image.image.isEmpty());
    const QList<WatermarkItemSettings> items{textItem(kBlock, 33, 10), image};

    // More than 4 MP: the box spanning both corners would be too large to keep.
    const int width = 2600, height = 1700;
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto input = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), 2);
    input->maxValue = 32768;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<uint16_t>(*input, x, y, c) = uint16_t((x * 97 + y * 131 + c * 4099) % 32769);

    const BFImageBufferPtr first = draw(items, input, 8);
    ASSERT_TRUE(first);
    QRect bottomLeft, topRight, elsewhere;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::memcmp(TypedSample<uint16_t>(*first, x, y, 0), TypedSample<uint16_t>(*input, x, y, 0), 6)) {
                QRect& box = x < width / 2 && y >= height / 2   ? bottomLeft
                             : x >= width / 2 && y < height / 2 ? topRight
                                                                : elsewhere;
                box |= QRect(x, y, 1, 1);
            }
    EXPECT_FALSE(bottomLeft.isEmpty());
    EXPECT_FALSE(topRight.isEmpty());
    EXPECT_TRUE(elsewhere.isEmpty()) << elsewhere.x() << "," << elsewhere.y() << " " << elsewhere.width() << "x"
                                     << elsewhere.height();
    EXPECT_EQ(std::memcmp(TypedSample<uint16_t>(*first, width / 2, height / 2, 0),
                          TypedSample<uint16_t>(*input, width / 2, height / 2, 0), 6),
              0);
    ASSERT_FALSE(topRight.isEmpty());
    const QPoint logoCentre = topRight.center();
    const uint16_t* red = TypedSample<uint16_t>(*first, logoCentre.x(), logoCentre.y(), 0);
    ASSERT_GT(red[0], red[2]);

    ASSERT_TRUE(repaintKeepingStamp(logo, "blue", "60x30"));
    // The second render draws the prepared red logo, with the same bytes.
    EXPECT_TRUE(sameBytes(draw(items, input, 8), first));
    WatermarkStage::setImageFolder(QString());
}

TEST(ApplyWatermarks, OverlappingFootprintsShareOnePatchWithTheirLayersInOrder)
{
    struct Case {
        const char* name;
        std::vector<IntRect> footprints;
        std::vector<std::pair<IntRect, std::vector<int>>> patches;
    };
    const Case cases[] = {
        {"opposite corners stay apart",
         {IntRect(0, 200, 100, 300), IntRect(300, 0, 400, 50)},
         {{IntRect(0, 200, 100, 300), {0}}, {IntRect(300, 0, 400, 50), {1}}}},
        {"touching edges share no pixel",
         {IntRect(0, 0, 10, 10), IntRect(10, 0, 20, 10)},
         {{IntRect(0, 0, 10, 10), {0}}, {IntRect(10, 0, 20, 10), {1}}}},
        {"an overlap joins, in drawing order",
         {IntRect(50, 50, 60, 60), IntRect(300, 0, 400, 50), IntRect(0, 0, 100, 100)},
         {{IntRect(0, 0, 100, 100), {0, 2}}, {IntRect(300, 0, 400, 50), {1}}}},
        // The first two joined reach the third, which neither reaches alone.
        {"a joined box that reaches a third takes it in",
         {IntRect(0, 0, 10, 100), IntRect(0, 90, 100, 100), IntRect(50, 0, 60, 10)},
         {{IntRect(0, 0, 100, 100), {0, 1, 2}}}},
        {"empty footprints draw nothing",
         {IntRect(), IntRect(5, 5, 5, 9), IntRect(0, 0, 4, 4)},
         {{IntRect(0, 0, 4, 4), {2}}}},
    };
    for (const Case& c : cases) {
        const std::vector<WatermarkStage::Patch> patches = WatermarkStage::patchesOf(c.footprints);
        ASSERT_EQ(patches.size(), c.patches.size()) << c.name;
        for (size_t i = 0; i < patches.size(); ++i) {
            EXPECT_EQ(patches[i].area, c.patches[i].first) << c.name << " " << i;
            EXPECT_EQ(patches[i].layers, c.patches[i].second) << c.name << " " << i;
        }
    }
}

// An export run that alternates between three small presets keeps all
// three prepared: the first preset's logo is not read again.
TEST(ApplyWatermarks, ThreeSmallPresetsInTurnKeepTheirPreparedLayers)
{
    QTemporaryDir folder;
    const QString logo = folder.filePath(QStringLiteral("turn.ppm"));
    const WatermarkItemSettings image = redLogoItem(folder, QStringLiteral("turn.ppm"), "40x20", 20);
    ASSERT_FALSE(image.image.isEmpty());
    const BFImageBufferPtr input = greyImage(400, 300, 1);
    const QList<WatermarkItemSettings> first{image};
    const BFImageBufferPtr drawn = draw(first, input);
    ASSERT_TRUE(drawn);
    draw({textItem(QStringLiteral("second"))}, input);
    draw({textItem(QStringLiteral("third"), 36)}, input);

    ASSERT_TRUE(repaintKeepingStamp(logo, "blue", "40x20"));
    EXPECT_TRUE(sameBytes(draw(first, input), drawn));
    WatermarkStage::setImageFolder(QString());
}
