#pragma once

#include <exception>
#include <string>

// Thrown by the shared-file primitives when a shared file cannot be made,
// opened or mapped, or when what a peer left in it is not acceptable.
class InterProcessException : public std::exception
{
public:
    explicit InterProcessException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};
