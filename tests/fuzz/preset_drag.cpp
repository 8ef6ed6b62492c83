// A preset drop from anywhere ("application/json" from any program): a
// payload names a preset only in the browser's own form with a known id,
// and whatever is read back must encode to a payload that reads the same.
#include "FuzzSupport.h"
#include "PresetDragData.h"

#include <QMimeData>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto known = [](const QString& id) { return id.startsWith(QLatin1Char('<')) || id.startsWith(QLatin1Char('>')); };
    QMimeData mime;
    mime.setData(QStringLiteral("application/json"), FuzzSupport::bytesOf(data, size));
    const QString id = PresetDragData::decode(&mime, known);
    if (id.isEmpty())
        return 0;
    if (!known(id))
        std::abort();
    if (PresetDragData::decode(PresetDragData::encode(id), known) != id)
        std::abort();
    return 0;
}
