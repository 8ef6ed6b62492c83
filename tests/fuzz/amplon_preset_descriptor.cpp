// A preset group's descriptor over bytes, as a host's stored parameters
// may hold it: parsed, shown, its file looked for, written again.
#include <QString>

#include "FuzzSupport.h"
#include "PresetEntry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString const text = QString::fromUtf8(reinterpret_cast<char const*>(data), int(size));
    amplon::PresetEntry entry;
    entry.SetFromDescriptor(QStringLiteral("Size-Presets"), text);
    if (entry.kind < amplon::PresetEntry::Factory || entry.kind > amplon::PresetEntry::Custom)
        __builtin_trap();
    entry.ComboText();
    entry.MenuTitle();
    // A descriptor's name parsed again gives the same entry.
    amplon::PresetEntry again;
    again.SetFromDescriptor(QStringLiteral("Size-Presets"), entry.Descriptor());
    if (again.kind != entry.kind && entry.kind != amplon::PresetEntry::Custom)
        __builtin_trap();
    return 0;
}
