/*
 * Keeps one shared pointer to the dialogs, null until install sets it, and never deletes what it
 * points to.
 */
#include "PresetGroupboxDialogs.h"

namespace {

PresetGroupboxDialogs*& current()
{
    static PresetGroupboxDialogs* dialogs = nullptr;
    return dialogs;
}

} // namespace

PresetGroupboxDialogs* PresetGroupboxDialogs::installed()
{
    return current();
}

void PresetGroupboxDialogs::install(PresetGroupboxDialogs* dialogs)
{
    current() = dialogs;
}
