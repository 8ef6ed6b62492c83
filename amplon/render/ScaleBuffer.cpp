/*
 * Turns a sample size known only at run time into a typed, tiled scale: the entry point picks the
 * pixel type, and the template under it wraps both buffers, has the tiles made and runs them.
 * Neither returns a result, so a failure shows only on the console.
 */
#include "ScaleBuffer.h"

#include <memory>
#include <string>

#include "BFDebugUtil.h"
#include "MakeScaleTiles.h"
#include "TileScaleRun.h"

namespace amplon::ImageResize {

namespace {

template <typename T>
void ScaleInTiles(BFImageBuffer& destination, BFImageBuffer const& source, PixelOrganization const& organization,
                  IntRect const& sourceArea, IntRect const& destinationArea, int tileCount, int interpolation)
{
    auto to = std::make_shared<Image<T>>(BFImageBuffer(destination));
    auto from = std::make_shared<Image<T>>(BFImageBuffer(source));
    // Both wrappers take the caller's channel layout, replacing whatever their construction set,
    // so source and destination agree on it.
    to->organization = organization;
    from->organization = organization;
    auto const tiles = MakeScaleTiles<T>(to, from, sourceArea, destinationArea, interpolation, tileCount);
    // With no tiles the last argument below would be -1.
    if (tiles.empty())
        return;
    BFResult const result = TileScaleRun<T>::Run(tiles, int(tiles.size()) - 1);
    if (!result.Succeeded())
        BF_WriteToConsole("Amplon: a tile of a scaled read failed (" + std::to_string(result.code) + ")");
}

} // namespace

void ScaleBuffer(BFImageBuffer& destination, BFImageBuffer const& source, int bytesPerSample,
                 PixelOrganization const& organization, IntRect const& sourceArea, IntRect const& destinationArea,
                 int tileCount, int interpolation)
{
    // Both buffers must match the stated size, because it alone selects T: a 2-byte source passed
    // with 1 returns here, before any pixel is touched.
    if (destination.bytesPerSample != bytesPerSample || source.bytesPerSample != bytesPerSample)
        return;
    if (bytesPerSample == 1)
        ScaleInTiles<unsigned char>(destination, source, organization, sourceArea, destinationArea, tileCount,
                                    interpolation);
    else if (bytesPerSample == 2)
        ScaleInTiles<unsigned short>(destination, source, organization, sourceArea, destinationArea, tileCount,
                                     interpolation);
}

} // namespace amplon::ImageResize
