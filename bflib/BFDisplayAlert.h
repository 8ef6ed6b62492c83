#pragma once

// Platform string conversions, localised string resources and the blocking
// alert. A platform text (`SysString`) is well-formed UTF-8, or none.

#include <cstdint>
#include <optional>
#include <string>

using SysString = std::optional<std::string>;

// Encodings understood by CFStringToSTLStringWithEncodingT.
constexpr uint32_t kStringEncodingUTF8 = 0x08000100;
constexpr uint32_t kStringEncodingUTF32LE = 0x1c000100;

// Platform text to library text; none, empty or unconvertible gives "".
std::wstring SysCFStringRefToWide(const SysString& text);
std::string SysCFStringRefToNarrow(const SysString& text);

// The text in the given encoding: std::string with UTF-8, std::wstring with
// UTF-32 (host order, little-endian here). Any other pairing gives "".
template <typename StringT>
StringT CFStringToSTLStringWithEncodingT(const SysString& text, uint32_t encoding);
template <>
std::string CFStringToSTLStringWithEncodingT<std::string>(const SysString& text, uint32_t encoding);
template <>
std::wstring CFStringToSTLStringWithEncodingT<std::wstring>(const SysString& text, uint32_t encoding);

// Library text to platform text; ill-formed input gives none, an empty input
// the empty text.
SysString SysWideToCFStringRef(const std::wstring& text);
SysString SysNarrowToCFStringRef(const std::string& text);

// Library text to a plain platform copy; ill-formed input gives "".
std::string SysWideToNSString(const std::wstring& text);
std::string SysNarrowToNSString(const std::string& text);

// The text "string_<number>" of the table "Localizable" of the bundle with
// that identifier; "string not found" when there is no such bundle, "can't
// find" when the bundle lacks the text.
std::string GetStringResource(int32_t number, const char* bundleId);

// Shows a blocking alert through the installed alert hook and returns once it
// is dismissed. Without a hook, or when it could not show the alert, the
// header and message go to stderr and the console log. The last argument is
// not used.
void DisplayAlert(const std::string& header, const std::string& message, long unused = 0);
