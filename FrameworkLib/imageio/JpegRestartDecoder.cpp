#include "JpegRestartDecoder.h"

#include "JpegErrorManager.h"
#include "ParallelTasks.h"
#include "ScopedSignalHandler.h"

#include <jpeglib.h>
#include <signal.h>

#include <algorithm>
#include <atomic>

namespace {

// Below this many intervals a one-pass decode is as quick.
constexpr int kMinimumIntervals = 6;
// As the reader's own decodes: libjpeg refuses beyond it.
constexpr long kLibjpegMemoryLimit = 4L * 1024 * 1024 * 1024;

int readWord(const unsigned char* p)
{
    return (int(p[0]) << 8) | int(p[1]);
}

}  // namespace

JpegRestartDecoder::JpegRestartDecoder(const unsigned char* data, size_t size) : data_(data), size_(size)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return;
    // The marker segments up to the scan.
    size_t at = 2;
    int restartInterval = 0;
    int maxH = 1;
    int maxV = 1;
    bool sofSeen = false;
    while (true)
    {
        while (at < size && data[at] == 0xFF && at + 1 < size && data[at + 1] == 0xFF)
            ++at;
        if (at + 4 > size || data[at] != 0xFF)
            return;
        int const marker = data[at + 1];
        int const length = readWord(data + at + 2);
        if (length < 2 || at + 2 + size_t(length) > size)
            return;
        unsigned char const* segment = data + at + 4;
        if (marker == 0xC0 || marker == 0xC1)
        {
            if (sofSeen || length < 8 || segment[0] != 8)
                return;
            sofSeen = true;
            heightAt_ = at + 5;
            height_ = readWord(segment + 1);
            width_ = readWord(segment + 3);
            components_ = segment[5];
            if ((components_ != 1 && components_ != 3) || length != 8 + 3 * components_)
                return;
            for (int c = 0; c < components_; ++c)
            {
                maxH = std::max(maxH, segment[6 + 3 * c + 1] >> 4);
                maxV = std::max(maxV, segment[6 + 3 * c + 1] & 15);
            }
            if (components_ == 1)
                maxH = maxV = 1;
        }
        else if (marker >= 0xC2 && marker <= 0xCF && marker != 0xC4)
        {
            // Progressive, lossless, hierarchical or arithmetic coding.
            return;
        }
        else if (marker == 0xDD)
        {
            if (length != 4)
                return;
            restartInterval = readWord(segment);
        }
        else if (marker == 0xDA)
        {
            // One scan holding every component.
            // Its header names every component: a count byte, two bytes a
            // component and three of spectral selection and approximation.
            if (!sofSeen || length < 6 + 2 * components_ || segment[0] != components_)
                return;
            dataAt_ = at + 2 + size_t(length);
            break;
        }
        else if (marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7))
        {
            return;
        }
        at += 2 + size_t(length);
    }
    if (width_ <= 0 || height_ <= 0 || restartInterval <= 0)
        return;
    int const mcuWidth = 8 * maxH;
    int const mcuHeight = 8 * maxV;
    int const mcusPerRow = (width_ + mcuWidth - 1) / mcuWidth;
    if (restartInterval % mcusPerRow != 0)
        return;
    rowsPerInterval_ = restartInterval / mcusPerRow * mcuHeight;
    int const intervals = (height_ + rowsPerInterval_ - 1) / rowsPerInterval_;
    if (intervals < kMinimumIntervals)
        return;

    // The restart markers in the coded data, RST0..RST7 in turn, then EOI.
    starts_.push_back(dataAt_);
    int expected = 0;
    for (size_t i = dataAt_; i + 1 < size; ++i)
    {
        if (data[i] != 0xFF)
            continue;
        int const next = data[i + 1];
        if (next == 0x00 || next == 0xFF)
            continue;
        if (next >= 0xD0 && next <= 0xD7)
        {
            if (next != 0xD0 + expected)
                return;
            expected = (expected + 1) % 8;
            ends_.push_back(i);
            starts_.push_back(i + 2);
            ++i;
            continue;
        }
        if (next != 0xD9)
            return;
        ends_.push_back(i);
        break;
    }
    if (int(starts_.size()) != intervals || ends_.size() != starts_.size())
        return;
    usable_ = true;
}

bool JpegRestartDecoder::decodeIntervals(int from, int to, int keepTop, int keepBottom, unsigned char* first,
                                         int64_t rowStride) const
{
    int const top = from * rowsPerInterval_;
    int const rows = std::min(height_, to * rowsPerInterval_) - top;
    // The header with the group's height, its intervals renumbered from
    // RST0, and the end marker.
    std::vector<unsigned char> stream(data_, data_ + dataAt_);
    stream[heightAt_] = static_cast<unsigned char>(rows >> 8);
    stream[heightAt_ + 1] = static_cast<unsigned char>(rows & 0xFF);
    for (int k = from; k < to; ++k)
    {
        if (k > from)
        {
            stream.push_back(0xFF);
            stream.push_back(static_cast<unsigned char>(0xD0 + (k - from - 1) % 8));
        }
        stream.insert(stream.end(), data_ + starts_[size_t(k)], data_ + ends_[size_t(k)]);
    }
    stream.push_back(0xFF);
    stream.push_back(0xD9);

    // A memory fault inside libjpeg fails this interval, not the process.
    ScopedSignalHandler guard(SIGSEGV);
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors;
    errors.attach(reinterpret_cast<j_common_ptr>(&cinfo));
    bool created = false;
    bool ok = false;
    try
    {
        jpeg_create_decompress(&cinfo);
        created = true;
        cinfo.mem->max_memory_to_use = kLibjpegMemoryLimit;
        jpeg_mem_src(&cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
        int header = 0;
        if (guard.run([&] { header = jpeg_read_header(&cinfo, TRUE); }) && header == JPEG_HEADER_OK)
        {
            cinfo.dct_method = JDCT_FLOAT;
            ok = guard.run([&] { jpeg_start_decompress(&cinfo); });
            ok = ok && int(cinfo.output_width) == width_ && int(cinfo.output_height) == rows &&
                 cinfo.output_components == components_;
            std::vector<unsigned char> scratch(size_t(width_) * size_t(components_));
            while (ok && cinfo.output_scanline < cinfo.output_height)
            {
                int const y = top + int(cinfo.output_scanline);
                bool const kept = y >= keepTop && y < keepBottom;
                JSAMPROW row = kept ? first + int64_t(y) * rowStride : scratch.data();
                JDIMENSION read = 0;
                if (!guard.run([&] { read = jpeg_read_scanlines(&cinfo, &row, 1); }) || read != 1)
                    ok = false;
            }
            if (ok)
                ok = guard.run([&] { jpeg_finish_decompress(&cinfo); });
            // A damaged interval is left to the one-pass decode, which
            // reports it as the reader does.
            ok = ok && errors.warningCount() == 0;
        }
    }
    catch (...)
    {
        ok = false;
    }
    if (created)
        jpeg_destroy_decompress(&cinfo);
    return ok;
}

bool JpegRestartDecoder::decode(unsigned char* first, int64_t rowStride, int threads, Stop stop,
                                void* stopContext) const
{
    if (!usable_ || !first)
        return false;
    int const intervals = int(starts_.size());
    int const groups = std::max(1, std::min(threads, intervals / 2));
    std::atomic<bool> failed{false};
    // The process's shared helpers, so that reads running side by side
    // (batch and cache workers) do not each start a thread a core.
    ParallelTasks tasks;
    for (int g = 0; g < groups; ++g)
        tasks.add([&, g] {
            if (failed || (stop && stop(stopContext)))
            {
                failed = true;
                return;
            }
            int const from = intervals * g / groups;
            int const to = intervals * (g + 1) / groups;
            // One interval more on each side gives the edge rows their
            // neighbours; its rows are dropped.
            if (!decodeIntervals(std::max(0, from - 1), std::min(intervals, to + 1), from * rowsPerInterval_,
                                 std::min(height_, to * rowsPerInterval_), first, rowStride))
                failed = true;
        });
    tasks.run();
    return !failed;
}
