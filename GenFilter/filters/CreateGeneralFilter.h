#pragma once

#include "IGeneralFilter.h"

#include <memory>

// The application's one whole-edit filter service, made by the application
// object at start-up. Null when its construction throws: the program then
// runs on without a whole-edit filter and says so in its log.
std::unique_ptr<IGeneralFilter> CreateGeneralFilter(unsigned value);
