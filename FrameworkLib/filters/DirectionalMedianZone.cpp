/*
 * Chooses where the directional median filter runs, launches its device form and holds the median
 * helpers that the per-pixel modes share. Outside device mode a refused or failed launch falls
 * through to the processor, where a mode template is picked by method and input sample type. For a
 * launch the settings go into the transfer's record, and the variance tables and range weights
 * into one buffer on the device that will run the kernel. prepareNoiseModel has to succeed before
 * a mode that weighs estimates, because the weight lookup depends on the scale it sets.
 */
#include "DirectionalMedianZone.h"

#include "ColorSpaceConversion.h"
#include "GPImage.h"
#include "Xfer_DMZ_LCC.h"
#include "Xfer_DMZ_RGB.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The compare-exchanges of Batcher's odd-even merge sort of 32 values, less
// those that touch the top 7 positions: with those held at +infinity they
// never move, so the network sorts 25 values exactly.
std::vector<std::pair<int, int>> medianOf25Network()
{
    constexpr int n = 32;
    constexpr int used = 25;
    std::vector<std::pair<int, int>> pairs;
    // p is the length of the sorted runs being merged and k the distance compared. The division
    // test keeps a pair inside one block of 2p values: with p = 2 and k = 1 the pair (1, 2) stays,
    // while (3, 4) is dropped because it spans two blocks. The order of the pairs matters, so they
    // must be applied as they are listed.
    for (int p = 1; p < n; p <<= 1)
        for (int k = p; k >= 1; k >>= 1)
            for (int j = k % p; j + k < n; j += 2 * k)
                for (int i = 0; i < k && i + j + k < n; ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < used)
                        pairs.emplace_back(i + j, i + j + k);
    return pairs;
}

} // namespace

bool DirectionalMedianZone::prepareNoiseModel()
{
    if (!NoiseFilter2D::prepareNoiseModel())
        return false;
    // Maps a normalised squared distance to a table index so that rangeLimit lands on the last
    // entry: with 101 entries and a limit of 10 the scale is 10, and a distance of 2.5 reads entry
    // 25. Until this is set the scale is 0 and every distance within the limit would read the
    // first entry.
    weightScale = 1.0f / (rangeLimit / float(rangeTable.size() - 1));
    return true;
}

// In device mode the images are on the device, so a failure there is final. Otherwise false from
// the device path only means that the processor does the work.
bool DirectionalMedianZone::run()
{
    if (deviceMode)
        return filterOnDevice();
    if (filterOnDevice())
        return true;
    return filterOnCPU();
}

bool DirectionalMedianZone::filterOnDevice()
{
    // The kernels cover the variance modes only, each tied to its colour space: 0 for RGB, 1 for
    // LCC. Modes 0, 3 and 5 have no kernel.
    bool const rgb = (method == 1 || method == 2) && colorSpace == 0 && windowFits();
    bool const lcc = (method == 6 || method == 7) && colorSpace == 1 && windowFits();
    if (rgb)
        return filter_RGB_gpu();
    if (lcc)
        return filter_LCC_gpu();
    // The warning is limited to device mode, since elsewhere the processor still gets its turn.
    if (deviceMode)
        qWarning() << "Directional median zone filter: no device form of mode" << method << "; not filtered";
    return false;
}

bool DirectionalMedianZone::filter_RGB_gpu()
{
    Xfer_DMZ_RGB transfer;
    return launchOnDevice(transfer);
}

bool DirectionalMedianZone::filter_LCC_gpu()
{
    Xfer_DMZ_LCC transfer;
    return launchOnDevice(transfer);
}

// Packs the header, the three variance tables and then the range weights into one float array, so
// variance table c starts at CDN_TABLE_HEADER + c * 65536. All three tables are required,
// whichever channels are filtered. A null result makes the launch fail before the kernel starts.
GPBufferPtr DirectionalMedianZone::deviceTables(std::shared_ptr<GPDevice> const& target) const
{
    for (float const* table : varianceTables)
        if (!table)
            return nullptr;
    // Written as a negated comparison so that a scale that is not a number is refused along with
    // 0.
    if (!target || rangeTable.empty() || !(weightScale > 0.0f))
        return nullptr;
    size_t const n = size_t(kVarianceTableSize);
    std::vector<float> values(CDN_TABLE_HEADER + 3 * n + rangeTable.size(), 0.0f);
    values[CDN_TABLE_RANGE_LIMIT] = rangeLimit;
    values[CDN_TABLE_WEIGHT_SCALE] = weightScale;
    values[CDN_TABLE_RANGE_LENGTH] = float(rangeTable.size());
    values[CDN_TABLE_VARIANCE_LENGTH] = float(n);
    for (size_t c = 0; c < 3; ++c)
        std::copy(varianceTables[c], varianceTables[c] + n, values.begin() + long(CDN_TABLE_HEADER + c * n));
    std::copy(rangeTable.begin(), rangeTable.end(), values.begin() + long(CDN_TABLE_HEADER + 3 * n));
    uint64_t const bytes = values.size() * sizeof(float);
    GPBufferPtr buffer = target->createBuffer(1, bytes, 3, nullptr);
    if (!buffer || !target->writeBuffer(buffer, values.data(), bytes, 0))
        return nullptr;
    return buffer;
}

// Has to list every setting the kernels read; a new one must be added here as well as in the
// processor modes, or the two paths drift apart. Flags travel as 1 or 0.
void DirectionalMedianZone::fillDeviceRecord(CDN_DMZ_LCC_struct& r) const
{
    r.lumaStrength = lumaStrength;
    r.chromaStrength = chromaStrength;
    r.window = kernelColumns;
    r.lumaWindowMax = lumaWindowMax;
    r.chromaWindowMax = chromaWindowMax;
    r.pyramidIndex = pyramidIndex;
    r.lumaMaxPyramidLevel = lumaMaxPyramidLevel;
    r.chromaMaxPyramidLevel = chromaMaxPyramidLevel;
    r.useDiagonals = useDiagonals ? 1 : 0;
    r.useSnrWeighting = useSnrWeighting ? 1 : 0;
    r.useAverageLowValues = useAverageLowValues ? 1 : 0;
    r.lowValueSNR = lowValueSNR;
    r.lumaStrengthBreak = lumaStrengthBreak;
    // Both low-value blends apply on the processor, so both go down.
    r.useMedianLowValues = useMedianLowValues ? 1 : 0;
    r.rgbBayesianItt = rgbBayesianItt;
    r.lccBayesianItt = lccBayesianItt;
    r.varScaler = varianceDivisor;
    r.electronsPerCv = cameraNoiseModel.codeValuesPerElectron;
    r.betaCv = cameraNoiseModel.readVarianceCodeValues;
    r.cvPerStop = ColorSpaceConversion::RLSE_codes_per_stop;
    r.useZones = useZones ? 1 : 0;
}

template <typename Transfer>
bool DirectionalMedianZone::launchOnDevice(Transfer& transfer)
{
    // The kernels filter all three channels of the whole output.
    if ((method == 1 || method == 2) && (channelMode < 0 || channelMode > 1))
        return false;
    // The record belongs to the transfer type, not to this transfer object, so it is refilled
    // before each launch.
    fillDeviceRecord(Transfer::record());
    if (deviceMode)
    {
        // The kernel writes the whole output image, so a processing area that covers just part of
        // it is refused.
        if (!gpuInImg || !gpuOutImg || !device || !transfer.checkDeviceImages(gpuInImg, gpuOutImg) ||
            !(processingArea == gpuOutImg->area()))
            return false;
        GPBufferPtr const tables = deviceTables(device);
        return tables && transfer.launch({QVariant::fromValue(gpuInImg), QVariant::fromValue(tables),
                                          QVariant::fromValue(gpuOutImg)},
                                         gpuOutImg->area(), device);
    }
    if (!transfer.checkImages(inImg, outImg, device) || inImg->organization.colorChannels != 3 ||
        outImg->organization.colorChannels != 3 || !(processingArea == outImg->area))
        return false;
    // The device is chosen before the tables are built, because the buffer must live on the device
    // that runs the launch.
    std::shared_ptr<GPDevice> chosen = GPEngine::instance()->nextDevice(transfer.algorithm());
    GPBufferPtr const tables = deviceTables(chosen);
    return tables && transfer.launch({QVariant::fromValue(inImg), QVariant::fromValue(tables),
                                      QVariant::fromValue(outImg)},
                                     outImg->area, chosen);
}

bool DirectionalMedianZone::filterOnCPU()
{
    if (!inImg || !outImg)
        return false;
    // Every mode writes float samples.
    if (outImg->bytesPerSample != 4)
        return false;
    int const bytes = inImg->bytesPerSample;
    if (bytes != 2 && bytes != 4)
        return false;
    // Two bytes per sample are read as uint16_t and four as float.
    bool const shortInput = bytes == 2;
    switch (method)
    {
    case 0:
        if (!windowFits())
            return false;
        return shortInput ? filter_SignalIndependent<uint16_t>() : filter_SignalIndependent<float>();
    case 1:
    case 2:
        if (colorSpace != 0 || !windowFits())
            return false;
        return shortInput ? filter_EvarianceModel_Zonal<uint16_t>() : filter_EvarianceModel_Zonal<float>();
    case 6:
    case 7:
        if (colorSpace != 1 || !windowFits())
            return false;
        return shortInput ? filter_LCC<uint16_t>() : filter_LCC<float>();
    // No window check here: this mode works on a fixed 5 x 5 window whatever kernelColumns says.
    case 3:
        if (colorSpace != 0)
            return false;
        return shortInput ? dark_5x5_Zonal<uint16_t>() : dark_5x5_Zonal<float>();
    case 5:
        if (!windowFits())
            return false;
        return shortInput ? filter_EvarianceModel_area<uint16_t>() : filter_EvarianceModel_area<float>();
    default:
        return false;
    }
}

// Runs 19 compare-exchanges that settle only the middle position; the other eight values end up in
// no promised order. A pair such as {4, 2} is reversed on purpose: it puts the smaller value at
// index 4.
float DirectionalMedianZone::opt_median_3x3(float* p)
{
    static constexpr int pairs[19][2] = {{1, 2}, {4, 5}, {7, 8}, {0, 1}, {3, 4}, {6, 7}, {1, 2},
                                         {4, 5}, {7, 8}, {0, 3}, {5, 8}, {4, 7}, {3, 6}, {1, 4},
                                         {2, 5}, {4, 7}, {4, 2}, {6, 4}, {4, 2}};
    for (auto const& pair : pairs)
        pixel_sort(p[pair[0]], p[pair[1]]);
    return p[4];
}

float DirectionalMedianZone::opt_median_5x5(float* p)
{
    // Built on the first call and shared by all threads afterwards; the language makes the
    // initialisation of a local static thread-safe.
    static std::vector<std::pair<int, int>> const pairs = medianOf25Network();
    for (auto const& pair : pairs)
        pixel_sort(p[pair.first], p[pair.second]);
    // The 25 values are fully sorted here, so 12 lie on either side of index 12.
    return p[12];
}

float DirectionalMedianZone::calc_median(float* p, int n)
{
    if (n <= 0)
        return 0.0f;
    // Each pass carries the largest remaining value upwards, so n passes sort any order. An even
    // count averages the middle two: {4, 1, 3, 2} gives 0.5 * (2 + 3) = 2.5.
    for (int pass = 0; pass < n; ++pass)
        for (int i = 0; i + 1 < n; ++i)
            pixel_sort(p[i], p[i + 1]);
    return (n & 1) ? p[n / 2] : 0.5f * (p[n / 2 - 1] + p[n / 2]);
}

float DirectionalMedianZone::combine_average(float const* e, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += e[i];
    return n > 0 ? sum / float(n) : 0.0f;
}

