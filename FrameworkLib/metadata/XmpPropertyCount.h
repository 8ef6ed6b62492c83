#pragma once

#include <QByteArray>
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
// - the longest value (a text, an attribute value, a comment or CDATA
//   section): Exiv2 copies and converts it, some 5 ns a byte.
// - entity and character references: about 0.24 microseconds each.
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
    // The longest real values are pictures carried as base64 text (a phone's
    // depth map or portrait image, a few MB) and the program's own edit
    // history of a much edited photo (under 1 MB). Exiv2 reads a 16 MB value
    // in about 0.1 s.
    static constexpr int kLongestValue = 16 * 1024 * 1024;
    // Real packets escape the XML of edit histories, one reference for every
    // ten bytes or so: some hundred thousand. Exiv2 reads 2 million in about
    // 0.25 s.
    static constexpr int kMostReferences = 2000000;

    struct Bounds
    {
        int distinctProperties = kMostDistinctProperties;
        int entries = kMostEntries;
        int nodes = kMostNodes;
        int longestValue = kLongestValue;
        int references = kMostReferences;
    };

    // Empty when the packet keeps within the bounds, else what it holds too
    // many of ("names more than 5000 distinct properties"); the scan stops at
    // the first count over its bound.
    static QString excess(const char* data, std::size_t size, const Bounds& bounds);
    static QString excess(const char* data, std::size_t size);

    static bool withinBound(const char* data, std::size_t size) { return excess(data, size).isEmpty(); }

    // The packet read from the file at path within the bounds; unless quiet
    // (the caller tells the refusal itself), the first refusal of each
    // version of a file is logged naming it and the count it exceeds.
    static bool bytesWithinBound(const QByteArray& packet, const QString& path, bool quiet);
    // What the file's packet holds too many of, empty when within the
    // bounds or unreadable; nothing logged.
    static QString fileExcess(const QString& path);
    // Whether this is the first refusal of this version of the file, for
    // the one log line each version gets.
    static bool firstRefusal(const QString& path);
};
