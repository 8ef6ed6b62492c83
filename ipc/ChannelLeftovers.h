#pragma once

#include <string>

// What dead processes of this user left of the channel, and how a live one
// keeps its own objects from being taken for that. Every process that makes
// or opens a channel object (a shared file, the file behind a semaphore, a
// fresh folder) holds a shared lock on it for as long as it uses it. An
// object of ours that nobody holds has no live user, whoever made it, and
// may go: the system drops the locks of a process however it ends, so
// neither a crash nor a process id used again fools the test.
class ChannelLeftovers
{
public:
    // Semaphores of the channel are named with this prefix.
    static constexpr const char* SemaphorePrefix = "bfipc";

    // Takes the shared lock on fd, opened on the object at path. False when
    // the object is being removed as unused or was removed meanwhile (path
    // no longer names the file fd is open on); the caller then makes it
    // anew or gives up.
    static bool hold(int fd, const std::string& path);

    // Removes the regular file at path when it is ours and nobody holds it.
    // Answers whether it did.
    static bool removeIfUnused(const std::string& path);

    // Removes the unused files of a fresh folder and then the folder, when
    // that left it empty; the caller holds the folder exclusively, so no
    // process is about to use it. Answers how many objects went.
    static int removeFolderIfUnused(const std::string& folder);

    // Removes what dead processes of this user left: the unused files of
    // the channel folder, the unused channel semaphores (of the form
    // NamedMutex names them, and those of the older builds' form that no
    // process has open), and the unused fresh folders with their files.
    // Answers how many objects went.
    static int removeUnused();

    // The file behind the named semaphore (Linux keeps them in /dev/shm).
    static std::string semaphoreFile(const std::string& semaphoreName);
};
