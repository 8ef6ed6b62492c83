/*
 * Works out how many megabytes the image cache may take. Memory is measured first, as the smaller
 * of the machine's pages and the cgroup limit, and rangeFor() turns it into a minimum and a
 * maximum. The default is that minimum, and ramCacheSize() uses it when no size is stored.
 */
#include "RamCacheBudget.h"

#include "SharedSettings.h"

#include <QFile>
#include <QSettings>

#include <algorithm>

#include <unistd.h>

namespace {

constexpr uint32_t kUnknownMemoryMB = 4096;

// The limit of the process's cgroup in bytes; 0 when there is none.
uint64_t cgroupLimitBytes(const QString& root)
{
    QFile file((root.isEmpty() ? QStringLiteral("/sys/fs/cgroup") : root) + QStringLiteral("/memory.max"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool number = false;
    const qulonglong bytes = file.readLine(64).trimmed().toULongLong(&number);
    // "max": no limit.
    return number ? bytes : 0;
}

} // namespace

uint32_t RamCacheBudget::physicalMemoryMB(const QString& cgroupRoot)
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return kUnknownMemoryMB;
    // Both factors are widened before multiplying, so the product is computed in 64 bits whatever
    // the width of long.
    uint64_t bytes = uint64_t(pages) * uint64_t(pageSize);
    const uint64_t limit = cgroupLimitBytes(cgroupRoot);
    if (limit > 0)
        bytes = std::min(bytes, limit);
    return uint32_t(std::min<uint64_t>(bytes / 1048576, UINT32_MAX));
}

RamCacheBudget::Range RamCacheBudget::rangeFor(uint32_t memoryMB)
{
    if (memoryMB == 0)
        memoryMB = kUnknownMemoryMB;
    // 1024 MB gives 256, raised to 512, and a maximum of 512, raised to 2048; 16384 MB gives 4096
    // to 8192.
    int minimum = int(double(memoryMB) * 0.25);
    if (minimum <= 512)
        minimum = 512;
    int maximum = int(double(memoryMB) * 0.5);
    if (maximum <= 2048)
        maximum = 2048;
    return {minimum, maximum};
}

RamCacheBudget::Range RamCacheBudget::range()
{
    return rangeFor(physicalMemoryMB());
}

int RamCacheBudget::defaultFor(uint32_t memoryMB)
{
    return rangeFor(memoryMB).minimum;
}

int RamCacheBudget::defaultRamCacheSize()
{
    return defaultFor(physicalMemoryMB());
}

int RamCacheBudget::ramCacheSize()
{
    return QSettings().value(QLatin1String(SettingsKey::RamCacheSize), defaultRamCacheSize()).toInt();
}
