// The Amplon side of the whole-enlargement benchmark, a program of its own:
// "amplon_enlarge_file IN OUT FACTOR [GRAIN [SHARPENING]]" reads IN with the
// program's own reader, enlarges it by FACTOR (a decimal number: each side
// times FACTOR, rounded) through a render job (default
// settings, or the given grain amount and output-sharpening method; -1 keeps
// the default) and writes OUT as a JPEG
// of quality 95 (or a TIFF, by its suffix), its rows as the render finishes
// them, as amplon3 saves. The stages' times go to standard error for a
// profile of one run.

#include <QCoreApplication>
#include <QString>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "CreateFilter.h"
#include "Filter.h"
#include "ImageIO.h"
#include "ParameterKeys.h"
#include "RenderJob.h"
#include "StreamedImageFile.h"

namespace
{

constexpr float kJpegQuality = 0.95f;

int EnlargeFile(char const* in, char const* out, double factor, int grain, int outputSharpening)
{
    auto const start = std::chrono::steady_clock::now();
    auto since = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    try
    {
        amplon::ImageIO io;
        io.read(QString::fromLocal8Bit(in));
        double const read = since();
        amplon::RenderJob job;
        job.filter = amplon::CreateFilter();
        job.filter->setDefaultParameters(job.parameters);
        IntRect const a = io.image->area;
        Vector2<int> const size(int(std::lround(a.Width() * factor)), int(std::lround(a.Height() * factor)));
        job.parameters.insert(amplon::keys::Width, double(size.x));
        job.parameters.insert(amplon::keys::Height, double(size.y));
        job.parameters.insert(amplon::keys::OriginalWidth, a.Width());
        job.parameters.insert(amplon::keys::OriginalHeight, a.Height());
        if (grain >= 0)
            job.parameters.insert(amplon::keys::GrainAmount, grain);
        if (outputSharpening >= 0)
            job.parameters.insert(amplon::keys::OutputSharpeningMethod, outputSharpening);
        job.pixelOrganization = io.image->organization;
        job.sourceArea = job.renderArea = job.wholeSourceArea = a;
        job.source = io.image;
        job.multiThreaded = true;
        job.randomSeed = 1;
        std::shared_ptr<amplon::StreamedImageFile> const file = io.streamedWrite(
            QString::fromLocal8Bit(out), job.parameters, size,
            kJpegQuality);
        if (!file)
        {
            std::fprintf(stderr, "the output cannot be written as it renders\n");
            return 1;
        }
        job.rowSink = file;
        io.image.reset();
        if (job.Render().code != 0)
        {
            std::fprintf(stderr, "the render failed%s\n", file->failure().isEmpty() ? "" : ": could not write");
            return 1;
        }
        double const rendered = since();
        job.source.reset();
        file->Commit();
        std::fprintf(stderr, "read %.3f s, render %.3f s, write %.3f s\n", read, rendered - read, since() - rendered);
    }
    catch (std::exception const& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 6)
    {
        std::fprintf(stderr, "usage: amplon_enlarge_file IN OUT FACTOR [GRAIN [SHARPENING]]\n");
        return 2;
    }
    // The allocator as amplon3's main sets it.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    QCoreApplication app(argc, argv);
    return EnlargeFile(argv[1], argv[2], std::atof(argv[3]), argc >= 5 ? std::atoi(argv[4]) : -1,
                       argc == 6 ? std::atoi(argv[5]) : -1);
}
