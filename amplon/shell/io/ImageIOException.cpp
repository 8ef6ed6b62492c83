/*
 * Builds the texts of the exception, translated when it is constructed. A code is turned into its
 * text by MessageFor and passed to the text constructor, which keeps it as a QString and as UTF-8
 * for what(); NotRgb picks its text by colour model, goes the same way and marks the refusal as
 * final.
 */
#include "ImageIOException.h"

#include <QCoreApplication>

namespace amplon {

namespace {

QString MessageFor(int code, QString const& argument)
{
    // The English texts are also the keys of the translations, under the context QObject: a
    // changed word here loses its translation until the catalogues follow.
    switch (code)
    {
    case ImageIOException::UnsupportedFormat:
        return QCoreApplication::translate("QObject", "Unsupported image format.");
    case ImageIOException::ReadError:
        return QCoreApplication::translate("QObject",
                                           "Error reading image. Another process may be working on the image.");
    case ImageIOException::IOError:
        return QCoreApplication::translate("QObject", "Image IO Error.");
    case ImageIOException::Corrupt:
        return QCoreApplication::translate("QObject", "The image may be corrupt.");
    case ImageIOException::OnlyRgb:
        return QCoreApplication::translate("QObject", "Only 3 channel RGB images are supported.");
    case ImageIOException::UnsupportedDepth:
        return QCoreApplication::translate("QObject", "Unsupported bit depth.");
    case ImageIOException::CompressionUnavailable:
        return QCoreApplication::translate(
            "QObject", "Image Compression not supported on this version of Windows. Please update WIC library");
    case ImageIOException::WriteError:
        // The one message that uses argument; the others drop it. With an empty argument the text
        // ends in a space.
        return QCoreApplication::translate(
                   "QObject", "Unable to write image. Please make sure it is not open in another application. %1")
            .arg(argument);
    default:
        return QCoreApplication::translate("QObject", "General ImageIO error.");
    }
}

} // namespace

// message is declared before utf8 and so is set first; utf8 must be made from message, as text has
// been moved from. A later change to message does not reach what().
ImageIOException::ImageIOException(QString text) : message(std::move(text)), utf8(message.toUtf8()) {}

ImageIOException::ImageIOException(int code, QString const& argument) : ImageIOException(MessageFor(code, argument)) {}

ImageIOException ImageIOException::NotRgb(ColourModel model)
{
    QString text;
    switch (model)
    {
    case Greyscale:
        text = QCoreApplication::translate("QObject", "Unsupported image format. It is a greyscale image; only RGB images "
                                                      "can be enlarged.");
        break;
    case Cmyk:
        text = QCoreApplication::translate("QObject", "Unsupported image format. It is a CMYK image; only RGB images can "
                                                      "be enlarged.");
        break;
    case OtherColours:
        text = QCoreApplication::translate("QObject", "Unsupported image format. Its colours are not RGB; only RGB images "
                                                      "can be enlarged.");
        break;
    }
    ImageIOException e(text);
    e.refusedKind = true;
    return e;
}

} // namespace amplon
