// Compiled into every program that links the development pipelines: the raw
// readers develop through the early raw pipeline.
#include "EarlyRawDevelopment.h"

#include <memory>

namespace {

const bool installed = [] {
    IRawDevelopment::install(std::make_shared<EarlyRawDevelopment>());
    return true;
}();

}  // namespace
