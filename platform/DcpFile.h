#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DngCameraProfile;

// DNG camera profile files (DCP): a TIFF-style file with the magic "IIRC"
// whose single directory holds the profile tags of the DNG specification.
namespace DcpFile {

// Parses a profile from a file's bytes; false, profile reset to a default
// one, when the bytes are not a camera profile (no profile magic, a damaged
// directory, or no ColorMatrix1). Every count is checked against the data.
bool parse(const std::vector<uint8_t>& bytes, DngCameraProfile& profile);

// The file bytes of a profile: little-endian, its name, copyright, embed
// policy, camera model, calibration signature, illuminants, the colour,
// forward and reduction matrices it has, default black render, baseline
// exposure offset, and its hue/saturation maps, look table and tone curve
// when it has them.
std::vector<uint8_t> encode(const DngCameraProfile& profile);

}  // namespace DcpFile
