/*
 * Applies clarity to a device image with three kernels: one luma pass over the whole area, then a
 * rows pass and a columns pass for each batch of squares. build has to succeed before run does any
 * work, and run takes the filter's values from the processor's applyClarity so that both sides
 * work from the same numbers. run cuts the area into squares with a margin around them, packs
 * their geometry into one record buffer and reuses a single plane buffer for the batches in turn.
 * A false result can come after some batches have already written to the image.
 */
#include "BasicPanelClaritySquares.h"

#include "BFImageBuffer.h"
#include "BasicPanelClarity.h"
#include "FilmSimulatorLocalContrast.h"
#include "GPDevice.h"
#include "GPOperation.h"
#include "GPUtil.h"
#include "GPVariant.h"
#include "LocalContrastSettings.h"
#include "RenderParameters.h"

#include <QList>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

QString const kKernels = QStringLiteral(":kernels/BasicPanelClarity.cl");

// The smoothing planes of one batch of squares stay below 64 MB.
constexpr int64_t kBatchSamples = int64_t(1) << 24;
// Integers in a square's record: the square's four edges, its window's four edges and the offset
// of its plane. The insert in run must keep this count, since a batch's first index is
// records.size() / kFields.
constexpr int kFields = 9;

// Consecutive squares whose window planes fit one plane buffer.
struct Batch
{
    int first = 0;
    int count = 0;
    int rows = 0;     // the tallest window
    int columns = 0;  // the widest window
};

template <typename T>
GPBufferPtr upload(GPDevice& device, std::vector<T> const& values)
{
    uint64_t const bytes = uint64_t(values.size()) * sizeof(T);
    GPBufferPtr buffer = device.createBuffer(1, bytes, 3, nullptr);
    if (!buffer || !device.writeBuffer(buffer, values.data(), bytes, 0))
        return nullptr;
    return buffer;
}

// Work items of lines x items in groups along the lines.
bool launch(GPOperation& operation, std::shared_ptr<GPDevice> device, QList<QVariant> arguments, int lines,
            int items)
{
    std::shared_ptr<GPUtil> const kernel = operation.kernelForDevice(device.get());
    if (!kernel || kernel->threadLimit == 0 || lines <= 0 || items <= 0)
        return false;
    // Groups of 64 unless the kernel allows fewer: a limit of 256 gives 64, a limit of 32 gives
    // 32.
    unsigned long const local = std::min<unsigned long>(64, (unsigned long)kernel->threadLimit);
    operation.setExplicitSizes(local, 1, (unsigned long)lines, (unsigned long)items);
    bool const ran = operation.run(device, arguments, 3, &arguments, nullptr);
    operation.clearExplicitSizes();
    return ran;
}

}  // namespace

bool BasicPanelClaritySquares::build(std::shared_ptr<GPDevice> const& device)
{
    luma_ = std::make_shared<GPOperation>(kKernels, QStringLiteral("BasicPanelClarity_Luma"), 0, 1);
    rows_ = std::make_shared<GPOperation>(kKernels, QStringLiteral("BasicPanelClarity_Rows"), 0, 1);
    columns_ = std::make_shared<GPOperation>(kKernels, QStringLiteral("BasicPanelClarity_Columns"), 0, 1);
    if (device && device->buildOperations(device, {luma_.get(), rows_.get(), columns_.get()}))
        return true;
    // All three or none: isBuilt then cannot report a half-built set.
    luma_.reset();
    rows_.reset();
    columns_.reset();
    return false;
}

bool BasicPanelClaritySquares::isBuilt() const
{
    return luma_ && rows_ && columns_;
}

bool BasicPanelClaritySquares::run(std::shared_ptr<GPDevice> const& device, GPImagePtr const& work,
                                   RenderParameters const& p, BFImageBuffer& layout, bool legacyRaw)
{
    if (!isBuilt() || !device || !work || !p.params)
        return false;
    IntRect const area = work->area();
    if (area.IsEmpty())
        return true;

    // The filter's values as the processor's clarity works them out.
    LocalContrastGpuValues values;
    FilmSimulatorUtils::applyClarity(p, nullptr, layout, layout, area, legacyRaw, &values);
    if (values.strength == 0.0f)
        return true;
    LocalContrastSettings settings;
    settings.fillDecayTable();
    // The decay rate counted in table entries instead of table range: rate 0.5, 1000 entries and a
    // range of 10 give 50.
    float const k = values.decayRate * float(settings.tableSize) / settings.tableRange;

    // The squares and their windows, in batches whose planes fit the buffer.
    int const margin = ClarityMargin(*p.params, legacyRaw, p.fullSourceArea, float(p.inverseScale));
    std::vector<int> records;
    std::vector<Batch> batches;
    int64_t offset = 0;
    int64_t largest = 0;
    for (IntRect const& square : area.DivideIntoSquares(unsigned(ClaritySquareCount(area))))
    {
        if (square.IsEmpty())
            continue;
        // Clipped to the area, so the window of an edge square stays inside the luma plane.
        IntRect const window = square.Expanded(margin).Intersection(area);
        int64_t const samples = int64_t(window.right - window.left) * (window.bottom - window.top);
        // Windows of 300 x 300 hold 90000 samples, so 186 of them share a batch. A single window
        // above the limit is still accepted, in a batch of its own, because its samples are added
        // after this test.
        if (batches.empty() || (offset > 0 && offset + samples > kBatchSamples))
        {
            batches.push_back(Batch{int(records.size() / kFields), 0, 0, 0});
            offset = 0;
        }
        Batch& batch = batches.back();
        ++batch.count;
        batch.rows = std::max(batch.rows, window.bottom - window.top);
        batch.columns = std::max(batch.columns, window.right - window.left);
        records.insert(records.end(), {square.left, square.top, square.right, square.bottom, window.left, window.top,
                                       window.right, window.bottom, int(offset)});
        offset += samples;
        // The plane buffer is sized for the fullest batch, which exceeds kBatchSamples when one
        // window alone does.
        largest = std::max(largest, offset);
    }
    if (batches.empty())
        return true;

    int const width = area.right - area.left;
    int const height = area.bottom - area.top;
    GPBufferPtr const squares = upload(*device, records);
    GPBufferPtr const decay = upload(*device, settings.decayTable);
    GPBufferPtr const luma = device->createBuffer(1, uint64_t(width) * uint64_t(height) * sizeof(float), 3, nullptr);
    GPBufferPtr const planes = device->createBuffer(1, uint64_t(largest) * sizeof(float), 3, nullptr);
    if (!squares || !decay || !luma || !planes)
        return false;
    // Runs once before the batches: the columns pass writes to work, while later batches still
    // need the values of the untouched image, which luma keeps.
    if (!launch(*luma_, device, {QVariant::fromValue(work), QVariant::fromValue(luma)}, width, height))
        return false;
    for (Batch const& batch : batches)
    {
        QList<QVariant> common{QVariant::fromValue(luma),   QVariant::fromValue(squares), QVariant::fromValue(decay),
                               QVariant(batch.first),        QVariant(batch.count),        QVariant(area.left),
                               QVariant(area.top),           QVariant(width),              QVariant::fromValue(values.gradientScale),
                               QVariant::fromValue(k)};
        QList<QVariant> rows = common;
        rows << QVariant::fromValue(planes);
        QList<QVariant> columns = common;
        columns << QVariant::fromValue(values.strength) << QVariant::fromValue(planes) << QVariant::fromValue(work);
        // The order matters: both passes share planes, so the rows pass is launched first, and the
        // next batch fills the same buffer again from offset 0.
        if (!launch(*rows_, device, rows, batch.rows, batch.count) ||
            !launch(*columns_, device, columns, batch.columns, batch.count))
            return false;
    }
    return true;
}
