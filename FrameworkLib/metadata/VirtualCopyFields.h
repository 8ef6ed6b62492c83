#pragma once

#include "MediaItemPropertyID.h"
#include "VirtualPaths.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <string>

namespace Exiv2 {
class XmpData;
}

// One field of virtual-copy entry n (counted from 1) of an XMP container,
// under the key VirtualCopyPropertyKey(n, property). Writers create the
// datum or replace its value; properties without a field write nothing.
// Exiv2 errors reach the caller.
void SetVirtualCopyString(Exiv2::XmpData& xmp, int n, MediaItemPropertyID property, const std::string& utf8);
void SetVirtualCopyInt(Exiv2::XmpData& xmp, int n, MediaItemPropertyID property, int value);
void SetVirtualCopyLabel(Exiv2::XmpData& xmp, int n, const QString& label);
// ISO 8601; an invalid time is written as an empty text.
// On the camera's clock, as the item's own edited capture time (CaptureClockText).
void SetVirtualCopyEditedCaptureTime(Exiv2::XmpData& xmp, int n, const QDateTime& time,
                                     const QVariant& offset = QVariant());
// Every path's encoded text, as an unordered XMP array.
void SetVirtualCopyVirtualPaths(Exiv2::XmpData& xmp, int n, const VirtualPaths& paths);

// Readers: true when the container holds the field with a non-empty value,
// and then the out-value is replaced; otherwise false and the out-value is
// left as it was. Sidecars are outside input: texts that are no value of
// the field are refused like absent ones.
bool GetVirtualCopyString(const Exiv2::XmpData& xmp, int n, MediaItemPropertyID property, QString& out);
// A decimal integer, clamped to the range of an int; anything else is
// refused.
bool GetVirtualCopyInt(const Exiv2::XmpData& xmp, int n, MediaItemPropertyID property, int& out);
// ISO 8601 (or the Exif form with colons), as UTC; a text that is no valid
// date is refused.
bool GetVirtualCopyEditedCaptureTime(const Exiv2::XmpData& xmp, int n, QDateTime& out);
// The stored text byte for byte.
bool GetVirtualCopyRenderParamsHistory(const Exiv2::XmpData& xmp, int n, QByteArray& out);
// Adds the array's valid paths to `out`, at most `limit` of them, each a
// bounded path (see boundedVirtualPath); others are skipped. A value that is
// not an array adds nothing and still answers true. Nothing is registered
// anywhere: a caller that keeps the paths in the catalog adds them to the
// store itself.
bool GetVirtualCopyVirtualPaths(const Exiv2::XmpData& xmp, int n, VirtualPaths& out, int limit);
bool GetVirtualCopyVirtualPaths(const Exiv2::XmpData& xmp, int n, VirtualPaths& out);

// The path an encoded text from metadata stands for, or an invalid path when
// the text is longer than kMaxVirtualPathLength characters, deeper than
// kMaxVirtualPathDepth levels or no path at all.
VirtualPath boundedVirtualPath(const QString& encoded);

constexpr int kMaxVirtualPathsRead = 1000;
constexpr int kMaxVirtualPathLength = 4096;
constexpr int kMaxVirtualPathDepth = 64;
