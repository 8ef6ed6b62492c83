#pragma once

class FilePathString;

// The process's sidecar writer as a deletion of photos needs it: while a
// photo's path is held, the writer puts no sidecar in place for that photo,
// also not one it is writing at that moment. The writer installs itself;
// without one, holding does nothing, as nothing in the process writes
// sidecars in the background then. Thread-safe.
class SidecarHold
{
public:
    class Holder
    {
    public:
        virtual ~Holder() = default;
        // At once: from its return no sidecar of the photo is put in place.
        virtual void holdPath(const FilePathString& mediaPath) = 0;
        // Once no write of the photo that began under the hold is under way.
        virtual void releasePath(const FilePathString& mediaPath) = 0;
    };

    static void install(Holder* holder);
    // Only when it is the one installed.
    static void uninstall(Holder* holder);

    static void hold(const FilePathString& mediaPath);
    static void release(const FilePathString& mediaPath);
};
