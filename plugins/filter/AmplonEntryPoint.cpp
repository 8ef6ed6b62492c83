/*
 * Hands each host call to the shared selector handler with the amplon variant, dropping the third
 * argument.
 */
#include "PluginEntryPoints.h"
#include "PluginVariant.h"
#include "SelectorHandler.h"

extern "C" void AmplonEntryPoint(int16_t selector, LvFilterRecord* record, intptr_t*, int16_t* result)
{
    hostplugin::SelectorHandler::handle(hostplugin::PluginVariant::amplon(), selector, record, result);
}
