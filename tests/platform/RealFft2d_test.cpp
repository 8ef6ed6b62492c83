/*
 * Checks two spectrum forms, the packed one written in place and the separate half spectrum,
 * against direct sums in double precision. A test plans one size with init, runs forward on a
 * generated image, and compares the spectrum itself or what backward makes of it, sometimes after
 * a product with a second spectrum. The remaining tests cover refused calls and the planning state
 * that instances share across threads.
 */
#include "RealFft2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <thread>
#include <vector>

namespace {

struct Size { int h, w; };
// Odd and even sides in each pairing, plus a single row and a single column, because the packed
// layout changes with the parity of both sides.
const Size kSizes[] = {{4, 4}, {5, 4}, {4, 5}, {5, 5}, {1, 6}, {7, 1}, {2, 3}, {6, 9}};

// The remainder lies in 0 to 16, so values run from -1 to 1 in eighths, which float holds exactly.
// With seed 1, i = 1 gives 48 % 17 = 14 and so 0.75.
std::vector<float> pattern(int h, int w, int seed)
{
    std::vector<float> v(size_t(h * w));
    for (int i = 0; i < h * w; ++i)
        v[size_t(i)] = float(((i * 37 + seed * 11) % 17) - 8) / 8.0f;
    return v;
}

// The full DFT value at (ky, kx) by direct summation.
std::complex<double> dft(const std::vector<float>& image, int h, int w, int ky, int kx)
{
    std::complex<double> sum = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The exponent is negative and the sum is never divided by h * w, so forward has to
            // follow the same convention to match.
            const double phase = -2.0 * M_PI * (double(ky * y) / h + double(kx * x) / w);
            sum += double(image[size_t(y * w + x)]) * std::polar(1.0, phase);
        }
    return sum;
}

} // namespace

TEST(RealFft2d, ForwardWritesThePackedLayout)
{
    for (const Size& s : kSizes) {
        const std::vector<float> image = pattern(s.h, s.w, 1);
        std::vector<float> spectrum = image;
        RealFft2d fft;
        ASSERT_TRUE(fft.init(s.h, s.w));
        ASSERT_TRUE(fft.forward(spectrum.data(), s.w));
        auto at = [&](int y, int x) { return double(spectrum[size_t(y * s.w + x)]); };
        const bool evenW = s.w % 2 == 0;
        const bool evenH = s.h % 2 == 0;
        const double tol = 1e-4;
        // Special columns.
        for (int c = 0; c < (evenW && s.w > 1 ? 2 : 1); ++c) {
            // Column 0 holds kx = 0 and, for an even width, column 1 holds kx = w / 2. In both, ky
            // and h - ky are conjugates, so one float column is enough: 5 rows hold the real value
            // of ky = 0, then the real and imaginary parts of ky = 1 and ky = 2.
            const int kx = c == 0 ? 0 : s.w / 2;
            EXPECT_NEAR(at(0, c), dft(image, s.h, s.w, 0, kx).real(), tol);
            int row = 1;
            if (evenH && s.h > 1) {
                // For an even height ky = h / 2 is its own mirror, so its value is real and takes
                // one row; the pairs then start at row 2.
                EXPECT_NEAR(at(1, c), dft(image, s.h, s.w, s.h / 2, kx).real(), tol);
                row = 2;
            }
            for (int ky = 1; row + 1 < s.h; ++ky, row += 2) {
                const std::complex<double> z = dft(image, s.h, s.w, ky, kx);
                EXPECT_NEAR(at(row, c), z.real(), tol) << s.h << "x" << s.w;
                EXPECT_NEAR(at(row + 1, c), z.imag(), tol) << s.h << "x" << s.w;
            }
        }
        // Ordinary columns.
        for (int y = 0; y < s.h; ++y)
            for (int x = evenW ? 2 : 1, kx = 1; x + 1 < s.w; x += 2, ++kx) {
                // Width 5 keeps kx = 1 in columns 1 and 2 and kx = 2 in columns 3 and 4; width 4
                // has only kx = 1, in columns 2 and 3.
                const std::complex<double> z = dft(image, s.h, s.w, y, kx);
                EXPECT_NEAR(at(y, x), z.real(), tol) << s.h << "x" << s.w;
                EXPECT_NEAR(at(y, x + 1), z.imag(), tol) << s.h << "x" << s.w;
            }
    }
}

TEST(RealFft2d, BackwardUndoesForwardWithItsScale)
{
    for (const Size& s : kSizes) {
        // A row stride wider than the image: the padding stays untouched.
        const int stride = s.w + 3;
        std::vector<float> data(size_t(s.h * stride), 99.0f);
        const std::vector<float> image = pattern(s.h, s.w, 2);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                data[size_t(y * stride + x)] = image[size_t(y * s.w + x)];
        RealFft2d fft;
        ASSERT_TRUE(fft.init(s.h, s.w));
        ASSERT_TRUE(fft.forward(data.data(), stride));
        // Backward has to include the factor 1 / (h * w), since its result is compared with the
        // image as it stands.
        ASSERT_TRUE(fft.backward(data.data(), stride));
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x)
                EXPECT_NEAR(data[size_t(y * stride + x)], image[size_t(y * s.w + x)], 1e-5f);
            for (int x = s.w; x < stride; ++x)
                EXPECT_EQ(data[size_t(y * stride + x)], 99.0f);
        }
    }
}

TEST(RealFft2d, SpectrumProductIsCyclicConvolution)
{
    for (const Size& s : kSizes) {
        const std::vector<float> image = pattern(s.h, s.w, 3);
        const std::vector<float> kernel = pattern(s.h, s.w, 4);
        std::vector<float> a = image;
        std::vector<float> b = kernel;
        RealFft2d fft;
        ASSERT_TRUE(fft.init(s.h, s.w));
        fft.forward(a.data(), s.w);
        fft.forward(b.data(), s.w);
        // The first spectrum is also the destination, so the product must work in place.
        RealFft2d::multiplyPacked(a.data(), b.data(), a.data(), s.h, s.w, s.w);
        fft.backward(a.data(), s.w);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                double direct = 0.0;
                // Adding the side before taking the remainder keeps the index from going negative:
                // y = 0, v = 3, h = 4 reads kernel row 1.
                for (int v = 0; v < s.h; ++v)
                    for (int u = 0; u < s.w; ++u)
                        direct += double(image[size_t(v * s.w + u)]) *
                                  kernel[size_t(((y - v + s.h) % s.h) * s.w + (x - u + s.w) % s.w)];
                EXPECT_NEAR(a[size_t(y * s.w + x)], direct, 1e-4) << s.h << "x" << s.w << " at " << x << "," << y;
            }
    }
}

TEST(RealFft2d, RefusesWithoutAPlan)
{
    RealFft2d fft;
    float data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(fft.forward(data, 2));
    EXPECT_FALSE(fft.init(0, 5));
    EXPECT_FALSE(fft.isValid());
    ASSERT_TRUE(fft.init(2, 2));
    EXPECT_FALSE(fft.forward(data, 1));  // stride below the width
    // Had the refused transform run, the sum of the four values, 10, would stand here.
    EXPECT_EQ(data[0], 1.0f);
    fft.reset();
    EXPECT_FALSE(fft.backward(data, 2));
}

TEST(RealFft2d, PlansMadeOnManyThreadsAgree)
{
    // The planner is shared process-wide; plans made at the same time must
    // come out whole and give one result.
    const int h = 12, w = 10;
    const std::vector<float> image = pattern(h, w, 5);
    std::vector<float> reference = image;
    {
        RealFft2d fft;
        ASSERT_TRUE(fft.init(h, w));
        fft.forward(reference.data(), w);
    }
    // Each thread writes only its own element, so no lock is needed. The elements start as the
    // untransformed image, so a thread whose init or forward never succeeds fails the comparison
    // with the reference.
    std::vector<std::vector<float>> results(8, image);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                RealFft2d fft;
                std::vector<float> data = image;
                if (fft.init(h, w) && fft.forward(data.data(), w))
                    results[t] = data;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<float>& result : results)
        EXPECT_EQ(result, reference);
}

TEST(RealFft2d, HalfSpectrumHoldsTheTransformAndItsProductConvolves)
{
    for (const Size& s : kSizes) {
        const std::vector<float> a = pattern(s.h, s.w, 3);
        const std::vector<float> b = pattern(s.h, s.w, 7);
        RealFft2d fft;
        ASSERT_TRUE(fft.init(s.h, s.w));
        RealFft2d::Spectrum sa;
        RealFft2d::Spectrum sb(s.h, s.w);
        ASSERT_TRUE(fft.forward(a.data(), s.w, sa));
        ASSERT_TRUE(fft.forward(b.data(), s.w, sb));
        // A real image needs only kx = 0 to w / 2, as the other columns are conjugates of these.
        // Width 4 gives 3 complex values per row, so ky = 1, kx = 2 sits at floats 10 and 11.
        const int cw = s.w / 2 + 1;
        ASSERT_EQ(sa.count(), size_t(s.h * cw));
        for (int ky = 0; ky < s.h; ++ky)
            for (int kx = 0; kx < cw; ++kx) {
                const std::complex<double> expected = dft(a, s.h, s.w, ky, kx);
                EXPECT_NEAR(sa.data()[2 * (ky * cw + kx)], expected.real(), 1e-4);
                EXPECT_NEAR(sa.data()[2 * (ky * cw + kx) + 1], expected.imag(), 1e-4);
            }
        RealFft2d::multiply(sa, sb, sa);
        std::vector<float> product(size_t(s.h * s.w), 0.0f);
        ASSERT_TRUE(fft.backward(sa, product.data(), s.w));
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                double sum = 0.0;
                for (int v = 0; v < s.h; ++v)
                    for (int u = 0; u < s.w; ++u)
                        sum += double(a[size_t(v * s.w + u)])
                               * b[size_t(((y - v + s.h) % s.h) * s.w + (x - u + s.w) % s.w)];
                EXPECT_NEAR(product[size_t(y * s.w + x)], sum, 1e-4);
            }
        RealFft2d::Spectrum other(s.h + 1, s.w);
        EXPECT_FALSE(fft.backward(other, product.data(), s.w));
    }
}

TEST(RealFft2d, EachSizeIsPlannedOnce)
{
    RealFft2d first;
    ASSERT_TRUE(first.init(37, 41));
    // Read after the first init, so the count already includes 37 by 41 and the four threads must
    // add nothing. The last check relies on 41 by 37 not having been counted earlier in the
    // process.
    const int planned = RealFft2d::plannedSizeCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            RealFft2d fft;
            fft.init(37, 41);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(RealFft2d::plannedSizeCount(), planned);
    RealFft2d other;
    ASSERT_TRUE(other.init(41, 37));
    EXPECT_EQ(RealFft2d::plannedSizeCount(), planned + 1);
}
