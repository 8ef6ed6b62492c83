#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the calling thread (and every thread it starts) obeys file
// permissions even when the tests run as root: the capabilities that let
// root read any folder are taken out of its effective set, and put back at
// the end. Lets a test make a folder unreadable for the program.
class FileAccessOverrideDropped
{
public:
    FileAccessOverrideDropped()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        reduced[0].effective &= ~mask;
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~FileAccessOverrideDropped()
    {
        if (active_)
            syscall(SYS_capset, &header_, saved_);
    }
    FileAccessOverrideDropped(const FileAccessOverrideDropped&) = delete;
    FileAccessOverrideDropped& operator=(const FileAccessOverrideDropped&) = delete;

    bool active() const { return active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};
