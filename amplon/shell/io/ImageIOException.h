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

    // The colours of a file that is not RGB, which no reader takes.
    enum ColourModel
    {
        Greyscale,
        Cmyk,
        OtherColours,
    };

    explicit ImageIOException(QString text);
    ImageIOException(int code, QString const& argument);
    // "Unsupported image format." naming the file's colour model.
    static ImageIOException NotRgb(ColourModel model);

    char const* what() const noexcept override { return utf8.constData(); }

    QString message;
    // The file is of a kind no reader takes (its colours): reading it again
    // gives the same answer, unlike a read that failed.
    bool refusedKind = false;

private:
    QByteArray utf8;
};

} // namespace amplon
