#pragma once

#include <string>

// Name of the folder that the application and its plug-in share. Both peers
// of a pairing must be built with the same value.
extern const char* const IPCSharedFolderName;

// The environment variable by which a plug-in hands the folder it uses to
// the application it starts, so that both use the same one even when it is
// a fresh folder only the plug-in's process knows.
extern const char* const IPCSharedFolderVariable;

// The folder that holds every shared file of the channel, created when
// missing. It is private to the user: the folder IPCSharedFolderVariable
// names, when set; else $XDG_RUNTIME_DIR/<folder> when that runtime folder
// is usable, else <temporary folder>/<folder>-<uid>. A folder in the way
// that is not a real directory owned by us with mode 0700 (another user may
// have made it to lock us out, or to look in) is left alone: a fresh private
// folder <temporary folder>/<folder>-<uid>.XXXXXX takes its place for the
// rest of the process. Throws std::runtime_error
// ("Cannot create directory for shared memory file.") when no such folder
// can be had, or when the handed folder is not private.
std::string IPCGetSharedMemoryDir();

// The temporary folder under which the fallback folders are made: $TMPDIR
// when it is a folder, else /tmp.
std::string IPCTemporaryFolder();

// Whether name (without its folder) is that of a fresh folder of this user.
bool IPCIsFreshFolderName(const std::string& name);
