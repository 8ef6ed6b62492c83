/*
 * Brings a pixel buffer to a requested size, by a plain copy when nothing needs scaling and
 * through ScaleBuffer otherwise. Both entry points check the source first, then pass Reduced() a
 * callable that allocates their own kind of result, so the copying, scaling and failure handling
 * exist once. The result's area starts at (0, 0) wherever the source's lies.
 */
#include "PixelReduction.h"

#include <QtGlobal>

#include <exception>

#include "ScaleBuffer.h"

namespace amplon {

namespace {

bool Reducible(BFImageBuffer const& source, Vector2<int> const& size)
{
    return !source.area.IsEmpty() && size.x > 0 && size.y > 0 &&
           (source.bytesPerSample == 1 || source.bytesPerSample == 2);
}

// made() gives the reduced buffer, filled here from source; null when
// either fails.
template <typename Made>
auto Reduced(Made const& made, BFImageBuffer const& source, PixelOrganization const& organization, int tileCount,
             char const* what) -> decltype(made())
{
    try
    {
        // The allocation happens inside the try, so running out of memory for the result also ends
        // in the log and a null.
        auto reduced = made();
        // The copy uses the same coordinates on both sides, so equal size is not enough: a source
        // of the right size that starts at (10, 0) goes through ScaleBuffer, which is given both
        // areas.
        if (source.area.Size() == reduced->area.Size() && source.area.left == 0 && source.area.top == 0)
            reduced->CopyFrom(reduced->area, source);
        else
            ImageResize::ScaleBuffer(*reduced, source, source.bytesPerSample, organization, source.area,
                                     reduced->area, tileCount);
        return reduced;
    }
    catch (std::exception const& e)
    {
        qWarning("%s could not be reduced: %s", what, e.what());
    }
    catch (...)
    {
        // Something thrown that is not a std::exception has no text to log, but must still not
        // leave this function.
        qWarning("%s could not be reduced", what);
    }
    return nullptr;
}

} // namespace

std::shared_ptr<BFImageBuffer> PixelReduction::Of(BFImageBuffer const& source, PixelOrganization const& organization,
                                                  Vector2<int> const& size, int tileCount, char const* what)
{
    if (!Reducible(source, size))
        return nullptr;
    // One-byte sources take the typed path, so the buffer returned is really an Image<unsigned
    // char> behind the base pointer.
    if (source.bytesPerSample == 1)
        return EightBit(source, organization, size, tileCount, what);
    auto const made = [&] {
        return std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, size.x, size.y), source.bytesPerSample);
    };
    return Reduced(made, source, organization, tileCount, what);
}

std::shared_ptr<Image<unsigned char>> PixelReduction::EightBit(BFImageBuffer const& source,
                                                               PixelOrganization const& organization,
                                                               Vector2<int> const& size, int tileCount,
                                                               char const* what)
{
    // The result's samples are unsigned char, so a two-byte source, which Reducible() accepts, is
    // turned away here.
    if (!Reducible(source, size) || source.bytesPerSample != 1)
        return nullptr;
    auto const made = [&] {
        return std::make_shared<Image<unsigned char>>(organization, IntRect(0, 0, size.x, size.y));
    };
    return Reduced(made, source, organization, tileCount, what);
}

} // namespace amplon
