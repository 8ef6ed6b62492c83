#pragma once

#include <QMetaType>
#include <QVariant>

// The codes an item answers by property id, each under a type of its own so
// that a QVariant says which code it holds. Every one still reads as a
// number (toInt, toLongLong, toDouble, toString) and compares equal to the
// same int, so readers that take them as plain ints keep working.
enum MediaFileType : int {};
enum MediaFileValidity : int {};
enum SidecarValidity : int {};

// Bit 1: the file cannot be used; bit 2: the sidecar cannot; 0x8000: the
// item has no identifier.
struct MediaItemOverallValidity
{
    int code = 0;
};
// One int, zero when made: copied and made as raw memory.
Q_DECLARE_TYPEINFO(MediaItemOverallValidity, Q_PRIMITIVE_TYPE);

inline bool operator==(MediaItemOverallValidity a, MediaItemOverallValidity b)
{
    return a.code == b.code;
}
inline bool operator<(MediaItemOverallValidity a, MediaItemOverallValidity b)
{
    return a.code < b.code;
}

Q_DECLARE_METATYPE(MediaFileType)
Q_DECLARE_METATYPE(MediaFileValidity)
Q_DECLARE_METATYPE(SidecarValidity)
Q_DECLARE_METATYPE(MediaItemOverallValidity)

// Registers the four types and their conversions to and from numbers, once
// per process and from any thread. The variant makers below call it.
void registerMediaItemCodeTypes();

QVariant mediaFileTypeVariant(int code);
QVariant mediaFileValidityVariant(int code);
QVariant sidecarValidityVariant(int code);
QVariant overallValidityVariant(int code);
