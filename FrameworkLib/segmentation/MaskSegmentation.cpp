/*
 * Turns labels painted over a picture into a mask. segmentRegion has segment load and check the
 * images and refine the labels, then generate_mask fills the mask, and an optional brush pass
 * forms the mask anew in painted boundary pixels. The steps share their state through members:
 * deviceMode picks the device or host branch, classmap holds the labels in work, workingSource a
 * private copy of the picture, and processingArea bounds the loops. Failures return false, usually
 * with errorCode set. When a device run fails, the labels are put back as painted and the sequence
 * can run once more on the processor.
 */
#include "MaskSegmentation.h"

#include "AbortTester.h"
#include "ColorSpaceConversion.h"
#include "GPDevice.h"
#include "GPEngine.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

constexpr int kMinimumPixels = 25000;

// Fills every sample of out with pad, then copies the samples of source that
// share a pixel with it: the two typed loops of duplicate.
template <typename T>
void padAndCopy(MaskSegmentation& seg, BFImageBuffer const& source, BFImageBuffer& out, T pad)
{
    IntRect const a = out.area;
    int const channels = out.organization.totalChannels;
    int const fillThreads = std::min(2, seg.threadsForArea(a, seg.requestedThreads(), kMinimumPixels));
#pragma omp parallel for schedule(static) num_threads(fillThreads)
    for (int y = a.top; y < a.bottom; ++y)
    {
        T* const row = TypedSample<T>(out, a.left, y, 0);
        for (int x = 0; x < a.Width(); ++x)
            for (int c = 0; c < channels; ++c)
                row[int64_t(x) * out.pixelStep + int64_t(c) * out.channelStep] = pad;
    }
    IntRect const s = source.area;
    int const copyChannels = std::min(channels, source.organization.totalChannels);
    // Only the overlap is copied. For a source spanning columns 0 to 99 and an out spanning -5 to
    // 104, columns -5 to -1 and 100 to 104 keep the pad. With no overlap x0 is not below x1 and
    // nothing is copied.
    int const x0 = std::max(a.left, s.left);
    int const x1 = std::min(a.right, s.right);
    int const threads = seg.threadsForArea(a, seg.requestedThreads(), kMinimumPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
    {
        if (y < s.top || y >= s.bottom)
            continue;
        for (int x = x0; x < x1; ++x)
        {
            T const* const from = TypedSample<T>(source, x, y, 0);
            T* const to = TypedSample<T>(out, x, y, 0);
            for (int c = 0; c < copyChannels; ++c)
                to[int64_t(c) * out.channelStep] = from[int64_t(c) * source.channelStep];
        }
    }
}

}  // namespace

MaskSegmentation::MaskSegmentation()
{
    initialize_parameters();
}

MaskSegmentation::~MaskSegmentation() = default;

void MaskSegmentation::initialize_parameters()
{
    colorConversion = &ColorSpaceConversion::instance();
    backgroundValue = 1;
    subjectValue = 3;
    boundaryValue = 4;
    lassoValue = 8;
    unclassifiedValue = 2;
    maximumMaskValue = 32768;
    classmap.reset();
    labelTally[0] = labelTally[1] = labelTally[2] = labelTally[5] = 0;
    updateMargin(minimumMargin + (edgeBandEnabled ? edgeBandOutside + edgeBandInside : 0));
    fragmentFraction = fragmentFractionDefault;
    // Both markers are negative so that they can't be mistaken for a reference, which is a sample
    // index of zero or more.
    unAssignedIndex = -1;
    immutableIndex = -2;
    integerIndices = true;
}

void MaskSegmentation::set_edge_band(int width)
{
    if (width <= 0)
    {
        edgeBandEnabled = false;
        return;
    }
    edgeBandEnabled = true;
    edgeBandOutside = std::clamp(width, 0, edgeBandLimit);
    edgeBandInside = std::clamp(int(float(width) / edgeBandInsideDivisor), 0, edgeBandLimit);
    updateMargin(edgeBandOutside + minimumMargin);
}

int MaskSegmentation::margin() const
{
    // A non-finite or huge shift is held to the limit the run applies too.
    float const shift = std::isfinite(edgeShift) ? std::min(std::fabs(edgeShift), edgeShiftLimit) : 0.0f;
    // The shift is cut to whole pixels and one pixel is added to cover the lost fraction: a shift
    // of -2.6 counts as 2, plus 1, so 3 pixels beyond the band and the minimum margin, if the
    // shift limit allows it.
    int const wanted = int(float(edgeBandOutside + minimumMargin + int(shift)) + 1.0f);
    return std::max(wanted, minimumMargin);
}

void MaskSegmentation::updateMargin()
{
    m_margin = margin();
}

void MaskSegmentation::updateMargin(int requested)
{
    m_margin = std::max(requested, minimumMargin);
}

bool MaskSegmentation::hasHostOrDevice(BFImageBufferPtr const& host, GPImagePtr const& image, int bytes) const
{
    return usesHostImages ? hasImage(host, bytes) : hasGPUImage(image, bytes);
}

bool MaskSegmentation::abortRequested(int counter) const
{
    // The counter is tested first, so the tester is asked only once per interval, starting at
    // counter 0; without a tester the run can't be aborted here.
    return counter % abortInterval() == 0 && abortTester && abortTester->AbortRequested();
}

// Makes a one-channel grey plane over area. A failed allocation comes back as null with errorCode
// untouched, so the caller has to test the pointer and set a code itself.
BFImageBufferPtr MaskSegmentation::newPlane(PixelOrganization const& organization, IntRect const& area, int bytes)
{
    try
    {
        return std::make_shared<BFImageBuffer>(PixelOrganization(organization, 1, ColorModelGray), area, bytes);
    }
    catch (std::exception const&)
    {
        return nullptr;
    }
}


void MaskSegmentation::releaseDeviceImages()
{
    deviceMode = false;
    gpuInImg.reset();
    gpuOutImg.reset();
    deviceWorkingSource.reset();
    deviceClassmap.reset();
    deviceFrozenClassmap.reset();
    deviceClassmapBackup.reset();
    deviceSubjectIndices.reset();
    deviceBackgroundIndices.reset();
    deviceMask.reset();
    deviceWorkVariables.reset();
    deviceCounters.reset();
}

// ---- Copies

BFImageBufferPtr MaskSegmentation::duplicate(BFImageBufferPtr source, bool asInteger, IntRect& area, float pad)
{
    if (!source)
    {
        errorCode = 1;
        return nullptr;
    }
    // An empty area asks for the whole source and is filled in for the caller, so the same
    // variable no longer means "whole source" on a later call.
    if (area.IsEmpty())
        area = source->area;
    int const bytes = source->bytesPerSample;
    if (bytes != 1 && bytes != 2 && bytes != 4)
        return nullptr;
    BFImageBufferPtr out;
    try
    {
        out = std::make_shared<BFImageBuffer>(source->organization, area, bytes);
    }
    catch (std::exception const&)
    {
        return nullptr;
    }
    out->maxValue = source->maxValue;
    if (area.IsEmpty())
        return out;
    // The pad as the sample type holds it: integers keep their low bits.
    long long const whole = std::isfinite(pad) ? (long long)pad : 0;
    // Only 4-byte samples need asInteger, as their size alone can't tell int32 from float. A pad
    // of -1 becomes 255 in one byte, 65535 in two, and stays -1 in four.
    if (bytes == 1)
        padAndCopy<uint8_t>(*this, *source, *out, uint8_t(whole & 0xFF));
    else if (bytes == 2)
        padAndCopy<uint16_t>(*this, *source, *out, uint16_t(whole & 0xFFFF));
    else if (asInteger)
        padAndCopy<int32_t>(*this, *source, *out, int32_t(whole));
    else
        padAndCopy<float>(*this, *source, *out, pad);
    return out;
}

// ---- The caller's sequence

bool MaskSegmentation::segmentRegion(BFImageBufferPtr source, BFImageBufferPtr labels, BFImageBufferPtr mask,
                                     BFImageBufferPtr brush, bool onDevice, BFImageBufferPtr bandSource)
{
    if (!bandSource)
        bandSource = source;
    processorRetry = false;
    // The labels as painted, for a processor run after a failed device run.
    BFImageBufferPtr painted;
    if (onDevice && labels)
    {
        IntRect all;
        painted = duplicate(labels, false, all, 0.0f);
    }
    // Apply_Effects_Brush overwrites these three members, so they are saved before the first run
    // for the retry to start from the same settings.
    int const method = refinementMethod;
    int const stage = refinementStage;
    bool const band = edgeBandEnabled;
    auto runOnce = [&](bool device) {
        errorCode = 0;
        deviceMode = device;
        if (device)
            prepareKernels();
        if (!segment(source, labels))
        {
            // A step that failed without a code of its own is reported as 81 here, or as 82 for
            // the mask steps below.
            if (errorCode == 0)
                errorCode = 81;
            return false;
        }
        // The working copy may have been converted in place for the refinement. With an edge band
        // the mask is formed from bandSource, so a new copy is loaded once the labels are refined.
        if (edgeBandEnabled && !replace_working_source(bandSource))
            return false;
        bool ok = generate_mask(mask, nullptr);
        if (ok && brush)
            ok = Apply_Effects_Brush(bandSource, brush, mask);
        if (!ok && errorCode == 0)
            errorCode = 82;
        return ok;
    };
    if (runOnce(onDevice))
        return true;
    // No second run follows a processor run, code 26, or a run for which no copy of the labels
    // could be made.
    if (!onDevice || errorCode == 26 || !painted)
        return false;
    qWarning() << "Mask segmentation: the device run failed with code" << errorCode << "; running on the processor";
    // This has to come before restore_classmap: while deviceMode is set, that method ignores its
    // arguments and restores the device labels instead of the caller's buffer.
    releaseDeviceImages();
    processingArea = labels->area;
    IntRect all = painted->area;
    std::shared_ptr<BFImageBuffer> again = duplicate(painted, false, all, 0.0f);
    if (!again || !restore_classmap(labels, again))
        return false;
    refinementMethod = method;
    refinementStage = stage;
    edgeBandEnabled = band;
    processorRetry = true;
    return runOnce(false);
}

// ---- The run

bool MaskSegmentation::segment(BFImageBufferPtr source, BFImageBufferPtr labels)
{
    // A scale of 0.5 gives a magnification of 2; zero, negative or NaN scales count as 1.
    magFactor = scaleFactor > 0.0f ? 1.0f / scaleFactor : 1.0f;
    if (!source || !labels)
    {
        errorCode = 19;
        return false;
    }
    usesHostImages = true;
    sourceImage = source;
    return run_segmentation(source, labels);
}

bool MaskSegmentation::run_segmentation(BFImageBufferPtr source, BFImageBufferPtr labels)
{
    if (!setup_images(source, labels))
        return false;
    // Code 14 means subject and background are present but no boundary, so there is nothing to
    // refine: the run succeeds with the labels as they are and skips SegRef_refine.
    if (!check_class_presence())
        return errorCode == 14;
    QElapsedTimer timer;
    timer.start();
    errorCode = 0;
    if (!SegRef_refine())
        return false;
    qDebug() << QStringLiteral("MS seg %1 ms  [%2 x %3]")
                    .arg(timer.elapsed())
                    .arg(processingArea.right - processingArea.left)
                    .arg(processingArea.bottom - processingArea.top);
    return true;
}

bool MaskSegmentation::setup_images(BFImageBufferPtr source, BFImageBufferPtr labels)
{
    usesHostImages = true;
    if (!setSharedImages(source, nullptr, IntRect()))
    {
        errorCode = 27;
        return false;
    }
    if (!labels || !labels->area.EnclosedBy(inArea))
    {
        errorCode = 11;
        return false;
    }
    // The caller's buffer itself becomes the classmap, so host steps that change labels, such as
    // assign_type, write into it directly.
    classmap = labels;
    processingArea = labels->area;
    IntRect area = labels->area;
    // The copy is cut to the label area and belongs to this run, so normalising and converting it
    // in place leaves the caller's source as it was.
    workingSource = duplicate(inImg, false, area, 0.0f);
    if (!workingSource)
    {
        errorCode = 9;
        return false;
    }
    if (!check_host_images())
        return false;
    if (deviceMode)
    {
        // The device chosen for the run, else the engine's next one.
        if (!device)
            device = GPEngine::instance()->nextDevice(4);
        usesHostImages = true;
        imgDesc format;
        gpuInImg = device && formatOf(*workingSource, format) ? createGPUImage(format) : nullptr;
        if (gpuInImg && device->writeImage(gpuInImg, workingSource))
        {
            inArea = gpuInImg->area();
            deviceWorkingSource = gpuInImg;
            deviceClassmap = formatOf(*classmap, format) ? createGPUImage(format) : nullptr;
        }
        if (!deviceClassmap || !device->writeImage(deviceClassmap, classmap))
        {
            errorCode = 41;
            releaseDeviceImages();
            return false;
        }
        processingArea = deviceClassmap->area();
        if (!check_device_images())
            return false;
    }
    if (edgeBandEnabled)
    {
        // A copy of the labels is kept for the edge band on whichever side the run uses. It has to
        // be taken here, before SegRef_refine can change them.
        if (deviceMode)
        {
            deviceFrozenClassmap = duplicate_on_device(deviceClassmap, false, true, IntRect());
            if (!deviceFrozenClassmap)
                return false;
        }
        else
        {
            IntRect all;
            frozenClassmap = duplicate(classmap, false, all, 0.0f);
            if (!frozenClassmap)
            {
                errorCode = 9;
                return false;
            }
        }
    }
    // Normalising comes before the colour conversion because both work in place on the same copy;
    // swapping them would stretch the converted channels instead of the source's own.
    if (refinementMethod == 21 && !Normalize_the_Source())
        return false;
    if (!change_color_space())
        return false;
    return create_vars_image() && create_counters_image();
}

bool MaskSegmentation::replace_working_source(BFImageBufferPtr image)
{
    if (!image)
    {
        errorCode = 4;
        return false;
    }
    if (!usesHostImages)
    {
        errorCode = 40;
        return false;
    }
    if (!sourceImage)
    {
        errorCode = 2;
        return false;
    }
    if (!(image->area == sourceImage->area))
    {
        errorCode = 36;
        return false;
    }
    IntRect target;
    if (deviceMode)
    {
        if (!deviceClassmap)
        {
            errorCode = 73;
            return false;
        }
        target = deviceClassmap->area();
    }
    else
    {
        if (!classmap)
        {
            errorCode = 2;
            return false;
        }
        target = classmap->area;
    }
    processingArea = target;
    workingSource = duplicate(image, false, target, 0.0f);
    if (!workingSource)
    {
        errorCode = 9;
        return false;
    }
    if (!check_host_images())
        return false;
    // The device copy is refreshed from the new source and converted once.
    if (deviceMode && (!deviceWorkingSource || !uploadImage(workingSource, deviceWorkingSource)))
    {
        errorCode = 41;
        return false;
    }
    return change_color_space();
}

// ---- Effects brush

bool MaskSegmentation::Apply_Effects_Brush(BFImageBufferPtr source, BFImageBufferPtr brush, BFImageBufferPtr mask)
{
    // Tested in order, so the first problem sets the code. The brush must lie within the mask and
    // the mask within the source, or the pixel loops below would step outside a buffer; brush and
    // mask must be 16-bit because they are read as uint16_t.
    if (!source)
        errorCode = 4;
    else if (!brush)
        errorCode = 2;
    else if (!mask)
        errorCode = 6;
    else if (!brush->area.EnclosedBy(mask->area) || !mask->area.EnclosedBy(source->area))
        errorCode = 11;
    else if (brush->bytesPerSample != 2 || mask->bytesPerSample != 2)
        errorCode = 35;
    else
        errorCode = 0;
    if (errorCode != 0)
        return false;
    brushMap = brush;
    // The soft mask is formed in a copy; only the painted band goes back.
    IntRect all;
    maskCopy = duplicate(mask, false, all, 0.0f);
    IntRect whole;
    BFImageBufferPtr scratch = duplicate(mask, false, whole, 0.0f);
    if (!maskCopy || !scratch)
        return false;
    // The brush pass runs on the processor even after a device run; clearing deviceMode before
    // run_segmentation keeps its setup on host images.
    releaseDeviceImages();
    edgeBandEnabled = false;
    // Method 31 makes check_class_presence ask for subject, background and boundary together, and
    // stage 2 makes prepare_refinement build separate background indices.
    refinementMethod = 31;
    refinementStage = 2;
    // A new plane takes the place of the caller's labels, so the labels made for the brush don't
    // overwrite them.
    classmap = newPlane(brush->organization, brush->area, workBytesPerChannel);
    if (!classmap)
    {
        errorCode = 9;
        return false;
    }
    classmap_from_mask(maskCopy, classmap, 0.05f, 0.95f);
    IntRect const b = brush->area;
    // Painted boundary pixels are laid over the labels taken from the mask, so this has to follow
    // classmap_from_mask. Other brush values are ignored.
    uint16_t const band = boundaryValue;
    int const threads = std::min(2, threadsForArea(b, requestedThreads(), kMinimumPixels));
    BFImageBuffer const& labels = *classmap;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            if (*TypedSample<uint16_t>(*brush, x, y, 0) == band)
                *TypedSample<uint16_t>(labels, x, y, 0) = band;
    if (!run_segmentation(source, classmap))
        return false;
    // The fractional mask goes into scratch, so the caller's mask stays unchanged until every step
    // that can fail has passed.
    outImg = scratch;
    outArea = scratch->area;
    if (!Calculate_fractional_mask())
        return false;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            if (*TypedSample<uint16_t>(*brush, x, y, 0) == band)
                *TypedSample<uint16_t>(*mask, x, y, 0) = *TypedSample<uint16_t>(*scratch, x, y, 0);
    return true;
}

// ---- Census and preconditions

bool MaskSegmentation::restore_classmap(BFImageBufferPtr target, BFImageBufferPtr saved)
{
    if (deviceMode)
        return device_copy_labels(deviceClassmapBackup, deviceClassmap);
    if (!target || !saved || saved->bytesPerSample != workBytesPerChannel || target->bytesPerSample != 2)
        return false;
    IntRect const p = processingArea.Intersection(target->area).Intersection(saved->area);
    int const threads = threadsForArea(p, requestedThreads(), kMinimumPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = p.top; y < p.bottom; ++y)
        for (int x = p.left; x < p.right; ++x)
            *TypedSample<uint16_t>(*target, x, y, 0) = *TypedSample<uint16_t>(*saved, x, y, 0);
    return true;
}

// Changes every label equal to fromLabel into toLabel, in place and within processingArea. Labels
// are compared as 16-bit values, and only the host classmap is touched, whatever deviceMode says.
bool MaskSegmentation::assign_type(int fromLabel, int toLabel)
{
    if (!classmap)
    {
        errorCode = 2;
        return false;
    }
    uint16_t const from = uint16_t(fromLabel);
    uint16_t const to = uint16_t(toLabel);
    IntRect const p = processingArea.Intersection(classmap->area);
    BFImageBuffer const& labels = *classmap;
    int const threads = threadsForArea(p, requestedThreads(), kMinimumPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = p.top; y < p.bottom; ++y)
    {
        uint16_t* const row = TypedSample<uint16_t>(labels, p.left, y, 0);
        for (int x = 0; x < p.Width(); ++x)
            if (row[x * labels.pixelStep] == from)
                row[x * labels.pixelStep] = to;
    }
    return true;
}

bool MaskSegmentation::count_up(int& subject, int& background, int& boundary, int& unclassified, int& lasso,
                                int& other)
{
    if (deviceMode)
    {
        int c[6];
        if (!count_up_device(c))
            return false;
        subject = c[0];
        background = c[1];
        boundary = c[2];
        unclassified = c[3];
        lasso = c[4];
        other = c[5];
        return true;
    }
    errorCode = 0;
    if (!classmap)
    {
        errorCode = 2;
        return false;
    }
    // Each thread adds to private counters that OpenMP sums at the end, so the rows need no locks.
    // Labels 3 3 1 4 2 8 0 give subject 2 and one in each of the other five.
    long long s = 0, b = 0, d = 0, u = 0, l = 0, o = 0;
    IntRect const p = processingArea.Intersection(classmap->area);
    BFImageBuffer const& labels = *classmap;
    uint16_t const sv = subjectValue, bv = backgroundValue, dv = boundaryValue, uv = unclassifiedValue,
                   lv = lassoValue;
    int const threads = threadsForArea(p, requestedThreads(), kMinimumPixels);
#pragma omp parallel for schedule(static) num_threads(threads) reduction(+ : s, b, d, u, l, o)
    for (int y = p.top; y < p.bottom; ++y)
    {
        uint16_t const* const row = TypedSample<uint16_t>(labels, p.left, y, 0);
        for (int x = 0; x < p.Width(); ++x)
        {
            uint16_t const v = row[x * labels.pixelStep];
            if (v == sv)
                ++s;
            else if (v == bv)
                ++b;
            else if (v == dv)
                ++d;
            else if (v == uv)
                ++u;
            else if (v == lv)
                ++l;
            else
                ++o;
        }
    }
    auto const clampCount = [](long long n) { return int(std::min<long long>(n, 0x7fffffff)); };
    subject = clampCount(s);
    background = clampCount(b);
    boundary = clampCount(d);
    unclassified = clampCount(u);
    lasso = clampCount(l);
    other = clampCount(o);
    return true;
}

// Tallies the labels and tests whether the current method can work with them. Within a case the
// order of the tests decides the code: a missing class is reported before a stray label. A method
// without a case accepts any labels.
bool MaskSegmentation::check_class_presence()
{
    errorCode = 0;
    int* t = labelTally;
    if (!count_up(t[0], t[1], t[2], t[3], t[4], t[5]))
        return false;
    bool const S = t[0] != 0, B = t[1] != 0, D = t[2] != 0, U = t[3] != 0, L = t[4] != 0, O = t[5] != 0;
    switch (refinementMethod)
    {
    // All three classes are needed: none of them gives 12, one or two give 13. Unclassified pixels
    // are allowed, lasso and unknown ones give 23.
    case 1:
        if (!S && !B && !D)
            errorCode = 12;
        else if (!S || !B || !D)
            errorCode = 13;
        else if (L || O)
            errorCode = 23;
        break;
    // One class alone is enough to pass. Subject and background without a boundary give 14, which
    // run_segmentation takes as success; this is tested before stray labels, so unclassified
    // pixels don't turn it into 23.
    case 11:
        if (!S && !B && !D)
            errorCode = 12;
        else if (S && B && !D)
            errorCode = 14;
        else if (U || L || O)
            errorCode = 23;
        break;
    // Here a subject must not be present yet: only background and boundary, with unclassified and
    // lasso pixels allowed.
    case 21:
        if (S || !B || !D)
            errorCode = 12;
        else if (O)
            errorCode = 23;
        break;
    case 31:
        if (!(S && B && D))
            errorCode = 13;
        break;
    default:
        break;
    }
    return errorCode == 0;
}

bool MaskSegmentation::check_host_images()
{
    errorCode = 0;
    // The working source must hold three channels of 4-byte samples and the classmap one channel,
    // as later loops read them as float and uint16_t.
    if (!hasHostOrDevice(workingSource, deviceWorkingSource, 4) ||
        (workingSource && workingSource->organization.totalChannels != 3))
    {
        errorCode = 4;
        return false;
    }
    if (!hasHostOrDevice(classmap, deviceClassmap, workBytesPerChannel) ||
        (classmap && classmap->organization.totalChannels != 1))
    {
        errorCode = 2;
        return false;
    }
    if (!classmap->area.EnclosedBy(workingSource->area))
    {
        errorCode = 11;
        return false;
    }
    // References are 32-bit sample indices into the working source.
    long long const samples = (long long)workingSource->rowStep * workingSource->Height();
    // A row step of 60000 samples times 40000 rows is 2400000000, over the limit of 2147483647,
    // and is refused with 4. The product is formed in 64 bits, so it can't wrap before the test.
    if (samples >= 0x7fffffffLL)
    {
        errorCode = 4;
        return false;
    }
    return true;
}

bool MaskSegmentation::check_device_images()
{
    errorCode = 0;
    if (!hasGPUImage(deviceWorkingSource, 4) || deviceWorkingSource->descriptor().channels != 3)
    {
        errorCode = 4;
        return false;
    }
    if (!hasGPUImage(deviceClassmap, workBytesPerChannel))
    {
        errorCode = 2;
        return false;
    }
    if (!gpuInImg || !deviceClassmap->area().EnclosedBy(gpuInImg->area()))
    {
        errorCode = 11;
        return false;
    }
    return true;
}

// ---- Working colour

bool MaskSegmentation::change_color_space()
{
    if (deviceMode)
        return change_color_space_device();
    if (!useLABWeighting)
        return true;
    // Source and destination are the same buffer, so each copy may pass here only once.
    if (!workingSource || !colorConversion || !colorConversion->ProPhoto_to_LAB(*workingSource, *workingSource, false))
    {
        errorCode = 28;
        return false;
    }
    return true;
}

bool MaskSegmentation::Normalize_the_Source()
{
    if (deviceMode)
    {
        if (!reduce_stats(deviceWorkingSource, sourceMinimum, nullptr, false) ||
            !reduce_stats(deviceWorkingSource, nullptr, sourceMaximum, true))
            return false;
        float offsets[3];
        float scalers[3];
        for (int c = 0; c < 3; ++c)
        {
            offsets[c] = sourceMinimum[c];
            scalers[c] = 1.0f / (sourceMaximum[c] - sourceMinimum[c] + 0.0001f);
        }
        return normalize_device(offsets, scalers);
    }
    if (!workingSource)
        return false;
    BFImageBuffer const& src = *workingSource;
    IntRect const p = processingArea.Intersection(src.area);
    // The extremes start from the first sample, so all-negative channels
    // keep their true maximum as on the device.
    for (int c = 0; c < 3; ++c)
    {
        sourceMinimum[c] = 1e30f;
        sourceMaximum[c] = -1e30f;
    }
    float scaler[3] = {1.0f, 1.0f, 1.0f};
    int const threads = std::min(3, threadsForArea(p, 3, kMinimumPixels));
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int c = 0; c < 3; ++c)
    {
        float lo = 1e30f, hi = -1e30f;
        for (int y = p.top; y < p.bottom; ++y)
            for (int x = p.left; x < p.right; ++x)
            {
                float const v = TypedSample<float>(src, x, y, c)[0];
                // In this argument order a NaN sample fails both comparisons and leaves the
                // extremes as they were.
                hi = std::max(hi, v);
                lo = std::min(lo, v);
            }
        sourceMinimum[c] = lo;
        sourceMaximum[c] = hi;
        // The small term avoids a division by zero on a flat channel, which becomes 0 throughout.
        // With a range of 0.2 to 0.7, the lowest sample maps to 0 and the highest to 0.5 / 0.5001,
        // about 0.9998.
        scaler[c] = 1.0f / (hi - lo + 0.0001f);
    }
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int c = 0; c < 3; ++c)
        for (int y = p.top; y < p.bottom; ++y)
            for (int x = p.left; x < p.right; ++x)
            {
                float* const v = TypedSample<float>(src, x, y, c);
                *v = (*v - sourceMinimum[c]) * scaler[c];
            }
    return true;
}

// ---- Index images

bool MaskSegmentation::prepare_refinement()
{
    // Order matters: the image is made first, then seeded; stage 2 copies it afterwards so that
    // the background indices start from the same seeds.
    if (!create_subject_indices() || !SegRef_initialize_indices())
        return false;
    if (refinementStage != 2)
        return true;
    IntRect all;
    if (deviceMode)
    {
        deviceBackgroundIndices = duplicate_on_device(deviceSubjectIndices, true, false, IntRect());
        return deviceBackgroundIndices != nullptr;
    }
    backgroundIndices = duplicate(subjectIndices, true, all, 0.0f);
    return backgroundIndices != nullptr;
}

bool MaskSegmentation::create_subject_indices()
{
    if (deviceMode)
    {
        if (!deviceClassmap)
            return false;
        IntRect const a = deviceClassmap->area();
        imgDesc const wanted = imgDesc::fillDesc(a.top, a.left, a.Width(), a.Height(), integerIndices ? gpInt : gpUInt,
                                                 gpSingleChannel, 1, integerIndices ? 2147483648.0f : 4294967296.0f);
        // An image with the same layout is used again with its old contents, which works because
        // prepare_refinement seeds it next.
        if (deviceSubjectIndices && deviceSubjectIndices->descriptor().isSameAs(wanted))
            return true;
        deviceSubjectIndices = createGPUImage(wanted);
        if (!deviceSubjectIndices)
        {
            errorCode = 41;
            return false;
        }
        return true;
    }
    if (!classmap)
        return false;
    subjectIndices = newPlane(classmap->organization, classmap->area, 4);
    if (!subjectIndices)
    {
        errorCode = 41;
        return false;
    }
    subjectIndices->maxValue = integerIndices ? 2147483647 : -1;
    return true;
}

// Gives each pixel its starting reference: known subject and background pixels get immutableIndex,
// others unAssignedIndex. Labels 3 1 4 2 become -2 -2 -1 -1 with the values from
// initialize_parameters.
bool MaskSegmentation::SegRef_initialize_indices()
{
    if (deviceMode)
        return SegRef_initialize_indices_device();
    if (!classmap || !subjectIndices)
        return false;
    BFImageBuffer const& labels = *classmap;
    BFImageBuffer const& index = *subjectIndices;
    IntRect const p = processingArea.Intersection(labels.area).Intersection(index.area);
    uint16_t const sv = subjectValue, bv = backgroundValue;
    int32_t const seed = immutableIndex, none = unAssignedIndex;
    int const threads = threadsForArea(p, requestedThreads(), kMinimumPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = p.top; y < p.bottom; ++y)
        for (int x = p.left; x < p.right; ++x)
        {
            uint16_t const v = *TypedSample<uint16_t>(labels, x, y, 0);
            *TypedSample<int32_t>(index, x, y, 0) = (v == sv || v == bv) ? seed : none;
        }
    return true;
}
