// Amplon 3's settings files (".r1o" XML): the header reader and the
// parameter reader over bytes, and a write of whatever was read.
#include <QString>
#include <QXmlStreamReader>

#include <memory>

#include "CreateFilter.h"
#include "FuzzSupport.h"
#include "SettingsFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::shared_ptr<amplon::Filter> const filter = amplon::CreateFilter();
    QByteArray const bytes = FuzzSupport::bytesOf(data, size);
    QXmlStreamReader header(bytes);
    QString name, category, description;
    amplon::SettingsFile::readSettingsHeader(header, QStringLiteral("Amplon"), name, category, description);
    amplon::FilterParameters parameters;
    QXmlStreamReader xml(bytes);
    if (amplon::SettingsFile::readSettingsParameters(xml, parameters))
    {
        QString const text = amplon::SettingsFile::writeSettingsXmlText(parameters);
    }
    return 0;
}
