// A settings list's drag payload over bytes: the decoder, then the names and
// the folder check a drop makes of what was decoded, and the map texts a
// host may store in place of a setting's language maps.
#include <QString>

#include "FuzzSupport.h"
#include "GeneralFilter.h"
#include "SettingDragPayload.h"
#include "SettingFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray const bytes = FuzzSupport::bytesOf(data, size);
    amplon::SettingDragPayload payload;
    if (amplon::SettingDragPayload::decode(bytes, payload))
    {
        QString const file = amplon::SettingFiles::settingFileName(payload.category, payload.name);
        // Escaped names never leave their folder.
        if (file.contains(QLatin1Char('/')))
            __builtin_trap();
        amplon::SettingFiles::isInsideFolder(payload.path, QStringLiteral("/nonexistent-settings-base"));
        amplon::SettingDragPayload again;
        if (!amplon::SettingDragPayload::decode(payload.encode(), again) || again.path != payload.path)
            __builtin_trap();
    }
    amplon::mapFromSettingText(QString::fromUtf8(bytes));
    return 0;
}
