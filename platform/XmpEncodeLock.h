#pragma once

#include <mutex>

// Held around every XMP encode and metadata write through Exiv2. Each encode
// registers the program's own namespaces with the XMP toolkit again, which
// removes and re-adds them: an encode on another thread meanwhile finds its
// namespace gone ("Unregistered schema namespace URI") and its file is
// written without metadata. One at a time, they never meet.
class XmpEncodeLock
{
public:
    XmpEncodeLock();
    ~XmpEncodeLock();
    XmpEncodeLock(const XmpEncodeLock&) = delete;
    XmpEncodeLock& operator=(const XmpEncodeLock&) = delete;

private:
    static std::recursive_mutex& mutex();
};
