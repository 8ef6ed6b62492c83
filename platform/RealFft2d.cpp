/*
 * Turns real float images into half spectra and back with FFTW, either packed into the image's own
 * floats or as plain complex values in a Spectrum. init() has to succeed first: it allocates the
 * work arrays and takes a plan pair from a store shared by the process. Both forward forms copy
 * the image into the real work array, and both backward forms leave their result there before
 * scaling it out to the caller's rows. The static products need no plan. Planning and the store
 * share one lock; transforms run without it.
 */
#include "RealFft2d.h"

#include <fftw3.h>

#include <map>
#include <mutex>
#include <utility>

namespace {

// Guards the plan store as well as FFTW's planner, so looking a size up and adding it when missing
// happen as one step.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

// Complex product with three multiplications.
inline void complexProduct(float ar, float ai, float br, float bi, float& re, float& im)
{
    // For (1 + 2i)(3 + 4i): rr = 3 and ii = 8, so re = -5 and im = 3 x 7 - 3 - 8 = 10.
    const float rr = ar * br;
    const float ii = ai * bi;
    re = rr - ii;
    im = (ar + ai) * (br + bi) - rr - ii;
}

struct PlanPair
{
    fftwf_plan forward = nullptr;
    fftwf_plan backward = nullptr;
};

// Sizes kept at most; plans of further sizes belong to their object.
constexpr std::size_t kMaximumStoredSizes = 4096;

// Every plan is executed on the arrays of its object (FFTW's new-array
// execution), so one plan serves any number of objects at once. The arrays
// a plan is made on only fix its alignment, which fftwf_malloc gives every
// array alike. Called with the planner lock held.
PlanPair makePlans(int height, int width)
{
    const size_t realCount = size_t(height) * size_t(width);
    // The spectrum of a real row mirrors itself, so FFTW stores only width / 2 + 1 columns: 3 for
    // a width of 4, and also 3 for 5.
    const size_t complexCount = size_t(height) * size_t(width / 2 + 1);
    float* real = static_cast<float*>(fftwf_malloc(realCount * sizeof(float)));
    fftwf_complex* spectrum = static_cast<fftwf_complex*>(fftwf_malloc(complexCount * sizeof(fftwf_complex)));
    PlanPair plans;
    if (real != nullptr && spectrum != nullptr) {
        plans.forward = fftwf_plan_dft_r2c_2d(height, width, real, spectrum, FFTW_ESTIMATE);
        plans.backward = fftwf_plan_dft_c2r_2d(height, width, spectrum, real, FFTW_ESTIMATE);
    }
    fftwf_free(real);
    fftwf_free(spectrum);
    if (plans.forward == nullptr || plans.backward == nullptr) {
        if (plans.forward != nullptr)
            fftwf_destroy_plan(plans.forward);
        if (plans.backward != nullptr)
            fftwf_destroy_plan(plans.backward);
        return PlanPair();
    }
    return plans;
}

// Kept for the whole run and never torn down: the plans stay reachable
// through it to the end, and no plan is destroyed after FFTW's own state.
std::map<std::pair<int, int>, PlanPair>& planStore()
{
    static auto* store = new std::map<std::pair<int, int>, PlanPair>;
    return *store;
}

} // namespace

RealFft2d::Spectrum::Spectrum(int height, int width)
{
    resize(height, width);
}

RealFft2d::Spectrum::~Spectrum()
{
    fftwf_free(m_data);
}

void RealFft2d::Spectrum::resize(int height, int width)
{
    // Buffers are compared by value count: 4 x 4 and 4 x 5 both need 12 values, so going from one
    // to the other keeps the memory and changes only the recorded size. A height or width below 1
    // empties the spectrum.
    const std::size_t count = height > 0 && width > 0 ? size_t(height) * size_t(width / 2 + 1) : 0;
    if (count != m_count) {
        fftwf_free(m_data);
        m_data = nullptr;
        m_count = 0;
        if (count > 0) {
            m_data = static_cast<float*>(fftwf_malloc(count * sizeof(fftwf_complex)));
            if (m_data == nullptr)
                throw std::bad_alloc();
            m_count = count;
        }
    }
    m_height = count > 0 ? height : 0;
    m_width = count > 0 ? width : 0;
}

RealFft2d::~RealFft2d()
{
    reset();
}

void RealFft2d::reset()
{
    // Plans from the store may be in use by other objects, so only owned ones are destroyed. That
    // needs the lock too, since FFTW lets only its execute functions run concurrently.
    if (m_ownsPlans) {
        std::lock_guard<std::mutex> guard(plannerLock());
        fftwf_destroy_plan(static_cast<fftwf_plan>(m_forward));
        fftwf_destroy_plan(static_cast<fftwf_plan>(m_backward));
    }
    m_ownsPlans = false;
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
    if (isValid() && height == m_height && width == m_width)
        return true;
    // From here on a failure leaves the object empty, even if it held a plan for another size.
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
    PlanPair plans;
    {
        std::lock_guard<std::mutex> guard(plannerLock());
        auto& store = planStore();
        const auto key = std::make_pair(height, width);
        const auto found = store.find(key);
        if (found != store.end()) {
            plans = found->second;
        } else {
            plans = makePlans(height, width);
            // Only complete pairs enter the store, so a size that failed is tried again at the
            // next init(). Once the store holds 4096 sizes, a new pair belongs to this object and
            // reset() destroys it.
            if (plans.forward != nullptr && store.size() < kMaximumStoredSizes)
                store.emplace(key, plans);
            else
                m_ownsPlans = plans.forward != nullptr;
        }
    }
    if (plans.forward == nullptr) {
        reset();
        return false;
    }
    m_forward = plans.forward;
    m_backward = plans.backward;
    m_width = width;
    m_height = height;
    return true;
}

// Counts the stored pairs only; plans owned by an object past the limit are left out.
int RealFft2d::plannedSizeCount()
{
    std::lock_guard<std::mutex> guard(plannerLock());
    return int(planStore().size());
}

// Closes the gaps between the caller's rows: the plans expect unpadded rows in memory aligned as
// fftwf_malloc gives it, which the caller's array need not be.
void RealFft2d::copyIn(const float* data, std::ptrdiff_t rowStride)
{
    for (int y = 0; y < m_height; ++y) {
        const float* from = data + y * rowStride;
        float* to = m_real + size_t(y) * size_t(m_width);
        for (int x = 0; x < m_width; ++x)
            to[x] = from[x];
    }
}

void RealFft2d::copyOutScaled(float* data, std::ptrdiff_t rowStride) const
{
    // FFTW leaves the scale out, so a 4 x 4 round trip would come back 16 times too large. The
    // product is taken in double because it could overflow an int.
    const float scale = 1.0f / float(double(m_width) * double(m_height));
    for (int y = 0; y < m_height; ++y) {
        const float* from = m_real + size_t(y) * size_t(m_width);
        float* to = data + y * rowStride;
        for (int x = 0; x < m_width; ++x)
            to[x] = from[x] * scale;
    }
}

bool RealFft2d::forward(const float* data, std::ptrdiff_t rowStride, Spectrum& out)
{
    if (!isValid() || data == nullptr || rowStride < m_width)
        return false;
    out.resize(m_height, m_width);
    copyIn(data, rowStride);
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(m_forward), m_real, reinterpret_cast<fftwf_complex*>(out.data()));
    return true;
}

bool RealFft2d::backward(Spectrum& spectrum, float* data, std::ptrdiff_t rowStride)
{
    if (!isValid() || data == nullptr || rowStride < m_width || spectrum.height() != m_height
        || spectrum.width() != m_width)
        return false;
    // FFTW's multi-dimensional complex-to-real transform overwrites its input, so a spectrum that
    // is needed again has to be copied beforehand.
    fftwf_execute_dft_c2r(static_cast<fftwf_plan>(m_backward), reinterpret_cast<fftwf_complex*>(spectrum.data()),
                          m_real);
    copyOutScaled(data, rowStride);
    return true;
}

void RealFft2d::multiply(const Spectrum& a, const Spectrum& b, Spectrum& out)
{
    if (a.height() != b.height() || a.width() != b.width() || a.height() != out.height()
        || a.width() != out.width())
        return;
    const float* pa = a.data();
    const float* pb = b.data();
    float* po = out.data();
    const std::size_t n = a.count();
    // Both factors are read into locals before either part is written, which is what lets out be a
    // or b.
    for (std::size_t i = 0; i < n; ++i) {
        const float ar = pa[2 * i];
        const float ai = pa[2 * i + 1];
        const float br = pb[2 * i];
        const float bi = pb[2 * i + 1];
        po[2 * i] = ar * br - ai * bi;
        po[2 * i + 1] = ar * bi + ai * br;
    }
}

bool RealFft2d::forward(float* data, std::ptrdiff_t rowStride)
{
    if (!isValid() || data == nullptr || rowStride < m_width)
        return false;
    const int w = m_width;
    const int h = m_height;
    const int cw = w / 2 + 1;
    copyIn(data, rowStride);
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(m_forward), m_real, reinterpret_cast<fftwf_complex*>(m_complex));

    auto re = [&](int ky, int kx) { return m_complex[(size_t(ky) * size_t(cw) + size_t(kx)) * 2]; };
    auto im = [&](int ky, int kx) { return m_complex[(size_t(ky) * size_t(cw) + size_t(kx)) * 2 + 1]; };
    const bool evenW = w % 2 == 0;
    const bool evenH = h % 2 == 0;

    // Special columns: the real DFT of the column, packed down the column.
    const int specialCount = evenW && w > 1 ? 2 : 1;
    // With h = 4, rows 0 and 1 take the real parts of ky 0 and 2, and rows 2 and 3 the real and
    // imaginary parts of ky 1. With h = 5, row 0 holds ky 0, and the row pairs 1-2 and 3-4 hold ky
    // 1 and 2. The remaining ky are conjugates of these and need no room.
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
    // Here every ky is stored, because the mirror of a value lies in column w - kx, which the half
    // spectrum leaves out. With w = 6, columns 2-3 hold kx 1 and columns 4-5 hold kx 2.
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
        // The layout drops this part because it is zero, but it has to be written: m_complex may
        // still hold values of an earlier transform.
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
            // The packed column leaves row h - ky out, yet FFTW takes all h rows as input: with h
            // = 4, ky 1 also fills row 3 with its conjugate.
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
    fftwf_execute_dft_c2r(static_cast<fftwf_plan>(m_backward), reinterpret_cast<fftwf_complex*>(m_complex), m_real);
    copyOutScaled(data, rowStride);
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
    // Follows the layout that forward() writes, with one rowStride for all three arrays. Row 0,
    // and row 1 for an even height, hold separate real values; multiplied as a complex pair they
    // would mix ky 0 with ky h / 2.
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
