#pragma once

// What the demosaic accuracy benchmarks share: full-colour 16-bit originals
// read through ImageMagick, PSNR against them, and LibRaw's AHD of a Bayer
// mosaic written as a DNG.

#include <benchmark/benchmark.h>
#include <libraw/libraw.h>
#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BFImageBuffer.h"

// An RGB picture, 16 bits a sample, rows top to bottom.
struct DemosaicPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint16_t> rgb;

    uint16_t at(int x, int y, int c) const { return rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)]; }
};

// The 16-bit PPM ImageMagick's convert writes for its arguments (input and
// operators, without the output); empty when convert fails.
inline DemosaicPicture readPictureThroughConvert(std::string const& arguments)
{
    DemosaicPicture p;
    std::string const command = "convert " + arguments + " -depth 16 ppm:- 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return p;
    // The header's numbers, past any comment lines a source's text chunk
    // brings along.
    auto number = [pipe]() {
        int c = std::fgetc(pipe);
        while (c == '#' || c == ' ' || c == '\n' || c == '\r' || c == '\t')
        {
            if (c == '#')
                while (c != '\n' && c != EOF)
                    c = std::fgetc(pipe);
            c = std::fgetc(pipe);
        }
        int value = -1;
        for (; c >= '0' && c <= '9'; c = std::fgetc(pipe))
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        return value;
    };
    bool const magic = std::fgetc(pipe) == 'P' && std::fgetc(pipe) == '6';
    p.width = magic ? number() : -1;
    p.height = magic ? number() : -1;
    int const maximum = magic ? number() : -1;
    if (p.width <= 0 || p.height <= 0 || maximum != 65535)
    {
        pclose(pipe);
        return DemosaicPicture();
    }
    std::vector<unsigned char> bytes(size_t(p.width) * size_t(p.height) * 6);
    size_t const got = std::fread(bytes.data(), 1, bytes.size(), pipe);
    pclose(pipe);
    if (got != bytes.size())
        return DemosaicPicture();
    p.rgb.resize(bytes.size() / 2);
    for (size_t i = 0; i < p.rgb.size(); ++i)
        p.rgb[i] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return p;
}

// PSNR of got (interleaved RGB of the original's size) over the pixels
// border or more from the edge, after the best gain per channel (least
// squares), as LibRaw scales its output. keep(x, y), when given, limits the
// pixels counted.
template <typename Keep>
double demosaicPsnr(DemosaicPicture const& original, std::vector<double> const& got, int border, Keep keep)
{
    double error = 0.0;
    long count = 0;
    for (int c = 0; c < 3; ++c)
    {
        double og = 0.0, gg = 0.0;
        for (int y = border; y < original.height - border; ++y)
            for (int x = border; x < original.width - border; ++x)
            {
                size_t const i = (size_t(y) * size_t(original.width) + size_t(x)) * 3 + size_t(c);
                og += double(original.rgb[i]) * got[i];
                gg += got[i] * got[i];
            }
        double const gain = gg > 0 ? og / gg : 1.0;
        for (int y = border; y < original.height - border; ++y)
            for (int x = border; x < original.width - border; ++x)
            {
                if (!keep(x, y))
                    continue;
                size_t const i = (size_t(y) * size_t(original.width) + size_t(x)) * 3 + size_t(c);
                double const d = gain * got[i] - double(original.rgb[i]);
                error += d * d;
                ++count;
            }
    }
    if (count == 0)
        return 0.0;
    return 10.0 * std::log10(65535.0 * 65535.0 / (error / double(count)));
}

inline double demosaicPsnr(DemosaicPicture const& original, std::vector<double> const& got, int border = 8)
{
    return demosaicPsnr(original, got, border, [](int, int) { return true; });
}

// A Bayer mosaic as a DNG LibRaw can open: one 16-bit CFA plane of width x
// height samples sampleAt(x, y) in the 2 x 2 layout cfa (0 red, 1 green,
// 2 blue, row by row), black 0, white 65535, the as-shot white neutral
// (each colour's response to white; grey by default), identity colour matrix.
template <typename SampleAt>
bool writeBayerDng(std::string const& path, int width, int height, const uint8_t (&cfa)[4], SampleAt sampleAt,
                   const float (&neutral)[3] = {1.0f, 1.0f, 1.0f})
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    static const uint8_t version[4] = {1, 4, 0, 0};
    static const uint16_t repeat[2] = {2, 2};
    static const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint32_t const white = 65535;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_MAKE, "Benchcam");
    TIFFSetField(tif, TIFFTAG_MODEL, "B-1");
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Benchcam B-1");
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, cfa);
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &white);
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(64));
    std::vector<uint16_t> row(static_cast<size_t>(width));
    bool ok = true;
    for (int y = 0; y < height && ok; ++y)
    {
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = sampleAt(x, y);
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// LibRaw's AHD of a DNG: linear 16-bit output in the camera's colours, no
// brightening, no turn; white-balanced to the file's as-shot neutral before
// the demosaic when asked (as dcraw_emu -w), else not at all. Free the image
// with LibRaw::dcraw_clear_mem.
inline libraw_processed_image_t* developWithLibRawAhd(LibRaw& raw, std::string const& path,
                                                      bool asShotWhite = false)
{
    raw.imgdata.params.user_qual = 3;
    raw.imgdata.params.output_bps = 16;
    raw.imgdata.params.gamm[0] = 1.0;
    raw.imgdata.params.gamm[1] = 1.0;
    raw.imgdata.params.no_auto_bright = 1;
    raw.imgdata.params.output_color = 0;
    raw.imgdata.params.user_flip = 0;
    raw.imgdata.params.use_camera_wb = asShotWhite ? 1 : 0;
    for (float& m : raw.imgdata.params.user_mul)
        m = asShotWhite ? 0.0f : 1.0f;
    if (raw.open_file(path.c_str()) != LIBRAW_SUCCESS || raw.unpack() != LIBRAW_SUCCESS ||
        raw.dcraw_process() != LIBRAW_SUCCESS)
        return nullptr;
    int error = 0;
    return raw.dcraw_make_mem_image(&error);
}

// LibRaw's whole development of a one-sample 16-bit mosaic (layout cfa, as
// writeBayerDng takes it) with AHD, written as a DNG at path for the run and
// removed after; opening and unpacking are outside the timing. Reports
// megapixels a second.
inline void measureLibRawAhd(benchmark::State& state, BFImageBuffer const& mosaic, const uint8_t (&cfa)[4],
                             std::string const& path)
{
    IntRect const& area = mosaic.area;
    if (!writeBayerDng(path, area.Width(), area.Height(), cfa, [&mosaic, &area](int x, int y) {
            return *TypedSample<uint16_t>(mosaic, area.left + x, area.top + y, 0);
        }))
    {
        state.SkipWithError("the DNG could not be written");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        LibRaw raw;
        raw.imgdata.params.user_qual = 3;
        raw.imgdata.params.output_bps = 16;
        raw.imgdata.params.no_auto_bright = 1;
        raw.imgdata.params.output_color = 0;
        if (raw.open_file(path.c_str()) != LIBRAW_SUCCESS || raw.unpack() != LIBRAW_SUCCESS)
        {
            state.SkipWithError("LibRaw could not open the DNG");
            break;
        }
        state.ResumeTiming();
        if (raw.dcraw_process() != LIBRAW_SUCCESS)
        {
            state.SkipWithError("LibRaw could not develop the DNG");
            break;
        }
    }
    std::remove(path.c_str());
    state.counters["MPix/s"] =
        benchmark::Counter(double(area.Area()) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// LibRaw's AHD of picture mosaiced in layout cfa (as writeBayerDng takes it),
// through a DNG at path that is removed after, into out (interleaved RGB of
// the picture's size); false when LibRaw cannot develop it. With a camera's
// white (each colour's response to it), the mosaic records the picture's
// colours as that camera does and LibRaw balances them before its demosaic.
inline bool libRawAhdOfPicture(DemosaicPicture const& p, const uint8_t (&cfa)[4], std::string const& path,
                               std::vector<double>& out, const float (&white)[3] = {1.0f, 1.0f, 1.0f})
{
    if (!writeBayerDng(
            path, p.width, p.height, cfa,
            [&p, &cfa, &white](int x, int y) {
                int const c = cfa[(y & 1) * 2 + (x & 1)];
                return uint16_t(std::lround(p.at(x, y, c) * double(white[c])));
            },
            white))
        return false;
    bool const balanced = white[0] != 1.0f || white[1] != 1.0f || white[2] != 1.0f;
    LibRaw raw;
    libraw_processed_image_t* image = developWithLibRawAhd(raw, path, balanced);
    bool const fits = image && image->width == p.width && image->height == p.height && image->colors == 3 &&
                      image->bits == 16;
    if (fits)
    {
        auto const* samples = reinterpret_cast<const uint16_t*>(image->data);
        out.assign(samples, samples + size_t(p.width) * size_t(p.height) * 3);
    }
    LibRaw::dcraw_clear_mem(image);
    std::remove(path.c_str());
    return fits;
}
