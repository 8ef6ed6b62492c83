#pragma once

#include "XmpToolkitGate.h"

// Held around every XMP parse through Exiv2 (reading a file's metadata, a
// packet's decode): decodes run side by side, but never while an encode
// changes the toolkit's namespaces under them (XmpEncodeLock).
class XmpDecodeLock
{
public:
    XmpDecodeLock() : share_(XmpToolkitGate::enterDecode()) {}
    ~XmpDecodeLock() { XmpToolkitGate::leaveDecode(share_); }
    XmpDecodeLock(const XmpDecodeLock&) = delete;
    XmpDecodeLock& operator=(const XmpDecodeLock&) = delete;

private:
    XmpToolkitGate::Share share_;
};
