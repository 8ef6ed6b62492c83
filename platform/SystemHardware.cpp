/*
 * Reads the processor name, machine model and memory size from Linux system files and sysconf();
 * what cannot be read comes back as an empty string or 0.
 */
#include "SystemHardware.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace
{

std::string readFile(char const* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    // A file that did not open adds nothing here, so the result is empty.
    text << in.rdbuf();
    return text.str();
}

std::string trimmed(std::string value)
{
    size_t const begin = value.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::string();
    size_t const end = value.find_last_not_of(" \t\r\n");
    return value.substr(begin, end - begin + 1);
}

}  // namespace

std::string SystemHardware::cpuBrandFromCpuInfo(std::string const& cpuinfo)
{
    std::istringstream lines(cpuinfo);
    std::string line;
    while (std::getline(lines, line))
    {
        size_t const colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // Trimming removes the tab before the colon. The first match ends the search, as the entry
        // repeats for each logical processor.
        if (trimmed(line.substr(0, colon)) == "model name")
            return trimmed(line.substr(colon + 1));
    }
    return std::string();
}

std::string SystemHardware::cpuBrand()
{
    return cpuBrandFromCpuInfo(readFile("/proc/cpuinfo"));
}

std::string SystemHardware::hardwareModel()
{
    return trimmed(readFile("/sys/devices/virtual/dmi/id/product_name"));
}

uint64_t SystemHardware::physicalMemory()
{
    long const pages = sysconf(_SC_PHYS_PAGES);
    long const pageSize = sysconf(_SC_PAGESIZE);
    // sysconf() reports failure as -1, which would turn into a huge size once converted to
    // unsigned.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return uint64_t(pages) * uint64_t(pageSize);
}
