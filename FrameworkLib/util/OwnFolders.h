#pragma once

#include <QString>

// The program's own folders inside a folder of the user's, such as
// "Lumivane Software/Lumivane X7" in a photo folder that other local users
// may write in too. Each folder on the way below the user's folder is made
// when missing and opened without following a link, so that a link planted
// under one of those names never takes the program's files elsewhere. The
// user's folder itself may be reached through links (~/Pictures often is one),
// though not through another user's link in a shared folder (SharedFolderLinks).
namespace OwnFolders {

// A descriptor (read-only, of a folder, close-on-exec) of `folder`, which is
// `base` or lies below it. With `make`, the folders below base on the way
// are made when missing, as any new folder of the user's (0777 less the
// umask). -1 with errno on failure: ELOOP when one of them is a link,
// ENOTDIR when one is another kind of file, ENOENT when one is missing and
// make is not set, EINVAL when folder does not lie below base, EACCES when
// the way to base takes a link SharedFolderLinks refuses.
int open(const QString& base, const QString& folder, bool make);

} // namespace OwnFolders
