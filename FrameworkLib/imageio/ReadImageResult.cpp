/*
 * Turns the outcome of a read into a numeric validity and a short log text. Both test for success
 * first, so details left in a successful result have no effect, and both then go by the fail
 * detail; only the text also looks at the fail reason.
 */
#include "ReadImageResult.h"

int ReadImageResult::validityCode() const
{
    if (Succeeded())
        return 0;
    switch (failInfo) {
    case ReadImageFailInfo::UnsupportedColorLayout:
        return 6;
    case ReadImageFailInfo::FileNotFound:
        return 4;
    // All three mean a lack of room rather than a bad file, so they share a code apart from the
    // unreadable 3.
    case ReadImageFailInfo::OutOfMemory:
    case ReadImageFailInfo::OverMemoryBudget:
    case ReadImageFailInfo::NoRoomForImageFile:
        return 7;
    case ReadImageFailInfo::NoCompositeImage:
        return 11;
    case ReadImageFailInfo::RefusedInHostMode:
        return 12;
    default:
        return 3;
    }
}

QString ReadImageResult::failureText() const
{
    if (Succeeded())
        return QString();
    // The reader's own words win over both tables below.
    if (!failureDetail.isEmpty())
        return failureDetail;
    switch (failInfo) {
    case ReadImageFailInfo::UnsupportedColorLayout:
        return QStringLiteral("unsupported colour layout");
    case ReadImageFailInfo::UnsupportedBitDepth:
        return QStringLiteral("unsupported bit depth");
    case ReadImageFailInfo::HeaderUnreadable:
        return QStringLiteral("its header is unreadable");
    case ReadImageFailInfo::DecoderError:
        return QStringLiteral("its image data is damaged or cut short");
    case ReadImageFailInfo::FileNotFound:
        return QStringLiteral("missing");
    case ReadImageFailInfo::EmptyImage:
    case ReadImageFailInfo::EmptyOutput:
        return QStringLiteral("it holds no image");
    case ReadImageFailInfo::OutOfMemory:
        return QStringLiteral("not enough memory to read it");
    case ReadImageFailInfo::NoRoomForImageFile:
        return QStringLiteral("no room for its temporary image file: the disk is full");
    case ReadImageFailInfo::TooManyPixels:
        return QStringLiteral("too many pixels");
    case ReadImageFailInfo::NoCompositeImage:
        return QStringLiteral("a layered document saved without its composite image");
    case ReadImageFailInfo::RefusedInHostMode:
        return QStringLiteral("not read when the program runs inside a host");
    // Details without a text of their own, such as LoadFailed or OverMemoryBudget, go on to the
    // coarser reason: LoadFailed with CorruptData gives "damaged", OverMemoryBudget with SizeLimit
    // gives "too large or empty image".
    default:
        break;
    }
    switch (failReason) {
    case ReadImageFailReason::Unsupported:
        return QStringLiteral("unsupported kind of file");
    case ReadImageFailReason::CorruptData:
        return QStringLiteral("damaged");
    case ReadImageFailReason::SizeLimit:
        return QStringLiteral("too large or empty image");
    default:
        return QStringLiteral("its reader could not read it");
    }
}
