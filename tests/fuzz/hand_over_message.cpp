// A second start's hand-over message as the running program reads it, as
// its bytes arrive: any bytes give a state, and a complete message only
// absolute paths.
#include "FuzzSupport.h"
#include "HandOverMessage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    for (int end = 0; end <= bytes.size(); ++end) {
        QStringList paths;
        const HandOverMessage::State state = HandOverMessage::decode(bytes.left(end), &paths);
        if (state == HandOverMessage::State::Invalid)
            return 0;
        for (const QString& path : paths)
            if (!path.startsWith(QLatin1Char('/')))
                std::abort();
    }
    return 0;
}
