// The descriptor an action plays a filter with, as the filter plug-in reads
// it: keys of any type and value from the input. What is taken keeps to its
// bounds: a progress share within the bar, texts within their limit.
#include "FakeActionHost.h"
#include "ScriptingDescriptor.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LvDescriptor d;
    const uint32_t keys[] = {fcc("Ssps"), fcc("Sspe"), fcc("NLap"), fcc("BFsf"), fcc("SsPS"), fcc("NLav"),
                             fcc("SSrw"), fcc("SSha")};
    size_t at = 0;
    auto take = [&](void* out, size_t n) {
        std::memset(out, 0, n);
        const size_t k = at + n <= size ? n : size - at;
        std::memcpy(out, data + at, k);
        at += k;
    };
    while (at < size && d.values.size() < 16)
    {
        uint8_t head = 0;
        take(&head, 1);
        const uint32_t key = keys[head % 8];
        switch ((head >> 3) % 6)
        {
        case 0: { int32_t v; take(&v, 4); d.values[key] = v; break; }
        case 1: { double v; take(&v, 8); d.values[key] = v; break; }
        case 2: { uint8_t v; take(&v, 1); d.values[key] = v != 0; break; }
        case 3: { UnitValue v{}; take(&v.value, 8); d.values[key] = v; break; }
        case 4: { EnumValue v{}; take(&v.value, 4); d.values[key] = v; break; }
        default: {
            uint16_t n = 0;
            take(&n, 2);
            const size_t len = std::min<size_t>(n, size - at);
            d.values[key] = std::string(reinterpret_cast<const char*>(data + at), len);
            at += len;
        }
        }
    }
    FakeActionHost host;
    hostplugin::ParameterMap p;
    const auto read = hostplugin::ScriptingDescriptor::read(&FakeActionHost::procs(), &host, &d, p);
    if (read.hasProgress && !(read.progressStart >= 0 && read.progressStart <= read.progressEnd && read.progressEnd <= 1))
        std::abort();
    for (const auto& entry : p.values())
        if (const auto* text = std::get_if<std::string>(&entry.second))
            if (text->size() > hostplugin::ScriptingDescriptor::MaxText)
                std::abort();
    return 0;
}
