#pragma once

// The photographs the quality benchmarks score against: the 8-bit sRGB
// photographs of scikit-image's Debian package, which scripts/install-deps
// brings, or those of the same names in the folder LV_DEMOSAIC_PHOTOS names.

#include <sys/stat.h>

#include <cstdlib>
#include <string>

char const* const kSamplePhotographs[] = {"astronaut.png", "coffee.png", "chelsea.png", "motorcycle_left.png"};
int const kSamplePhotographCount = int(sizeof(kSamplePhotographs) / sizeof(kSamplePhotographs[0]));

inline std::string samplePhotographFolder()
{
    char const* folder = std::getenv("LV_DEMOSAIC_PHOTOS");
    return folder && *folder ? folder : "/usr/lib/python3/dist-packages/skimage/data";
}

inline std::string samplePhotographPath(int index)
{
    return samplePhotographFolder() + "/" + kSamplePhotographs[index];
}

inline bool samplePhotographExists(int index)
{
    struct stat info{};
    return stat(samplePhotographPath(index).c_str(), &info) == 0;
}

// What a benchmark says when it skips a photograph it could not read.
inline std::string samplePhotographMissing(int index)
{
    return samplePhotographPath(index) + " could not be read (scikit-image's photographs, or set LV_DEMOSAIC_PHOTOS)";
}
