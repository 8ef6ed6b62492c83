#pragma once

#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>

#include "DisplayCorrection.h"
#include "IHostAdapter.h"
#include "Image.h"

namespace amplon::test {

// One in-memory RGB image of a known pattern (red = x, green = y, blue =
// the image's tone), with a selection mask of one value when asked, and
// reads that fail on command.
class FakePreviewHost : public IHostAdapter
{
public:
    FakePreviewHost(int width, int height) : image(std::make_shared<Image<unsigned char>>(RGB(), IntRect(0, 0, width, height)))
    {
        paint(40);
    }
    // As the plug-in host's adapter goes: a correction held gives up, and
    // no job on the pool calls this host afterwards.
    ~FakePreviewHost() override
    {
        goingAway = true;
        closeCallGate();
    }

    static PixelOrganization RGB() { return PixelOrganization(ColorModelRGB, 3, false); }

    void paint(unsigned char tone)
    {
        for (int y = 0; y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x)
            {
                unsigned char* p = image->PixelAt(x, y);
                p[0] = static_cast<unsigned char>(x);
                p[1] = static_cast<unsigned char>(y);
                p[2] = tone;
            }
    }

    // Reads of the whole image at this width fail (0: none).
    int failReadsAtWidth = 0;
    bool mask = false;
    unsigned char maskValue = 255;
    bool maskFromTransparency = false;
    std::atomic<int> reads{0};
    std::shared_ptr<Image<unsigned char>> image;

    int bytesPerChannel() override { return 1; }
    BFResult readScaledInputPixels(BFImageBuffer& buffer, Vector2<int> const& wholeSize) override
    {
        Image<unsigned char> out(buffer);
        return BFResult(readScaledInputPixelsFromPyramid(out, wholeSize, false));
    }
    BFResult writeOutputPixels(BFImageBuffer&) override { return BFResult(BFResult::kFailure); }
    bool hasMask() override { return mask; }
    BFResult readMaskPixels(IntRect const& area, BFImageBuffer& buffer) override
    {
        Image<unsigned char>(buffer).Fill(maskValue, area.Intersection(buffer.area));
        return BFResult(BFResult::kSuccess);
    }
    // The document's area (empty: the layer's).
    IntRect document;
    IntRect documentArea() override { return document.IsEmpty() ? image->area : document; }
    QString name = QStringLiteral("pattern");
    QString currentImageName() override { return name; }
    IntRect layerArea() override { return image->area; }
    // The selection's bounds in the layer (empty: the whole layer).
    IntRect selection;
    IntRect selectionBounds() override { return selection.IsEmpty() ? image->area : selection; }
    int readInputPixels(BFImageBuffer&) override { return -1; }
    bool hasWholeSource(ImageID) override { return false; }
    int readWholeSource(ImageID, BFImageBuffer&) override { return -1; }
    // Nearest samples of the pattern at the asked whole size.
    int readScaledInputPixelsFromPyramid(Image<unsigned char>& out, Vector2<int> const& scaledSize, bool) override
    {
        ++reads;
        if (failReadsAtWidth != 0 && scaledSize.x == failReadsAtWidth)
            return -1;
        for (int y = out.area.top; y < out.area.bottom; ++y)
            for (int x = out.area.left; x < out.area.right; ++x)
            {
                int const sx = std::min(image->Width() - 1, int(int64_t(x) * image->Width() / scaledSize.x));
                int const sy = std::min(image->Height() - 1, int(int64_t(y) * image->Height() / scaledSize.y));
                std::copy_n(image->PixelAt(sx, sy), image->organization.totalChannels, out.PixelAt(x, y));
            }
        return 0;
    }
    // The whole image as the source to reduce on any thread, as the
    // standalone host gives its copies, when the test says so. A test
    // changing the image then gives a new one, never paints the old.
    bool givesScalingSource = false;
    std::shared_ptr<Image<unsigned char> const> scalingSource(Vector2<int> const&) override
    {
        return givesScalingSource ? image : nullptr;
    }
    int readScaledMaskPixels(BFImageBuffer& out, Vector2<int> const&) override
    {
        Image<unsigned char>(out).Fill(maskValue, out.area);
        return 0;
    }
    PixelOrganization inputPixelOrganization(BFImageBuffer const* = nullptr) override { return image->organization; }
    bool convertColor(int, HostColour const& in, int, HostColour& out) override
    {
        out = in;
        return true;
    }
    void foregroundColor(int&, HostColour&) override {}
    void backgroundColor(int&, HostColour&) override {}
    bool outputOnNewLayerAvailable() override { return false; }
    bool maskFromLayerTransparency() override { return maskFromTransparency; }
    // Display corrections: through colorCorrect, or as a correction the
    // preview may take to a worker (sRGB to sRGB) when the test says so.
    // colorCorrect converts (as the standalone host does) when the test
    // says so, else it only counts.
    bool givesDisplayCorrection = false;
    bool correctsColour = false;
    // The screen's profile both corrections go to (sRGB when empty).
    QByteArray screenProfile;
    // colorCorrect may run on any thread, as the plug-in host's does.
    bool correctsOnAnyThread = false;
    std::atomic<int> guiCorrections{0}, otherThreadCorrections{0};
    // The screen position the last correction was asked for.
    std::atomic<int> correctedX{-1}, correctedY{-1};
    // A correction on a worker waits for answerCorrection(), as a plug-in
    // host slow to answer: given up after holdMs, or at once as this host
    // goes, the pixels left as they came.
    bool holdsCorrections = false;
    int holdMs = 5000;
    std::atomic<int> correctionsHeld{0}, correctionsEnded{0};
    void answerCorrection() { answers.release(); }
    bool colorCorrectOnAnyThread() const override { return correctsOnAnyThread; }
    void colorCorrect(Image<unsigned char>& pixels, Vector2<int> at, void* out32) override
    {
        correctedX = at.x;
        correctedY = at.y;
        bool const onGui = QThread::currentThread() == thread();
        ++(onGui ? guiCorrections : otherThreadCorrections);
        if (holdsCorrections && !onGui)
        {
            ++correctionsHeld;
            bool answered = false;
            for (int waited = 0; !answered && !goingAway && waited < holdMs; waited += 10)
                answered = answers.tryAcquire(1, 10);
            ++correctionsEnded;
            if (!answered)
                return;
        }
        if (correctsColour)
            DisplayCorrection(QByteArray(), screenProfile, 0).apply(pixels, out32);
    }
    std::shared_ptr<DisplayCorrection const> displayCorrection(Vector2<int> at) override
    {
        correctedX = at.x;
        correctedY = at.y;
        if (!givesDisplayCorrection)
            return nullptr;
        return std::make_shared<DisplayCorrection const>(QByteArray(), screenProfile, 0);
    }
    int imageCount() override { return 1; }
    ImageID currentImageID() override { return 0; }
    bool setCurrentImage(ImageID, bool) override { return true; }
    void setImageParameters(ImageID, FilterParameters const&) override {}
    FilterParameters imageParameters(ImageID) override { return {}; }
    QString imageName(ImageID) override { return currentImageName(); }
    int imageProperty(ImageID) override { return 7; }
    bool isStandalone() override { return true; }
    bool playedBackInAction() override { return false; }
    void prepareOutputBuffer(IntRect const&) override {}
    bool hasSelection() override { return false; }
    std::shared_ptr<BFImageBuffer> loadImage(ImageID, PixelOrganization&) override { return nullptr; }
    QList<int> imageIDs() override { return {0}; }
    void removeImages(QList<int> const&) override {}
    void addFiles(QStringList const&) override {}
    void onOK() override {}
    void onCancel() override {}
    void onFinishedRendering(amplon::ImageID, int) override {}

private:
    QSemaphore answers;
    std::atomic<bool> goingAway{false};
};

} // namespace amplon::test
