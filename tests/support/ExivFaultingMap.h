#pragma once

// Linked into a test program, this replaces Exiv2's mapping of a file: a file
// whose path holds kExivFaultMarker is handed to Exiv2 as unreadable memory,
// so Exiv2's own parse of it faults, as it might on a damaged file. Every
// other file is mapped as usual.
inline constexpr const char* kExivFaultMarker = "fault-inside-exiv2";
// While one lives, every file Exiv2 maps to write its metadata into is handed
// to it as unreadable memory, so the write faults inside Exiv2; reads map as
// usual. (A temporary written through its descriptor may have no name to
// mark.)
class ExivWritesFault
{
public:
    ExivWritesFault();
    ~ExivWritesFault();
    ExivWritesFault(const ExivWritesFault&) = delete;
    ExivWritesFault& operator=(const ExivWritesFault&) = delete;
};
