/*
 * Converts between optional UTF-8 platform texts and the library's narrow and wide strings, looks
 * up numbered string resources, and shows alerts. Reading goes through one template whose two
 * specialisations each accept a single encoding. Writing yields none for ill-formed input, and the
 * NSString forms turn that none into an empty string. Alerts try the installed hook first and fall
 * back to stderr and the console log.
 */
#include "BFDisplayAlert.h"

#include "AlertHook.h"
#include "BFDebugUtil.h"
#include "StringTable.h"
#include "Utf32Codec.h"

#include <cstdio>

template <>
std::string CFStringToSTLStringWithEncodingT<std::string>(const SysString& text, uint32_t encoding)
{
    if (!text || text->empty() || encoding != kStringEncodingUTF8)
        return std::string();
    // A platform text is well-formed by definition; check anyway so that a
    // malformed one never passes through.
    if (!Utf32Codec::IsValidUtf8(*text))
        return std::string();
    return *text;
}

template <>
std::wstring CFStringToSTLStringWithEncodingT<std::wstring>(const SysString& text, uint32_t encoding)
{
    if (!text || text->empty() || encoding != kStringEncodingUTF32LE)
        return std::wstring();
    return Utf32Codec::Utf8ToUtf32(*text).value_or(std::wstring());
}

std::wstring SysCFStringRefToWide(const SysString& text)
{
    return CFStringToSTLStringWithEncodingT<std::wstring>(text, kStringEncodingUTF32LE);
}

std::string SysCFStringRefToNarrow(const SysString& text)
{
    return CFStringToSTLStringWithEncodingT<std::string>(text, kStringEncodingUTF8);
}

SysString SysWideToCFStringRef(const std::wstring& text)
{
    return Utf32Codec::Utf32ToUtf8(text);
}

SysString SysNarrowToCFStringRef(const std::string& text)
{
    if (!Utf32Codec::IsValidUtf8(text))
        return std::nullopt;
    return text;
}

std::string SysWideToNSString(const std::wstring& text)
{
    return SysWideToCFStringRef(text).value_or(std::string());
}

std::string SysNarrowToNSString(const std::string& text)
{
    return SysNarrowToCFStringRef(text).value_or(std::string());
}

std::string GetStringResource(int32_t number, const char* bundleId)
{
    StringTable const& strings = StringTable::instance();
    // Tested before the lookup, so Find gets a non-null identifier of a known bundle.
    if (bundleId == nullptr || !strings.HasBundle(bundleId))
        return "string not found";
    // Number 12 is looked up under the key "string_12".
    std::string const key = "string_" + std::to_string(number);
    return strings.Find(bundleId, "Localizable", key).value_or("can't find");
}

void DisplayAlert(const std::string& header, const std::string& message, long /*unused*/)
{
    if (AlertHook::Show(header, message))
        return;
    std::fprintf(stderr, "%s\n%s\n", header.c_str(), message.c_str());
    std::fflush(stderr);
    // Joined with a colon rather than a line feed, because console text has its control characters
    // escaped and must stay one line.
    BF_WriteToConsole(header + ": " + message);
}
