#pragma once

#include <QString>

#include <mutex>
#include <string>

#include "ImageIO2.h"
#include "ImageSaveOptions.h"

class DngTagReader;

class DngCameraProfile;
class DngColorRender;
class DngNegative;

// The reader of DNG files. Raw data and most facts come from LibRaw (one
// decoder object per read); the colour tags LibRaw does not report
// (calibration signatures, shadow scale, profile tags) come from our own
// directory reader (DngTagReader). Files are checked to be DNGs by their
// first directory before the decoder sees them.
//
// A DNG is delivered in one of two forms:
// - own development: a rectangular Bayer or X-Trans mosaic of red, green and
//   blue filters goes through the early raw pipeline (RunEarlyRawPipeline):
//   LibRaw's unpacked mosaic, linearised with the black and white levels of
//   the file's own tags, demosaiced into linear camera colour (colour space
//   1006) over the default crop, at one pixel per filter period when the
//   request is smaller than that; the colour-render state is filled;
// - rendered: every other DNG (linear, monochrome, other filter colours and
//   the Fujifilm FinePix F700) is rendered into 16-bit ProPhoto RGB (1003)
//   at full size, without a colour-render state.
// Both give 3 channels, 2 bytes per sample, maximum 65535, the orientation
// of the read options made upright. Cameras of the built-in distortion
// tables get that correction as raw files do (in the develop's lens slot, or
// on the rendered image), unless the file's own opcode lists hold a
// distortion correction. Nothing is written.
class ImageIODNG : public ImageIO2
{
public:
    // The render defaults of a DNG: exposure in EV and the shadows setting.
    static constexpr double kDefaultExposure = 0.0;
    static constexpr double kDefaultShadows = 5.0;
    // The white point for files without usable colour data.
    static constexpr double kUnknownWhiteX = 0.3457;
    static constexpr double kUnknownWhiteY = 0.3585;

    explicit ImageIODNG(const QString& path);
    ~ImageIODNG() override;

    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    // The default crop size; {Succeeded} when it was written, {Failed} with
    // the output untouched otherwise. applyOrientation is not used.
    ReadImageResult readImageSize(QSize& size, bool applyOrientation) override;
    void setSaveOptions(const ImageSaveOptions& options) override;
    // The as-shot white point of the colour-render state; for a file that is
    // not a readable DNG (0.3457, 0.3585) and false.
    bool readWhiteXY(double& x, double& y) override;
    // The first three values of AsShotNeutral; false, outputs untouched, when
    // the file is not a readable DNG or records no neutral.
    bool readCameraNeutral(double& r, double& g, double& b) override;

    const ImageSaveOptions& saveOptions() const { return m_saveOptions; }

    // Fills state for a negative: "Nega", "CaPr" (only when profile is given),
    // "WhXY", "BBlk" = shadows x shadow scale x stage-3 gain x 0.001,
    // "BExp" = exposure + baseline exposure + the profile's offset
    // - log2(stage-3 gain), and "ISO".
    static void renderColorState(const DngNegative& negative, const DngCameraProfile* profile,
                                 double baselineExposureOffset, int iso, double exposure, double shadows,
                                 DngColorRender& state);
    // The white point of a negative under a profile: (0.3324, 0.3474) for one
    // channel; else the neutral's point, else the recorded white point, else
    // that default.
    static void whitePoint(const DngNegative& negative, const DngCameraProfile& profile, double& x, double& y);

    // Whether a file goes through the own development: 3 colours, a mosaic
    // whose cells are all 'R', 'G' or 'B', and a model that is not the
    // Fujifilm FinePix F700 (any case).
    static bool developsOwn(int colors, bool mosaic, const std::string& cellColors, const std::string& model);

    // The white point and neutral from the file's bytes, already in memory
    // for a metadata read, so the file is not read a second time; this
    // reader answers from them from now on.
    void takeColourFactsFrom(const uint8_t* data, size_t size);

    // The white point (when dng) and neutral of a DNG's bytes, as a reader
    // of them answers, with no reader made.
    struct ColourFacts {
        bool dng = false;
        double whiteX = 0;
        double whiteY = 0;
        bool hasNeutral = false;
        double neutral[3] = {0, 0, 0};
    };
    static ColourFacts colourFactsFrom(const uint8_t* data, size_t size);

private:
    // The white point and neutral of the file, read in one pass for a
    // metadata read that asks for one after the other (the tag reader reads
    // the whole file); read again when the file's size or time changed.
    ColourFacts colourFacts();
    static ColourFacts colourFactsOf(DngTagReader& tags);

    ImageSaveOptions m_saveOptions;
    std::mutex m_factsMutex;
    ColourFacts m_facts;
    // The size and modification time (ns) the facts were read at.
    long long m_factsSize = -1;
    long long m_factsTime = -1;
    // Facts handed over from bytes in memory: no look at the file.
    bool m_factsGiven = false;
};
