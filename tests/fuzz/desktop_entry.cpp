// Desktop entries chosen as "open with" applications: any text gives no
// command or commands whose program is an executable path.
#include "FuzzSupport.h"
#include "PlatformHelpers.h"

#include <QFileInfo>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    const QList<PlatformDetail::Command> commands =
        PlatformDetail::desktopEntryCommands(text, QStringLiteral("/apps/x.desktop"), {QStringLiteral("/p/a.jpg")});
    for (const PlatformDetail::Command& command : commands)
        if (command.program.isEmpty() || !QFileInfo(command.program).isExecutable())
            std::abort();
    return 0;
}
