// The device forms of the segmentation steps: every launch fills the
// calling thread's record of its kernel, covers its last image (or the
// given items) and leaves the step's code in errorCode when it fails.
#include "MaskSegmentation.h"

#include "AbortTester.h"
#include "BinaryDilationFilter.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "SegmentationTransfers.h"

#include <QDebug>

#include <algorithm>
#include <mutex>
#include <set>

namespace
{

// Launch arguments travel as a QList<QVariant>, so each image pointer is wrapped here. Position in
// the list matters: a launch without explicit items covers the last image in it.
QVariant arg(GPImagePtr const& image)
{
    return QVariant::fromValue(image);
}

// The fields both refinement records take from the segmentation.
template <typename R>
void fillCommon(MaskSegmentation const& seg, R& r)
{
    r.immutableIndex = seg.immutableIndex;
    r.unAssignedIndex = seg.unAssignedIndex;
    r.beta = seg.beta;
    r.beta_o = seg.beta_o;
    r.distance_o = seg.distance_o;
    r.magFactor = seg.magFactor;
    r.subjectBias = seg.subjectBias;
    r.alpha_o = seg.alpha_o;
    r.minimumPixelDelta = seg.minimumPixelDelta;
    // The counts copied here are the host's last known values, not the live ones. During the
    // passes the live counts are in the work variables image, which SegRef_read_vars reads back.
    r.changeCount = seg.changeCount;
    r.boundaryCount = seg.boundaryCount;
    r.lassoPixelThreshold = seg.lassoPixelThreshold;
    r.subjectValue = seg.subjectValue;
    r.backgroundValue = seg.backgroundValue;
    r.boundaryValue = seg.boundaryValue;
    r.maximumMaskValue = seg.maximumMaskValue;
    // These four fields differ from launch to launch. Clearing them here keeps a record reused by
    // the same thread from carrying the colour or labels of an earlier launch into one that does
    // not set them.
    r.doWhiteSquares = 0;
    r.searchType = 0;
    r.borderedBy = 0;
    r.replaceType = 0;
}

// This record carries both weight sets plus the flag that selects between them, while the overload
// below resolves the choice on the host. A new weight set has to be added to both overloads.
void fillRecord(MaskSegmentation const& seg, SEG_SegRefStruct& r)
{
    fillCommon(seg, r);
    r.useLABWeighting = seg.useLABWeighting ? 1 : 0;
    std::copy(seg.weightsRGB, seg.weightsRGB + 3, r.weightsRGB);
    std::copy(seg.weightsLAB, seg.weightsLAB + 3, r.weightsLAB);
}

// SEG_SegRef2Struct has room for one weight set only, so the choice between LAB and RGB is made
// here, at each launch. A changed useLABWeighting therefore takes effect from the next pass.
void fillRecord(MaskSegmentation const& seg, SEG_SegRef2Struct& r)
{
    fillCommon(seg, r);
    float const* w = seg.useLABWeighting ? seg.weightsLAB : seg.weightsRGB;
    std::copy(w, w + 3, r.weights);
}

// A refinement-record launch with the record filled and then adjusted.
template <typename X, typename Adjust>
bool launchRefinement(MaskSegmentation& seg, QList<QVariant> const& images, Adjust adjust, int width = 0,
                      int height = 0)
{
    X x;
    // The order is fixed: fillRecord zeroes doWhiteSquares, searchType, borderedBy and
    // replaceType, so an adjustment made before it would be lost.
    fillRecord(seg, x.record());
    adjust(x.record());
    // A width and height of 0 leave the launch to cover its last image; SegRef_hybrid_HW is the
    // caller here that passes its own item counts.
    return x.launch(images, seg.device, width, height);
}

}  // namespace

// Walks the engine's devices and hands each new one the whole list of operations in a single build
// call. Later calls find the device in the set and skip it, so repeated calls cost a lock and a
// lookup per device.
void MaskSegmentation::prepareKernels()
{
    static std::mutex mutex;
    // Holding shared pointers keeps every prepared device alive for the life of the process, so a
    // new device can never reuse the address of an old one and be mistaken for it.
    static std::set<std::shared_ptr<GPDevice>> prepared;
    std::lock_guard<std::mutex> lock(mutex);
    for (std::shared_ptr<GPDevice> const& d : GPEngine::instance()->allDevices())
    {
        if (!d || prepared.count(d))
            continue;
        // Every kernel but the relabelling and the two counter kernels,
        // which their first launch builds.
        Xfer_SegRef_change_color_space a1;
        Xfer_SegRef_Normalize a2;
        Xfer_SegRef_initialize_indices a3;
        Xfer_Copy_LabelType a4;
        Xfer_Copy_MaskType a5;
        Xfer_Copy_IndexType a6;
        Xfer_Copy_float a7;
        Xfer_SegRef_initialize_vars a8;
        Xfer_SegRef_hybrid_HW a9;
        Xfer_SegRef_hybrid2 a10;
        Xfer_SegRef_hybridRef a11;
        Xfer_SegRef_Classmap_to_mask a12;
        Xfer_SegRef_Lasso_HW a13;
        Xfer_SegRef_Lasso_Ref a14;
        Xfer_SegRef_Fractional_HW a15;
        Xfer_SegRef_Fractional_Ref a16;
        Xfer_SegRef_Fractional_Mask a17;
        Xfer_Morph_to_Boundary a18;
        Xfer_Overwrite_Frozen_Values a19;
        Xfer_Binary_Dilation a20;
        Xfer_Grayscale_Dilation a21;
        Xfer_Binary_Erosion a22;
        Xfer_Grayscale_Erosion a23;
        Xfer_Reduce_Resolution_Source a24;
        Xfer_Reduce_Resolution_Classmap a25;
        Xfer_Expand_Resolution_Classmap a26;
        Xfer_SegRef_ReduceStats a27;
        // This vector owns the operations while the list below holds bare pointers to them, so it
        // must outlive the buildOperations call.
        std::vector<std::shared_ptr<GPOperation>> const held = {
            a1.operation(a1.key()),   a2.operation(a2.key()),   a3.operation(a3.key()),   a4.operation(a4.key()),
            a5.operation(a5.key()),   a6.operation(a6.key()),   a7.operation(a7.key()),   a8.operation(a8.key()),
            a9.operation(a9.key()),   a10.operation(a10.key()), a11.operation(a11.key()), a12.operation(a12.key()),
            a13.operation(a13.key()), a14.operation(a14.key()), a15.operation(a15.key()), a16.operation(a16.key()),
            a17.operation(a17.key()), a18.operation(a18.key()), a19.operation(a19.key()), a20.operation(a20.key()),
            a21.operation(a21.key()), a22.operation(a22.key()), a23.operation(a23.key()), a24.operation(a24.key()),
            a25.operation(a25.key()), a26.operation(a26.key()), a27.operation(a27.key())};
        QList<GPOperation*> operations;
        for (auto const& op : held)
            operations.append(op.get());
        // A failed build is only reported, not returned: the caller sees no error and errorCode
        // keeps its value.
        if (!d->buildOperations(d, operations))
            qWarning() << "Mask segmentation: not every kernel was built ahead; launches build what is missing";
        // The device is recorded even when the build was incomplete, so the warning appears once
        // per device and later calls do not repeat the build attempt.
        prepared.insert(d);
    }
}

// ---- Copies

namespace
{

// Shared body of the four copies below. They differ in the transfer type, the sample size, the pad
// value for integer or float data, and the code left behind on failure; a null image fails with
// that same code.
template <typename X>
bool deviceCopy(MaskSegmentation& seg, GPImagePtr in, GPImagePtr out, int bytes, int padInt, float padFloat, int code)
{
    X x;
    SEG_CopyStruct& r = x.record();
    r.bytesPerChannel = bytes;
    r.padValueInt = padInt;
    r.padValueFlt = padFloat;
    if (in && out && x.launch({arg(in), arg(out)}, seg.device))
        return true;
    seg.errorCode = code;
    return false;
}

}  // namespace

// The pad is the background label, so padding never adds a label outside the known set, as 0 would
// with the default labels 1, 2, 3, 4 and 8.
bool MaskSegmentation::device_copy_labels(GPImagePtr in, GPImagePtr out)
{
    return deviceCopy<Xfer_Copy_LabelType>(*this, in, out, 2, backgroundValue, 0.0f, 60);
}

bool MaskSegmentation::device_copy_masks(GPImagePtr in, GPImagePtr out)
{
    return deviceCopy<Xfer_Copy_MaskType>(*this, in, out, 2, 0, 0.0f, 57);
}

// The pad is immutableIndex (-2 by default), which differs from unAssignedIndex (-1), so padded
// entries do not look like pixels still waiting for a seed.
bool MaskSegmentation::device_copy_indices(GPImagePtr in, GPImagePtr out)
{
    return deviceCopy<Xfer_Copy_IndexType>(*this, in, out, 4, immutableIndex, 0.0f, 58);
}

bool MaskSegmentation::device_copy_floats(GPImagePtr in, GPImagePtr out)
{
    return deviceCopy<Xfer_Copy_float>(*this, in, out, 4, 0, 0.0f, 59);
}

// Allocates an image in the input's format, over area when one is given, and picks the copy by
// sample size. asIndex matters only for 4-byte samples and asLabel only for 2-byte ones. The
// result is null on failure: code 41 means a missing input or no memory, while 57 to 60 come from
// the copy itself.
GPImagePtr MaskSegmentation::duplicate_on_device(GPImagePtr input, bool asIndex, bool asLabel, IntRect const& area)
{
    if (!input)
    {
        errorCode = 41;
        return nullptr;
    }
    imgDesc format = input->descriptor();
    // Only the rectangle changes; data type, layout, channels and maximum value are taken over
    // from the input, so the copy kernels see the same sample format on both sides.
    if (!area.IsEmpty())
        format = imgDesc::fillDesc(area.top, area.left, area.Width(), area.Height(), GPDataType(format.dataType),
                                   GPDataLayout(format.layout), format.channels, format.maxChannelValue);
    GPImagePtr out = createGPUImage(format);
    if (!out)
    {
        errorCode = 41;
        return nullptr;
    }
    bool ok = true;
    if (format.bytesPerChannel == 4)
        ok = asIndex ? device_copy_indices(input, out) : device_copy_floats(input, out);
    else if (format.bytesPerChannel == 2)
        ok = asLabel ? device_copy_labels(input, out) : device_copy_masks(input, out);
    return ok ? out : nullptr;
}

// ---- Work variables and counters

namespace
{

// Makes a one-row image of 32-bit integers on the device with a host buffer of the same size.
// Outside device mode it succeeds without touching either pointer, so callers need not test the
// mode first.
bool createCounterImage(MaskSegmentation& seg, int count, BFImageBufferPtr& host, GPImagePtr& image)
{
    if (!seg.deviceMode)
        return true;
    // The host allocation may throw, but operations of this class report by return value. The
    // exception becomes an empty pointer, which the check after the image creation turns into code
    // 41.
    try
    {
        host = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                               IntRect(0, 0, std::max(count, 1), 1), 4);
        std::fill_n(static_cast<int32_t*>(host->data), std::max(count, 1), 0);
    }
    catch (std::exception const&)
    {
        host.reset();
    }
    image = seg.createGPUImage(imgDesc::fillDesc(0, 0, std::max(count, 1), 1, gpInt, gpSingleChannel, 1, 1.0f));
    if (!image || !host)
    {
        seg.errorCode = 41;
        return false;
    }
    return true;
}

}  // namespace

bool MaskSegmentation::create_vars_image()
{
    // The floor of 4 holds even if workVariableCount is set lower; SegRef_read_vars needs at least
    // the first two words.
    return createCounterImage(*this, std::max(workVariableCount, 4), workVariableBuffer, deviceWorkVariables);
}

bool MaskSegmentation::create_counters_image()
{
    // The floor of 6 matches count_up_device, which reads six words and rejects a narrower image.
    return createCounterImage(*this, std::max(counterCount, 6), counterBuffer, deviceCounters);
}

// Sets the counts and the record flag on the device. deviceCycles calls it with record 0 at the
// start of a cycle and with record 1 just before the last pass, so the counts read afterwards
// belong to that pass alone.
bool MaskSegmentation::SegRef_initialize_vars(int changes, int boundaries, int record)
{
    Xfer_SegRef_initialize_vars x;
    SEG_VarsStruct& r = x.record();
    r.changeCount = changes;
    r.boundaryCount = boundaries;
    r.record = record;
    r.haveWorkToDo = 1;
    if (deviceWorkVariables && x.launch({arg(deviceWorkVariables)}, device))
        return true;
    errorCode = 50;
    return false;
}

namespace
{

// The labels are members that can be changed, so the kernels receive their current values. Both
// counter launches use this fill and so agree on the labels.
void fillCounters(MaskSegmentation const& seg, SEG_CountersStruct& r)
{
    r.subjectValue = seg.subjectValue;
    r.backgroundValue = seg.backgroundValue;
    r.boundaryValue = seg.boundaryValue;
    r.unclassifiedValue = seg.unclassifiedValue;
    r.lassoValue = seg.lassoValue;
    r.subjectCount = r.backgroundCount = r.boundaryCount = r.unclassifiedCount = r.lassoCount = r.otherCount = 0;
}

}  // namespace

bool MaskSegmentation::SegRef_initialize_counters()
{
    Xfer_SegRef_initialize_counters x;
    fillCounters(*this, x.record());
    if (deviceCounters && x.launch({arg(deviceCounters)}, device))
        return true;
    errorCode = 51;
    return false;
}

// Three steps in a fixed order: clear the counters, run the census over the classmap, read the
// words back. Without the clearing, results of an earlier census would still be in the image. The
// codes tell the steps apart: 51, 52 and 43.
bool MaskSegmentation::count_up_device(int* counts)
{
    if (!SegRef_initialize_counters())
        return false;
    Xfer_SegRef_record_counters x;
    fillCounters(*this, x.record());
    if (!deviceClassmap || !x.launch({arg(deviceCounters), arg(deviceClassmap)}, device))
    {
        errorCode = 52;
        return false;
    }
    BFImageBufferPtr const words = downloadImage(deviceCounters);
    if (!words || words->Width() < 6)
    {
        errorCode = 43;
        return false;
    }
    // The word order is subject, background, boundary, unclassified, lasso, other, the same as
    // labelTally, so counts must have room for six integers.
    for (int k = 0; k < 6; ++k)
        counts[k] = *TypedSample<int32_t>(*words, k, 0, 0);
    return true;
}

// Word 0 holds the changes and word 1 the boundary visits. Both outputs keep their old values when
// the download fails, so they may be used only after a true result.
bool MaskSegmentation::SegRef_read_vars(int& changes, int& boundaries)
{
    BFImageBufferPtr const words = downloadImage(deviceWorkVariables);
    if (!words || words->Width() < 2)
    {
        errorCode = 43;
        return false;
    }
    changes = *TypedSample<int32_t>(*words, 0, 0, 0);
    boundaries = *TypedSample<int32_t>(*words, 1, 0, 0);
    return true;
}

// ---- Working colour

bool MaskSegmentation::change_color_space_device()
{
    // The working source is both input and output, so the conversion happens in place and the
    // earlier colours are gone afterwards.
    if (deviceWorkingSource &&
        launchRefinement<Xfer_SegRef_change_color_space>(*this, {arg(deviceWorkingSource), arg(deviceWorkingSource)},
                                                         [](SEG_SegRefStruct&) {}))
        return true;
    errorCode = 46;
    return false;
}

// One reduction step: the size of out, not of in, sets the number of work items, so each item
// produces one output pixel. The three flags choose which statistic is computed.
bool MaskSegmentation::device_calc_stats(GPImagePtr in, GPImagePtr out, int calcMinimum, int calcMaximum, int calcMean)
{
    Xfer_SegRef_ReduceStats x;
    SEG_StatsStruct& r = x.record();
    r.calcMinimum = calcMinimum;
    r.calcMaximum = calcMaximum;
    r.calcMean = calcMean;
    if (in && out &&
        x.launchWithSide({arg(in), arg(out)}, device, out->descriptor().width, out->descriptor().height, 16))
        return true;
    errorCode = 69;
    return false;
}

// Halves the image again and again until a single pixel holds the extreme of each channel, then
// downloads just that pixel. A 1000 x 600 image goes through 500 x 300, 250 x 150, 125 x 75, 63 x
// 38 and so on, reaching 1 x 1 after ten steps. Only the array chosen by findMaximum is written.
bool MaskSegmentation::reduce_stats(GPImagePtr image, float* minimum, float* maximum, bool findMaximum)
{
    GPImagePtr current = image;
    if (!current)
    {
        errorCode = 41;
        return false;
    }
    while (current->descriptor().width > 1 || current->descriptor().height > 1)
    {
        imgDesc const d = current->descriptor();
        // Rounding up keeps the last column of an odd width: 125 becomes 63, not 62. A side that
        // has reached 1 stays at 1 while the other one goes on shrinking, so the loop always ends.
        int const w = std::max(1, (d.width + 1) / 2);
        int const h = std::max(1, (d.height + 1) / 2);
        GPImagePtr next =
            createGPUImage(imgDesc::fillDesc(0, 0, w, h, GPDataType(d.dataType), gpJustChanels, d.channels,
                                             d.maxChannelValue));
        if (!next)
        {
            errorCode = 41;
            return false;
        }
        if (!device_calc_stats(current, next, findMaximum ? 0 : 1, findMaximum ? 1 : 0, 0))
            return false;
        // The output becomes the next input. The caller's image is only read, since current is a
        // local pointer.
        current = next;
    }
    BFImageBufferPtr const pixel = downloadImage(current);
    if (!pixel || pixel->organization.totalChannels < 3)
    {
        errorCode = 43;
        return false;
    }
    float* target = findMaximum ? maximum : minimum;
    float const* p = TypedSample<float>(*pixel, pixel->area.left, pixel->area.top, 0);
    // Stepping by channelStep reads the three channels correctly whether or not they are adjacent
    // in memory.
    for (int c = 0; c < 3; ++c)
        target[c] = p[c * pixel->channelStep];
    return true;
}

// Works in place on the working source. offsets and scalers must each point to three floats, one
// per colour channel.
bool MaskSegmentation::normalize_device(float const* offsets, float const* scalers)
{
    Xfer_SegRef_Normalize x;
    SEG_NormalizeDataStruct& r = x.record();
    std::copy(offsets, offsets + 3, r.offsets);
    std::copy(scalers, scalers + 3, r.scalers);
    if (deviceWorkingSource && x.launch({arg(deviceWorkingSource), arg(deviceWorkingSource)}, device))
        return true;
    errorCode = 47;
    return false;
}

// ---- Index images and passes

bool MaskSegmentation::SegRef_initialize_indices_device()
{
    if (deviceClassmap && deviceSubjectIndices &&
        launchRefinement<Xfer_SegRef_initialize_indices>(*this, {arg(deviceClassmap), arg(deviceSubjectIndices)},
                                                         [](SEG_SegRefStruct&) {}))
        return true;
    errorCode = 45;
    return false;
}

bool MaskSegmentation::SegRef_hybrid_HW(bool doWhiteSquares)
{
    if (!deviceClassmap || !deviceWorkingSource || !deviceClassmap->area().EnclosedBy(deviceWorkingSource->area()))
        return false;
    // Items are counted per row as squares of one colour, not as pixels. A row 101 wide has 51
    // squares of one colour and 50 of the other; (101 + 1) / 2 = 51 covers the longer case.
    int const w = deviceClassmap->descriptor().width;
    int const h = deviceClassmap->descriptor().height;
    if (launchRefinement<Xfer_SegRef_hybrid_HW>(
            *this,
            {arg(deviceWorkingSource), arg(deviceSubjectIndices), arg(deviceWorkVariables), arg(deviceClassmap)},
            [doWhiteSquares](SEG_SegRef2Struct& r) { r.doWhiteSquares = doWhiteSquares ? 1 : 0; }, (w + 1) / 2, h))
        return true;
    errorCode = 63;
    return false;
}

bool MaskSegmentation::SegRef_Lasso_Ref(bool doWhiteSquares)
{
    if (!deviceClassmap || !deviceWorkingSource || !deviceClassmap->area().EnclosedBy(deviceWorkingSource->area()))
        return false;
    // Unlike SegRef_hybrid_HW, this launch passes no item counts, so it covers every pixel of the
    // classmap and the colour is selected through the record.
    if (launchRefinement<Xfer_SegRef_Lasso_Ref>(
            *this,
            {arg(deviceWorkingSource), arg(deviceSubjectIndices), arg(deviceWorkVariables), arg(deviceClassmap)},
            [doWhiteSquares](SEG_SegRefStruct& r) { r.doWhiteSquares = doWhiteSquares ? 1 : 0; }))
        return true;
    errorCode = 67;
    return false;
}

bool MaskSegmentation::SegRef_Fractional_Ref(bool doWhiteSquares, GPImagePtr indices, uint16_t searchLabel)
{
    // The caller chooses the index image, so the same kernel serves either the subject or the
    // background side; searchLabel goes with it through searchType.
    if (indices && launchRefinement<Xfer_SegRef_Fractional_Ref>(
                       *this, {arg(deviceWorkingSource), arg(indices), arg(deviceWorkVariables), arg(deviceClassmap)},
                       [doWhiteSquares, searchLabel](SEG_SegRefStruct& r) {
                           r.doWhiteSquares = doWhiteSquares ? 1 : 0;
                           r.searchType = searchLabel;
                       }))
        return true;
    errorCode = 65;
    return false;
}

// Replaces one label by another in place, so afterwards former boundary pixels cannot be told from
// subject pixels. It uses the copy record, whose inLabel and outLabel carry the pair.
bool MaskSegmentation::relabel_boundary_to_subject()
{
    Xfer_Modify_LabelType x;
    SEG_CopyStruct& r = x.record();
    r.bytesPerChannel = 2;
    r.inLabel = boundaryValue;
    r.outLabel = subjectValue;
    if (deviceClassmap && x.launch({arg(deviceClassmap), arg(deviceClassmap)}, device))
        return true;
    errorCode = 60;
    return false;
}

// ---- Drivers

namespace
{

// The cycles of a device driver: passes between read-backs, the work
// variables recorded in the last pass of each cycle only. Iterations (not
// cycles) count against the limit; a cycle that ends with no change stops
// and sets converged.
template <typename Pass>
bool deviceCycles(MaskSegmentation& seg, int limit, int& changes, bool& converged, Pass pass)
{
    // One iteration is a pass over both colours. With a limit of 50 and 20 passes per cycle, the
    // cycles run 20, 20 and 10 passes, so the limit is met exactly. A limit of 0 runs nothing and
    // returns true with converged false.
    seg.iterationCount = 0;
    converged = false;
    int const perCycle = std::max(seg.devicePassesPerCycle, 1);
    int const interval = std::max(seg.abortCheckInterval, 1);
    for (int c = 0; seg.iterationCount < limit; ++c)
    {
        if (!seg.SegRef_initialize_vars(0, 0, 0))
            return false;
        int const passes = std::min(perCycle, limit - seg.iterationCount);
        for (int j = 0; j < passes; ++j)
        {
            ++seg.iterationCount;
            // Recording starts only now, with the counts cleared again, so the numbers read back
            // cover both colours of the last pass.
            if (j == passes - 1 && !seg.SegRef_initialize_vars(0, 0, 1))
                return false;
            // The two colours run one after the other, so the second half works with the labels
            // the first has just written. A failing pass leaves its own code, so none is set here.
            if (!pass(true) || !pass(false))
                return false;
        }
        if (!seg.SegRef_read_vars(changes, seg.boundaryCount))
            return false;
        // Changes are seen only at the end of a cycle: a classmap that settles in pass 3 of 20
        // still runs the other 17 before the loop stops.
        if (changes == 0)
        {
            converged = true;
            return true;
        }
        // The interval counts cycles, not iterations. With the defaults of 10 and 20 the test
        // comes after iterations 20, 220, 420 and so on. It follows the convergence test, so a run
        // that has just finished is not reported as cancelled.
        if (c % interval == 0 && seg.abortTester && seg.abortTester->AbortRequested())
        {
            seg.errorCode = 26;
            return false;
        }
    }
    // Running out of iterations is not a failure at this level. The caller looks at converged and
    // decides: SegRef_hybrid_device rejects it, SegRef_lasso_device accepts it.
    return true;
}

}  // namespace

// Checks come before any preparation: code 80 outside device mode, 48 when an image is absent or
// has the wrong sample size. prepare_refinement then runs last and its result is the answer.
bool MaskSegmentation::deviceDriverReady()
{
    if (!deviceMode)
    {
        errorCode = 80;
        return false;
    }
    if (!inImg || !hasGPUImage(gpuInImg, 4) || !hasGPUImage(deviceClassmap, workBytesPerChannel))
    {
        errorCode = 48;
        return false;
    }
    return prepare_refinement();
}

bool MaskSegmentation::SegRef_hybrid_device()
{
    if (!deviceDriverReady())
        return false;
    iterationCount = 0;
    // Without a single allowed pass convergence cannot be shown, so this ends with the same code
    // 30 as a run that is still changing at the limit.
    if (maxIterations <= 0)
    {
        errorCode = 30;
        return false;
    }
    bool converged = false;
    if (!deviceCycles(*this, maxIterations, changeCount, converged,
                      [this](bool white) { return SegRef_hybrid_HW(white); }))
        return false;
    // Still changing at the limit: the run failed.
    if (!converged)
    {
        errorCode = 30;
        return false;
    }
    return true;
}

bool MaskSegmentation::SegRef_lasso_device()
{
    if (!deviceDriverReady())
        return false;
    IntRect const a = deviceClassmap->area();
    // The limit is a share of the longer side, cut to a whole number. For 800 x 600 and a spread
    // of 0.25 it is 200 iterations; for 3 x 3 it is int(0.75) = 0 and no pass runs.
    int const limit = int(float(std::max(a.Width(), a.Height())) * lassoSpread);
    // A local count is used, so the changeCount left by the hybrid driver is not overwritten by
    // the lasso passes.
    int changes = 0;
    bool converged = false;
    // The spread bounds how far the lasso grows: reaching it is no failure.
    if (limit >= 1 && !deviceCycles(*this, limit, changes, converged, [this](bool white) { return SegRef_Lasso_Ref(white); }))
        return false;
    // This step runs also when the limit was 0 or the passes stopped early without any change;
    // only a failed or cancelled cycle skips it.
    return lasso_boundary_to_subject();
}

// ---- Masks and the edge band

bool MaskSegmentation::classmap_to_mask_device()
{
    // The classmap stands last in the list, so the launch covers the classmap's area rather than
    // that of the output mask.
    if (gpuOutImg && deviceClassmap &&
        launchRefinement<Xfer_SegRef_Classmap_to_mask>(*this, {arg(gpuOutImg), arg(deviceClassmap)},
                                                       [](SEG_SegRefStruct&) {}))
        return true;
    errorCode = 45;
    return false;
}

bool MaskSegmentation::fractional_mask_device()
{
    // Both index images must exist, since the mask needs a subject and a background reference for
    // a pixel. The plain conversion above needs neither.
    if (gpuOutImg && deviceClassmap && deviceSubjectIndices && deviceBackgroundIndices &&
        launchRefinement<Xfer_SegRef_Fractional_Mask>(*this,
                                                      {arg(deviceWorkingSource), arg(deviceSubjectIndices),
                                                       arg(deviceBackgroundIndices), arg(gpuOutImg),
                                                       arg(deviceClassmap)},
                                                      [](SEG_SegRefStruct&) {}))
        return true;
    errorCode = 45;
    return false;
}

bool MaskSegmentation::morph_to_boundary_device(int searchLabel, int borderedBy, int replacement)
{
    // The kernel gets the classmap together with its backup, so the backup must have been made
    // before this call; a missing one fails with code 45.
    if (deviceClassmap && deviceClassmapBackup &&
        launchRefinement<Xfer_Morph_to_Boundary>(*this, {arg(deviceClassmap), arg(deviceClassmapBackup)},
                                                 [=](SEG_SegRefStruct& r) {
                                                     // The labels arrive as int and are narrowed to the
                                                     // 16 bits of a classmap sample. They are set after
                                                     // the common fill, which has just zeroed these
                                                     // fields.
                                                     r.searchType = uint16_t(searchLabel);
                                                     r.borderedBy = uint16_t(borderedBy);
                                                     r.replaceType = uint16_t(replacement);
                                                 }))
        return true;
    errorCode = 45;
    return false;
}

bool MaskSegmentation::overwrite_frozen_values_device()
{
    if (deviceFrozenClassmap && deviceClassmap &&
        launchRefinement<Xfer_Overwrite_Frozen_Values>(*this, {arg(deviceFrozenClassmap), arg(deviceClassmap)},
                                                       [](SEG_SegRefStruct&) {}))
        return true;
    errorCode = 45;
    return false;
}

// ---- Morphology of masks

namespace
{

// Runs the kernel repeatedly, exchanging the two images after each pass so that the output becomes
// the next input. Both pointers are references to the caller's own, and first names the result on
// return. With three passes over A and B, the writes go to B, A and B, and first ends as B.
template <typename X>
bool morphology(MaskSegmentation& seg, GPImagePtr& first, GPImagePtr& scratch, int passes, int window, float sigma,
                int code)
{
    // The kernels are written for windows up to SEG_MAX_WINDOW.
    if (window < 1 || window > SEG_MAX_WINDOW || !first || !scratch || !(first->area() == scratch->area()))
    {
        seg.errorCode = code;
        return false;
    }
    BinaryDilationFilter levels(3.0f);
    for (int k = 0; k < passes; ++k)
    {
        X x;
        SEG_MorphologyStruct& r = x.record();
        r.window = window;
        r.sigma = sigma;
        r.binaryMinimum = levels.binaryMinimum(2);
        r.binaryLow = levels.binaryLow(2);
        r.binaryMid = levels.binaryMid(2);
        r.binaryHigh = levels.binaryHigh(2);
        r.binaryMaximum = levels.binaryMaximum(2);
        // On failure the exchange is skipped, so first still names the result of the last
        // completed pass, and the content of scratch must not be relied on.
        if (!x.launch({arg(first), arg(scratch)}, seg.device))
        {
            seg.errorCode = code;
            return false;
        }
        std::swap(first, scratch);
    }
    return true;
}

}  // namespace

bool MaskSegmentation::morph_binary_dilation(GPImagePtr& first, GPImagePtr& scratch, int passes)
{
    // Fewer than one pass is a success that leaves both images as they are, even when they are
    // null. The window is fixed at 3, so the reach is set through the number of passes.
    return passes < 1 || morphology<Xfer_Binary_Dilation>(*this, first, scratch, passes, 3, 1.0f, 53);
}

bool MaskSegmentation::morph_binary_erosion(GPImagePtr& first, GPImagePtr& scratch, int passes)
{
    return passes < 1 || morphology<Xfer_Binary_Erosion>(*this, first, scratch, passes, 3, 1.0f, 55);
}

bool MaskSegmentation::morph_grayscale_dilation(GPImagePtr& first, GPImagePtr& scratch, int window, float sigma)
{
    // Here the reach comes from window and sigma in a single pass. The images are exchanged once,
    // so the caller finds the result in first and its former input in scratch.
    return morphology<Xfer_Grayscale_Dilation>(*this, first, scratch, 1, window, sigma, 54);
}

bool MaskSegmentation::morph_grayscale_erosion(GPImagePtr& first, GPImagePtr& scratch, int window, float sigma)
{
    return morphology<Xfer_Grayscale_Erosion>(*this, first, scratch, 1, window, sigma, 56);
}
