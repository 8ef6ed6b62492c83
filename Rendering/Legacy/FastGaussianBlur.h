#pragma once

#include "IntRect.h"
#include "SingleChannelImage.h"

#include <memory>
#include <vector>

class AbortTester;
class ProgressUpdateSink;

// Gaussian blur of one-channel planes whose cost hardly grows with sigma:
// the plane is prefiltered and decimated by a power-of-two factor f per
// direction, the small float plane is blurred with the residual Gaussian, and
// the result is interpolated back with Gaussian interpolation kernels.
//
// setup() makes the plan; apply() blurs a plane in place over the plan's
// rectangle, reading samples around it. With both factors 1 the whole plane
// is blurred. 8- and 16-bit planes (full scales 255 and 32768) are written
// rounded half up; float planes without rounding.
//
// One instance serves one plane at a time on one thread.
class FastGaussianBlur
{
public:
    // The plan of one direction.
    struct Direction
    {
        float sigma = 0.0f;
        int factor = 0;
        float prefilterSigma = 0.0f;
        float residualSigma = 0.0f;
        float interpolationSigma = 0.0f;
        std::vector<float> prefilter;  // 2a + 1 normalised weights for offsets -a .. a
        std::vector<float> residual;   // same form
        // Row p (0 .. factor - 1) holds tableWidth weights for the taps
        // k = 1 - c .. c (tableWidth = 2c); a single weight 1 when factor is 1.
        int tableWidth = 0;
        std::vector<float> table;

        int PrefilterHalf() const { return int(prefilter.size()) / 2; }
        int ResidualHalf() const { return int(residual.size()) / 2; }
        // c: the taps of a phase run from 1 - c to c.
        int TableHalf() const { return tableWidth / 2; }
        float const* TableRow(int phase) const { return table.data() + size_t(phase) * size_t(tableWidth); }
    };

    // Stores the rectangle and the channel count (1: samples beyond a plane's
    // edge repeat the edge sample; otherwise they are 0) and builds the plan
    // of both directions. Throws std::invalid_argument for a sigma that is
    // not finite or above 100000.
    void setup(IntRect const& area, int channelCount, float sigmaX, float sigmaY);

    // The reach of a blur of this sigma in full-resolution pixels: output
    // samples farther than this from a sample do not depend on it. The
    // margin a caller adds around an area it wants blurred.
    static int tapCount(float sigma);
    // The radius of one Gaussian step of this sigma: ceil(3.5 sigma) + 1 for
    // an interpolation kernel, ceil(3 sigma) otherwise; 0 below 0.01.
    static int kernelRadius(bool interpolation, float sigma);
    // The plan of one direction for a sigma (what setup makes).
    static Direction makeDirection(float sigma);

    void apply(SingleChannelImage<unsigned char>& plane, AbortTester& abort, ProgressUpdateSink& progress, double from,
               double to);
    void apply(SingleChannelImage<unsigned short>& plane, AbortTester& abort, ProgressUpdateSink& progress,
               double from, double to);
    void apply(SingleChannelImage<float>& plane, AbortTester& abort, ProgressUpdateSink& progress, double from,
               double to);

    // Pass 1: the prefiltered, decimated float plane.
    std::shared_ptr<SingleChannelImage<float>> reduce(SingleChannelImage<unsigned char> const& plane,
                                                      AbortTester& abort, ProgressUpdateSink& progress);
    std::shared_ptr<SingleChannelImage<float>> reduce(SingleChannelImage<unsigned short> const& plane,
                                                      AbortTester& abort, ProgressUpdateSink& progress);
    std::shared_ptr<SingleChannelImage<float>> reduce(SingleChannelImage<float> const& plane, AbortTester& abort,
                                                      ProgressUpdateSink& progress);
    // Pass 2: the residual Gaussian, rows then columns, in place.
    void blurReduced(SingleChannelImage<float>& intermediate, AbortTester& abort, ProgressUpdateSink& progress);
    // Pass 3: interpolation back into the plane over the rectangle.
    void expand(SingleChannelImage<float> const& intermediate, SingleChannelImage<unsigned char>& plane,
                AbortTester& abort, ProgressUpdateSink& progress);
    void expand(SingleChannelImage<float> const& intermediate, SingleChannelImage<unsigned short>& plane,
                AbortTester& abort, ProgressUpdateSink& progress);
    void expand(SingleChannelImage<float> const& intermediate, SingleChannelImage<float>& plane, AbortTester& abort,
                ProgressUpdateSink& progress);

    // Horizontal interpolation of source into plane over area with the
    // table of direction.
    static void expandRows(SingleChannelImage<float> const& source, SingleChannelImage<unsigned char>& plane,
                           IntRect const& area, Direction const& direction, int channelCount,
                           ProgressUpdateSink& progress);
    static void expandRows(SingleChannelImage<float> const& source, SingleChannelImage<unsigned short>& plane,
                           IntRect const& area, Direction const& direction, int channelCount,
                           ProgressUpdateSink& progress);
    static void expandRows(SingleChannelImage<float> const& source, SingleChannelImage<float>& plane,
                           IntRect const& area, Direction const& direction, int channelCount,
                           ProgressUpdateSink& progress);

    // Vertical decimation of the rows [top, bottom) of a float plane.
    std::shared_ptr<SingleChannelImage<float>> decimateColumns(SingleChannelImage<float> const& source, int top,
                                                               int bottom, ProgressUpdateSink& progress) const;
    // Vertical interpolation of a reduced plane into target over area.
    void expandColumns(SingleChannelImage<float> const& source, SingleChannelImage<float>& target,
                       IntRect const& area, ProgressUpdateSink& progress) const;

    // Drops the plan's kernels and tables; setup must run again before the
    // next apply.
    void releaseBuffers();

    Direction horizontal;
    Direction vertical;
    int channelCount = 1;
    IntRect area;

private:
    template <typename T>
    void applyPlane(SingleChannelImage<T>& plane, AbortTester& abort, ProgressUpdateSink& progress, double from,
                    double to);
    template <typename T>
    std::shared_ptr<SingleChannelImage<float>> reducePlane(SingleChannelImage<T> const& plane, AbortTester& abort,
                                                           ProgressUpdateSink& progress);
    template <typename T>
    void expandPlane(SingleChannelImage<float> const& intermediate, SingleChannelImage<T>& plane,
                     AbortTester& abort, ProgressUpdateSink& progress);
    template <typename T>
    std::shared_ptr<SingleChannelImage<float>> decimateColumnsOf(SingleChannelImage<T> const& source, int top,
                                                                 int bottom, ProgressUpdateSink& progress) const;
    // Vertical interpolation walked row by row (progress per row).
    template <typename T>
    void expandColumnsByRows(SingleChannelImage<float> const& source, SingleChannelImage<T>& target,
                             IntRect const& rect, ProgressUpdateSink& progress) const;
    template <typename T>
    void expandColumnsInto(SingleChannelImage<float> const& source, SingleChannelImage<T>& target,
                           IntRect const& area, ProgressUpdateSink& progress) const;
    template <typename T>
    static void expandRowsInto(SingleChannelImage<float> const& source, SingleChannelImage<T>& plane,
                               IntRect const& area, Direction const& direction, int channelCount,
                               ProgressUpdateSink& progress);
    void checkPlanned() const;
};
