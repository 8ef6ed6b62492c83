#pragma once

#include <QString>

#include <cstddef>

// A sidecar is counted before Exiv2 reads it, since nothing stops Exiv2 once
// it parses. Three counts matter:
// - distinct property names: the parse time grows with their square (40,000
//   take many seconds). The items of a bag or a seq share their names, so
//   thousands of keywords count as a few names.
// - entries: Exiv2 keeps one for every property, every structure and every
//   list inside a list, some 5 microseconds each on top of the parse, so 80,000
//   structures in a region or history list take seconds although they name
//   few properties.
// - elements and attributes: the items of a plain list share their list's
//   entry but still cost about 2 microseconds each.
class XmpPropertyCount
{
public:
    // Real sidecars name a few hundred properties. The largest are a raw
    // developer's brush work: some ten entries for each of thousands of masks,
    // and an element for each of its hundreds of thousands of dabs. At the
    // entry bound Exiv2 reads a packet in about 0.3 s, at the element bound in
    // about 0.65 s.
    static constexpr int kMostDistinctProperties = 5000;
    static constexpr int kMostEntries = 50000;
    static constexpr int kMostNodes = 400000;

    struct Bounds
    {
        int distinctProperties = kMostDistinctProperties;
        int entries = kMostEntries;
        int nodes = kMostNodes;
    };

    // Empty when the packet keeps within the bounds, else what it holds too
    // many of ("names more than 5000 distinct properties"); the scan stops at
    // the first count over its bound.
    static QString excess(const char* data, std::size_t size, const Bounds& bounds);
    static QString excess(const char* data, std::size_t size);

    static bool withinBound(const char* data, std::size_t size) { return excess(data, size).isEmpty(); }

    // The file's packet within the bounds; the first refusal of each version
    // of a file is logged naming it and the count it exceeds.
    static bool fileWithinBound(const QString& path);
};
