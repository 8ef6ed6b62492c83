#pragma once

#include <string_view>

// Whether a path from outside input (a record, a drop, a setting, a message)
// names a whole local path: it opens with one "/" (Qt takes a ":" name for
// one of its resources, and a relative name would be resolved against the
// working folder), not "//" (a host, or none), and holds no NUL. Callers
// that need it lexically clean check that themselves.
bool isWholeLocalPath(std::string_view path);
