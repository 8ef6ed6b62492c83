#include "IPCNameRules.h"

#include <climits>

bool IPCNameRules::isValidObjectName(const std::string& name)
{
    if (name.empty() || name.size() > MaxNameLength)
        return false;
    for (char c : name)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool IPCNameRules::isValidChannelName(const std::string& name)
{
    return name.size() <= 64 && isValidObjectName(name);
}

bool IPCNameRules::parseProcessId(const std::string& text, int& pid)
{
    if (text.empty() || text.size() > 10)
        return false;
    long long value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > INT_MAX)
        return false;
    pid = static_cast<int>(value);
    return true;
}
