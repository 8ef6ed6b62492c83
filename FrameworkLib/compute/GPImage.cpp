/*
 * Pairs device storage with its descriptor, zeroes the descriptor when storage is missing, and
 * derives the image rectangle: left 10 and width 5 give right 15.
 */
#include "GPImage.h"

#include <cstring>

GPImage::GPImage()
{
    std::memset(&desc_, 0, sizeof desc_);
}

GPImage::GPImage(std::shared_ptr<GPBuffer> storage, imgDesc const& desc) : storage_(std::move(storage)), desc_(desc)
{
    if (!storage_)
        std::memset(&desc_, 0, sizeof desc_);
}

GPImage::~GPImage() = default;

IntRect GPImage::area() const
{
    if (!storage_)
        return IntRect();
    return IntRect(desc_.left, desc_.top, desc_.left + desc_.width, desc_.top + desc_.height);
}
