#pragma once

#include "LensDatabaseXml.h"

#include <QByteArray>
#include <QString>

// The index row of a stored lens or camera: what the searches score of it
// (names, mounts, crop factor, focal and aperture ranges, aspect), kept as a
// small binary record beside the stored element. The record is read from the
// lens database file and is checked as it is read: one of another form, cut
// short, with bytes left over, with a lens type this program does not know or
// claiming more list entries than its bytes could hold (or than kMostEntries)
// is refused with the reason, before anything is reserved for it.
class LensIndexRow
{
public:
    // No real lens has this many mounts or names in other languages.
    static constexpr quint32 kMostEntries = 1024;

    // lens as the search sees it: its ranges completed.
    static QByteArray ofLens(const XML::Lens& lens);
    static QByteArray ofCamera(const XML::Camera& camera);

    // Empty when the record was read into lens or camera, else why not.
    static QString readLens(const QByteArray& bytes, XML::Lens& lens);
    static QString readCamera(const QByteArray& bytes, XML::Camera& camera);
};
