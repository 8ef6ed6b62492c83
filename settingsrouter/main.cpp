#include "SettingsRouterApplication.h"

int main(int argc, char** argv)
{
    SettingsRouterApplication application(argc, argv);
    application.exec();
    return application.status();
}
