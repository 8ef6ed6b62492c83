/*
 * Checks that loading a picture takes its "@2x" twin for ratios above 1 and the plain file
 * otherwise. The fixture writes PNG files of different widths into a temporary folder, so the
 * width of a loaded pixmap tells which file was chosen. The ratio reaches the loader as an
 * argument, from the application, or from the value last set.
 */
#include "HiDpiPixmap.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class HiDpiPixmapTest : public ::testing::Test
{
protected:
    // Pixmaps need a QGuiApplication, so the test is skipped without one. A skip or a failed
    // assertion here keeps the test body from running.
    void SetUp() override
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs a QGuiApplication";
        ASSERT_TRUE(folder.isValid());
    }

    // A picture whose width tells which file was loaded.
    QString write(const QString& name, int width)
    {
        QImage image(width, 2, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(HiDpiPixmapTest, TwinIsChosenOnlyAboveRatioOne)
{
    const QString path = write("icon.png", 4);
    write("icon@2x.png", 8);
    struct Case
    {
        qreal ratio;
        int width;
        qreal pixmapRatio;
    };
    // Ratios 1.5 and 3.0 both give the 8 pixel twin with a pixmap ratio of 2.0: the pixmap carries
    // the ratio of the file, not the one asked for.
    for (const Case& c : {Case{1.0, 4, 1.0}, Case{0.5, 4, 1.0}, Case{2.0, 8, 2.0}, Case{1.5, 8, 2.0}, Case{3.0, 8, 2.0}}) {
        const QPixmap pixmap = loadHiDpiPixmap(path, c.ratio);
        EXPECT_EQ(pixmap.width(), c.width) << c.ratio;
        EXPECT_EQ(pixmap.devicePixelRatio(), c.pixmapRatio) << c.ratio;
    }
}

TEST_F(HiDpiPixmapTest, MissingTwinAndTwinPathsLoadAsGiven)
{
    const QString alone = write("alone.png", 4);
    EXPECT_EQ(loadHiDpiPixmap(alone, 2.0).width(), 4);
    EXPECT_EQ(loadHiDpiPixmap(alone, 2.0).devicePixelRatio(), 1.0);

    // No "big@2x@2x.png" is looked for.
    const QString twin = write("big@2x.png", 8);
    // A decoy of width 16: if a second "@2x" were added to the name, the width would give it away.
    write("big@2x@2x.png", 16);
    EXPECT_EQ(loadHiDpiPixmap(twin, 2.0).width(), 8);
}

TEST_F(HiDpiPixmapTest, SeveralDotsUseTheFirstForTheBaseAndTheLastForTheSuffix)
{
    const QString path = write("photo.large.png", 4);
    write("photo@2x.png", 8);
    EXPECT_EQ(loadHiDpiPixmap(path, 2.0).width(), 8);
}

TEST_F(HiDpiPixmapTest, TwinPaths)
{
    const QString dir = folder.path();
    EXPECT_EQ(hiDpiTwinPath(dir + "/icon.png"), dir + "/icon@2x.png");
    EXPECT_EQ(hiDpiTwinPath(dir + "/a.b.c.png"), dir + "/a@2x.png");
    EXPECT_EQ(hiDpiTwinPath(dir + "/plain"), dir + "/plain@2x");
    // A path that already names a twin gives an empty string.
    EXPECT_EQ(hiDpiTwinPath(dir + "/icon@2x.png"), QString());
    EXPECT_EQ(hiDpiTwinPath(":/icons/tool.png"), QStringLiteral(":/icons/tool@2x.png"));
}

TEST_F(HiDpiPixmapTest, OneArgumentFormUsesTheApplicationRatio)
{
    const QString path = write("app.png", 4);
    write("app@2x.png", 8);
    const qreal ratio = qobject_cast<QGuiApplication*>(QCoreApplication::instance())->devicePixelRatio();
    EXPECT_EQ(loadHiDpiPixmap(path).width(), ratio > 1.0 ? 8 : 4);
}
}  // namespace

// The plain form loads for the ratio of the main window's screen, which the
// application tells as the window moves between screens.
TEST_F(HiDpiPixmapTest, PlainFormFollowsTheMainWindowsScreen)
{
    const QString path = write("moved.png", 4);
    write("moved@2x.png", 8);
    for (const auto& [ratio, width] : {std::pair<qreal, int>{2.0, 8}, {1.0, 4}, {2.0, 8}})
    {
        setHiDpiPixmapRatio(ratio);
        EXPECT_EQ(loadHiDpiPixmap(path).width(), width) << ratio;
    }
    // The set ratio outlives this test, so it is put back to 1.0 for tests that run later in the
    // same process.
    setHiDpiPixmapRatio(1.0);
}
