#pragma once

#include <cstdint>
#include <string>

// The processor, model and memory of this machine, from the places Linux
// publishes them. Unreadable values give an empty text or 0.
class SystemHardware
{
public:
    // The "model name" of the first processor in /proc/cpuinfo.
    static std::string cpuBrand();
    // /sys/devices/virtual/dmi/id/product_name, without its line end.
    static std::string hardwareModel();
    // Installed memory in bytes.
    static uint64_t physicalMemory();

    // The "model name" value of a cpuinfo text.
    static std::string cpuBrandFromCpuInfo(std::string const& cpuinfo);
};
