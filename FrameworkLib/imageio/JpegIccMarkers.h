#pragma once

#include <cstdio>

#include <jpeglib.h>

#include "PixelOrganization.h"

#include <cstddef>

// ICC profiles in JPEG APP2 markers, in the published layout: the text
// "ICC_PROFILE" and a zero byte, the chunk's sequence number (from 1), the
// chunk count, then at most 65519 bytes of the profile.

// Profile bytes held by one APP2 marker at most.
constexpr size_t kIccChunkPayload = 65519;

// The profile joined from the saved APP2 markers, or null when there is none
// or the chunks do not form one whole profile: counts that disagree, a
// sequence number of 0, above the count or repeated, a missing chunk, or no
// profile bytes at all.
PixelOrganization::ProfileDataPtr readIccProfileFromMarkers(jpeg_saved_marker_ptr markers);

// Writes the profile as APP2 markers; call after jpeg_start_compress. False,
// nothing written, for an empty profile or one too long for 255 chunks.
bool writeIccProfileMarkers(j_compress_ptr cinfo, const unsigned char* data, size_t size);
