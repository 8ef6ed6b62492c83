// Lens database XML files (the lensfun format) read into their model, the
// stored-element decoder and the calibration lookup over whatever was read.
#include "DataChecker.h"
#include "FuzzSupport.h"
#include "LensDatabaseXml.h"
#include "LensProfile.h"
#include "LensProfileDatabase.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Takes each input down two routes: the XML is walked into a database whose lenses are completed,
// written out and queried, then the same raw bytes go to the two single-item decoders. No result
// is compared, so trouble shows as a crash or sanitizer report.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    QXmlStreamReader reader(bytes);
    // Stops on the root element; atEnd() also turns true on a parse error, so malformed input
    // cannot loop forever.
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    DataChecker checker;
    XML::LensDatabase database;
    database.readXml(reader, checker);
    for (auto& lens : database.lensProfiles) {
        XML::completeRanges(lens->model, lens->calibration, *lens);
        QByteArray written;
        QXmlStreamWriter writer(&written);
        lens->writeXml(writer);
        // Read before the move below, after which lens must not be dereferenced.
        const float focal = float(lens->focal.min);
        LensProfile profile(std::move(lens), 1.5);
        ModelParameters d, t, v;
        profile.modelParameters(focal, 4.0f, 10.0f, d, t, v);
        profile.modelParameters(0.0f, 0.0f, 0.0f, d, t, v);
    }
    LensProfileDatabase::lensProfileFromBytes(bytes);
    LensProfileDatabase::cameraFromBytes(bytes);
    return 0;
}
