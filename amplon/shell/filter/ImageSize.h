#pragma once

#include <QMetaType>
#include <utility>

namespace amplon {

// One output dimension: its pixels, the source's pixels (100 %), the output
// resolution (held in pixels per inch) and the units the user sees the size
// and the resolution in. Sizes set in units are clamped to 4..300000 px.
class ImageSize
{
public:
    enum Unit
    {
        InPixels = 0,
        InPercent = 1,
        InInches = 2,
        InCentimetres = 3,
        InMillimetres = 4,
        InPoints = 5,
        InPicas = 6,
    };
    enum ResolutionUnit
    {
        PerInch = 0,
        PerCentimetre = 1,
    };
    static constexpr double kSmallest = 4.0;
    static constexpr double kLargest = 300000.0;

    ImageSize() = default;
    ImageSize(int unit, int resolutionUnit, double originalPixels, double value, double resolution);
    virtual ~ImageSize() = default;
    ImageSize(ImageSize const&) = default;
    ImageSize& operator=(ImageSize const&) = default;

    double Pixels() const { return pixels; }
    int OriginalPixels() const { return int(originalPixels); }
    double ValueInUnits() const { return ValueIn(unit); }
    double ValueIn(int unit) const;
    double PixelsFor(int unit, double value) const;
    // Stores the value's pixels, clamped; true when the value in units moved
    // by more than 0.01 (measured before the clamp).
    bool SetValue(double value);
    bool SetPixels(double pixels);
    void SetOriginalPixels(double pixels) { originalPixels = pixels; }
    bool SetUnits(unsigned unit);
    bool SetResolutionUnits(unsigned unit);
    int Units() const { return unit; }
    double ResolutionIn(int resolutionUnit) const;
    std::pair<int, double> ResolutionInUnits() const { return {resolutionUnit, ResolutionIn(resolutionUnit)}; }
    double ResolutionPerInch() const { return resolution; }
    // Keeping the physical size recomputes the pixels of a size shown in a
    // physical unit; percent and pixels stay.
    bool SetResolution(double value, bool keepPhysicalSize);
    void SetResolutionPerInch(double value);
    static double ResolutionToPerInch(int resolutionUnit, double value);
    bool Assign(double pixels, double originalPixels, double resolutionPerInch);
    static bool IsPhysical(int unit) { return unit >= InInches && unit <= InPicas; }

private:
    double pixels = 0.0;
    double originalPixels = 0.0;
    double resolution = 300.0;
    double initialResolution = 300.0;
    int unit = InPixels;
    int resolutionUnit = PerInch;
};

} // namespace amplon

Q_DECLARE_METATYPE(amplon::ImageSize)
