#pragma once

#include <string>

// The user's home folder: $HOME, else the user database's entry for this
// user; empty when neither names one.
std::string UserHomeFolder();
