/*
 * Carries filter parameters between the plug-in's map and the host's action descriptor, in both
 * directions. Writing builds a descriptor, puts each value by its type, hands it to the host and
 * frees it. Reading looks at the control keys first; a new-layer replay ends there, with the
 * caller's parameters untouched. Otherwise the entries are gathered in a separate map that
 * replaces the caller's at the very end, so an early return or an exception leaves the stored
 * values as they were.
 */
#include "ScriptingDescriptor.h"

#include "FourCharCode.h"
#include "Utf16Text.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace hostplugin {

namespace {

constexpr std::size_t LayerNameUnits = 64;

constexpr uint32_t key(const char (&text)[5])
{
    return uint32_t(fourCharCode(text));
}

// Well-formed UTF-8 without a zero byte (the host takes zero-ended text).
bool plainUtf8(const std::string& text)
{
    // The loop has no increment because i advances by the length of the sequence just checked.
    for (std::size_t i = 0; i < text.size();)
    {
        const uint8_t lead = uint8_t(text[i]);
        // Stays 0 for a zero byte, a stray continuation byte or a lead of 0xF8 and above, all of
        // which are refused below.
        std::size_t n = 0;
        if (lead != 0 && lead < 0x80)
            n = 1;
        else if ((lead >> 5) == 6)
            n = 2;
        else if ((lead >> 4) == 14)
            n = 3;
        else if ((lead >> 3) == 30)
            n = 4;
        if (n == 0 || i + n > text.size())
            return false;
        // Strips the length bits from the lead byte. For E2 82 AC, n is 3 and the mask 0x0F,
        // leaving 2; the two following bytes make it 0x82, then 0x20AC.
        uint32_t code = n == 1 ? lead : lead & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k)
        {
            const uint8_t next = uint8_t(text[i + k]);
            if ((next >> 6) != 2)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and numbers past Unicode.
        static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by sequence length: C0 80 decodes to 0, below the 0x80 that two
        // bytes must reach, so it is refused.
        if (code < least[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += n;
    }
    return true;
}

} // namespace

bool ScriptingDescriptor::writeRecord(const LvFilterRecord* record, const LvActionProcs* procs,
                                      const ParameterMap& parameters)
{
    // The size is tested before the field is read, since a shorter record ends ahead of it.
    if (!record || record->recordSize < offsetof(LvFilterRecord, recordDescriptor) + sizeof(void*) ||
        !record->recordDescriptor)
        return false;
    // putUnicodeString is not required here: without it the layer name goes out through putString.
    if (!procs || !procs->makeDescriptor || !procs->freeDescriptor || !procs->putInteger || !procs->putFloat ||
        !procs->putBoolean || !procs->putString)
        return false;
    void* host = record->host;
    LvDescriptor* d = procs->makeDescriptor(host);
    if (!d)
        return false;
    // The puts' own answers are not the call's concern: a value the host
    // does not take is missing from the step, nothing more.
    for (const auto& [at, value] : parameters.values())
    {
        const uint32_t k = uint32_t(at);
        if (const auto* whole = std::get_if<std::string>(&value))
        {
            // A text ends at its first zero, as the host's texts do.
            const std::string text = whole->substr(0, whole->find('\0'));
            // The new layer's texts belong to the step even when empty.
            const bool always = at == keys::ReplayLayerName || at == fourCharCode("NLfn") || at == fourCharCode("NLfi");
            if ((text.empty() && !always) || !plainUtf8(text))
                continue;
            if (at == keys::ReplayLayerName && procs->putUnicodeString)
            {
                // The new layer's name as the application's field holds it:
                // 64 code units, the name followed by zeros.
                std::u16string units = Utf16Text::fromUtf8(text);
                // Cuts a longer name as well as padding a shorter one, so the count passed is
                // always 64; a name of 64 units or more has no closing zero.
                units.resize(LayerNameUnits, u'\0');
                procs->putUnicodeString(host, d, k, reinterpret_cast<const uint16_t*>(units.data()),
                                        uint32_t(units.size()));
            }
            else
                procs->putString(host, d, k, text.c_str());
        }
        else if (const auto* i = std::get_if<int32_t>(&value))
            procs->putInteger(host, d, k, *i);
        else if (const auto* v = std::get_if<double>(&value))
            procs->putFloat(host, d, k, *v);
        else if (const auto* b = std::get_if<bool>(&value))
            procs->putBoolean(host, d, k, *b ? 1 : 0);
    }
    // The host's answer is kept first, because the descriptor is freed whether it was taken or
    // refused.
    const bool kept = record->recordDescriptor(host, d) == 0;
    procs->freeDescriptor(host, d);
    return kept;
}

ScriptingDescriptor::Read ScriptingDescriptor::readRecord(const LvFilterRecord* record, const LvActionProcs* procs,
                                                          ParameterMap& parameters)
{
    // A host of an older record has no descriptor fields.
    if (!record || record->recordSize < offsetof(LvFilterRecord, descriptorParameters) + sizeof(void*))
        return {};
    return read(procs, record->host, record->descriptorParameters, parameters);
}

ScriptingDescriptor::Read ScriptingDescriptor::read(const LvActionProcs* procs, void* host, const LvDescriptor* d,
                                                    ParameterMap& parameters)
{
    Read read;
    // The value getters are not demanded here; each is tested where it is used, so a host lacking
    // one can still supply the other types.
    if (!procs || !d || !procs->getCount || !procs->getKey || !procs->getType || !procs->hasKey)
        return read;
    uint32_t count = 0;
    // An empty descriptor counts as absent, which keeps the stored parameters instead of replacing
    // them with an empty map.
    if (procs->getCount(host, d, &count) != 0 || count == 0)
        return read;
    read.present = true;
    auto has = [&](uint32_t k) {
        int32_t found = 0;
        return procs->hasKey(host, d, k, &found) == 0 && found != 0;
    };
    // Leaves out as it was when the getter is missing or fails, so the caller's initial value acts
    // as the default.
    auto boolean = [&](uint32_t k, bool& out) {
        int32_t v = 0;
        if (procs->getBoolean && procs->getBoolean(host, d, k, &v) == 0)
            out = v != 0;
    };

    // Both ends are needed. A range of 0.25 to 0.5 is taken; 0.5 to 0.25 fails the order test and
    // leaves the whole bar in force.
    if (has(key("Ssps")) && has(key("Sspe")) && procs->getFloat)
    {
        double start = 0, end = 1;
        // A range that is no share of the bar is not taken.
        if (procs->getFloat(host, d, key("Ssps"), &start) == 0 && procs->getFloat(host, d, key("Sspe"), &end) == 0 &&
            std::isfinite(start) && std::isfinite(end) && start >= 0.0 && start <= end && end <= 1.0)
        {
            read.hasProgress = true;
            read.progressStart = start;
            read.progressEnd = end;
        }
    }
    // The key's presence alone marks a replay; its value only tells whether the result goes to a
    // new layer.
    if (has(key("NLap")))
    {
        read.newLayerReplay = true;
        boolean(key("NLap"), read.applyingInNewLayer);
        if (has(key("NLsl")))
            boolean(key("NLsl"), read.skipImageOnAttach);
        // Returns before any value is gathered, so replaced stays false.
        return read;
    }
    if (has(key("BFsf")))
        boolean(key("BFsf"), read.suppressRender);

    ParameterMap values;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t k = 0, type = 0;
        // One unreadable entry is skipped without giving up the rest.
        if (procs->getKey(host, d, i, &k) != 0 || procs->getType(host, d, k, &type) != 0)
            continue;
        const int32_t at = int32_t(k);
        if (type == key("bool"))
        {
            // A boolean that cannot be read is still stored, as false.
            bool v = false;
            boolean(k, v);
            values.set(at, v);
        }
        else if (type == key("long"))
        {
            int32_t v = 0;
            if (procs->getInteger)
                procs->getInteger(host, d, k, &v);
            values.set(at, v);
        }
        else if (type == key("doub"))
        {
            double v = 0;
            if (procs->getFloat)
                procs->getFloat(host, d, k, &v);
            values.set(at, v);
        }
        else if (type == key("TEXT") && procs->getString)
        {
            // Asked for its length first, then read within it.
            uint32_t length = 0;
            char probe[1] = {};
            // The one-byte probe is there for the length it reports; a text above MaxText is
            // dropped before memory is reserved for it.
            if (procs->getString(host, d, k, probe, 1, &length) != 0 || length > MaxText)
                continue;
            std::vector<char> text(std::size_t(length) + 1, '\0');
            uint32_t again = 0;
            if (procs->getString(host, d, k, text.data(), uint32_t(text.size()), &again) != 0)
                continue;
            // Guarantees an end for the string built from the buffer, whatever the host wrote; a
            // zero inside the text ends it earlier.
            text.back() = '\0';
            values.set(at, std::string(text.data()));
        }
    }
    // What a finish wrote for a new layer never goes to the application.
    for (const char* nl : {"NLab", "NLdu", "NLde", "NLfi", "NLrr", "NLis", "NLlo", "NLfn", "NLav"})
        values.remove(fourCharCode(*reinterpret_cast<const char(*)[5]>(nl)));
    // The map is replaced whole: a stored parameter the descriptor does not name is gone
    // afterwards.
    parameters = std::move(values);
    read.replaced = true;
    return read;
}

} // namespace hostplugin
