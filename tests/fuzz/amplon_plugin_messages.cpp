// What Amplon 3's plug-in peer sends: an image record and flattened settings,
// checked before anything is believed; whatever is taken writes back.
#include <cstring>

#include "AmplonPluginMessages.h"
#include "FlattenedSettings.h"
#include "FuzzSupport.h"
#include "ImageRecord.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    amplon::plugin::OneImage message;
    std::memcpy(&message, data, std::min(size, sizeof message));
    amplon::ImageRecord record;
    QString why;
    if (amplon::ImageRecord::FromMessage(message, record, why))
        record.Organization();
    amplon::FilterParameters parameters;
    if (amplon::FlattenedSettings::Read(FuzzSupport::bytesOf(data, size), parameters, why))
    {
        amplon::FilterParameters again;
        amplon::FlattenedSettings::Read(amplon::FlattenedSettings::Write(parameters), again, why);
    }
    return 0;
}
