/*
 * Owns a real 2-D FFT for one image size and applies it in place to single-channel float buffers.
 * After a successful init, a convolution runs forward on both operands, multiplySpectra on the
 * results and backward on the product. Spectra stay in buffers of the image's own layout, so fits
 * checks images and spectra alike.
 */
#include "SpectrumConvolutionPlan.h"

#include "BFImageBuffer.h"
#include "RealFft2d.h"

#include <algorithm>

SpectrumConvolutionPlan::SpectrumConvolutionPlan() = default;

SpectrumConvolutionPlan::~SpectrumConvolutionPlan() = default;

bool SpectrumConvolutionPlan::init(IntRect const& area, IntRect const& rect, void* userPointer)
{
    m_rects.clear();
    m_area = area;
    m_userPointer = userPointer;
    m_selectedIndex = -1;
    m_transform.reset();
    bool ok = false;
    if (!area.IsEmpty())
    {
        // Kept local until its init succeeds, so m_transform does not hold a half-prepared
        // transform. A failure leaves the plan not ready and its area empty.
        auto transform = std::make_unique<RealFft2d>();
        if (transform->init(area.Height(), area.Width()))
        {
            m_transform = std::move(transform);
            ok = true;
        }
    }
    if (!ok)
        m_area = IntRect();
    m_rects.push_back(rect);
    return ok;
}

// Negative means no selection, and too large an index falls back to the last rectangle: with one
// stored, 3 selects 0. With none stored the result is -1.
void SpectrumConvolutionPlan::selectRect(int index)
{
    int const last = int(m_rects.size()) - 1;
    m_selectedIndex = index < 0 ? -1 : std::min(index, last);
}

bool SpectrumConvolutionPlan::isReady() const
{
    return m_transform != nullptr && m_transform->isValid();
}

// Only the size has to match the area, not the position. Rows may be padded, but samples within a
// row must be adjacent.
bool SpectrumConvolutionPlan::fits(BFImageBuffer const& buffer) const
{
    return isReady() && buffer.data != nullptr && buffer.bytesPerSample == 4 &&
           buffer.organization.totalChannels == 1 && !buffer.IsPlanar() && buffer.Width() == m_area.Width() &&
           buffer.Height() == m_area.Height() && buffer.pixelStep == 1 && buffer.rowStep >= buffer.Width();
}

bool SpectrumConvolutionPlan::forward(BFImageBuffer& buffer)
{
    if (!fits(buffer))
        return false;
    return m_transform->forward(static_cast<float*>(buffer.data), buffer.rowStep);
}

bool SpectrumConvolutionPlan::backward(BFImageBuffer& buffer)
{
    if (!fits(buffer))
        return false;
    return m_transform->backward(static_cast<float*>(buffer.data), buffer.rowStep);
}

bool SpectrumConvolutionPlan::multiplySpectra(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out) const
{
    if (!fits(a) || !fits(b) || !fits(out))
        return false;
    // multiplyPacked takes a single row stride for the three buffers, so unequal strides would
    // pair up the wrong samples.
    if (a.rowStep != b.rowStep || a.rowStep != out.rowStep)
        return false;
    RealFft2d::multiplyPacked(static_cast<float const*>(a.data), static_cast<float const*>(b.data),
                              static_cast<float*>(out.data), m_area.Height(), m_area.Width(), a.rowStep);
    return true;
}

void SpectrumConvolutionPlan::reset()
{
    m_transform.reset();
    m_rects.clear();
    m_area = IntRect();
    m_selectedIndex = -1;
}
