#pragma once

#include <QPair>
#include <QSize>
#include <QString>


namespace Exiv2 {
class ExifData;
class XmpData;
}

// How the catalog names cameras and lenses, and what Exif orientation codes
// do to a width and height. Pure functions; the two name tables are built
// once per process.

// The canonical maker name of the first known maker that text contains
// (case-insensitive), in table order: "KONICA MINOLTA" gives "Minolta".
// text unchanged when it contains none.
QString normalizedMakerName(const QString& text);
// The same over the known Leaf backs ("Aptus 75S" before "Aptus 75").
QString normalizedLeafModelName(const QString& text);

// The camera maker from Exif "Make", else XMP tiff:Make or video:Make,
// trimmed and normalised; empty when none holds one.
QString readCameraMaker(const Exiv2::XmpData& xmp, const Exiv2::ExifData& exif);
// (make, model). The model loses the maker's words. When either stays empty
// and imagePath is a raw or DNG file, the raw decoder's maker and model
// replace both.
QPair<QString, QString> readCameraMakeAndModel(const Exiv2::XmpData& xmp, const Exiv2::ExifData& exif,
                                               const QString& imagePath);

// A lens name such as "24-70mm f/2.8" from the printed value of
// Exif.Photo.LensSpecification (four rationals); text unchanged when it
// does not hold four rationals.
QString lensNameFromSpecification(const QString& text);

// o when it is an Exif orientation (1..8), else 0.
int validOrientation(long long o);
// Orientations 5 to 8 exchange width and height.
bool isQuarterTurnOrientation(int o);
// size with width and height exchanged for a quarter-turn orientation.
QSize sizeInFileOrientation(const QSize& size, int o);
