#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Programs of other makers that tests use to make or check files:
// ImageMagick's convert and compare, exiftool and LibRaw's unprocessed_raw.
namespace ExternalTools
{
// True when program can be found on the search path.
bool present(const QString& program);

// Runs program with arguments and waits up to a minute; true when it ends
// normally with exit code 0. Its standard output goes into output when given.
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);

// Writes the tag assignments ("-Orientation#=5", "-ICC_Profile<=file") into
// the file at path in place.
bool exiftoolWrite(const QString& path, const QStringList& assignments);

// What `exiftool -validate -warning -a` says about the file: its warning
// lines, empty for a file it finds nothing wrong with.
QString exiftoolWarnings(const QString& path);

// How many pixels of two images differ, as ImageMagick's `compare -metric
// AE` counts them ("0" for the same pixels); empty when it cannot compare
// them. A PSD is compared by its composite image.
QString pixelsDiffering(const QString& first, const QString& second);

// The same for the raw samples of two raw files, as LibRaw's unprocessed_raw
// stores them (no demosaicing, no scaling).
QString rawSamplesDiffering(const QString& first, const QString& second);

}  // namespace ExternalTools
