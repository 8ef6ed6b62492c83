#pragma once

// Held around every XMP encode and metadata write through Exiv2. Each encode
// registers the program's own namespaces with the XMP toolkit again, which
// removes and re-adds them: an encode or a parse on another thread meanwhile
// finds its namespace gone ("Unregistered schema namespace URI"), and its
// file is written without metadata or read as damaged. An encode runs alone.
class XmpEncodeLock
{
public:
    XmpEncodeLock();
    ~XmpEncodeLock();
    XmpEncodeLock(const XmpEncodeLock&) = delete;
    XmpEncodeLock& operator=(const XmpEncodeLock&) = delete;
};
