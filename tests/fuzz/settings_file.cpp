// A settings file (".r1o") as the settings router reads it: XML or JSON, its
// set and filter then judged as folder names.
#include "FuzzSupport.h"
#include "SettingsFileReader.h"
#include "SettingsTargets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString set;
    QString filter;
    if (readValues(FuzzSupport::bytesOf(data, size), set, filter) && isPlainFolderName(set)
        && isPlainFolderName(filter))
        SettingsTargets::firstTarget(QStringLiteral("/nonexistent-fuzz-users"), set, filter);
    return 0;
}
