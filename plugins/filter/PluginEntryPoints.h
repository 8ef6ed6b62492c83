#pragma once

#include "HostABI.h"

// The filter plug-ins' exported entry points; each module exports its own.
extern "C" {
__attribute__((visibility("default"))) void LumivaneEntryPoint(int16_t selector, LvFilterRecord* record,
                                                               intptr_t* data, int16_t* result);
__attribute__((visibility("default"))) void AmplonEntryPoint(int16_t selector, LvFilterRecord* record,
                                                             intptr_t* data, int16_t* result);
}
