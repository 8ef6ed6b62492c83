/*
 * Holds the output height and width as two ImageSize values that share a unit and a resolution,
 * together with the resize mode that says whether they are linked. Edits of one side go through
 * setSide, which in Resize mode makes the other side follow the original's aspect ratio and lifts
 * both when the shorter falls below the smallest output. UpdateFromParameters rebuilds the state
 * from the filter's parameters and the image, and ends in SetMode so that the link is restored
 * last. Sides the model alters itself are announced by signals, while setters report by their
 * return value whether something changed.
 */
#include "AmplonSizeModel.h"

#include <algorithm>
#include <cmath>

#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"

namespace amplon {

namespace {

// The three codes UpdateFromParameters accepts from outside; the parameter is a plain int and
// could hold anything.
bool knownMode(int mode)
{
    return mode == ImageResizeModes::CropAndResize || mode == ImageResizeModes::Resize ||
           mode == ImageResizeModes::Stretch;
}

} // namespace

FilterParameters AmplonSizeModel::currentParameters()
{
    GeneralFilter const* general = GeneralFilter::instance();
    return general ? general->currentParameters : FilterParameters();
}

IntRect AmplonSizeModel::currentImageBounds()
{
    GeneralFilter const* general = GeneralFilter::instance();
    return general && general->hostAdapter ? general->hostAdapter->layerArea() : IntRect();
}

AmplonSizeModel::AmplonSizeModel()
{
    IntRect const bounds = currentImageBounds();
    double const resolution = parameterAsDouble(currentParameters(), keys::OriginalResolution);
    double imageHeight = bounds.bottom - bounds.top;
    double imageWidth = bounds.right - bounds.left;
    if (imageHeight <= 0.0 || imageWidth <= 0.0)
        imageHeight = imageWidth = ImageSize::kSmallest;
    height = ImageSize(ImageSize::InPixels, ImageSize::PerInch, imageHeight, imageHeight, resolution);
    width = ImageSize(ImageSize::InPixels, ImageSize::PerInch, imageWidth, imageWidth, resolution);
}

// QObject cannot be copied, so the base is built afresh, without parent or connections. A field
// added to the class has to be added to this list too, or the copy silently gets its default.
AmplonSizeModel::AmplonSizeModel(AmplonSizeModel const& other)
    : QObject(),
      widthLastTouched(other.widthLastTouched),
      storedHeight(other.storedHeight),
      storedWidth(other.storedWidth),
      storedResolution(other.storedResolution),
      userChangedSize(other.userChangedSize),
      mode(other.mode),
      height(other.height),
      width(other.width)
{
}

double AmplonSizeModel::OriginalAspectRatio() const
{
    // Width over height: 6000 x 4000 gives 1.5. A zero height gives 1 instead of a division by
    // zero.
    int const originalHeight = height.OriginalPixels();
    return originalHeight == 0 ? 1.0 : double(width.OriginalPixels()) / double(originalHeight);
}

bool AmplonSizeModel::IsProportional() const
{
    if (height.Pixels() == 0.0)
        return false;
    return std::abs(width.Pixels() / height.Pixels() - OriginalAspectRatio()) < 1e-6;
}

double AmplonSizeModel::MaximumSizeInUnits() const
{
    // Works on a copy, so the model keeps its size. The copy brings along the unit and resolution:
    // at 300 pixels per inch the bound of 300000 pixels is 1000 inches.
    ImageSize largest = width;
    largest.SetPixels(ImageSize::kLargest);
    return largest.ValueInUnits();
}

// The mode is stored in every case, but only Resize can alter the sides. With an original ratio of
// 1.5 and a size of 3000 wide by 1000 high, the height that fits is 2000: if the width was touched
// last, the width drops to 1500, otherwise the height rises to 2000. The result tells whether a
// side changed, even when silent suppresses the signals.
bool AmplonSizeModel::SetMode(ImageResizeModes::mode_type newMode, bool silent)
{
    mode = newMode;
    if (mode != ImageResizeModes::Resize)
        return false;
    double const ratio = OriginalAspectRatio();
    double const targetHeight = width.Pixels() / ratio;
    bool widthChanged = false, heightChanged = false;
    if (height.Pixels() < targetHeight && widthLastTouched)
    {
        // A side of -1 has no size to follow, and sides already in proportion are left untouched
        // to the last digit.
        if (width.Pixels() == -1.0 || IsProportional())
            return false;
        widthChanged = width.SetPixels(height.Pixels() * ratio);
    }
    else
    {
        if (height.Pixels() == -1.0 || IsProportional())
            return false;
        heightChanged = height.SetPixels(targetHeight);
    }
    // Linked sides reach the smallest output together.
    if (liftToSmallest())
        widthChanged = heightChanged = true;
    // Sent only when both sides have their final values, so a listener that reads the model sees a
    // matching pair.
    if (!silent && widthChanged)
        emit WidthChanged(width, ValueUpdateTrigger::AspectLink);
    if (!silent && heightChanged)
        emit HeightChanged(height, ValueUpdateTrigger::AspectLink);
    return widthChanged || heightChanged;
}

bool AmplonSizeModel::liftToSmallest()
{
    double const shorter = std::min(height.Pixels(), width.Pixels());
    if (!(shorter > 0.0) || shorter >= ImageSize::kSmallest)
        return false;
    // One factor for both sides keeps the ratio: 3 x 2 is scaled by 2 to 6 x 4. The test above
    // leaves out zero, which would divide by zero here.
    double const lift = ImageSize::kSmallest / shorter;
    double const h = height.Pixels() * lift, w = width.Pixels() * lift;
    height.SetPixels(h);
    width.SetPixels(w);
    return true;
}

// All four setters for a single side end here. With an original ratio of 1.5 in Resize mode, a
// width of 3 pixels gives a height of 2, and the lift then makes the pair 6 x 4. The side that was
// set can therefore end up different from the value passed in, so callers read it back from the
// model.
bool AmplonSizeModel::setSide(bool heightSide, bool silent, bool inUnits, double value)
{
    // Recorded even when the value turns out to be no change, because SetMode and the parameters
    // ask which side was edited last.
    widthLastTouched = !heightSide;
    ImageSize& set = heightSide ? height : width;
    bool const changed = inUnits ? set.SetValue(value) : set.SetPixels(value);
    if (changed && mode == ImageResizeModes::Resize && !silent)
    {
        ImageSize& other = heightSide ? width : height;
        // Taken before the link is applied: the signal below compares against it and stays quiet
        // for differences of 0.01 pixel or less, which are only rounding.
        double const before = other.Pixels();
        double const ratio = OriginalAspectRatio();
        if (!IsProportional())
            other.SetPixels(heightSide ? height.Pixels() * ratio : width.Pixels() / ratio);
        // The smallest output keeps the proportions: the shorter side is
        // lifted to it, and the side set with it.
        liftToSmallest();
        if (std::abs(other.Pixels() - before) > 0.01)
        {
            if (heightSide)
                emit WidthChanged(width, ValueUpdateTrigger::AspectLink);
            else
                emit HeightChanged(height, ValueUpdateTrigger::AspectLink);
        }
    }
    return changed;
}

bool AmplonSizeModel::SetHeightInUnits(bool silent, double value)
{
    return setSide(true, silent, true, value);
}

bool AmplonSizeModel::SetWidthInUnits(bool silent, double value)
{
    return setSide(false, silent, true, value);
}

bool AmplonSizeModel::SetHeightPixels(bool silent, double pixels)
{
    return setSide(true, silent, false, pixels);
}

bool AmplonSizeModel::SetWidthPixels(bool silent, double pixels)
{
    return setSide(false, silent, false, pixels);
}

bool AmplonSizeModel::SetOriginalHeight(double pixels)
{
    // Only the side's reference size changes; no signal is sent and the other side is not
    // adjusted.
    height.SetOriginalPixels(pixels);
    return true;
}

bool AmplonSizeModel::SetOriginalWidth(double pixels)
{
    width.SetOriginalPixels(pixels);
    return true;
}

bool AmplonSizeModel::SetPixelsAutoRotated(double h, double w)
{
    int const originalHeight = height.OriginalPixels();
    int const originalWidth = width.OriginalPixels();
    // A landscape original of 6000 x 4000 asked for 600 wide and 900 high gets 900 wide and 600
    // high. A square original or a square request is never exchanged.
    bool const exchange = (originalHeight < originalWidth && h > w) || (originalHeight > originalWidth && w > h);
    height.SetPixels(exchange ? w : h);
    width.SetPixels(exchange ? h : w);
    return exchange;
}

void AmplonSizeModel::SwapDimensions()
{
    // Both sides are read before either is written, and both are written before the first signal.
    double const h = height.Pixels();
    double const w = width.Pixels();
    height.SetPixels(w);
    width.SetPixels(h);
    emit HeightChanged(height, ValueUpdateTrigger::UserEdit);
    emit WidthChanged(width, ValueUpdateTrigger::UserEdit);
}

void AmplonSizeModel::ResetToOriginal()
{
    height.SetPixels(height.OriginalPixels());
    width.SetPixels(width.OriginalPixels());
    emit HeightChanged(height, ValueUpdateTrigger::UserEdit);
    emit WidthChanged(width, ValueUpdateTrigger::UserEdit);
}

bool AmplonSizeModel::SetUnits(int unit)
{
    // A negative index, as a combo without a selection gives, would become a huge number in the
    // cast. Both sides get the same unit, since Units() reads it from the height alone.
    if (unit < 0)
        return false;
    height.SetUnits(unsigned(unit));
    return width.SetUnits(unsigned(unit));
}

bool AmplonSizeModel::SetResolutionUnits(int unit)
{
    if (unit < 0)
        return false;
    height.SetResolutionUnits(unsigned(unit));
    return width.SetResolutionUnits(unsigned(unit));
}

bool AmplonSizeModel::applyResolution(bool keepPhysicalSize, double value)
{
    bool const widthChanged = width.SetResolution(value, keepPhysicalSize);
    // Only in inches, centimetres and the like do the sides announce themselves; in pixels and
    // percent the return value alone tells of the change.
    if (widthChanged && ImageSize::IsPhysical(width.Units()))
        emit WidthChanged(width, ValueUpdateTrigger::ResolutionChange);
    bool const heightChanged = height.SetResolution(value, keepPhysicalSize);
    if (heightChanged && ImageSize::IsPhysical(height.Units()))
        emit HeightChanged(height, ValueUpdateTrigger::ResolutionChange);
    return widthChanged || heightChanged;
}

bool AmplonSizeModel::SetResolution(bool keepPhysicalSize, double value)
{
    return applyResolution(keepPhysicalSize, value);
}

bool AmplonSizeModel::SetResolutionPerInch(bool keepPhysicalSize, double value)
{
    // The value is per inch whatever unit is shown, so the unit is switched for the call and put
    // back afterwards.
    int const shownUnit = ResolutionUnits();
    SetResolutionUnits(ImageSize::PerInch);
    bool const changed = applyResolution(keepPhysicalSize, value);
    SetResolutionUnits(shownUnit);
    return changed;
}

void AmplonSizeModel::LoadStoredSize()
{
    FilterParameters const parameters = currentParameters();
    // Fills only the record of what the setting stored; height and width stay as they are until
    // UpdateFromParameters.
    userChangedSize = false;
    storedHeight = parameterAsDouble(parameters, keys::Height);
    storedWidth = parameterAsDouble(parameters, keys::Width);
    storedResolution = parameterAsDouble(parameters, keys::ResizedResolution);
}

void AmplonSizeModel::ClearStoredSize()
{
    // -1 marks that no size is stored. userChangedSize is not reset here.
    storedHeight = storedWidth = -1.0;
    storedResolution = ResolutionPerInch();
}

// The order of the steps matters: the original sides come first because rotation and percent refer
// to them, then pixels, then the unit, then the resolution, and the mode last so that the link
// works on final sizes. The result is true when the size now held may differ from the parameters,
// which tells the caller to write it back.
bool AmplonSizeModel::UpdateFromParameters(bool modeFromParameters, bool keepResolution, bool& noImage)
{
    noImage = false;
    FilterParameters const parameters = currentParameters();
    IntRect const bounds = currentImageBounds();
    double const storedH = parameterAsDouble(parameters, keys::Height);
    double const storedW = parameterAsDouble(parameters, keys::Width);
    // Each side falls back to the image on its own when the parameters hold no positive value for
    // it.
    double h = storedH > 0.0 ? storedH : double(bounds.bottom - bounds.top);
    double w = storedW > 0.0 ? storedW : double(bounds.right - bounds.left);
    // An image smaller than the smallest output (a 1 x 1 one) is enlarged
    // to it; only a run with no image at all has no size.
    if (h > 0.0 && w > 0.0)
    {
        h = std::max(h, ImageSize::kSmallest);
        w = std::max(w, ImageSize::kSmallest);
    }
    if (!(h >= ImageSize::kSmallest) || !(w >= ImageSize::kSmallest))
    {
        // Nothing has been written to the model yet, so it keeps its former state.
        noImage = true;
        return false;
    }
    // Stored sizes beyond the largest a field allows are taken as that.
    h = std::min(h, ImageSize::kLargest);
    w = std::min(w, ImageSize::kLargest);
    bool changed = h != storedH || w != storedW;

    int const storedOH = parameterAsInt(parameters, keys::OriginalHeight);
    int const storedOW = parameterAsInt(parameters, keys::OriginalWidth);
    int oh = storedOH;
    int ow = storedOW;
    // The height alone decides: at -1 both original sides are taken from the image.
    if (oh == -1)
    {
        oh = bounds.bottom - bounds.top;
        ow = bounds.right - bounds.left;
        changed = changed || oh != storedOH || ow != storedOW;
    }
    height.SetOriginalPixels(oh);
    width.SetOriginalPixels(ow);

    if (parameterAsBool(parameters, keys::AutoRotate))
        changed = SetPixelsAutoRotated(h, w) || changed;
    else
    {
        height.SetPixels(h);
        width.SetPixels(w);
    }

    int const unit = parameterAsInt(parameters, keys::ResizeUnit);
    if (unit >= 0)
    {
        height.SetUnits(unsigned(unit));
        width.SetUnits(unsigned(unit));
    }
    if (unit == ImageSize::InPercent)
    {
        // In percent the stored percentage wins over the pixels set above: 50 of an original 4000
        // gives 2000. A side equal to its original is taken as exactly 100. Two named results make
        // sure both sides are set, which a single || of the calls would not.
        bool const heightSet = height.SetValue(h == oh ? 100.0 : parameterAsDouble(parameters, keys::HeightPercentage));
        bool const widthSet = width.SetValue(w == ow ? 100.0 : parameterAsDouble(parameters, keys::WidthPercentage));
        changed = heightSet || widthSet || changed;
    }

    double const resolution = parameterAsDouble(parameters, keys::ResizedResolution);
    if (!keepResolution)
    {
        height.SetResolutionPerInch(resolution);
        width.SetResolutionPerInch(resolution);
    }
    else if (Units() != ImageSize::InPixels)
    {
        // The parameters' physical size, kept at the model's resolution.
        ImageSize storedHeightSide = height;
        // Copies carry the parameters' resolution, so the model's own is not disturbed. A stored
        // 3000 pixels at 300 per inch is 10 inches; with the model at 240 per inch it becomes 2400
        // pixels.
        ImageSize storedWidthSide = width;
        storedHeightSide.SetResolutionPerInch(resolution);
        storedWidthSide.SetResolutionPerInch(resolution);
        bool const heightSet = height.SetValue(storedHeightSide.ValueInUnits());
        bool const widthSet = width.SetValue(storedWidthSide.ValueInUnits());
        changed = heightSet || widthSet || changed;
    }

    int newMode = mode;
    if (modeFromParameters)
    {
        int const stored = parameterAsInt(parameters, keys::RetargetMethod);
        // An unknown code from a file or a host keeps the shown mode.
        if (knownMode(stored))
            newMode = stored;
    }
    // The call stands first so that an earlier change cannot short-circuit it away. It is not
    // silent: a side altered by the link is signalled before this method returns.
    changed = SetMode(newMode, false) || changed;
    return changed;
}

} // namespace amplon
