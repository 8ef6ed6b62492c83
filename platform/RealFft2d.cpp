#include "RealFft2d.h"

#include <fftw3.h>

#include <mutex>

namespace {

std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

// Complex product with three multiplications.
inline void complexProduct(float ar, float ai, float br, float bi, float& re, float& im)
{
    const float rr = ar * br;
    const float ii = ai * bi;
    re = rr - ii;
    im = (ar + ai) * (br + bi) - rr - ii;
}

} // namespace

RealFft2d::~RealFft2d()
{
    reset();
}

void RealFft2d::reset()
{
    {
        std::lock_guard<std::mutex> guard(plannerLock());
        if (m_forward != nullptr)
            fftwf_destroy_plan(static_cast<fftwf_plan>(m_forward));
        if (m_backward != nullptr)
            fftwf_destroy_plan(static_cast<fftwf_plan>(m_backward));
    }
    m_forward = nullptr;
    m_backward = nullptr;
    fftwf_free(m_real);
    fftwf_free(m_complex);
    m_real = nullptr;
    m_complex = nullptr;
    m_width = 0;
    m_height = 0;
}

bool RealFft2d::init(int height, int width)
{
    reset();
    if (height < 1 || width < 1)
        return false;
    const size_t realCount = size_t(height) * size_t(width);
    const size_t complexCount = size_t(height) * size_t(width / 2 + 1);
    m_real = static_cast<float*>(fftwf_malloc(realCount * sizeof(float)));
    m_complex = static_cast<float*>(fftwf_malloc(complexCount * 2 * sizeof(float)));
    if (m_real == nullptr || m_complex == nullptr) {
        reset();
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(plannerLock());
        fftwf_complex* spectrum = reinterpret_cast<fftwf_complex*>(m_complex);
        m_forward = fftwf_plan_dft_r2c_2d(height, width, m_real, spectrum, FFTW_ESTIMATE);
        m_backward = fftwf_plan_dft_c2r_2d(height, width, spectrum, m_real, FFTW_ESTIMATE);
    }
    if (m_forward == nullptr || m_backward == nullptr) {
        reset();
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

bool RealFft2d::forward(float* data, std::ptrdiff_t rowStride)
{
    if (!isValid() || data == nullptr || rowStride < m_width)
        return false;
    const int w = m_width;
    const int h = m_height;
    const int cw = w / 2 + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m_real[size_t(y) * size_t(w) + size_t(x)] = data[y * rowStride + x];
    fftwf_execute(static_cast<fftwf_plan>(m_forward));

    auto re = [&](int ky, int kx) { return m_complex[(size_t(ky) * size_t(cw) + size_t(kx)) * 2]; };
    auto im = [&](int ky, int kx) { return m_complex[(size_t(ky) * size_t(cw) + size_t(kx)) * 2 + 1]; };
    const bool evenW = w % 2 == 0;
    const bool evenH = h % 2 == 0;

    // Special columns: the real DFT of the column, packed down the column.
    const int specialCount = evenW && w > 1 ? 2 : 1;
    for (int s = 0; s < specialCount; ++s) {
        const int kx = s == 0 ? 0 : w / 2;
        data[s] = re(0, kx);
        int row = 1;
        if (evenH && h > 1) {
            data[rowStride + s] = re(h / 2, kx);
            row = 2;
        }
        for (int ky = 1; row + 1 <= h - 1; ++ky, row += 2) {
            data[row * rowStride + s] = re(ky, kx);
            data[(row + 1) * rowStride + s] = im(ky, kx);
        }
    }
    // Ordinary columns: one complex value per row.
    const int firstColumn = evenW ? 2 : 1;
    for (int y = 0; y < h; ++y) {
        float* out = data + y * rowStride;
        for (int x = firstColumn, kx = 1; x + 1 <= w - 1; x += 2, ++kx) {
            out[x] = re(y, kx);
            out[x + 1] = im(y, kx);
        }
    }
    return true;
}

bool RealFft2d::backward(float* data, std::ptrdiff_t rowStride)
{
    if (!isValid() || data == nullptr || rowStride < m_width)
        return false;
    const int w = m_width;
    const int h = m_height;
    const int cw = w / 2 + 1;
    const bool evenW = w % 2 == 0;
    const bool evenH = h % 2 == 0;
    auto re = [&](int ky, int kx) -> float& { return m_complex[(size_t(ky) * size_t(cw) + size_t(kx)) * 2]; };
    auto im = [&](int ky, int kx) -> float& { return m_complex[(size_t(ky) * size_t(cw) + size_t(kx)) * 2 + 1]; };

    const int specialCount = evenW && w > 1 ? 2 : 1;
    for (int s = 0; s < specialCount; ++s) {
        const int kx = s == 0 ? 0 : w / 2;
        re(0, kx) = data[s];
        im(0, kx) = 0.0f;
        int row = 1;
        if (evenH && h > 1) {
            re(h / 2, kx) = data[rowStride + s];
            im(h / 2, kx) = 0.0f;
            row = 2;
        }
        for (int ky = 1; row + 1 <= h - 1; ++ky, row += 2) {
            const float r = data[row * rowStride + s];
            const float i = data[(row + 1) * rowStride + s];
            // The column was real: its spectrum is Hermitian.
            re(ky, kx) = r;
            im(ky, kx) = i;
            re(h - ky, kx) = r;
            im(h - ky, kx) = -i;
        }
    }
    const int firstColumn = evenW ? 2 : 1;
    for (int y = 0; y < h; ++y) {
        const float* in = data + y * rowStride;
        for (int x = firstColumn, kx = 1; x + 1 <= w - 1; x += 2, ++kx) {
            re(y, kx) = in[x];
            im(y, kx) = in[x + 1];
        }
    }
    fftwf_execute(static_cast<fftwf_plan>(m_backward));
    const float scale = 1.0f / float(double(w) * double(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data[y * rowStride + x] = m_real[size_t(y) * size_t(w) + size_t(x)] * scale;
    return true;
}

void RealFft2d::multiplyPacked(const float* a, const float* b, float* out, int height, int width,
                               std::ptrdiff_t rowStride)
{
    if (height < 1 || width < 1)
        return;
    const bool evenW = width % 2 == 0;
    const bool evenH = height % 2 == 0;
    const int specialCount = evenW && width > 1 ? 2 : 1;
    for (int s = 0; s < specialCount; ++s) {
        out[s] = a[s] * b[s];
        int row = 1;
        if (evenH && height > 1) {
            out[rowStride + s] = a[rowStride + s] * b[rowStride + s];
            row = 2;
        }
        for (; row + 1 <= height - 1; row += 2) {
            const std::ptrdiff_t r0 = row * rowStride + s;
            const std::ptrdiff_t r1 = r0 + rowStride;
            float re = 0.0f;
            float im = 0.0f;
            complexProduct(a[r0], a[r1], b[r0], b[r1], re, im);
            out[r0] = re;
            out[r1] = im;
        }
    }
    const int firstColumn = evenW ? 2 : 1;
    for (int y = 0; y < height; ++y) {
        const std::ptrdiff_t base = y * rowStride;
        for (int x = firstColumn; x + 1 <= width - 1; x += 2) {
            float re = 0.0f;
            float im = 0.0f;
            complexProduct(a[base + x], a[base + x + 1], b[base + x], b[base + x + 1], re, im);
            out[base + x] = re;
            out[base + x + 1] = im;
        }
    }
}
