#pragma once

#include <QStringList>

#include <string>

namespace Exiv2 {
class Xmpdatum;
class XmpData;
}

// Small steps on XMP containers shared by the metadata writers and readers.
// Keys are full Exiv2 keys; their namespaces must be registered. Exiv2
// errors reach the caller.

// Removes every datum of the key.
void EraseXmpKey(Exiv2::XmpData& xmp, const char* key);
// The key holds exactly this plain text afterwards, whatever type it had.
void ReplaceXmpText(Exiv2::XmpData& xmp, const char* key, const std::string& utf8);
// The key holds an unordered array (bag) of these texts afterwards; an empty
// list gives an empty bag.
void ReplaceXmpBag(Exiv2::XmpData& xmp, const char* key, const QStringList& items);
// The items of an array datum, decoded from UTF-8; empty for other types.
QStringList XmpArrayItems(const Exiv2::Xmpdatum& datum);
