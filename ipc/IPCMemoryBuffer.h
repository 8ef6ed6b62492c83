#pragma once

#include <cstdint>
#include <string>

// One shared file in the channel's folder, mapped into memory. Bytes 0-7 of
// the file hold the payload size (int64, machine order); the payload follows
// at byte 8. The file is size + 9 bytes long (a zero byte at offset size + 8).
//
// An owner creates the file (mode 0600) and removes it when it goes; a
// non-owner opens a file the peer made, after checking that it is ours, that
// its size field is sane and that the file really is that long. Either
// holds the file open and locked while it is mapped, so that a sweep of
// leftovers (ChannelLeftovers) sees it in use.
// Failures throw InterProcessException.
class IPCMemoryBuffer
{
public:
    // Largest payload either side creates or accepts (8 GiB).
    static constexpr int64_t MaxPayloadSize = int64_t(1) << 33;

    // Creates a new shared file of payload size as its owner and maps it.
    // File name = name + suffix (+ counter when numbered); both parts must
    // consist of [A-Za-z0-9_] (either may be empty, not both).
    IPCMemoryBuffer(const std::string& name, const std::string& suffix, int64_t size, bool numbered);

    // A non-owner that maps nothing yet: set the current name, then
    // newBuffer() opens the file.
    explicit IPCMemoryBuffer(bool numbered = false);

    ~IPCMemoryBuffer();
    IPCMemoryBuffer(const IPCMemoryBuffer&) = delete;
    IPCMemoryBuffer& operator=(const IPCMemoryBuffer&) = delete;

    // Owner: creates the next file (a numbered buffer gets a new name).
    // Non-owner: opens the file of the current name.
    void newBuffer();

    // Payload start (mapping + 8), null when nothing is mapped.
    void* GetAddress() const;
    // Payload size, 0 when nothing is mapped.
    int64_t GetSize() const;

    // Owner only: when the payload is smaller than n, removes the file and
    // creates a larger one (numbered buffers get the next name, which the
    // peer must be told). Answers whether it did so.
    bool ResizeIfNeeded(int64_t n);

    const std::string& currentName() const { return m_currentName; }
    // Name of the file to open (without folder); checked when opened.
    void setCurrentName(const std::string& name) { m_currentName = name; }

    bool isOwner() const { return m_owner; }
    // An owner removes its file when destroyed; ownership can be handed over.
    void setOwnership(bool owner) { m_owner = owner; }

    bool isNumbered() const { return m_numbered; }

private:
    void unmap();
    void removeCurrentFile();
    void create();
    void open();
    std::string pathOf(const std::string& fileName);

    bool m_numbered = false;
    std::string m_currentName;
    std::string m_baseName;
    int64_t m_size = 0;
    bool m_owner = false;
    std::string m_suffix;
    int m_counter = 0;
    unsigned char* m_mapping = nullptr;
    // The mapped file, held open and locked (ChannelLeftovers).
    int m_fd = -1;
    // Folder of the current file, fixed when it was made or opened.
    std::string m_folder;
};
