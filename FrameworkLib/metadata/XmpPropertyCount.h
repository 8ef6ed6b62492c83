#pragma once

#include <QString>

#include <cstddef>

// Exiv2's parse time grows with the square of the number of distinct
// properties in a packet (40,000 take many seconds and nothing stops them), so
// a sidecar is counted before Exiv2 reads it. Element and attribute names
// count once each: the items of a bag or a seq share theirs, so thousands of
// keywords count as a few names.
class XmpPropertyCount
{
public:
    // Real sidecars, ours and other programs', name a few hundred at most.
    static constexpr int kMostDistinctProperties = 5000;

    // True when the packet names no more than `most` distinct properties;
    // the scan stops at the first name over it.
    static bool withinBound(const char* data, std::size_t size, int most = kMostDistinctProperties);

    // The file's packet within the bound; a refusal is logged naming the file.
    static bool fileWithinBound(const QString& path);
};
