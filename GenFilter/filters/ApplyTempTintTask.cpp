/*
 * Converts an image into linear ProPhoto floats, one task per strip. The launcher builds the
 * tasks, gives them the same colour data and lets the stage run them. Each task walks its tile in
 * pieces of rows and takes one of three paths: camera matrix, plain row copy or colour transform,
 * the last two optionally followed by the tone table and matrix step. A failed conversion leaves
 * Run by exception, and aborts are tested after each row on the camera path and after each piece
 * on the others.
 */
#include "ApplyTempTintTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorTransformWrapper.h"
#include "ColourMatrices.h"
#include "DummyProgressUpdateSink.h"
#include "FilmSimulatorPixelRows.h"
#include "LogToConsole.h"
#include "MakeStripTasks.h"
#include "ProgressRange.h"
#include "ReleasedRows.h"
#include "RenderException.h"
#include "RenderParameters.h"
#include "RenderStage.h"

#include <cstdint>

namespace {

constexpr int kAnyColorModel = 666;
// Rows converted between two releases of the source's rows.
constexpr int kRowsPerPiece = 96;

bool LayoutsFit(BFImageBuffer const& input, BFImageBuffer const& output)
{
    PixelOrganization const& in = input.organization;
    PixelOrganization const& out = output.organization;
    // Differing models are refused unless one side holds kAnyColorModel, which matches whatever
    // the other side has.
    if (in.colorModel != out.colorModel && int(in.colorModel) != kAnyColorModel && int(out.colorModel) != kAnyColorModel)
        return false;
    if (in.hasAlpha || out.hasAlpha)
        return false;
    if (in.colorChannels != 1 && in.colorChannels != 3)
        return false;
    if (out.colorChannels != 3 || output.bytesPerSample != 4)
        return false;
    if (input.bytesPerSample != 2 && input.bytesPerSample != 4)
        return false;
    return !input.area.Intersection(output.area).IsEmpty();
}

inline float Sample(BFImageBuffer const& image, void const* p)
{
    // A sample that is not 2 bytes wide is read as a float, so LayoutsFit has to refuse other
    // sizes before this is called.
    return image.bytesPerSample == 2 ? float(*static_cast<uint16_t const*>(p)) : *static_cast<float const*>(p);
}

}  // namespace

bool ConvertRowsWithWhiteAndMatrix(BFImageBuffer const& input, DngVector const& clipLevels, DngMatrix const& matrix,
                                   BFImageBuffer& output, AbortTester& abort)
{
    // All checks come before the first write, which is what leaves the output untouched on false.
    // A longer clip list or larger matrix is accepted, but just its first 3 entries or top left 3
    // x 3 are used.
    if (!LayoutsFit(input, output) || clipLevels.size() < 3 || matrix.rows() < 3 || matrix.columns() < 3)
        return false;
    IntRect const area = input.area.Intersection(output.area);
    // With a maxValue of 32768 a 16-bit sample of 16384 becomes 0.5. A maxValue of 0 or less falls
    // back to 32768, which also avoids a division by zero. Float samples keep their scale.
    float const scale = input.bytesPerSample == 2 ? 1.0f / float(input.maxValue > 0 ? input.maxValue : 32768) : 1.0f;
    float const clip[3] = {float(clipLevels[0]), float(clipLevels[1]), float(clipLevels[2])};
    float m[9];
    // Flattened row by row: index 5 is row 1, column 2.
    for (int i = 0; i < 9; ++i)
        m[i] = float(matrix(i / 3, i % 3));
    int const w = area.Width();
    // One allocation holds a row of each channel and is reused for every y; r, g and b point to
    // its thirds.
    std::vector<float> rows(size_t(w) * 3, 0.0f);
    float* r = rows.data();
    float* g = r + w;
    float* b = g + w;
    int const bytes = input.bytesPerSample;
    for (int y = area.top; y < area.bottom; ++y)
    {
        auto const* in = static_cast<uint8_t const*>(input(Vector2<int>(area.left, y), 0));
        // The steps count samples while the input pointer moves in bytes, hence the factor.
        int64_t const pixelBytes = input.pixelStep * bytes;
        int64_t const channelBytes = input.channelStep * bytes;
        if (input.organization.colorChannels == 3)
        {
            for (int x = 0; x < w; ++x, in += pixelBytes)
            {
                r[x] = Sample(input, in) * scale;
                g[x] = Sample(input, in + channelBytes) * scale;
                b[x] = Sample(input, in + 2 * channelBytes) * scale;
            }
            // The same rows are source and target, so the matrix result replaces the scaled input.
            FilmSimulatorUtils::applyClippedColourMatrix(r, g, b, w, clip, m, r, g, b);
        }
        else
        {
            // Grey input meets neither the clip levels nor the matrix, just the scale.
            for (int x = 0; x < w; ++x, in += pixelBytes)
                r[x] = g[x] = b[x] = Sample(input, in) * scale;
        }
        float* out = TypedSample<float>(output, area.left, y, 0);
        int64_t const oc = output.channelStep;
        // This pointer moves in floats, so the output steps are used without a byte factor.
        for (int x = 0; x < w; ++x, out += output.pixelStep)
        {
            out[0] = r[x];
            out[oc] = g[x];
            out[2 * oc] = b[x];
        }
        // An abort leaves by exception after a whole row, with the rows above it already written.
        abort.ThrowIfAbortRequested();
    }
    return true;
}

namespace {
// An input already in linear ProPhoto meets a transform that changes nothing:
// its rows are copied as they are.
bool isPlainCopy(ColorManager::ColorTransformWrapper const& transform, BFImageBuffer const& input,
                 BFImageBuffer const& output)
{
    PixelOrganization const& from = input.organization;
    PixelOrganization const& to = output.organization;
    // A plain copy needs the same interleaved float layout on both sides and an input that covers
    // the whole output area. Whatever fails this goes through the colour transform.
    return transform.changesFormatOnly() && input.bytesPerSample == 4 && output.bytesPerSample == 4 &&
           input.pixelStep == output.pixelStep && from.colorChannels == to.colorChannels &&
           from.hasAlpha == to.hasAlpha && from.totalChannels == to.totalChannels &&
           from.alphaLast == to.alphaLast && !from.IsPlanar() && !to.IsPlanar() && output.area.EnclosedBy(input.area);
}
}  // namespace

void ApplyTempTintTask::Run()
{
    DummyProgressUpdateSink ignored;
    // Without a sink the range reports to the local dummy, so the updates below need no null test.
    // The dummy is declared first and therefore outlives the range.
    ProgressRange range(progressSink ? static_cast<ProgressUpdateSink*>(progressSink.get()) : &ignored, 0.0, 1.0);
    range.UpdateProgress(0.0);
    AbortTester& abort = *renderParameters->abortTester;
    abort.ThrowIfAbortRequested();
    BFImageBuffer const& input = *renderParameters->currentInput;
    // Tested before the work starts because isPlainCopy dereferences the transform. The camera
    // path does not use it, so null is accepted there.
    if (!useCameraData && !transform)
    {
        LogToConsole(QStringLiteral("ConvertToLinearProPhotoStageTask: transform null"));
        throw RenderException();
    }
    // Each strip reads only its own rows of the source: a source that no one
    // reads again gives them back as soon as they are converted, so the stage
    // holds little more than its own image at its fullest.
    BFImageBuffer const* const release = renderParameters->currentInputReadOnce ? &input : nullptr;
    ReleasedRows::workInPieces(release, tile->area, kRowsPerPiece, [&](IntRect const& rows) {
        BFImageBuffer piece(*tile, rows);
        if (useCameraData)
        {
            if (!ConvertRowsWithWhiteAndMatrix(input, cameraWhite, cameraMatrix, piece, abort))
            {
                LogToConsole(QStringLiteral("ApplyTempTintTask: camera data of this layout cannot be converted"));
                throw RenderException();
            }
            // Leaves just this call of the lambda, so later pieces still follow. Camera data thus
            // skips the tone table and matrix step below, even when applyMatrix is set.
            return;
        }
        if (isPlainCopy(*transform, input, piece))
        {
            piece.CopyFrom(piece.area, input);
        }
        else if (!ColorManager::transformImage(transform, input, piece))
        {
            LogToConsole(QStringLiteral("ApplyTempTintTask: the colour transform refused the strip"));
            throw RenderException();
        }
        abort.ThrowIfAbortRequested();
        if (applyMatrix && toneTable)
        {
            // Clip levels that cameraWhite does not supply stay at 1, so an empty list gives 1, 1,
            // 1.
            std::vector<float> clip(3, 1.0f);
            for (size_t i = 0; i < 3 && i < cameraWhite.size(); ++i)
                clip[i] = float(cameraWhite[i]);
            applyToneTableAndMatrix(piece, whiteBalanceMatrix, clip, *toneTable, false);
        }
    });
    range.UpdateProgress(1.0);
    abort.ThrowIfAbortRequested();
}

BFResult RunApplyTempTintTasks(RenderStage* stage, RenderParameters& parameters, bool useCameraData,
                               DngVector const* cameraWhite, DngMatrix const* cameraMatrix, bool applyMatrix,
                               std::vector<float> const* whiteBalanceMatrix, std::vector<int> const* toneTable,
                               ColorManager::ColorTransformPtr transform, std::shared_ptr<ProgressUpdateSink> progress,
                               ActiveItemRenderCacheInterface& cache)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeStripTasks<ApplyTempTintTask>(parameters.taskCount, &parameters, parameters.currentOutput.get(), stage);
    for (auto& t : tasks)
    {
        auto* task = static_cast<ApplyTempTintTask*>(t.get());
        task->useCameraData = useCameraData;
        // A null pointer leaves the task's own member at its default.
        if (cameraWhite)
            task->cameraWhite = *cameraWhite;
        if (cameraMatrix)
            task->cameraMatrix = *cameraMatrix;
        task->transform = transform;
        task->applyMatrix = applyMatrix;
        if (whiteBalanceMatrix)
            task->whiteBalanceMatrix = *whiteBalanceMatrix;
        // Unlike the vectors, which are copied into each task, the tone table is shared by address
        // and has to stay alive and unchanged until the tasks have run.
        task->toneTable = toneTable;
    }
    return RenderStage::ProcessTasks(progress, cache, tasks);
}
