#include "RenderAndSaveToDiskDelegate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <new>

#include "DestinationCheck.h"
#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "ImageIO.h"
#include "ImageIOException.h"
#include "OutputFormatLimit.h"
#include "RenderMemory.h"
#include "ShellMessages.h"
#include "StreamedImageFile.h"

namespace amplon {

namespace {

QString Tr(char const* text)
{
    return QCoreApplication::translate("RenderAndSaveToDiskDelegate", text);
}

// The path itself when it is free or is the input (replacing was asked
// for), else the first free "name (n).suffix".
QString FreePath(QString const& path, QString const& input)
{
    if (!QFileInfo::exists(path) || QFileInfo(path).absoluteFilePath() == QFileInfo(input).absoluteFilePath())
        return path;
    QFileInfo const info(path);
    for (int n = 2;; ++n)
    {
        // The number goes where the suffix went: before the first dot.
        QString const candidate = info.absolutePath() + QLatin1Char('/') + info.baseName() +
                                  QStringLiteral(" (%1).").arg(n) + info.completeSuffix();
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace

RenderAndSaveToDiskDelegate::RenderAndSaveToDiskDelegate(BatchProgress* progressObject, QString folder,
                                                         QString suffix, int jpegQuality)
    : progress(progressObject),
      outputFolder(std::move(folder)),
      nameSuffix(std::move(suffix)),
      quality(jpegQuality),
      imageIO(std::make_shared<ImageIO>())
{
}

RenderAndSaveToDiskDelegate::~RenderAndSaveToDiskDelegate() = default;

bool RenderAndSaveToDiskDelegate::AbortRequested()
{
    return progress && progress->AbortRequested();
}

void RenderAndSaveToDiskDelegate::UpdateProgress(double fraction)
{
    if (progress)
        progress->UpdateProgress(fraction);
}

void RenderAndSaveToDiskDelegate::UpdateOverallProgress(double fraction)
{
    if (progress)
        progress->UpdateOverallProgress(fraction);
}

bool RenderAndSaveToDiskDelegate::BeginBatch(QStringList const& paths)
{
    imageCount = paths.size();
    doneCount = 0;
    savedCount = 0;
    return true;
}

void RenderAndSaveToDiskDelegate::BeginImage(int index, QString const& path, FilterParameters const& settings)
{
    imageIndex = index;
    inputPath = path;
    UpdateOverallProgress(imageCount > 0 ? double(doneCount) / double(imageCount) : 0.0);
    parameters = settings;
}

std::shared_ptr<BFImageBuffer> RenderAndSaveToDiskDelegate::LoadInputImage(QString& errors,
                                                                           PixelOrganization& organization,
                                                                           IntRect& layer, IntRect& document,
                                                                           IntRect& selection)
{
    organization = PixelOrganization(ColorModelSingleChannel, 0, false);
    organization.totalChannels = 0;
    layer = document = selection = IntRect(0, 0, 0, 0);
    // Where nothing can be saved nothing is read or rendered: the cause is
    // told at once, not after the whole render.
    QString const output = FreePath(OutputPath(inputPath), inputPath);
    QString const destinationProblem = DestinationCheck::problem(output);
    if (!destinationProblem.isEmpty())
    {
        errors += Tr("Unable to save '%1': %2\n").arg(output, destinationProblem);
        return nullptr;
    }
    GeneralFilter* filter = GeneralFilter::instance();
    try
    {
        // The window's image, when it is this file still, is not decoded
        // again (nor while the window's read of it is under way).
        std::shared_ptr<ImageIO const> const held =
            filter && filter->hostAdapter ? filter->hostAdapter->heldFile(inputPath) : nullptr;
        if (!held || !imageIO->readAsHeld(inputPath, *held))
            imageIO->read(inputPath);
    }
    catch (ImageIOException const& e)
    {
        errors += Tr("Unable to load '%1': %2\n").arg(inputPath, e.message);
        return nullptr;
    }
    catch (std::bad_alloc const&)
    {
        errors += Tr("Unable to load '%1': Ran out of memory.\n").arg(inputPath);
        return nullptr;
    }
    catch (...)
    {
        errors += Tr("Unable to load '%1'. Please verify that it is a valid TIFF image.\n").arg(inputPath);
        return nullptr;
    }
    organization = filter && filter->hostAdapter ? filter->hostAdapter->inputPixelOrganization(imageIO->image.get())
                                             : PixelOrganization(ColorModelRGB, 3, false);
    layer = document = selection = imageIO->image->area;
    return imageIO->image;
}

bool RenderAndSaveToDiskDelegate::AcceptsResult(Vector2<int> size, BFImageBuffer const& source, QString& errors)
{
    QString const output = FreePath(OutputPath(inputPath), inputPath);
    QString const formatProblem = OutputFormatLimit::Problem(QFileInfo(output).suffix(), size, source.bytesPerSample,
                                                             imageIO->iccProfile.size());
    if (!formatProblem.isEmpty())
    {
        errors += Tr("Unable to save '%1': %2\n").arg(output, formatProblem);
        return false;
    }
    int const channels = std::max(1, int(source.pixelStride / std::max(1, source.bytesPerSample)));
    if (!RenderMemory::Fits(size, source.area.Size(), channels, source.bytesPerSample))
    {
        errors += Tr("Unable to enlarge '%1': %2\n").arg(inputPath, MemoryProblem(size, source.area.Size(), channels,
                                                                                   source.bytesPerSample));
        return false;
    }
    return true;
}

QString RenderAndSaveToDiskDelegate::MemoryProblem(Vector2<int> size, Vector2<int> source, int channels,
                                                   int bytesPerSample)
{
    auto gigabytes = [](uint64_t bytes) { return QString::number(double(bytes) / double(1u << 30), 'f', 1); };
    return Tr("not enough memory for an enlargement of %1: it needs about %2 GB, and %3 GB are free.")
        .arg(OutputFormatLimit::SizeText(size), gigabytes(RenderMemory::BytesNeeded(size, source, channels, bytesPerSample)),
             gigabytes(RenderMemory::AvailableBytes()));
}

std::shared_ptr<OutputRowSink> RenderAndSaveToDiskDelegate::StreamedOutput(Vector2<int> size)
{
    streamed.reset();
    outputPath = FreePath(OutputPath(inputPath), inputPath);
    saveProblem.clear();
    try
    {
        streamed = imageIO->streamedWrite(outputPath, parameters, size, float(quality) / 100.0f);
        // A disk that cannot take the whole file is told before the render,
        // with what is missing.
        QString const room = streamed ? DestinationCheck::roomProblem(outputPath, streamed->BytesNeeded(),
                                                                      streamed->BytesToCome(), streamed->SizeIsExact())
                                      : QString();
        if (!room.isEmpty())
        {
            saveProblem = room;
            streamed.reset();
            return nullptr;
        }
    }
    catch (ImageIOException const& e)
    {
        // The whole result's save would fail the same way.
        saveProblem = e.message;
        return nullptr;
    }
    catch (...)
    {
        // The whole result's save then tells why.
        return nullptr;
    }
    return streamed;
}

void RenderAndSaveToDiskDelegate::FinishImage(std::shared_ptr<BFImageBuffer> rendered, int result, QString& errors)
{
    ++doneCount;
    UpdateOverallProgress(imageCount > 0 ? double(doneCount) / double(imageCount) : 1.0);
    // Dropped uncommitted, the file written so far goes.
    std::shared_ptr<StreamedImageFile> const stream = std::move(streamed);
    QString const problem = std::move(saveProblem);
    saveProblem.clear();
    if (result != 0)
    {
        // A render ended by its file's failure is a save failure. Any other
        // failed render is reported too, so a batch where every render fails
        // still tells the user; an abort is the user's own doing.
        if (!problem.isEmpty())
            errors += Tr("Unable to save '%1': %2\n").arg(outputPath, problem);
        else if (stream && !stream->failure().isEmpty())
            errors += Tr("Unable to save '%1': %2\n").arg(outputPath, stream->failure());
        else if (result == -108)
            errors += Tr("Unable to render '%1': Ran out of memory.\n").arg(inputPath);
        else if (result != 1)
            errors += Tr("Unable to render '%1'.\n").arg(inputPath);
        return;
    }
    if (stream)
    {
        // Cancel up to the rename (the file's data reaching the disk may take
        // a while) drops the file.
        Save([&] { return stream->Commit([this] { return AbortRequested(); }); }, errors);
        return;
    }
    outputPath = FreePath(OutputPath(inputPath), inputPath);
    Save(
        [&] {
            imageIO->write(inputPath, outputPath, parameters, rendered, float(quality) / 100.0f);
            return true;
        },
        errors);
}

void RenderAndSaveToDiskDelegate::Save(std::function<bool()> const& save, QString& errors)
{
    // Failures name the file being written, not the original.
    try
    {
        if (save())
            ++savedCount;
    }
    catch (ImageIOException const& e)
    {
        errors += Tr("Unable to save '%1': %2\n").arg(outputPath, e.message);
    }
    catch (std::bad_alloc const&)
    {
        errors += Tr("Unable to save '%1': Ran out of memory.\n").arg(outputPath);
    }
    catch (...)
    {
        errors += Tr("Unable to save '%1'. Please verify that it is a valid TIFF image.\n").arg(outputPath);
    }
}

void RenderAndSaveToDiskDelegate::EndBatch(QString const& errors)
{
    if (errors.isEmpty())
        return;
    // The report is a window: the main thread shows it, also for a batch
    // that runs on a worker.
    auto show = [errors] { ShellMessages::report(QApplication::activeWindow(), errors); };
    if (QThread::currentThread() == qApp->thread())
        show();
    else
        QMetaObject::invokeMethod(qApp, show, Qt::BlockingQueuedConnection);
}

QString RenderAndSaveToDiskDelegate::OutputPath(QString const& input)
{
    QFileInfo const info(input);
    QString const folder = outputFolder.isEmpty() ? info.dir().absolutePath() : outputFolder;
    // The suffix goes before the first dot; all after it is kept.
    return folder + QLatin1Char('/') + info.baseName() + nameSuffix + QLatin1Char('.') + info.completeSuffix();
}

} // namespace amplon
