// Camera profile command files (".lumivaneCommand": JSON with a base64 XML
// profile and DCP) imported into the user's camera profile folder, which is
// emptied again after every input.
#include "CameraProfileManager.h"
#include "FuzzSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CameraProfileManager manager(QStringLiteral("fuzz"));
    const QJsonDocument document = QJsonDocument::fromJson(FuzzSupport::bytesOf(data, size));
    if (!document.isObject())
        return 0;
    const QString path = FuzzSupport::privateFolder().filePath(QStringLiteral("input.lumivaneCommand"));
    manager.importCameraProfileCommand(path, document.object(), [] { return true; });
    QDir(CameraProfileManager::userCameraProfileFolder()).removeRecursively();
    return 0;
}
