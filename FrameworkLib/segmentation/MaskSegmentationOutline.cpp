// A mask's outline as polygon points, and a classmap from a soft mask.
#include "MaskSegmentation.h"

#include "BinaryDilationFilter.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace
{

// Traces the outer outline of a mask into a list of points and, separately, sorts a soft mask into
// background, subject and unclassified labels. For the outline, a padded copy is thresholded,
// dilated and reduced to its edge pixels; a fill from the image border then tells outer edges from
// those around holes, which are erased. A walk from the first remaining pixel records points at
// spaced steps, bends and image borders. These stages share outlineImage, whose pixel values
// change meaning on the way, so they must run in order.
constexpr int kMinimumPixels = 25000;

inline uint16_t* at(BFImageBuffer const& image, int x, int y)
{
    return TypedSample<uint16_t>(image, x, y, 0);
}

}  // namespace

// Values below the low limit become background, values above the high limit subject, and the
// limits themselves stay unclassified. With maxValue 1000, low 0.25 and high 0.75, 249 is
// background, 250 to 750 unclassified and 751 subject. Only the area common to both images is
// written.
bool MaskSegmentation::classmap_from_mask(BFImageBufferPtr mask, BFImageBufferPtr labels, float low, float high)
{
    if (!mask || !labels || mask->bytesPerSample != 2 || labels->bytesPerSample != 2)
        return false;
    float const full = float(mask->maxValue);
    uint16_t const lowLimit = uint16_t(int(low * full));
    uint16_t const highLimit = uint16_t(int(high * full));
    IntRect const a = labels->area.Intersection(mask->area);
    uint16_t const b = backgroundValue, s = subjectValue, u = unclassifiedValue;
    BFImageBuffer const& m = *mask;
    BFImageBuffer const& out = *labels;
    int const threads = std::min(2, threadsForArea(a, requestedThreads(), kMinimumPixels));
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            uint16_t const v = *at(m, x, y);
            *at(out, x, y) = v < lowLimit ? b : v > highLimit ? s : u;
        }
    return true;
}

// Runs the whole outline path on the processor. A null mask is still stored in inImg, so that
// Mask_to_Outline reports it with its own error code.
bool MaskSegmentation::Mask_to_Points(BFImageBufferPtr mask)
{
    errorCode = 0;
    releaseDeviceImages();
    inImg = mask;
    if (mask)
    {
        inArea = mask->area;
        processingArea = mask->area;
    }
    return Mask_to_Outline() && Outline_to_Points();
}

// Leaves outlineImage with the outer edge of the dilated mask. The work is done on a duplicate, so
// the caller's mask is not altered by the thresholding.
bool MaskSegmentation::Mask_to_Outline()
{
    if (!inImg)
    {
        errorCode = 1;
        return false;
    }
    if (inImg->bytesPerSample != 2 || inImg->organization.totalChannels != 1)
    {
        errorCode = 35;
        return false;
    }
    // The margin of two pixels gives a mask that touches the image border room to dilate and still
    // leaves an empty frame around it, from which the outside can be filled.
    IntRect area = inImg->area.Expanded(2);
    BFImageBufferPtr mask = duplicate(inImg, false, area, 0.0f);
    if (!mask)
        return false;
    if (keepLargestRegion && !keep_largest_region(mask, nullptr))
        return false;
    outlineImage = newPlane(mask->organization, area, workBytesPerChannel);
    if (!outlineImage)
    {
        errorCode = 9;
        return false;
    }
    uint16_t const full = maximumMaskValue;
    int const threads = std::min(3, threadsForArea(area, requestedThreads(), kMinimumPixels));
    // A tenth of the mask's maximum, rounded down: for 65535 the limit is 6553, and only values
    // above it count as set.
    uint16_t const threshold = uint16_t(int(float(mask->maxValue) * 0.1f));
    BFImageBuffer const& m = *mask;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            uint16_t* const v = at(m, x, y);
            *v = *v > threshold ? full : 0;
        }
    BinaryDilationFilter dilation(1.0f);
    copySettingsTo(dilation);
    if (!dilation.apply(*mask, *outlineImage, area))
        return false;
    // The dilated mask is read; the binarised buffer becomes the outline: a
    // set pixel of the dilation with an unset pixel among its neighbours.
    BFImageBufferPtr const dilated = outlineImage;
    outlineImage = mask;
    BFImageBuffer const& d = *dilated;
    BFImageBuffer const& out = *outlineImage;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            bool edge = false;
            if (*at(d, x, y) != 0)
                for (int dy = -1; dy <= 1 && !edge; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        int const nx = x + dx, ny = y + dy;
                        // Neighbours beyond the area are ignored, not counted as unset, so the
                        // frame of the image does not create an edge by itself.
                        if (nx >= area.left && nx < area.right && ny >= area.top && ny < area.bottom &&
                            *at(d, nx, ny) == 0)
                        {
                            edge = true;
                            break;
                        }
                    }
            *at(out, x, y) = edge ? full : 0;
        }
    return Remove_interior_points_from_outline();
}

// Keeps only the edge pixels that touch the outside. During this step 0 means empty, 1 means
// outside and larger values are outline; the enclosed inside of the subject and its holes are not
// reached by the fill and stay 0.
bool MaskSegmentation::Remove_interior_points_from_outline()
{
    if (!fast_fill_from_perimeter_mask(1, 0))
        return false;
    // The straight scans before this miss pockets that cannot be seen from any side, such as the
    // inner part of a spiral; this spreads the fill round the bends.
    fill_by_growing_mask(1, 0);
    IntRect const area = outlineImage->area;
    innerArea = area.Expanded(-1);
    IntRect const inner = innerArea;
    BFImageBuffer const& out = *outlineImage;
    int const threads = threadsForArea(area, requestedThreads(), kMinimumPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = inner.top; y < inner.bottom; ++y)
        for (int x = inner.left; x < inner.right; ++x)
        {
            if (*at(out, x, y) <= 1)
                continue;
            bool outside = false;
            for (int dy = -1; dy <= 1 && !outside; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (*at(out, x + dx, y + dy) == 1)
                    {
                        outside = true;
                        break;
                    }
            // An edge pixel with no outside neighbour borders a hole and is erased. Erasing never
            // adds or removes a 1, so it does not change the test for the pixels that follow.
            if (!outside)
                *at(out, x, y) = 0;
        }
#pragma omp parallel for schedule(static) num_threads(threads)
    // The outside marks have to go last, since the walk takes every nonzero pixel for outline.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (*at(out, x, y) == 1)
                *at(out, x, y) = 0;
    return true;
}

// Fills inwards from all four sides until something other than empty is met. This covers most
// simple shapes cheaply and seeds fill_by_growing_mask with the rest of its starting pixels.
bool MaskSegmentation::fast_fill_from_perimeter_mask(uint16_t fill, uint16_t empty)
{
    if (!outlineImage)
    {
        errorCode = 4;
        return false;
    }
    IntRect const a = outlineImage->area;
    innerArea = a.Expanded(-1);
    BFImageBuffer const& out = *outlineImage;
    int const threads = threadsForArea(a, requestedThreads(), kMinimumPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
    {
        for (int x = a.left; x < a.right && *at(out, x, y) == empty; ++x)
            *at(out, x, y) = fill;
        for (int x = a.right - 1; x >= a.left && *at(out, x, y) == empty; --x)
            *at(out, x, y) = fill;
    }
    // The column scans must pass over pixels the row scans have already filled, or they would stop
    // at once at the frame.
    auto open = [&](int x, int y) {
        uint16_t const v = *at(out, x, y);
        return v == empty || v == fill;
    };
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int x = a.left; x < a.right; ++x)
    {
        for (int y = a.top; y < a.bottom && open(x, y); ++y)
            *at(out, x, y) = fill;
        for (int y = a.bottom - 1; y >= a.top && open(x, y); --y)
            *at(out, x, y) = fill;
    }
    return true;
}

// Spreads through the four direct neighbours only, so the fill cannot slip between two outline
// pixels that touch just at a corner.
bool MaskSegmentation::fill_by_growing_mask(uint16_t fill, uint16_t empty)
{
    if (!outlineImage)
        return true;
    IntRect const a = outlineImage->area;
    innerArea = a.Expanded(-1);
    if (maxIterations < 0)
    {
        errorCode = 21;
        return true;
    }
    IntRect const inner = innerArea;
    BFImageBuffer const& out = *outlineImage;
    // The fixed point of the growing passes, reached through a queue: every
    // filled pixel of the inner rectangle fills its empty four neighbours
    // (which may lie on the outermost ring), and those of them inside the
    // inner rectangle spread in turn.
    std::deque<std::pair<int, int>> queue;
    for (int y = inner.top; y < inner.bottom; ++y)
        for (int x = inner.left; x < inner.right; ++x)
            if (*at(out, x, y) == fill)
                queue.emplace_back(x, y);
    static int const dx[4] = {0, -1, 1, 0};
    static int const dy[4] = {-1, 0, 0, 1};
    while (!queue.empty())
    {
        auto const [x, y] = queue.front();
        queue.pop_front();
        for (int k = 0; k < 4; ++k)
        {
            int const nx = x + dx[k], ny = y + dy[k];
            uint16_t* const v = at(out, nx, ny);
            if (*v != empty)
                continue;
            *v = fill;
            // A pixel is marked before it is queued, so it enters the queue at most once. Pixels
            // on the outermost ring are filled but not queued, because their own neighbours could
            // lie outside the image.
            if (nx >= inner.left && nx < inner.right && ny >= inner.top && ny < inner.bottom)
                queue.emplace_back(nx, ny);
        }
    }
    return true;
}

// Scans row by row, so the walk starts at the leftmost outline pixel of the topmost row. Only the
// outline reached from there is traced; with no outline pixel the result is false and the list is
// empty.
bool MaskSegmentation::Outline_to_Points()
{
    outlinePoints.clear();
    if (!outlineImage)
        return false;
    IntRect const a = outlineImage->area;
    if (a.right <= a.left || a.bottom <= a.top)
        return false;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            if (*at(*outlineImage, x, y) != 0)
            {
                outlinePoints.emplace_back(x, y);
                int counter = 1;
                int const maxStep = int(float(outlinePointStep) * maxPointStepFactor);
                return Walk_About_v2(x, y, counter, outlinePointStep, maxStep);
            }
    return false;
}

// Follows the outline pixel by pixel and appends points to outlinePoints. The caller must already
// have appended the start, which is why n begins at 1. Reaching maxOutlinePoints makes it fail,
// with the points found so far still in the list.
bool MaskSegmentation::Walk_About_v2(int startX, int startY, int& counter, int minStep, int maxStep)
{
    if (!outlineImage)
        return false;
    BFImageBuffer const& out = *outlineImage;
    IntRect const a = out.area;
    int const threads = threadsForArea(a, requestedThreads(), kMinimumPixels);
    uint16_t const outline = outlineMarker;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            if (*at(out, x, y) != 0)
                *at(out, x, y) = outline;
    *at(out, startX, startY) = outline;
    // Converts cornerAngle from degrees to a cosine: 60 degrees gives 0.5, and a bend sharper than
    // that gives a smaller value.
    float const cosLimit = std::cos(cornerAngle / 360.0f * 6.2831855f);

    auto inBounds = [&](int x, int y) { return x >= a.left && x < a.right && y >= a.top && y < a.bottom; };
    // One pixel in from the padded area is where the outline runs if the mask touches the image
    // border. For input rows 0 to 99 the area covers -2 to 101 and the ring rows are -1 and 100,
    // so points can lie one pixel outside the input.
    auto ringRow = [&](int y) { return y == a.top + 1 || y == a.bottom - 2; };
    auto ringColumn = [&](int x) { return x == a.left + 1 || x == a.right - 2; };
    Point const start{startX, startY};
    Point p = start, remembered = start, last = start, previous = start;
    int n = 1, steps = 0, atLastVertex = counter;
    bool wasOnRing = false;
    auto record = [&](Point q) {
        outlinePoints.push_back(q);
        ++n;
        atLastVertex = counter;
        steps = 0;
        previous = last;
        last = q;
    };
    // While n is below 3, sharing the last point's row is enough to count as a repeat; after that
    // the column must match too.
    auto repeats = [&](Point r) { return r.second == last.second && (n < 3 || r.first == last.first); };
    // Direct neighbours come before diagonal ones, so where both are possible the walk takes the
    // direct step.
    static int const dx[8] = {1, 0, -1, 0, 1, 1, -1, -1};
    static int const dy[8] = {0, 1, 0, -1, -1, 1, 1, -1};
    for (;;)
    {
        bool found = false;
        Point q;
        for (int k = 0; k < 8; ++k)
        {
            int const nx = p.first + dx[k], ny = p.second + dy[k];
            if (!inBounds(nx, ny))
                continue;
            // Pixels already stepped on carry another marker and no longer match, which keeps the
            // walk from turning back and makes it end. The markers must therefore differ from
            // outlineMarker. The start is left unmarked so that the walk can close on it.
            if (*at(out, nx, ny) == outline)
            {
                q = {nx, ny};
                found = true;
                break;
            }
            // Moves up to p only when a neighbour was tried without success. If the first try, to
            // the right, succeeds, it stays at an earlier pixel.
            remembered = p;
        }
        if (!found)
            break;
        ++counter;
        *at(out, q.first, q.second) = visitedMarker;
        ++steps;
        bool const onRing = ringRow(q.second) || ringColumn(q.first);
        bool const corner = ringRow(q.second) && ringColumn(q.first);
        bool transition = false;
        // Where the outline meets or leaves the image border, the remembered pixel is recorded
        // whatever the spacing, so the straight run along the border keeps its ends.
        if (onRing && !wasOnRing)
        {
            if (n >= maxOutlinePoints)
                return false;
            if (!repeats(remembered))
            {
                record(remembered);
                *at(out, q.first, q.second) = pointMarker;
                transition = true;
            }
        }
        else if (!onRing && wasOnRing)
        {
            if (n >= maxOutlinePoints)
                return false;
            *at(out, q.first, q.second) = borderExitMarker;
            if (!repeats(remembered))
            {
                record(remembered);
                *at(out, remembered.first, remembered.second) = pointMarker;
            }
        }
        // A corner of the border ring is recorded even when fewer than minStep steps have passed.
        bool due = corner;
        if (steps >= minStep)
        {
            float ux = float(q.first - last.first), uy = float(q.second - last.second);
            float vx = float(last.first - previous.first), vy = float(last.second - previous.second);
            float lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
            if (lu == 0.0f)
                lu = 1.0f;
            if (lv == 0.0f)
                lv = 1.0f;
            // Cosine of the angle between the last recorded segment and the line from the last
            // point to q. With minStep 8 and maxStep 32, a straight run gets a point every 32
            // steps, while a sharp enough bend gets one from the eighth step on.
            float const turn = (ux * vx + uy * vy) / (lu * lv);
            due = steps >= maxStep || n < 3 || corner || turn < cosLimit || transition;
        }
        if (due)
        {
            if (n >= maxOutlinePoints)
                return false;
            record(q);
            *at(out, q.first, q.second) = pointMarker;
        }
        if (q == start)
            break;
        p = q;
        wasOnRing = onRing;
    }
    // If the closing step recorded the start a second time, this removes the duplicate; the last
    // point is dropped in the other cases as well, as long as more than two exist.
    if (outlinePoints.size() > 2)
        outlinePoints.pop_back();
    // Also drops a final point recorded just before the walk ended. With minStep 8 the limit is 2,
    // so this applies after 0 or 1 further steps; a minStep below 4 gives a limit of 0 and it does
    // not apply. Two points are always left if there were that many.
    if (counter - atLastVertex < minStep / 4 && !outlinePoints.empty())
    {
        Point const tail = outlinePoints.back();
        *at(out, tail.first, tail.second) = visitedMarker;
        if (outlinePoints.size() > 2)
            outlinePoints.pop_back();
    }
    return true;
}
