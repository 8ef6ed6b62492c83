/*
 * Labels the connected foreground regions of a 16-bit mask, then clears either everything but the
 * largest one or only the small ones. run picks the path: the device when a device image is given,
 * and the processor through runOnHost otherwise or when a device step fails. Both labellings end
 * in findLargest, which leaves the same state behind: resolved labels in the index image, the
 * region list and largestIndex. The cleaning steps read that state, so the order is fixed: index
 * image, labelling, count, then cleaning.
 */
#include "ConnectedComponents.h"

#include "GPDevice.h"
#include "Xfer_CC_Initialize_Indices.h"
#include "Xfer_CC_Merge_Indices.h"
#include "Xfer_CC_Save_Largest.h"
#include "Xfer_CC_initialize_vars.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>

namespace
{

constexpr int kMinimumParallelPixels = 25000;

// Root of x with path halving; roots hold themselves.
int32_t findRoot(int32_t* parent, int32_t x)
{
    // x must be a foreground pixel, as a -1 would be used as an index. Halving hangs a visited
    // pixel under its grandparent: the chain 9, 6, 4, 0 searched from 9 leaves 9 under 4 and 4
    // under 0.
    while (parent[x] != x)
    {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

// Joins the sets of a and b under the smaller root.
void join(int32_t* parent, int32_t a, int32_t b)
{
    int32_t ra = findRoot(parent, a);
    int32_t rb = findRoot(parent, b);
    if (ra == rb)
        return;
    // The smaller index stays root, so a parent never comes after its child in reading order.
    // findLargest resolves the labels in one sweep because of this.
    if (ra < rb)
        parent[rb] = ra;
    else
        parent[ra] = rb;
}

}  // namespace

void ConnectedComponents::dump(char const* name, BFImageBufferPtr const& image)
{
    if (debugDumps && image)
        dumpImage(name, *image);
}

bool ConnectedComponents::run(BFImageBufferPtr hostLabels, GPImagePtr deviceLabels,
                              std::shared_ptr<GPDevice> labelDevice)
{
    labelledOnDevice = false;
    devicePasses = 0;
    if (!deviceLabels)
    {
        if (!setSharedImagesAndMask(hostLabels, nullptr, nullptr, IntRect()))
            return false;
        deviceMode = false;
        return runOnHost(nullptr);
    }
    if (!setGPUImages(labelDevice, deviceLabels, nullptr, nullptr) || !Xfer_CC::isPlane(deviceLabels, 2))
        return false;
    deviceMode = true;
    gpuLabelImage = deviceLabels;
    if (labelOnDevice())
    {
        labelledOnDevice = true;
        // The count found no foreground, so there is nothing to keep and the processor is not
        // tried.
        if (saveLargest && largestIndex < 0)
            return false;
        if (saveLargest && saveLargestOnDevice())
        {
            // Dropping the host image makes labelMap download the cleaned device image instead of
            // returning one from an earlier run.
            labelImage.reset();
            if (debugDumps)
                dumpGPUImage("cmap-final", deviceLabels);
            return true;
        }
    }
    else
    {
        qWarning() << "Connected components: the device labelling failed; labelling on the processor";
    }
    BFImageBufferPtr const host = downloadImage(deviceLabels);
    if (!host)
        return false;
    // runOnHost takes its label image from inImg, so the download has to be put there first.
    inImg = host;
    dump("pulled", host);
    processingArea = host->area;
    return runOnHost(deviceLabels);
}

BFImageBufferPtr ConnectedComponents::labelMap()
{
    // The download is kept in labelImage, so later calls return the same host image until a run
    // replaces or resets it.
    if (!labelImage && deviceMode && gpuLabelImage)
        labelImage = downloadImage(gpuLabelImage);
    return labelImage;
}

bool ConnectedComponents::runOnHost(GPImagePtr deviceLabels)
{
    labelImage = inImg;
    if (labelImage->bytesPerSample != 2 || labelImage->organization.totalChannels != 1)
        return false;
    // Cleaning loops over this rectangle without further bounds checks, so it must lie within the
    // label image.
    processingArea = processingArea.Intersection(labelImage->area);
    // A device labelling leaves its index image and count behind.
    if (!labelledOnDevice && (!prepareIndexImage() || !label() || !findLargest()))
        return false;
    // saveLargest takes precedence when both options are on, as they are by default. With both off
    // the labels are only counted and the samples stay unchanged.
    if (saveLargest)
    {
        if (!saveLargestComponent())
            return false;
    }
    else if (purgeSmaller)
    {
        if (!purgeSmallerComponents())
            return false;
    }
    if (deviceLabels && !uploadImage(labelImage, deviceLabels))
        return false;
    dump("cmap-final", labelImage);
    return true;
}

void ConnectedComponents::fillRecord()
{
    // The record is shared, not owned by this object, and holds a snapshot: it must be filled
    // again after a member such as largestIndex changes.
    CC_VarsStruct& r = Xfer_CC::record();
    r.hasChanged = hasChanged ? 1 : 0;
    r.largestIndex = largestIndex;
    r.isClassmap = isClassmap ? 1 : 0;
    r.subjectValue = subjectValue;
    r.backgroundValue = backgroundValue;
    r.maskThreshold = maskThreshold;
    r.window = window;
}

bool ConnectedComponents::prepareDeviceImages()
{
    imgDesc const labels = gpuLabelImage->descriptor();
    imgDesc const indices =
        imgDesc::fillDesc(0, 0, labels.width, labels.height, gpInt, gpSingleChannel, 1, 4294967296.0f);
    // The index image is remade when the label image changes size, while the variables image is
    // created once and kept.
    if (!gpuIndexImage || !gpuIndexImage->descriptor().isSameAs(indices))
        gpuIndexImage = createGPUImage(indices);
    if (!gpuVarsImage)
        gpuVarsImage = createGPUImage(imgDesc::fillDesc(0, 0, nVars, 1, gpInt, gpSingleChannel, 1, 1.0f));
    return gpuIndexImage && gpuVarsImage;
}

bool ConnectedComponents::mergeIndicesOnDevice(bool& changed)
{
    fillRecord();
    if (!Xfer_CC_initialize_vars().run(gpuVarsImage, device))
        return false;
    // devicePasses counts single merge passes, but the change flag is downloaded only once per
    // batch, which spares a transfer after each pass.
    for (int k = 0; k < passesPerCheck; ++k, ++devicePasses)
        if (!Xfer_CC_Merge_Indices().run(gpuVarsImage, gpuIndexImage, device))
            return false;
    BFImageBufferPtr const flags = downloadImage(gpuVarsImage);
    if (!flags)
        return false;
    // The change flag is the first 32-bit value of the variables image.
    changed = *static_cast<int32_t const*>(flags->data) != 0;
    return true;
}

bool ConnectedComponents::labelOnDevice()
{
    if (!prepareDeviceImages())
        return false;
    QElapsedTimer timer;
    timer.start();
    if (debugDumps)
        dumpGPUImage("source-starting", gpuLabelImage);
    hasChanged = false;
    fillRecord();
    if (!Xfer_CC_Initialize_Indices().run(gpuLabelImage, gpuIndexImage, device))
        return false;
    if (debugDumps)
        dumpGPUImage("indices-starting", gpuIndexImage);
    bool changed = true;
    while (changed)
    {
        // The limit is tested between batches, so the count can run past maxPasses by less than
        // one batch: with 4 passes per batch, a limit of 10 stops at 12. Reaching it while indices
        // still change counts as failure.
        if (devicePasses >= maxPasses || !mergeIndicesOnDevice(changed))
            return false;
    }
    imgDesc const d = gpuIndexImage->descriptor();
    qDebug() << "";
    qDebug() << QStringLiteral("CC GPU %1 ms  [%2 x %3] [%4]").arg(timer.elapsed()).arg(d.width).arg(d.height).arg(devicePasses);
    qDebug() << "";
    // Every pixel holds its region's label now: the count reads it in place.
    indexImage = downloadImage(gpuIndexImage);
    // findLargest and the cleaning steps address pixels as row x width + column, which holds only
    // without row padding.
    if (!indexImage || indexImage->rowStep != d.width || indexImage->pixelStep != 1)
        return false;
    dump("pulled", indexImage);
    return findLargest();
}

bool ConnectedComponents::saveLargestOnDevice()
{
    // findLargest has set largestIndex since the record was last filled, so it is filled again
    // before the cleaning pass.
    fillRecord();
    return Xfer_CC_Save_Largest().run(gpuIndexImage, gpuLabelImage, device);
}

bool ConnectedComponents::prepareIndexImage()
{
    // The index image starts at (0, 0) even when the label image does not, so users of both
    // subtract the label area's left and top.
    IntRect const area(0, 0, labelImage->Width(), labelImage->Height());
    try
    {
        indexImage = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), area, 4);
    }
    catch (std::exception const&)
    {
        indexImage.reset();
        return false;
    }
    // The indices count pixels in reading order: rows without padding.
    return indexImage->rowStep == area.Width() && indexImage->pixelStep == 1;
}

bool ConnectedComponents::label()
{
    if (!indexImage)
        return false;
    QElapsedTimer timer;
    timer.start();
    BFImageBuffer const& labels = *labelImage;
    int const w = indexImage->Width();
    int const h = indexImage->Height();
    int32_t* const index = static_cast<int32_t*>(indexImage->data);
    IntRect const a = labels.area;
    IntRect const p = processingArea;
    // The processing area's columns in index coordinates, clamped to the image.
    int const x0 = std::max(p.left - a.left, 0);
    int const x1 = std::min(p.right - a.left, w);
    dump("source-starting", labelImage);

    // One sweep: each foreground pixel of the processing area joins the set
    // of its neighbours already visited (left, and the three above); all
    // eight directions once both pixels have been seen. Neighbours that touch
    // each other are in one set already: the pixel above touches the other
    // three, and left touches up-left. So a pixel hangs under one neighbour
    // without a search, and only up-right may have to join another set.
    for (int y = 0; y < h; ++y)
    {
        int32_t* const row = index + int64_t(y) * w;
        int32_t const* const up = y > 0 ? row - w : nullptr;
        int const ly = y + a.top;
        bool const rowInside = ly >= p.top && ly < p.bottom;
        // The whole row is set to -1, outside the processing area too, because the next row looks
        // up into it and findLargest scans the full image.
        std::fill(row, row + w, -1);
        if (!rowInside)
            continue;
        uint16_t const* const samples = TypedSample<uint16_t>(labels, a.left, ly, 0);
        int64_t const step = labels.pixelStep;
        for (int x = x0; x < x1; ++x)
        {
            if (samples[x * step] <= maskThreshold)
                continue;
            int32_t const i = y * w + x;
            if (up && up[x] >= 0)
            {
                row[x] = i - w;
                continue;
            }
            // Bounding by x1 and x0 keeps the neighbour reads inside the row.
            bool const upRight = up && x + 1 < x1 && up[x + 1] >= 0;
            int32_t parent = i;
            if (x > x0 && row[x - 1] >= 0)
                parent = i - 1;
            else if (up && x > x0 && up[x - 1] >= 0)
                parent = i - w - 1;
            if (parent == i)
            {
                // Without left and up-left the pixel hangs under up-right, or starts a new set as
                // its own parent.
                row[x] = upRight ? i - w + 1 : i;
                continue;
            }
            row[x] = parent;
            // Here two sets can meet. In a width of 3 with foreground at 0, 2 and 4, pixel 4 hangs
            // under up-left 0, then the join puts root 2 under 0.
            if (upRight)
                join(index, i, i - w + 1);
        }
    }
    // The sets as joined, before their labels are resolved.
    dump("indices-starting", indexImage);

    qDebug() << "";
    qDebug() << QStringLiteral("CC cpu %1 ms  [%2 x %3] [%4]").arg(timer.elapsed()).arg(w).arg(h).arg(1);
    qDebug() << "";
    return true;
}

bool ConnectedComponents::findLargest()
{
    if (!indexImage)
        return false;
    QElapsedTimer timer;
    timer.start();
    largestIndex = -1;
    componentCount = 0;
    components_.clear();
    int32_t* const index = static_cast<int32_t*>(indexImage->data);
    int32_t const n = int32_t(indexImage->Width()) * indexImage->Height();
    // In reading order a region's first pixel is its root and every other
    // pixel's parent comes before it, already resolved: a root holds
    // -(number + 2) of its region while counting, every other pixel its root.
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t const parent = index[i];
        if (parent == -1)
            continue;
        if (parent == i)
        {
            // Region numbers start at -2 because -1 marks background. With foreground 0, 2 and 4
            // from one region, pixel 0 holds -2 while pixels 2 and 4 raise the count of region 0
            // to 3.
            index[i] = -(int32_t(components_.size()) + 2);
            components_.push_back({i, 1});
            continue;
        }
        // A negative value here means the parent is itself a root; otherwise it is the root that
        // the parent was already resolved to.
        int32_t const above = index[parent];
        int32_t const root = above >= 0 ? above : parent;
        index[i] = root;
        ++components_[size_t(-(index[root] + 2))].count;
    }
    int best = 0;
    for (Component const& c : components_)
    {
        // Puts the root's own label back over its region number, since the cleaning steps compare
        // root pixels by label as well.
        index[c.label] = c.label;
        // The strict comparison lets the earlier region win a tie.
        if (c.count > best)
        {
            best = c.count;
            largestIndex = c.label;
        }
    }
    componentCount = int(components_.size());
    qDebug() << "";
    qDebug() << QStringLiteral("CC  find largest %1 ms  [%2 x %3]")
                    .arg(timer.elapsed())
                    .arg(indexImage->Width())
                    .arg(indexImage->Height());
    qDebug() << "";
    dump("indices-final", indexImage);
    return true;
}

bool ConnectedComponents::saveLargestComponent()
{
    // Without a largest region this would clear the whole processing area, so it fails instead.
    if (!labelImage || !indexImage || largestIndex < 0)
        return false;
    BFImageBuffer const& labels = *labelImage;
    int32_t const* const index = static_cast<int32_t const*>(indexImage->data);
    int const w = indexImage->Width();
    IntRect const p = processingArea;
    IntRect const a = labels.area;
    uint16_t const background = uint16_t(backgroundValue);
    int64_t const step = labels.pixelStep;
    int const threads = threadsForArea(p, 0, kMinimumParallelPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = p.top; y < p.bottom; ++y)
    {
        int32_t const* const row = index + int64_t(y - a.top) * w + (p.left - a.left);
        uint16_t* const samples = TypedSample<uint16_t>(labels, p.left, y, 0);
        for (int x = 0; x < p.Width(); ++x)
            if (row[x] != largestIndex)
                samples[x * step] = background;
    }
    return true;
}

bool ConnectedComponents::purgeSmallerComponents()
{
    long long const area = processingArea.IsEmpty() ? 0 : (long long)processingArea.Width() * processingArea.Height();
    // The product is truncated: 4000 x 3000 pixels at 0.001 give 12000, so a region of 11999 is
    // cleared and one of 12000 stays. An area under 1000 pixels gives 0, and nothing is cleared.
    minComponentSize = int(double(area) * double(minComponentFraction));
    std::vector<char> small(components_.size(), 0);
    // findLargest lists the regions by rising first pixel, so these labels are ascending and k is
    // also the region's number in small.
    std::vector<int32_t> labels;
    for (Component const& c : components_)
        labels.push_back(c.label);
    for (size_t k = 0; k < components_.size(); ++k)
        small[k] = components_[k].count < minComponentSize ? 1 : 0;
    BFImageBuffer const& image = *labelImage;
    int32_t const* const index = static_cast<int32_t const*>(indexImage->data);
    int const w = indexImage->Width();
    IntRect const p = processingArea;
    IntRect const a = image.area;
    uint16_t const background = uint16_t(backgroundValue);
    for (int y = p.top; y < p.bottom; ++y)
        for (int x = p.left; x < p.right; ++x)
        {
            int32_t const v = index[int64_t(y - a.top) * w + (x - a.left)];
            if (v < 0)
                continue;
            // Labels are sorted: the region's number by binary search.
            size_t const k = size_t(std::lower_bound(labels.begin(), labels.end(), v) - labels.begin());
            if (small[k])
                *TypedSample<uint16_t>(image, x, y, 0) = background;
        }
    return true;
}
