// The application's answer to the new-layer question as a filter plug-in
// reads it: its texts stay within their fields (a full field has no
// terminator) and the layer name comes out as well-formed UTF-8, whatever
// the bytes.
#include "MessageText.h"
#include "PluginMessages.h"
#include "Utf16Text.h"

#include <cstdlib>
#include <cstring>

namespace {

bool wellFormed(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const uint8_t lead = uint8_t(text[i]);
        const std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((uint8_t(text[i + k]) >> 6) != 2)
                return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    msgGetNewLayerParametersResponse answer;
    std::memcpy(static_cast<void*>(&answer), data, size < sizeof answer ? size : sizeof answer);
    const std::string first = MessageText::readName(answer.primaryText);
    const std::string second = MessageText::readName(answer.secondaryText);
    if (first.size() > sizeof answer.primaryText || second.size() > sizeof answer.secondaryText)
        std::abort();
    const std::u16string name = MessageText::readUtf16(answer.displayText, sizeof answer.displayText);
    if (name.size() > sizeof answer.displayText / 2 || !wellFormed(hostplugin::Utf16Text::toUtf8(name)))
        std::abort();
    return 0;
}
