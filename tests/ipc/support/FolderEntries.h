#pragma once

#include <dirent.h>
#include <string>
#include <vector>

// The names in a folder, without "." and ".." (and other hidden ones).
inline std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(folder.c_str()))
    {
        while (const dirent* entry = ::readdir(listing))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        ::closedir(listing);
    }
    return names;
}
