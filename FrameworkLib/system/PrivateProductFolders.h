#pragma once

// Makes the program's own folders and files private to the user (folders
// 0700, files 0600): the product's data folder and the user's product folder,
// each with its company folder, the
// settings files and their company folder in the configuration folder, the
// program's cache folder with its company folder in the cache folder, also
// where an earlier run left them open to every local user. Folders and files
// that are not the program's own (the user folder itself, the XDG base
// folders) are left as they are. Call once the application object has its
// organisation and application names.
void makeProductFoldersPrivate();
