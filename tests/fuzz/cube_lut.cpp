// LUT files: the ".cube" text reader and the binary cache reader on the same
// bytes, then every kernel over a small image with whatever table was read.
#include "BFImageBuffer.h"
#include "ColorLutTransform.h"
#include "CubeLUT.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

namespace
{
void applyAll(CubeLUT const& lut)
{
    BFImageBuffer image(PixelOrganization(ColorModelRGB, 3, true), IntRect(0, 0, 4, 1), 4);
    float const values[16] = {0.f, 0.5f, 1.f, 1.f, -1.f, 2.f, 0.25f, 0.f, 1e30f, -1e30f, 0.75f, 1.f, 0.1f, 0.9f, 0.3f, 1.f};
    for (int k : {0, 1, 2})
        for (int method : {0, 1})
        {
            for (int i = 0; i < 16; ++i)
                *static_cast<float*>(image(Vector2<int>(i / 4, 0), i % 4)) = values[i];
            ColorLutTransform transform;
            transform.setKernel(k);
            transform.setInterpolation(method);
            if (transform.loadFromCubeLUT(lut))
                transform.apply(image, image);
        }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::inputFile(data, size, QStringLiteral("input.cube"));
    CubeLUT text;
    if (text.readCubeFile(path) == CubeLUT::OK)
        applyAll(text);
    CubeLUT binary;
    if (binary.readBinary(path) == CubeLUT::OK)
        applyAll(binary);
    return 0;
}
