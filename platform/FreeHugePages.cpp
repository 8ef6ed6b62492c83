#include "FreeHugePages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Adds b to a, stopping at the largest value instead of wrapping.
uint64_t saturatingAdd(uint64_t a, uint64_t b)
{
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// The free bytes one zone's line lists, from after its zone name.
uint64_t lineBytes(const char* at, const char* end, uint64_t pageBytes, uint64_t hugePageBytes)
{
    uint64_t total = 0;
    uint64_t blockBytes = pageBytes;
    while (at < end)
    {
        while (at < end && isSpace(*at))
            ++at;
        if (at == end)
            break;
        uint64_t count = 0;
        bool digits = false;
        while (at < end && *at >= '0' && *at <= '9')
        {
            unsigned const digit = unsigned(*at - '0');
            count = count > (std::numeric_limits<uint64_t>::max() - digit) / 10 ? std::numeric_limits<uint64_t>::max()
                                                                                : count * 10 + digit;
            digits = true;
            ++at;
        }
        if (!digits || (at < end && !isSpace(*at)))
            return 0;
        if (blockBytes >= hugePageBytes && count > 0)
        {
            uint64_t const bytes = count > std::numeric_limits<uint64_t>::max() / blockBytes
                                       ? std::numeric_limits<uint64_t>::max()
                                       : count * blockBytes;
            total = saturatingAdd(total, bytes);
        }
        // Past the largest order a kernel could list: not a buddyinfo line.
        if (blockBytes > std::numeric_limits<uint64_t>::max() / 2)
            return 0;
        blockBytes *= 2;
    }
    return total;
}

}  // namespace

uint64_t FreeHugePages::bytesIn(const char* text, size_t length, uint64_t pageBytes, uint64_t hugePageBytes)
{
    if (!text || pageBytes == 0 || hugePageBytes < pageBytes)
        return 0;
    static constexpr char kZone[] = "zone";
    uint64_t total = 0;
    const char* const end = text + length;
    const char* line = text;
    while (line < end)
    {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        if (!lineEnd)
            lineEnd = end;
        // "Node 0, zone   Normal  27618 ...": the zone's name follows "zone".
        const char* at = line;
        while (at + sizeof(kZone) - 1 <= lineEnd && std::memcmp(at, kZone, sizeof(kZone) - 1) != 0)
            ++at;
        if (at + sizeof(kZone) - 1 <= lineEnd)
        {
            at += sizeof(kZone) - 1;
            while (at < lineEnd && isSpace(*at))
                ++at;
            const char* const name = at;
            while (at < lineEnd && !isSpace(*at))
                ++at;
            bool const dma = at - name == 3 && std::memcmp(name, "DMA", 3) == 0;
            if (at > name && !dma)
                total = saturatingAdd(total, lineBytes(at, lineEnd, pageBytes, hugePageBytes));
        }
        line = lineEnd + 1;
    }
    return total;
}

std::optional<uint64_t> FreeHugePages::bytes()
{
    return bytesInFile("/proc/buddyinfo");
}

std::optional<uint64_t> FreeHugePages::bytesInFile(const char* path)
{
    int const file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    // The kernel hands a proc file out a page or so per read: read on to
    // its end, one byte past the bound to tell a longer file.
    std::string text(kMaxFileBytes + 1, '\0');
    size_t length = 0;
    while (length < text.size())
    {
        ssize_t const got = ::read(file, &text[length], text.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += size_t(got);
    }
    ::close(file);
    if (length > kMaxFileBytes)
    {
        // A line cut at the bound would count a shortened number.
        size_t const lastNewline = text.rfind('\n', kMaxFileBytes - 1);
        length = lastNewline == std::string::npos ? 0 : lastNewline + 1;
    }
    if (length == 0)
        return std::nullopt;
    static uint64_t const pageBytes = uint64_t(::sysconf(_SC_PAGESIZE));
    return bytesIn(text.data(), length, pageBytes, kHugePageBytes);
}
