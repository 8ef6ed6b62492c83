#pragma once

#include <memory>

class AbortTester;
class BFImageBuffer;
struct IntRect;
class MediaParams;
class PixelOrganization;
class ProgressUpdateSink;
class RenderParameters;

// The spatial step of the creative modes: infrared halation glow, focus blur
// with lens warp, and focus sharpening with a soft threshold.
namespace FilmSimulatorUtils
{

// "FOen" and (the focus blur, sharpening or halation has something to do).
bool isFocusActive(MediaParams const& params);

// How far the glow reaches: floor(3 x halation sigma + 0.5) pixels.
int halationMargin(RenderParameters const& renderParameters);

// The margin a tile of applyFocus reads around itself.
int focusMargin(RenderParameters const& renderParameters);

// Fills destination (a tile; it may be a view into the source's memory) from
// the source image: halation, focus blur, sharpening. colourImage is false in
// black-and-white mode, where every channel is sharpened. Float images.
void applyFocus(RenderParameters const& renderParameters,
                std::shared_ptr<ProgressUpdateSink> const& progress,
                BFImageBuffer const& source,
                BFImageBuffer& destination,
                bool colourImage);

// The glow around bright areas, screened onto the image in place.
void applyHalation(RenderParameters const& renderParameters,
                   std::shared_ptr<ProgressUpdateSink> const& progress,
                   BFImageBuffer& image);

// Gaussian blur of every channel of a float image over area, in place;
// nothing when both sigmas are below 0.01. Progress runs from progressFrom
// to progressTo of progress.
void gaussianBlurChannels(BFImageBuffer& image,
                          IntRect const& area,
                          int channelCount,
                          AbortTester& abortTester,
                          ProgressUpdateSink& progress,
                          float sigmaX,
                          float sigmaY,
                          double progressFrom,
                          double progressTo);

// Brightness of a pixel by colour model (RGB luma, HSB third channel, CMYK
// luma times the fourth, Lab first channel, grey first sample; 0 otherwise).
float pixelBrightness(PixelOrganization const& org, float const* pixel);
// Writes `from` scaled in brightness by ratio into `to` (channels the model
// does not scale keep from's values).
void scalePixelBrightness(PixelOrganization const& org, float const* from, float* to, float ratio);

}  // namespace FilmSimulatorUtils
