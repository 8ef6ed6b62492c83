#include "DisplayServer.h"
#include "SettingsRouterApplication.h"

int main(int argc, char** argv)
{
    // Qt aborts without a display; a quiet run needs none.
    const bool display = DisplayServer::isAvailable(argc, argv);
    DisplayServer::useOffscreenWhenNone(argc, argv);
    SettingsRouterApplication application(argc, argv, display);
    application.exec();
    return application.status();
}
