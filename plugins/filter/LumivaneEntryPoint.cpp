/*
 * Hands a host call to SelectorHandler with the lumivane variant; the intptr_t pointer goes
 * unused.
 */
#include "PluginEntryPoints.h"
#include "PluginVariant.h"
#include "SelectorHandler.h"

extern "C" void LumivaneEntryPoint(int16_t selector, LvFilterRecord* record, intptr_t*, int16_t* result)
{
    hostplugin::SelectorHandler::handle(hostplugin::PluginVariant::lumivane(), selector, record, result);
}
