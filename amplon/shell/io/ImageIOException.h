#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace amplon {

// A file that cannot be read or written; the message is meant for the user.
class ImageIOException : public std::exception
{
public:
    // The numbered messages callers share.
    enum Code
    {
        UnsupportedFormat = 0,
        ReadError = 1,
        IOError = 2,
        Corrupt = 3,
        OnlyRgb = 4,
        UnsupportedDepth = 5,
        CompressionUnavailable = 6,
        WriteError = 7,
    };

    explicit ImageIOException(QString text);
    ImageIOException(int code, QString const& argument);

    char const* what() const noexcept override { return utf8.constData(); }

    QString message;

private:
    QByteArray utf8;
};

} // namespace amplon
