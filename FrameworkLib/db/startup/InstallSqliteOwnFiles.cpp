// Compiled into every program that links the catalog: before main, so that
// every SQLite connection of the process opens its files only as the user's
// own regular files, never through a link.
#include "SqliteOwnFiles.h"

namespace {

const bool installed = [] {
    SqliteOwnFiles::install();
    return true;
}();

}  // namespace
