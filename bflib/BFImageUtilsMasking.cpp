/*
 * Blends, scales and composites samples row by row, with the sample type picking the arithmetic
 * through overloads of Blend, AlphaProduct and CompositePixel. An entry point intersects the
 * rectangle with the images' areas, returns if nothing is left, and then steps typed pointers
 * along each row. The Safe functions look the mask up by coordinates and so carry on beyond its
 * area, while Mask clips to it and steps a mask pointer. Compositing works out its sample offsets
 * once per call, and its 8-bit weights come from a shared table built on first use.
 */
#include "BFImageUtilsMasking.h"

#include <algorithm>
#include <cstdint>

namespace BFImageUtils
{

namespace {

// The area is half-open: with left 0 and right 10, x = 9 reads a sample and x = 10 yields
// outsideValue. The test has to come before SampleAt, because callers clip to the other images and
// not to the mask.
template <typename T>
T MaskSampleOrOutside(SingleChannelImage<T> const& mask, int x, int y)
{
    IntRect const& a = mask.area;
    if (x < a.left || x >= a.right || y < a.top || y >= a.bottom)
        return mask.outsideValue;
    return *mask.SampleAt(x, y);
}

// ---- Blend rules: d <- s + m * (d - s) / F

inline unsigned char Blend(unsigned char s, unsigned char d, unsigned char m)
{
    // Mask 255 gives back d and mask 0 gives s. The signed quotient truncates toward zero, so
    // results lean towards s: s 100, d 200, m 128 gives 100 + 50, and s 200, d 100 gives 200 - 50.
    // The result never passes s or d, so the cast needs no clamp.
    int const q = int(m) * (int(d) - int(s)) / 255;
    return static_cast<unsigned char>(int(s) + q);
}

inline unsigned short Blend(unsigned short s, unsigned short d, unsigned short m)
{
    // A mask sample can exceed full scale here, which pushes the result past d. With s 0, d 65535
    // and m 65535 the quotient is 131068, which would wrap in the cast without the clamp.
    int64_t const q = int64_t(m) * (int64_t(d) - int64_t(s)) / 32768;
    return static_cast<unsigned short>(std::clamp<int64_t>(int64_t(s) + q, 0, 65535));
}

inline float Blend(float s, float d, float m) { return (d - s) * m + s; }

// ---- Alpha products: a * m / F, rounded down

inline unsigned char AlphaProduct(unsigned char a, unsigned char m)
{
    return static_cast<unsigned char>(uint32_t(a) * uint32_t(m) / 255u);
}

inline unsigned short AlphaProduct(unsigned short a, unsigned short m)
{
    // Shifting by 15 divides by 32768. Two samples of 65535 give 131068, hence the cap before the
    // cast.
    uint64_t const p = (uint64_t(a) * uint64_t(m)) >> 15;
    return static_cast<unsigned short>(std::min<uint64_t>(p, 65535));
}

inline float AlphaProduct(float a, float m) { return a * m; }

// Every image of a call clipped together.
IntRect Clip(IntRect const& rect, BFImageBuffer const& a, BFImageBuffer const& b)
{
    return rect.Intersection(a.area).Intersection(b.area);
}

// ---- Pixel composite

// Where the samples of one pixel lie, worked out once per call.
struct SampleLayout {
    // Offsets count samples, not bytes, from the pixel's first sample, since they index pointers
    // of the sample type.
    int64_t colour;  // first colour sample
    int64_t alpha;   // alpha sample, -1 without alpha
    int64_t step;    // channel step

    SampleLayout(PixelOrganization const& org, int64_t channelStep)
        : colour(org.ColorStart() * channelStep),
          alpha(org.hasAlpha ? org.AlphaIndex() * channelStep : -1),
          step(channelStep)
    {
    }
};

struct CompositeLayout {
    SampleLayout out, top, bottom;
    int count;  // colour samples written: the result's, within what the others have

    CompositeLayout(PixelOrganization const& outOrg, int64_t outStep, PixelOrganization const& topOrg,
                    int64_t topStep, PixelOrganization const& bottomOrg, int64_t bottomStep)
        : out(outOrg, outStep),
          top(topOrg, topStep),
          bottom(bottomOrg, bottomStep),
          count(std::min({outOrg.colorChannels, topOrg.colorChannels, bottomOrg.colorChannels}))
    {
    }
};

// Bottom weight w = floor((255 - a) * b / 255) and resulting alpha a + w,
// indexed by [top alpha][bottom alpha].
struct CompositeTable {
    unsigned char weight[256][256];
    unsigned char alpha[256][256];

    CompositeTable()
    {
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                // At most 255 - a, so a + w fits a byte without clamping. Top alpha 128 over
                // bottom alpha 128 gives w = 127 * 128 / 255 = 63 and a resulting alpha of 191.
                int const w = (255 - a) * b / 255;
                weight[a][b] = static_cast<unsigned char>(w);
                alpha[a][b] = static_cast<unsigned char>(a + w);
            }
        }
    }
};

CompositeTable const& Table()
{
    // Built once, thread-safely, before the first 8-bit composite reads it.
    static CompositeTable const table;
    return table;
}

// Count and Step fixed at compile time for the common packed RGB(A) layouts;
// 0 means taken from the layout.
template <int Count, int Step>
inline void CompositePixel8(CompositeLayout const& l, CompositeTable const& table, unsigned char* out,
                            unsigned char const* top, unsigned char const* bottom)
{
    // A fixed form is a promise by the caller: the layout must have that count, and that step in
    // all three images, as CompositeRow tests before it picks <3, 1>.
    int const count = Count ? Count : l.count;
    int64_t const outStep = Step ? Step : l.out.step;
    int64_t const topStep = Step ? Step : l.top.step;
    int64_t const bottomStep = Step ? Step : l.bottom.step;
    unsigned char* oc = out + l.out.colour;
    unsigned char const* tc = top + l.top.colour;
    unsigned char const* bc = bottom + l.bottom.colour;
    // A top without alpha is opaque.
    unsigned const a = l.top.alpha >= 0 ? top[l.top.alpha] : 255u;

    if (l.bottom.alpha < 0) {
        for (int i = 0; i < count; ++i) {
            int const bs = bc[i * bottomStep];
            // The alpha is cast back to int because a negative difference times an unsigned value
            // would wrap. Bottom 200, top 100 and a 128 give 200 - 50 = 150.
            oc[i * outStep] = static_cast<unsigned char>(bs + (int(tc[i * topStep]) - bs) * int(a) / 255);
        }
        return;
    }

    unsigned const b = bottom[l.bottom.alpha];
    unsigned outAlpha;
    // The two end cases are plain copies, and the first also guards the division below: with both
    // alphas 0 the resulting alpha is 0 and nothing is divided. From a = 1 upwards outAlpha is at
    // least a, so it cannot be 0.
    if (a == 0) {
        outAlpha = b;
        if (b != 0)
            for (int i = 0; i < count; ++i)
                oc[i * outStep] = bc[i * bottomStep];
    } else if (a == 255) {
        outAlpha = 255;
        for (int i = 0; i < count; ++i)
            oc[i * outStep] = tc[i * topStep];
    } else {
        // The weights a and w add up to outAlpha, so the colour is a weighted mean and fits a
        // byte. With a 128 over b 255, w is 127 and outAlpha 255; top 200 and bottom 100 give
        // (25600 + 12700) / 255 = 150.
        unsigned const w = table.weight[a][b];
        outAlpha = table.alpha[a][b];
        for (int i = 0; i < count; ++i)
            oc[i * outStep] = static_cast<unsigned char>((tc[i * topStep] * a + bc[i * bottomStep] * w) / outAlpha);
    }
    if (l.out.alpha >= 0)
        out[l.out.alpha] = static_cast<unsigned char>(outAlpha);
}

inline void CompositePixel(CompositeLayout const& l, CompositeTable const& table, unsigned char* out,
                           unsigned char const* top, unsigned char const* bottom)
{
    CompositePixel8<0, 0>(l, table, out, top, bottom);
}

// The table goes unread because its entries are for bytes; the weight is computed for each pixel
// instead. Keeping the parameter lets the templates call both sample types alike.
inline void CompositePixel(CompositeLayout const& l, CompositeTable const&, unsigned short* out,
                           unsigned short const* top, unsigned short const* bottom)
{
    constexpr int64_t F = 32768;
    unsigned short* oc = out + l.out.colour;
    unsigned short const* tc = top + l.top.colour;
    unsigned short const* bc = bottom + l.bottom.colour;
    // Alphas above full scale count as opaque, so weights never turn negative.
    int64_t const a = l.top.alpha >= 0 ? std::min<int64_t>(top[l.top.alpha], F) : F;

    if (l.bottom.alpha < 0) {
        for (int i = 0; i < l.count; ++i) {
            int64_t const bs = bc[i * l.bottom.step];
            int64_t const v = bs + (int64_t(tc[i * l.top.step]) - bs) * a / F;
            oc[i * l.out.step] = static_cast<unsigned short>(std::clamp<int64_t>(v, 0, 65535));
        }
        return;
    }

    int64_t const b = std::min<int64_t>(bottom[l.bottom.alpha], F);
    // The ends a = 0 and a = F need no branch: w becomes b or 0, and the division returns bottom
    // or top exactly. In between, a and b both 16384 give w = 8192 and outAlpha 24576, so top
    // 32768 over bottom 0 yields 21845.
    int64_t const w = (F - a) * b / F;
    int64_t const outAlpha = a + w;
    if (outAlpha != 0) {
        for (int i = 0; i < l.count; ++i) {
            uint64_t const sum =
                uint64_t(tc[i * l.top.step]) * uint64_t(a) + uint64_t(bc[i * l.bottom.step]) * uint64_t(w);
            oc[i * l.out.step] = static_cast<unsigned short>(sum / uint64_t(outAlpha));
        }
    }
    if (l.out.alpha >= 0)
        out[l.out.alpha] = static_cast<unsigned short>(outAlpha);
}

template <typename T>
void CompositeRow(CompositeLayout const& l, CompositeTable const& table, T* d, T const* a, T const* b, int64_t width,
                  int64_t outPixel, int64_t topPixel, int64_t bottomPixel)
{
    for (int64_t x = 0; x < width; ++x, a += topPixel, b += bottomPixel, d += outPixel)
        CompositePixel(l, table, d, a, b);
}

void CompositeRow(CompositeLayout const& l, CompositeTable const& table, unsigned char* d, unsigned char const* a,
                  unsigned char const* b, int64_t width, int64_t outPixel, int64_t topPixel, int64_t bottomPixel)
{
    // The distance between pixels is still a parameter, so three-colour pixels with and without
    // alpha both take the fixed loop. Its results equal those of the general loop.
    bool const unitSteps = l.out.step == 1 && l.top.step == 1 && l.bottom.step == 1;
    if (unitSteps && l.count == 3) {
        for (int64_t x = 0; x < width; ++x, a += topPixel, b += bottomPixel, d += outPixel)
            CompositePixel8<3, 1>(l, table, d, a, b);
        return;
    }
    for (int64_t x = 0; x < width; ++x, a += topPixel, b += bottomPixel, d += outPixel)
        CompositePixel8<0, 0>(l, table, d, a, b);
}

template <typename T>
void CompositePixelValues(Pixel<T>& result, Pixel<T> const& top, Pixel<T> const& bottom)
{
    CompositeLayout const layout(result.organization, 1, top.organization, 1, bottom.organization, 1);
    CompositePixel(layout, Table(), result.values, top.values, bottom.values);
}

template <typename T>
void MaskSafeRows(IntRect const& rect,
                  Image<T> const& source,
                  SingleChannelImage<T> const& mask,
                  Image<T>& destination,
                  ProgressUpdateSink* sink,
                  double progressStart,
                  double progressEnd)
{
    IntRect const r = Clip(rect, source, destination);
    // Channels pair up by position from 0, and an alpha among them is blended like a colour.
    // Surplus channels of the larger image are left out.
    int const channels = std::min(source.organization.totalChannels, destination.organization.totalChannels);
    if (r.IsEmpty())
        return;
    // Comes after the empty return, so the division by total is never by zero; an empty rectangle
    // reports no progress.
    double const total = double(r.Area());
    double done = 0.0;
    for (int y = r.top; y < r.bottom; ++y) {
        T const* s = TypedSample<T>(source, r.left, y, 0);
        T* d = TypedSample<T>(destination, r.left, y, 0);
        for (int x = r.left; x < r.right; ++x, s += source.pixelStep, d += destination.pixelStep) {
            T const m = MaskSampleOrOutside(mask, x, y);
            for (int c = 0; c < channels; ++c) {
                T& dc = d[c * destination.channelStep];
                dc = Blend(s[c * source.channelStep], dc, m);
            }
        }
        done += r.Width();
        if (sink)
            sink->UpdateProgress(progressStart + (progressEnd - progressStart) * (done / total));
    }
}

} // namespace

// ---- Mask

void Mask(IntRect const& rect, BFImageBuffer const& source, BFImageBuffer const& mask, BFImageBuffer& destination)
{
    int const size = source.bytesPerSample;
    // A typed view would step through the other buffers at the wrong sample width, so a mismatch
    // ends the call with the destination unchanged and no error.
    if (mask.bytesPerSample != size || destination.bytesPerSample != size)
        return;
    switch (size) {
    case 1: {
        // The typed Mask takes its destination by non-const reference, which cannot bind a
        // temporary, so this view needs a name.
        Image<unsigned char> d(destination);
        Mask(rect, Image<unsigned char>(source), SingleChannelImage<unsigned char>(mask), d);
        break;
    }
    case 2: {
        Image<unsigned short> d(destination);
        Mask(rect, Image<unsigned short>(source), SingleChannelImage<unsigned short>(mask), d);
        break;
    }
    case 4: {
        Image<float> d(destination);
        Mask(rect, Image<float>(source), SingleChannelImage<float>(mask), d);
        break;
    }
    default:
        break;
    }
}

template <typename T>
void Mask(IntRect const& rect, Image<T> const& source, SingleChannelImage<T> const& mask, Image<T>& destination)
{
    // Clipping to the mask is what allows the bare mask pointer below. Pixels outside the mask
    // keep their destination value, whereas MaskSafe blends them with outsideValue.
    IntRect const r = Clip(rect.Intersection(mask.area), source, destination);
    int const channels = std::min(source.organization.totalChannels, destination.organization.totalChannels);
    if (r.IsEmpty())
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        T const* s = TypedSample<T>(source, r.left, y, 0);
        T* d = TypedSample<T>(destination, r.left, y, 0);
        T const* m = mask.SampleAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, s += source.pixelStep, d += destination.pixelStep, m += mask.pixelStep) {
            for (int c = 0; c < channels; ++c) {
                // The sample is both the blend's d and its target, so a second run goes further
                // towards s: with s 0 and m 128, 200 becomes 100 and then 50.
                T& dc = d[c * destination.channelStep];
                dc = Blend(s[c * source.channelStep], dc, *m);
            }
        }
    }
}

void MaskSafe(IntRect const& rect,
              Image<unsigned char> const& source,
              SingleChannelImage<unsigned char> const& mask,
              Image<unsigned char>& destination)
{
    MaskSafeRows(rect, source, mask, destination, nullptr, 0.0, 1.0);
}

void MaskSafe(IntRect const& rect,
              Image<unsigned char> const& source,
              SingleChannelImage<unsigned char> const& mask,
              Image<unsigned char>& destination,
              ProgressUpdateSink* sink,
              double progressStart,
              double progressEnd)
{
    MaskSafeRows(rect, source, mask, destination, sink, progressStart, progressEnd);
}

// ---- Alpha

template <typename T>
void MaskOpacitySafe(IntRect const& rect, Image<T> const& source, SingleChannelImage<T> const& mask, Image<T>& destination)
{
    // The alpha is read from one image and written to the other, so both need one; AlphaIndex is
    // not used for an image without alpha.
    if (!source.organization.hasAlpha || !destination.organization.hasAlpha)
        return;
    IntRect const r = Clip(rect, source, destination);
    if (r.IsEmpty())
        return;
    int const sourceAlpha = source.organization.AlphaIndex();
    int const destinationAlpha = destination.organization.AlphaIndex();
    for (int y = r.top; y < r.bottom; ++y) {
        T const* s = TypedSample<T>(source, r.left, y, sourceAlpha);
        T* d = TypedSample<T>(destination, r.left, y, destinationAlpha);
        // The old destination alpha plays no part in the product; MaskWithAutoselect multiplies
        // into it instead.
        for (int x = r.left; x < r.right; ++x, s += source.pixelStep, d += destination.pixelStep)
            *d = AlphaProduct(*s, MaskSampleOrOutside(mask, x, y));
    }
}

template <typename T>
void MaskWithAutoselect(IntRect const& rect, Image<T> const& selection, Image<T>& destination)
{
    if (!selection.organization.hasAlpha || !destination.organization.hasAlpha)
        return;
    IntRect const r = Clip(rect, selection, destination);
    if (r.IsEmpty())
        return;
    int const selectionAlpha = selection.organization.AlphaIndex();
    int const destinationAlpha = destination.organization.AlphaIndex();
    for (int y = r.top; y < r.bottom; ++y) {
        T const* s = TypedSample<T>(selection, r.left, y, selectionAlpha);
        T* d = TypedSample<T>(destination, r.left, y, destinationAlpha);
        // Repeated calls accumulate: a destination alpha of 200 under a selection alpha of 128
        // goes to 100, then to 50.
        for (int x = r.left; x < r.right; ++x, s += selection.pixelStep, d += destination.pixelStep)
            *d = AlphaProduct(*s, *d);
    }
}

// ---- Compositing

template <typename T>
void CompositeFramebuffer(IntRect const& rect, Image<T> const& top, Image<T> const& bottom, Image<T>& destination)
{
    IntRect const r = Clip(rect, top, bottom).Intersection(destination.area);
    if (r.IsEmpty())
        return;
    CompositeLayout const layout(destination.organization, destination.channelStep, top.organization, top.channelStep,
                                 bottom.organization, bottom.channelStep);
    // Fetched once before the rows and passed down, so the static's initialisation check is not
    // repeated for each pixel.
    CompositeTable const& table = Table();
    for (int y = r.top; y < r.bottom; ++y) {
        T const* a = TypedSample<T>(top, r.left, y, 0);
        T const* b = TypedSample<T>(bottom, r.left, y, 0);
        T* d = TypedSample<T>(destination, r.left, y, 0);
        // The destination may be the top or bottom image itself: a pixel's alphas are read first,
        // each colour sample is read before its place is written, and the alpha goes out last.
        CompositeRow(layout, table, d, a, b, r.Width(), destination.pixelStep, top.pixelStep, bottom.pixelStep);
    }
}

void CompositeFramebuffer(Pixel<unsigned char>& result, Pixel<unsigned char> const& top, Pixel<unsigned char> const& bottom)
{
    CompositePixelValues(result, top, bottom);
}

void CompositeFramebuffer(Pixel<unsigned short>& result, Pixel<unsigned short> const& top, Pixel<unsigned short> const& bottom)
{
    CompositePixelValues(result, top, bottom);
}

// ---- Instances

template void Mask<unsigned char>(IntRect const&, Image<unsigned char> const&, SingleChannelImage<unsigned char> const&,
                                  Image<unsigned char>&);
template void Mask<unsigned short>(IntRect const&, Image<unsigned short> const&,
                                   SingleChannelImage<unsigned short> const&, Image<unsigned short>&);
template void Mask<float>(IntRect const&, Image<float> const&, SingleChannelImage<float> const&, Image<float>&);

template void MaskOpacitySafe<unsigned char>(IntRect const&, Image<unsigned char> const&,
                                             SingleChannelImage<unsigned char> const&, Image<unsigned char>&);
template void MaskOpacitySafe<unsigned short>(IntRect const&, Image<unsigned short> const&,
                                              SingleChannelImage<unsigned short> const&, Image<unsigned short>&);

template void MaskWithAutoselect<unsigned char>(IntRect const&, Image<unsigned char> const&, Image<unsigned char>&);
template void MaskWithAutoselect<unsigned short>(IntRect const&, Image<unsigned short> const&, Image<unsigned short>&);
template void MaskWithAutoselect<float>(IntRect const&, Image<float> const&, Image<float>&);

// CompositePixel has no float overload, so a float instance would not compile.
template void CompositeFramebuffer<unsigned char>(IntRect const&, Image<unsigned char> const&,
                                                  Image<unsigned char> const&, Image<unsigned char>&);
template void CompositeFramebuffer<unsigned short>(IntRect const&, Image<unsigned short> const&,
                                                   Image<unsigned short> const&, Image<unsigned short>&);

} // namespace BFImageUtils
