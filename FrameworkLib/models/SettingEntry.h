#pragma once

#include <QString>

#include <memory>

// One edit preset of the settings library. Handed out as a shared pointer, so
// a copy stays valid after the library dropped the entry.
struct SettingEntry
{
    QString path;     // below its base folder, starting with "/"
    QString tooltip;  // the description
    bool favourite = false;
    bool user = false; // a user preset that is not a Recently Used one
    int filterMode = 0;
    bool recent = false;
    QString category;
    QString name;
};

using SettingEntryPtr = std::shared_ptr<SettingEntry>;
