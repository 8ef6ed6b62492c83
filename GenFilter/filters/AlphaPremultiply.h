#pragma once

class BFImageBuffer;

// Multiply, or divide, the colour samples of a float image with alpha by
// their alpha over the image's area; nothing for an image without alpha.
// Dividing leaves pixels of alpha 0 as they are.
void premultiplyAlpha(BFImageBuffer& image);
void unpremultiplyAlpha(BFImageBuffer& image);
