#include "DenoiseMarginTask.h"

#include "BFImageBuffer.h"
#include "DetailWorkingImage.h"

#include <memory>
#include <stdexcept>

namespace
{

// The Y of the samples of the float RGB image inside area; null when there
// are none.
std::shared_ptr<BFImageBuffer> LumaOf(BFImageBuffer const& image, IntRect const& area)
{
    IntRect const part = area.Intersection(image.area);
    if (part.IsEmpty())
        return nullptr;
    PixelOrganization org(ColorModelGray, 1, false);
    org.SetColorSpace(image.organization.colorSpace);
    auto luma = std::make_shared<BFImageBuffer>(org, part, 4, image.userFlag);
    DetailWorkingImage::RgbRectToLuma(image, part, TypedSample<float>(*luma, part.left, part.top, 0), luma->rowStep);
    return luma;
}

// A copy of the samples of image inside area; null when there are none.
std::shared_ptr<BFImageBuffer> CopyOf(BFImageBuffer const& image, IntRect const& area)
{
    IntRect const part = area.Intersection(image.area);
    if (part.IsEmpty())
        return nullptr;
    auto copy = std::make_shared<BFImageBuffer>(image.organization, part, image.bytesPerSample, image.userFlag);
    copy->maxValue = image.maxValue;
    copy->CopyFrom(part, image);
    return copy;
}

// The four bands of depth m around tile t, each taken from input by take.
template <typename Take>
SharpenMargins MarginsAround(BFImageBuffer const& input, IntRect const& t, int m, Take take)
{
    SharpenMargins margins;
    margins.above = take(input, IntRect(t.left - m, t.top - m, t.right + m, t.top));
    margins.below = take(input, IntRect(t.left - m, t.bottom, t.right + m, t.bottom + m));
    margins.left = take(input, IntRect(t.left - m, t.top, t.left, t.bottom));
    margins.right = take(input, IntRect(t.right, t.top, t.right + m, t.bottom));
    return margins;
}

}  // namespace

SharpenMargins LumaMarginsAround(BFImageBuffer const& input, IntRect const& t, int m)
{
    return MarginsAround(input, t, m, LumaOf);
}

SharpenMargins SampleMarginsAround(BFImageBuffer const& input, IntRect const& t, int m)
{
    return MarginsAround(input, t, m, CopyOf);
}

void DenoiseMarginTask::Run()
{
    if (!image || !margins)
        throw std::logic_error("denoise margin task has no image or no margins");
    *margins = lumaOnly ? LumaMarginsAround(*image, tile, depth) : SampleMarginsAround(*image, tile, depth);
}
