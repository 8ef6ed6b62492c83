#pragma once

#include <QString>

#include <memory>

#include "Filter.h"

namespace amplon {

// The filter factory: a new filter of the given name with its parameters
// registered; null (and a log line) for a name it does not know.
std::shared_ptr<Filter> CreateFilter(QString const& name = QStringLiteral("Amplon"));

} // namespace amplon
