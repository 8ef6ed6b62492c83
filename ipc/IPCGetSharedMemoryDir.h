#pragma once

#include <string>

// Name of the folder that the application and its plug-in share. Both peers
// of a pairing must be built with the same value.
extern const char* const IPCSharedFolderName;

// The folder that holds every shared file of the channel, created when
// missing. It is private to the user: $XDG_RUNTIME_DIR/<folder> when that
// runtime folder is usable, else <temporary folder>/<folder>-<uid>. A folder
// that exists but is not a real directory owned by us with mode 0700 is
// refused. Throws std::runtime_error
// ("Cannot create directory for shared memory file.") when no such folder
// can be had.
std::string IPCGetSharedMemoryDir();
