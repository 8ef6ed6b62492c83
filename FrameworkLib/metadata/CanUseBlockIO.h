#pragma once

// The user switch for reading files on network and removable volumes in
// blocks: key "canUseBlockIO" of the application settings, default true.
extern const char* const CanUseBlockIOKey;

// Read once, then remembered until ResetCanUseBlockIOCache.
bool canUseBlockIO();
// The next call of canUseBlockIO reads the setting again (the preferences
// call it when the user changes it).
void ResetCanUseBlockIOCache();
