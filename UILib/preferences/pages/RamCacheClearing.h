#pragma once

#include <functional>

// Empties the image RAM cache after a change that makes what it holds stale
// (another GPU, another algorithm). Nothing to do when no cache was made yet.
void clearImageRamCache();

// Who empties it in place of the media cache (tests); empty restores it.
void setImageRamCacheClearer(std::function<void()> clearer);
