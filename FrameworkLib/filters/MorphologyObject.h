#pragma once

#include "BinaryDilationFilter.h"
#include "BinaryErosionFilter.h"
#include "GrayscaleDilationFilter.h"
#include "GrayscaleErosionFilter.h"

// Mask algebra: per-sample set operations and comparisons of two images,
// inversion, and repeated erosion and dilation, opening and closing through
// four member filters (binary: a flat 3 x 3 element; grey-scale: Gaussian
// weights of radius 1.5). The set operations use the binary levels of the
// operands' sample type and write its set value or 0; comparisons write the
// set value where they hold. The per-sample operations may write in place;
// the morphological ones need an output apart from the input and write its
// channel 0. Every form without an area works on the output's whole area.
class MorphologyObject : public MorphologyFilter
{
public:
    MorphologyObject();

    bool Union(BFImageBuffer const& first, BFImageBuffer const& second, BFImageBuffer& output, IntRect const& area);
    bool Intersection(BFImageBuffer const& first, BFImageBuffer const& second, BFImageBuffer& output,
                      IntRect const& area);
    // Exactly one operand set.
    bool ExclusiveOR(BFImageBuffer const& first, BFImageBuffer const& second, BFImageBuffer& output,
                     IntRect const& area);
    bool GreaterThan(BFImageBuffer const& first, BFImageBuffer const& second, BFImageBuffer& output,
                     IntRect const& area);
    bool GreaterThanEqual(BFImageBuffer const& first, BFImageBuffer const& second, BFImageBuffer& output,
                          IntRect const& area);
    bool LessThan(BFImageBuffer const& first, BFImageBuffer const& second, BFImageBuffer& output, IntRect const& area);
    bool LessThanEqual(BFImageBuffer const& first, BFImageBuffer const& second, BFImageBuffer& output,
                       IntRect const& area);
    // The output's maxValue minus the input; integer samples are held to
    // 0..maxValue first, so no value wraps.
    bool Invert(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area);
    // count passes (at least 1), each reading the previous one's result.
    bool Dilate(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area, int count, bool grayscale);
    bool Erode(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area, int count, bool grayscale);
    // count iterations of erosion then dilation (Open) or the reverse (Close).
    bool Open(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area, int count, bool grayscale);
    bool Close(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area, int count, bool grayscale);

    bool Union(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out)
    {
        return Union(a, b, out, out.area);
    }
    bool Intersection(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out)
    {
        return Intersection(a, b, out, out.area);
    }
    bool ExclusiveOR(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out)
    {
        return ExclusiveOR(a, b, out, out.area);
    }
    bool GreaterThan(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out)
    {
        return GreaterThan(a, b, out, out.area);
    }
    bool GreaterThanEqual(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out)
    {
        return GreaterThanEqual(a, b, out, out.area);
    }
    bool LessThan(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out)
    {
        return LessThan(a, b, out, out.area);
    }
    bool LessThanEqual(BFImageBuffer const& a, BFImageBuffer const& b, BFImageBuffer& out)
    {
        return LessThanEqual(a, b, out, out.area);
    }
    bool Invert(BFImageBuffer const& in, BFImageBuffer& out) { return Invert(in, out, out.area); }
    bool Dilate(BFImageBuffer const& in, BFImageBuffer& out, int count, bool grey)
    {
        return Dilate(in, out, out.area, count, grey);
    }
    bool Erode(BFImageBuffer const& in, BFImageBuffer& out, int count, bool grey)
    {
        return Erode(in, out, out.area, count, grey);
    }
    bool Open(BFImageBuffer const& in, BFImageBuffer& out, int count, bool grey)
    {
        return Open(in, out, out.area, count, grey);
    }
    bool Close(BFImageBuffer const& in, BFImageBuffer& out, int count, bool grey)
    {
        return Close(in, out, out.area, count, grey);
    }

    BinaryDilationFilter binaryDilationFilter;
    GrayscaleDilationFilter grayscaleDilationFilter;
    BinaryErosionFilter binaryErosionFilter;
    GrayscaleErosionFilter grayscaleErosionFilter;

private:
    enum class Rule
    {
        Union,
        Intersection,
        ExclusiveOR,
        GreaterThan,
        GreaterThanEqual,
        LessThan,
        LessThanEqual
    };
    bool combine(BFImageBuffer const& first, BFImageBuffer const& second, BFImageBuffer& output, IntRect const& area,
                 Rule rule);
    template <typename T>
    void combineSamples(BFImageBuffer const& second, Rule rule);
    template <typename T>
    void invertSamples();
    // The passes in order, each from the previous one's result; between
    // passes the image outside the area is the input's.
    bool runSequence(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area,
                     std::vector<MorphologyFilter*> const& passes);
    bool bindOperands(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area);
};
