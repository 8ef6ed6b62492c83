#pragma once

#include "IntRect.h"

#include <memory>
#include <vector>

class BFImageBuffer;
class RealFft2d;

// Frequency-domain convolution for one fixed area: transform the image and
// each kernel once, multiply the spectra, transform back. The buffers are
// the caller's: single-channel float images of the plan's size, transformed
// in place; spectra are in the packed layout of RealFft2d. The plan also
// keeps a list of rectangles the caller will read back, and a caller value
// it does not use.
//
// Calls with a buffer of another size or layout are refused (false, buffer
// untouched).
class SpectrumConvolutionPlan
{
public:
    SpectrumConvolutionPlan();
    ~SpectrumConvolutionPlan();
    SpectrumConvolutionPlan(SpectrumConvolutionPlan const&) = delete;
    SpectrumConvolutionPlan& operator=(SpectrumConvolutionPlan const&) = delete;

    // Starts over for area (an earlier transform is released), registers
    // rect and keeps userPointer. False, and an empty plan with rect still
    // registered, when area is empty or no transform can be made for it.
    bool init(IntRect const& area, IntRect const& rect, void* userPointer);

    // Selects rects()[min(index, count - 1)]; -1 when there is none or the
    // index is negative.
    void selectRect(int index);
    int selectedIndex() const { return m_selectedIndex; }
    std::vector<IntRect> const& rects() const { return m_rects; }
    void* userPointer() const { return m_userPointer; }
    IntRect transformArea() const { return m_area; }
    bool isReady() const;

    bool forward(BFImageBuffer& buffer);
    // Includes the scale 1 / (W x H): forward then backward is the identity.
    bool backward(BFImageBuffer& buffer);
    // out = a x b in the packed layout; out may be a or b.
    bool multiplySpectra(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out) const;

    // Releases the transform, empties the list and the area.
    void reset();

private:
    bool fits(BFImageBuffer const& buffer) const;

    IntRect m_area;
    void* m_userPointer = nullptr;
    int m_selectedIndex = -1;
    std::vector<IntRect> m_rects;
    std::unique_ptr<RealFft2d> m_transform;
};
