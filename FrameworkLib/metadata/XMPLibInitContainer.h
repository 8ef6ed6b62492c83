#pragma once

#include <QString>

// Process-wide set-up of the metadata library: the XMP toolkit's thread
// locking, this program's own namespaces, the reader of ISO media files
// (HEIF, CR3) and the library's messages routed into the program's log. The application object makes one at start-up,
// before any metadata is read, and keeps it for the life of the process.
class XMPLibInitContainer
{
public:
    // The web address at the front of the program's namespace names. Every
    // file this program writes or reads uses these exact names.
    static constexpr const char* kNamespaceBase = "http://ns.lumivane.com";
    static constexpr const char* kLumivanePrefix = "brackenfoldlumivane";
    static constexpr const char* kLumivaneNamespace = "http://ns.lumivane.com/lumivane#";
    static constexpr const char* kVirtualCopiesPrefix = "stVC";
    static constexpr const char* kVirtualCopiesNamespace = "http://ns.lumivane.com/sType/virtualcopies#";

    XMPLibInitContainer();
    ~XMPLibInitContainer();

    // The last error Exiv2 reported on this thread ("XMP Toolkit error 101:
    // ..."), for the line that names the file it was reading; cleared when
    // taken.
    static QString takeLastError();

    XMPLibInitContainer(const XMPLibInitContainer&) = delete;
    XMPLibInitContainer& operator=(const XMPLibInitContainer&) = delete;
};
