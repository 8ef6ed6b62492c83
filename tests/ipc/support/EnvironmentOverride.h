#pragma once

#include <cstdlib>
#include <string>

// Sets (or, with a null value, removes) an environment variable for the life
// of the object.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_hadValue = old != nullptr;
        if (old)
            m_oldValue = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentOverride()
    {
        if (m_hadValue)
            ::setenv(m_name.c_str(), m_oldValue.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::string m_name;
    std::string m_oldValue;
    bool m_hadValue = false;
};
