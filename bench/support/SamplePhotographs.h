#pragma once

// The photographs the quality benchmarks score against: the 8-bit sRGB
// photographs of scikit-image's Debian package, which scripts/install-deps
// brings, or those of the same names in the folder LV_DEMOSAIC_PHOTOS names.

#include <sys/stat.h>

#include <cstdlib>
#include <string>

char const* const kSamplePhotographs[] = {"astronaut.png", "coffee.png", "chelsea.png", "motorcycle_left.png"};
int const kSamplePhotographCount = int(sizeof(kSamplePhotographs) / sizeof(kSamplePhotographs[0]));
// Photographs dense in fine, high-contrast edges, where a demosaic draws false
// colour: a cameraman with his tripod, printed text, a brick wall (all three
// grey, so any colour in a result is false) and a rocket on its gantry.
char const* const kEdgePhotographs[] = {"camera.png", "text.png", "brick.png", "rocket.jpg"};
int const kEdgePhotographCount = int(sizeof(kEdgePhotographs) / sizeof(kEdgePhotographs[0]));

inline std::string samplePhotographFolder()
{
    char const* folder = std::getenv("LV_DEMOSAIC_PHOTOS");
    return folder && *folder ? folder : "/usr/lib/python3/dist-packages/skimage/data";
}

inline std::string photographPath(char const* name)
{
    return samplePhotographFolder() + "/" + name;
}

inline bool photographExists(char const* name)
{
    struct stat info{};
    return stat(photographPath(name).c_str(), &info) == 0;
}

// What a benchmark says when it skips a photograph it could not read.
inline std::string photographMissing(char const* name)
{
    return photographPath(name) + " could not be read (scikit-image's photographs, or set LV_DEMOSAIC_PHOTOS)";
}

inline std::string samplePhotographPath(int index)
{
    return photographPath(kSamplePhotographs[index]);
}

inline bool samplePhotographExists(int index)
{
    return photographExists(kSamplePhotographs[index]);
}

inline std::string samplePhotographMissing(int index)
{
    return photographMissing(kSamplePhotographs[index]);
}
