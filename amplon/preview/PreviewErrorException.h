#pragma once

#include <QMetaType>
#include <QString>

#include <exception>

namespace amplon {

// A preview failure as the scene shows it: the message for an error code
// (-108 out of memory, -1 any other failure, other codes no message). It
// travels by value through signals and is never thrown.
class PreviewErrorException : public std::exception
{
public:
    PreviewErrorException() = default;
    explicit PreviewErrorException(int code);

    int code = 0;
    QString message;
};

} // namespace amplon

Q_DECLARE_METATYPE(amplon::PreviewErrorException)
