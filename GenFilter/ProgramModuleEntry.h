#pragma once

// The program module's one exported function: the whole run of the program
// past its command line's forms and version, given main's arguments.
#define LV_PROGRAM_MODULE_FILE "lumivane-program.so"
#define LV_PROGRAM_MODULE_ENTRY "lumivaneProgramMain"
#define LV_PROGRAM_MODULE_EXPORT __attribute__((visibility("default")))

using ProgramModuleEntry = int (*)(int argc, char** argv);
