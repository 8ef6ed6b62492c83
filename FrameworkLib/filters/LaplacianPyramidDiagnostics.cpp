// The pyramid's diagnostic prints: its parameters, coefficient tables and
// level sizes, as plain text.
#include "LaplacianPyramid.h"

namespace
{
// Values are read row by row from one continuous array. The format must take exactly one
// floating-point argument, and newlines go between rows and after the last, so zero rows still
// print one.
void printRows(FILE* out, float const* values, int rows, int columns, char const* format)
{
    for (int r = 0; r < rows; ++r)
    {
        if (r > 0)
            std::fprintf(out, "\n");
        for (int c = 0; c < columns; ++c)
            std::fprintf(out, format, double(values[r * columns + c]));
    }
    std::fprintf(out, "\n");
}
} // namespace

void LaplacianPyramid::printPsf(FILE* out) const
{
    std::fprintf(out, "\n");
    std::fprintf(out, "%6.3f  gaussian blur sigma\n", double(gaussianSigma));
    std::fprintf(out, "        psf[%d]:   ", psfSize);
    // The taps are read only if the kernel holds at least psfSize of them; otherwise the heading's
    // line is just closed.
    if (gaussianPsf && gaussianPsf->Width() >= psfSize)
        printRows(out, static_cast<float const*>(gaussianPsf->Values(0)), 1, psfSize, "%6.5f  ");
    else
        std::fprintf(out, "\n");
}

void LaplacianPyramid::printBicubicTables(FILE* out) const
{
    printPsf(out);
    std::fprintf(out, "\nBicubic 1-d interpolator\n");
    printRows(out, bicubicInterpolator, 1, 4, "%10.8f    ");
    std::fprintf(out, "\nBicubic interpolation matrix\n");
    // The address of the first element lets the matrix be read as 16 floats in a row: row 2,
    // column 1 is value 2 * 4 + 1 = 9.
    printRows(out, &bicubicMatrix[0][0], 4, 4, "%10.8f    ");
}

void LaplacianPyramid::printLanczosTables(FILE* out) const
{
    std::fprintf(out, "\nLanczos (a=3) 1-d interpolator\n");
    printRows(out, lanczosInterpolator, 1, 6, "%12.8f  ");
    std::fprintf(out, "\nLanczos (a=3) interpolation matrix\n");
    printRows(out, &lanczosMatrix[0][0], 6, 6, "%12.8f  ");
    // The printed length and the column count below are given separately and must both match the
    // table's size, here 7 and further down 11.
    std::fprintf(out, "\nLanczos (a=3) 1-d convolution: length %d\n", 7);
    printRows(out, lanczosFilter7, 1, 7, "%12.8f  ");
    std::fprintf(out, "\nLanczos (a=3) 1-d convolution: length %d\n", 11);
    printRows(out, lanczosFilter11, 1, 11, "%12.8f  ");
}

void LaplacianPyramid::printLevelAreas(FILE* out) const
{
    // Sizes come from the edges, with right and bottom exclusive: left 10 and right 650 print as
    // 640.
    for (size_t i = 0; i < levelAreas.size(); ++i)
        std::fprintf(out, "[%d]        %4d x %-4d\n", int(i), levelAreas[i].right - levelAreas[i].left,
                     levelAreas[i].bottom - levelAreas[i].top);
}

bool LaplacianPyramid::printParameters(FILE* stream) const
{
    // A null stream means standard output. The stream is not closed here, and the method returns
    // true whatever the prints return.
    FILE* out = stream ? stream : stdout;
    std::fprintf(out, "\n");
    std::fprintf(out, "algorithm:    %s\n", algorithmName);
    std::fprintf(out, "\n");
    std::fprintf(out, "%6d  pyramid levels\n", levelCount);
    if (levelMode == 1)
        std::fprintf(out, "%6d  mode:  minimum dimension\n", 1);
    else
        std::fprintf(out, "%6d  mode:  set number of levels\n", levelMode);
    std::fprintf(out, "%6d  minimum base image dimension\n", minimumDimension);
    // An interpolation mode outside 0 to 2 prints no line at all. The Gaussian kernel appears only
    // in the bicubic case, because printBicubicTables starts with printPsf.
    if (interpolationMode == 2)
    {
        std::fprintf(out, "        Lanczos interpolation\n");
        printLanczosTables(out);
    }
    else if (interpolationMode == 1)
    {
        std::fprintf(out, "        bicubic interpolation\n");
        printBicubicTables(out);
    }
    else if (interpolationMode == 0)
        std::fprintf(out, "        bilinear interpolation\n");
    std::fprintf(out, "\n");
    // Either image may be null, and its line is then left out. The last number printed is the
    // bytes per sample.
    BFImageBufferPtr const input = sharedInputImage();
    BFImageBufferPtr const output = sharedOutputImage();
    if (input)
        std::fprintf(out, "input image:      %d x %d x %d     %d\n", input->Width(), input->Height(),
                     input->organization.colorChannels, input->bytesPerSample);
    if (output)
        std::fprintf(out, "output image:     %d x %d x %d     %d\n", output->Width(), output->Height(),
                     output->organization.colorChannels, output->bytesPerSample);
    std::fprintf(out, "\n");
    printLevelAreas(out);
    return true;
}
