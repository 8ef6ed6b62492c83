// Text layers drawn with the platform's fonts (needs a GUI application).
#include "SingleLayer.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace
{

// The first size from L - 1 down at which the text fits.
int countDown(QFont font, QString const& text, QRect const& rect, bool fitWidth)
{
    int const L = fitWidth ? rect.width() : rect.height();
    for (int size = L - 1; size > 1; --size) {
        font.setPixelSize(size);
        QRect const b = QFontMetrics(font).boundingRect(rect, Qt::AlignCenter, text);
        if ((fitWidth ? b.width() : b.height()) <= L)
            return size;
    }
    return 1;
}

}  // namespace

TEST(TextLayers, BinarySearchFindsTheSizeOfCountingDown)
{
    QString const text = QStringLiteral("Blah blah");
    for (int side = 100; side <= 1300; side += 300)
        for (bool fitWidth : {true, false}) {
            QFont font(QStringLiteral("DejaVu Sans"));
            QRect const rect(0, 0, side, side);
            EXPECT_EQ(SingleLayer::findPixelSize(font, text, rect, fitWidth), countDown(font, text, rect, fitWidth))
                << side << " " << fitWidth;
        }
    QFont font;
    EXPECT_EQ(SingleLayer::findPixelSize(font, text, QRect(0, 0, 2, 500), true), 1);
}

TEST(TextLayers, TextIsDrawnAndPlaced)
{
    SingleLayer layer;
    layer.setText(QStringLiteral("DejaVu Sans"), QFont::StyleNormal, true, Qt::white, QStringLiteral("Lumivane"));
    EXPECT_TRUE(layer.isText);
    layer.sizeMode = 4;
    layer.sizeFraction = 0.1f;
    layer.angle = 100.0f;
    layer.renderText(IntRect(0, 0, 600, 800), 0, nullptr);
    // Pixel size floor(1000 x 0.1 x 0.5 + 0.5) = 50: a raster about 50 pixels high.
    EXPECT_GT(layer.textImage.height(), 40);
    EXPECT_LT(layer.textImage.height(), 80);
    EXPECT_FLOAT_EQ(layer.angle, 10.0f) << "the quarter turn goes to the orientation code";
    ASSERT_TRUE(layer.image);
    EXPECT_EQ(layer.image->bytesPerSample, 2);
    EXPECT_FALSE(layer.image->area.IsEmpty());

    SingleLayer empty;
    empty.setText(QStringLiteral("DejaVu Sans"), QFont::StyleNormal, false, Qt::white, QString());
    empty.renderText(IntRect(0, 0, 600, 800), 0, nullptr);
    ASSERT_TRUE(empty.image);
    EXPECT_TRUE(empty.image->area.IsEmpty());
}

// Fonts need the GUI application, made before any test runs.
int main(int argc, char** argv)
{
    // Test discovery runs the program without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
