// The canvas size dialog: what it shows on opening, the sizes a ratio and
// the portrait/landscape switch give (worked out by hand below), derived
// sides held to the stored range only (the boxes clip what they show), and
// no overflow on large canvases.
#include "AspectRatioPreset.h"
#include "AspectRatioPresetManager.h"
#include "CanvasSizeDialog.h"
#include "Picklist.h"

#include <QAction>
#include <QApplication>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QSize Image(6000, 4000);

class CanvasSizeDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager_.load(false, QString(), QString());
        for (const auto& entry : { std::make_pair("Square", QSize(1, 1)), std::make_pair("Wide", QSize(16, 9)),
                                   std::make_pair("Print", QSize(2, 3)), std::make_pair("Free", QSize(-1, -1)),
                                   std::make_pair("Original", QSize(0, 0)) }) {
            auto* preset = qobject_cast<AspectRatioPreset*>(manager_.createPreset(true));
            preset->setPresetName(QLatin1String(entry.first));
            preset->setAspectRatio(entry.second);
            presets_[QLatin1String(entry.first)] = preset;
        }
    }

    std::unique_ptr<CanvasSizeDialog> open(const QSize& canvas, const QSize& ratio, const QSize& image = Image)
    {
        TransformParameters given;
        given.setAdjustedSize(1, canvas);
        given.setAspectRatio(1, ratio);
        return std::make_unique<CanvasSizeDialog>(&manager_, given, 1, image);
    }

    static QSize shown(const CanvasSizeDialog& dialog)
    {
        return QSize(dialog.widthSpinBox()->value(), dialog.heightSpinBox()->value());
    }

    AspectRatioPresetManager manager_;
    QHash<QString, AspectRatioPreset*> presets_;
};

TEST_F(CanvasSizeDialogTest, OpeningShowsTheCanvasAndNamesTheRatio)
{
    auto whole = open(QSize(-1, -1), QSize(0, 0));
    EXPECT_EQ(shown(*whole), Image);
    EXPECT_EQ(whole->aspectRatioPicklist()->fixedText(), QStringLiteral("Original"));
    EXPECT_EQ(whole->findChild<QWidget*>(QStringLiteral("settingsHolder"))->property("PanelContents"), true);
    for (const char* name : { "transposeButton", "okButton", "cancelButton", "widthLabel", "heightLabel" })
        EXPECT_NE(whole->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    whole.reset();
    // 3:2 matches no preset, but 2:3 is "Print".
    auto print = open(QSize(3000, 2000), QSize(3, 2));
    EXPECT_EQ(print->aspectRatioPicklist()->fixedText(), QStringLiteral("Print"));
    EXPECT_TRUE(presets_.value(QStringLiteral("Print"))->action()->isChecked());
    print.reset();
    auto odd = open(QSize(3000, 2000), QSize(7, 5));
    EXPECT_EQ(odd->aspectRatioPicklist()->fixedText(), QStringLiteral("7 x 5"));
    odd.reset();
    EXPECT_EQ(open(QSize(3000, 2000), QSize(-1, -1))->aspectRatioPicklist()->fixedText(), QStringLiteral("Free"));
}

TEST_F(CanvasSizeDialogTest, ARatioKeepsTheAreaAndTheOrientationWithinTheImage)
{
    // 1:1 on the whole 6000 x 4000: sqrt(24,000,000) = 4898.98 -> 4899 a
    // side, taller than the image: 4000 x 4000.
    auto dialog = open(QSize(-1, -1), QSize(0, 0));
    presets_.value(QStringLiteral("Square"))->action()->trigger();
    EXPECT_EQ(shown(*dialog), QSize(4000, 4000));
    EXPECT_EQ(dialog->parameters.adjustedSize(1), QSize(4000, 4000));
    EXPECT_EQ(dialog->aspectRatioPicklist()->fixedText(), QStringLiteral("Square"));
    dialog.reset();
    // Portrait 2666 x 4000 with 16:9: turned to 9:16; sqrt(10,664,000 x 9 /
    // 16) = 2449.2 -> 2449, x 16 / 9 = 4353.8 -> 4354, too tall: fitted to
    // 4000 high, 2449 x 4000 / 4354 = 2249.9 -> 2249.
    dialog = open(QSize(2666, 4000), QSize(0, 0));
    presets_.value(QStringLiteral("Wide"))->action()->trigger();
    EXPECT_EQ(shown(*dialog), QSize(2249, 4000));
    EXPECT_EQ(dialog->parameters.aspectRatio(1), QSize(9, 16));
    dialog.reset();
    // "Original" makes the canvas the whole image again.
    dialog = open(QSize(3000, 2000), QSize(3, 2));
    presets_.value(QStringLiteral("Original"))->action()->trigger();
    EXPECT_EQ(shown(*dialog), Image);
    EXPECT_EQ(dialog->parameters.adjustedSize(1), QSize(-1, -1));
}

TEST_F(CanvasSizeDialogTest, TheAreaOfALargeCanvasDoesNotOverflow)
{
    // 15000 x 10000 with 16:9: sqrt(1.5e8 x 16 / 9) = 16329.9 -> 16330,
    // x 9 / 16 = 9185.6 -> 9186; wider than the image: 15000 wide and
    // 9186 x 15000 / 16330 = 8437.8 -> 8437 high. The product 1.5e8 x 16
    // is beyond 32 bits.
    QSize ratio(16, 9);
    EXPECT_EQ(CanvasSizeDialog::sizeForRatio(QSize(15000, 10000), ratio, QSize(15000, 10000)), QSize(15000, 8437));
    auto dialog = open(QSize(-1, -1), QSize(0, 0), QSize(15000, 10000));
    presets_.value(QStringLiteral("Wide"))->action()->trigger();
    EXPECT_EQ(shown(*dialog), QSize(15000, 8437));
    EXPECT_EQ(dialog->parameters.adjustedSize(1), QSize(15000, 8437));
}

TEST_F(CanvasSizeDialogTest, TheSwitchTurnsTheCanvasWithinTheImage)
{
    // 5000 x 3000 turned is 3000 x 5000, too tall: 2400 x 4000.
    auto dialog = open(QSize(5000, 3000), QSize(5, 3));
    QTest::mouseClick(dialog->transposeButton(), Qt::LeftButton);
    EXPECT_EQ(shown(*dialog), QSize(2400, 4000));
    EXPECT_EQ(dialog->parameters.aspectRatio(1), QSize(5, 3));
    dialog.reset();
    // A square image's whole canvas turned is the whole image: unset.
    dialog = open(QSize(-1, -1), QSize(0, 0), QSize(3000, 3000));
    QTest::mouseClick(dialog->transposeButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->parameters.adjustedSize(1), QSize(-1, -1));
    EXPECT_EQ(shown(*dialog), QSize(3000, 3000));
}

TEST_F(CanvasSizeDialogTest, ATypedSideDerivesTheOtherWithinTheStoredRange)
{
    // 1:4 on a tall image: a width of 200 gives 800.
    auto dialog = open(QSize(1000, 4000), QSize(1, 4), QSize(6000, 25000));
    dialog->show();
    QSpinBox* width = dialog->widthSpinBox();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("200"));
    EXPECT_EQ(dialog->heightSpinBox()->value(), 800);
    EXPECT_EQ(dialog->parameters.adjustedSize(1), QSize(200, 800));
    // 5500 wide is 22000 high by the ratio: held at 20000, shown as stored.
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("5500"));
    EXPECT_EQ(dialog->heightSpinBox()->value(), 20000);
    EXPECT_EQ(dialog->parameters.adjustedSize(1), QSize(5500, 20000));
    dialog.reset();
    // 4:1 on a wide image: a height of 110 derives 440; a width of 200
    // would be 50 high, held at 100.
    dialog = open(QSize(4000, 1000), QSize(4, 1));
    dialog->show();
    QSpinBox* height = dialog->heightSpinBox();
    height->selectAll();
    QTest::keyClicks(height, QStringLiteral("110"));
    EXPECT_EQ(dialog->widthSpinBox()->value(), 440);
    EXPECT_EQ(dialog->parameters.adjustedSize(1), QSize(440, 110));
    QSpinBox* wide = dialog->widthSpinBox();
    wide->selectAll();
    QTest::keyClicks(wide, QStringLiteral("200"));
    EXPECT_EQ(dialog->parameters.adjustedSize(1), QSize(200, 100));
    EXPECT_EQ(height->value(), 100);
}

TEST_F(CanvasSizeDialogTest, ADerivedSideBeyondTheImageKeepsTheRatioWhileTheBoxClipsIt)
{
    // 1:1 on 6000 x 4000: a width of 5000 derives 5000, taller than the
    // image. The stored canvas stays square; the height box stops at 4000
    // and the typed width stands.
    auto dialog = open(QSize(4000, 4000), QSize(1, 1));
    dialog->show();
    QSpinBox* width = dialog->widthSpinBox();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("5000"));
    EXPECT_EQ(dialog->parameters.adjustedSize(1), QSize(5000, 5000));
    EXPECT_EQ(dialog->parameters.aspectRatio(1), QSize(1, 1));
    EXPECT_EQ(width->value(), 5000);
    EXPECT_EQ(dialog->heightSpinBox()->value(), 4000);
    dialog.reset();
    // 2:1 on the same image: a height of 3500 derives 7000, wider than the
    // image; stored as 7000 x 3500, shown as 6000 x 3500.
    dialog = open(QSize(6000, 3000), QSize(2, 1));
    dialog->show();
    QSpinBox* height = dialog->heightSpinBox();
    height->selectAll();
    QTest::keyClicks(height, QStringLiteral("3500"));
    EXPECT_EQ(dialog->parameters.adjustedSize(1), QSize(7000, 3500));
    EXPECT_EQ(dialog->widthSpinBox()->value(), 6000);
    EXPECT_EQ(height->value(), 3500);
}

} // namespace
