// The program's front: its command line's forms, its version and a refused
// line are answered here, with Qt Core alone; every other run loads the
// program module and hands it the arguments.
#include "CommandLineOptions.h"
#include "CommandLineUsage.h"
#include "ProductFolders.h"
#include "ProgramModule.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// Exit codes the module's run gives as well.
constexpr int kCommandLineErrorExitCode = 2;
constexpr int kStartFailedExitCode = 255;

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineOptions options = CommandLineOptions::parse(arguments);
    if (options.helpRequested) {
        std::fputs(CommandLineUsage::text().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.versionRequested) {
        std::printf("Lumivane X7 %s\n", productBuildNumber().toLocal8Bit().constData());
        return 0;
    }
    if (!options.isValid()) {
        std::fprintf(stderr, "lumivane: %s\n%s", options.error.toLocal8Bit().constData(),
                     CommandLineUsage::text().toLocal8Bit().constData());
        return kCommandLineErrorExitCode;
    }

    ProgramModule module;
    const ProgramModuleEntry run = module.load();
    if (!run) {
        std::fprintf(stderr, "lumivane: the program module %s cannot be loaded: %s\n", module.path().c_str(),
                     module.error().c_str());
        return kStartFailedExitCode;
    }
    return run(argc, argv);
}
