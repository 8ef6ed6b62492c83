// File-naming templates as presets and settings files hold them (JSON): the
// repair on setting, then names composed from the repaired template must be
// plain names of their folder.
#include "FileNamingSettings.h"
#include "FuzzSupport.h"
#include "ImageMediaItem.h"
#include "SafeFileName.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(FuzzSupport::bytesOf(data, size));
    if (!document.isObject())
        return 0;
    FileNamingSettings naming;
    naming.setJson(document.object());
    FileNamingSettings again;
    again.setJson(naming.toJson());
    if (again.toJson() != naming.toJson())
        std::abort();
    static const std::shared_ptr<ImageMediaItem> item = FileNamingSettings::exampleMediaItem();
    const QString name = naming.createName(QStringLiteral("IMG_0001.CR2"), *item, true);
    if (!SafeFileName::isPlainName(name))
        std::abort();
    naming.validate(QString(), false, nullptr);
    return 0;
}
