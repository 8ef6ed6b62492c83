#pragma once

#include <QObject>

#include "ImageResizeModes.h"
#include "ImageSize.h"
#include "IntRect.h"
#include "FilterParameters.h"
#include "ValueUpdateTrigger.h"

namespace amplon {

// The output size as a pair of dimensions with the resize mode. In Resize
// mode the pair keeps the source's aspect ratio; a resolution change can
// keep the physical size. It re-reads its whole state from the current
// filter's parameters and the current image, and reports each dimension it
// changes of its own accord, with the reason.
class AmplonSizeModel : public QObject
{
    Q_OBJECT

public:
    // From the current image (4 x 4 pixels when there is none).
    AmplonSizeModel();
    // Every field, no connections.
    AmplonSizeModel(AmplonSizeModel const& other);
    AmplonSizeModel& operator=(AmplonSizeModel const&) = delete;

    ImageSize Height() const { return height; }
    ImageSize Width() const { return width; }
    double HeightPixels() const { return height.Pixels(); }
    double WidthPixels() const { return width.Pixels(); }
    double HeightInUnits() const { return height.ValueInUnits(); }
    double WidthInUnits() const { return width.ValueInUnits(); }
    int OriginalHeight() const { return height.OriginalPixels(); }
    int OriginalWidth() const { return width.OriginalPixels(); }
    double OriginalAspectRatio() const;
    bool IsProportional() const;
    ImageResizeModes::mode_type Mode() const { return mode; }
    int Units() const { return height.Units(); }
    int ResolutionUnits() const { return height.ResolutionInUnits().first; }
    double ResolutionInUnits() const { return height.ResolutionInUnits().second; }
    double ResolutionPerInch() const { return height.ResolutionPerInch(); }
    // The size fields' upper bound: 300000 pixels in the current unit.
    double MaximumSizeInUnits() const;

    bool SetMode(ImageResizeModes::mode_type mode, bool silent);
    // One dimension (in units clamped, in pixels not) and, in Resize mode
    // unless silent, the other to the aspect ratio; true when the set one
    // changed.
    bool SetHeightInUnits(bool silent, double value);
    bool SetWidthInUnits(bool silent, double value);
    bool SetHeightPixels(bool silent, double pixels);
    bool SetWidthPixels(bool silent, double pixels);
    bool SetOriginalHeight(double pixels);
    bool SetOriginalWidth(double pixels);
    // Exchanged when the request's orientation differs from the source's.
    bool SetPixelsAutoRotated(double heightPixels, double widthPixels);
    void SwapDimensions();
    void ResetToOriginal();
    bool SetUnits(int unit);
    bool SetResolutionUnits(int unit);
    bool SetResolution(bool keepPhysicalSize, double value);
    bool SetResolutionPerInch(bool keepPhysicalSize, double value);
    void LoadStoredSize();
    void ClearStoredSize();
    // Re-reads everything; noImage (nothing changed) when neither the
    // parameters nor the image give a size of at least 4 pixels.
    bool UpdateFromParameters(bool modeFromParameters, bool keepResolution, bool& noImage);

    // What a loaded setting stored, and whether the user changed the size
    // since: the dialog decides by them which size another image gets.
    bool widthLastTouched = true;
    double storedHeight = -1.0;
    double storedWidth = -1.0;
    double storedResolution = 0.0;
    bool userChangedSize = false;

signals:
    void WidthChanged(amplon::ImageSize const& new_width, amplon::ValueUpdateTrigger::source_type reason);
    void HeightChanged(amplon::ImageSize const& new_height, amplon::ValueUpdateTrigger::source_type reason);
    void ResolutionChanged();

private:
    static FilterParameters currentParameters();
    static IntRect currentImageBounds();
    bool setSide(bool heightSide, bool silent, bool inUnits, double value);
    // Both sides scaled up until the shorter is the smallest output; true
    // when they were.
    bool liftToSmallest();
    bool applyResolution(bool keepPhysicalSize, double value);

    ImageResizeModes::mode_type mode = ImageResizeModes::Resize;
    ImageSize height;
    ImageSize width;
};

} // namespace amplon
