// Compiled into every program that links the file utilities: file names
// keep their bytes from the program's first QString on, before main runs.
#include "FileNameCodec.h"

namespace {

[[maybe_unused]] const bool installed = (FileNameCodec::installForLocale(), true);

} // namespace
