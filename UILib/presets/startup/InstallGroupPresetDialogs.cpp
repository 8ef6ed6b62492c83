// Compiled into every program that links the preset interface: the panels'
// preset group boxes save, rename and delete through its dialogs.
#include "GroupPresetDialogs.h"

namespace {

const bool installed = [] {
    static GroupPresetDialogs dialogs;
    PresetGroupboxDialogs::install(&dialogs);
    return true;
}();

}  // namespace
