// Destination settings as presets and dialog states hold them (JSON): the
// repair on setting, a stable round trip, and generated subfolders that stay
// below the base folder.
#include "DestinationSettings.h"
#include "FileNamingSettings.h"
#include "FuzzSupport.h"
#include "ImageMediaItem.h"

#include <QDir>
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
    DestinationSettings destination;
    destination.setJson(document.object());
    QJsonObject first;
    destination.toJson(first);
    DestinationSettings again;
    again.setJson(first);
    QJsonObject second;
    again.toJson(second);
    if (first != second)
        std::abort();
    static const std::shared_ptr<ImageMediaItem> item = FileNamingSettings::exampleMediaItem();
    const QString chain = destination.subdirectoryPath(QStringLiteral("IMG_0001"), *item);
    const QString folder = QDir::cleanPath(QStringLiteral("/base/") + chain);
    if (!chain.isEmpty() && !folder.startsWith(QStringLiteral("/base/")))
        std::abort();
    destination.description();
    return 0;
}
