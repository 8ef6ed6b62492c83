#pragma once

#include <cstddef>
#include <new>

// Two-dimensional Fourier transform of real single-precision images, over
// FFTW, with the spectrum stored in the packed "PERM" layout that the
// spectrum products of the program expect: an H x W spectrum fits in the
// H x W floats of the image it came from.
//
// Packed layout (rows of W floats):
// - special columns: 0, and 1 when W is even (the DC and Nyquist columns of
//   the row transforms, real sequences). In each, row 0 is real, row 1 too
//   when H is even (column DC and Nyquist); the following rows hold complex
//   values as row pairs (real part in row y, imaginary part in row y + 1);
// - every other column pair (x, x + 1), from column 1 when W is odd or 2
//   when W is even, holds one complex value per row (real, imaginary).
//
// The backward transform includes the scale 1 / (W x H), so forward then
// backward gives back the image. Plans are made under one process-wide lock
// (FFTW's planner is not thread-safe) and kept for the life of the process,
// one pair per size, so objects of a size met before plan nothing; transforms
// of different objects may run at the same time, one object is used by one
// thread at a time.
//
// Besides the packed layout, a transform can hand its spectrum over as it
// comes: height x (width / 2 + 1) complex values (real, imaginary), rows
// one after the other, in a Spectrum of the object's size. Products of such
// spectra skip the repacking.
class RealFft2d
{
public:
    // Memory for one half spectrum, aligned as the transforms need it.
    class Spectrum
    {
    public:
        Spectrum() = default;
        Spectrum(int height, int width);
        ~Spectrum();
        Spectrum(const Spectrum&) = delete;
        Spectrum& operator=(const Spectrum&) = delete;

        // Drops the old values; uninitialised values of the new size.
        void resize(int height, int width);
        float* data() const { return m_data; }
        // Complex values held.
        std::size_t count() const { return m_count; }
        int height() const { return m_height; }
        int width() const { return m_width; }

    private:
        float* m_data = nullptr;
        std::size_t m_count = 0;
        int m_height = 0;
        int m_width = 0;
    };

    RealFft2d() = default;
    ~RealFft2d();
    RealFft2d(const RealFft2d&) = delete;
    RealFft2d& operator=(const RealFft2d&) = delete;

    // Plans for height x width; an earlier plan is released first. False,
    // and no plan, for a size below 1 or when FFTW cannot plan it.
    bool init(int height, int width);
    void reset();

    bool isValid() const { return m_forward != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // In place over height rows of width floats, rowStride floats apart
    // (at least width). False, data untouched, without a plan.
    bool forward(float* data, std::ptrdiff_t rowStride);
    bool backward(float* data, std::ptrdiff_t rowStride);

    // out = a x b element by element for two packed height x width spectra
    // (out may be a or b), three real multiplications per complex value.
    static void multiplyPacked(const float* a, const float* b, float* out, int height, int width,
                               std::ptrdiff_t rowStride);

    // The spectrum of height rows of width floats into out (resized to the
    // plan's size). False, out untouched, without a plan.
    bool forward(const float* data, std::ptrdiff_t rowStride, Spectrum& out);
    // The image of a spectrum of the plan's size, with the scale; the
    // spectrum's values are used up. False without a plan or for a spectrum
    // of another size.
    bool backward(Spectrum& spectrum, float* data, std::ptrdiff_t rowStride);
    // out = a x b, value by value; out may be a or b. Nothing for spectra of
    // different sizes.
    static void multiply(const Spectrum& a, const Spectrum& b, Spectrum& out);

    // Sizes planned so far (for tests and diagnostics).
    static int plannedSizeCount();

private:
    void copyIn(const float* data, std::ptrdiff_t rowStride);
    void copyOutScaled(float* data, std::ptrdiff_t rowStride) const;

    int m_width = 0;
    int m_height = 0;
    float* m_real = nullptr;     // height x width
    float* m_complex = nullptr;  // height x (width / 2 + 1) pairs
    void* m_forward = nullptr;   // shared, owned by the plan store
    void* m_backward = nullptr;
    bool m_ownsPlans = false;    // past the store's size limit
};
