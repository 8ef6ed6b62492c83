#pragma once

#include <exception>

// The one exception type of the JPEG reader and writer: thrown by the error
// handler installed on every libjpeg object, so that libjpeg never ends the
// process. The reader and writer catch it and turn it into a result code.
class libjpegException : public std::exception
{
public:
    const char* what() const noexcept override;
};
