// The settings library's manifest ("manifest.xml" in the user's preset
// folder, which anyone may have edited or damaged) and its favourites file
// ("Fav.dat"): the library is started over a folder holding the input as
// both, then every listed key is looked up.
#include "FuzzSupport.h"
#include "SettingsManager.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString user = FuzzSupport::privateFolder().filePath(QStringLiteral("presets"));
    QDir(user).removeRecursively();
    QDir().mkpath(user);
    FuzzSupport::inputFile(data, size, QStringLiteral("presets/manifest.xml"));
    FuzzSupport::inputFile(data, size, QStringLiteral("presets/Fav.dat"));
    SettingsManager library(QString(), user);
    library.waitForVerification();
    for (const QString& key : library.keys()) {
        library.settingPath(key);
        library.settingName(key);
    }
    return 0;
}
