// A host's paths file and a host's name, as host discovery reads them from
// the user's folders, then the external-editor row made of them, which must
// keep its eight fields; and the same text as a bundle's dotted version.
#include "ExternalEditorTable.h"
#include "FuzzSupport.h"
#include "ReplaceRules.h"
#include "VudivoderHostModel.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    const QString name = QString::fromUtf8(bytes);
    VudivoderHostModel::version(name);
    VudivoderHostModel::minorVersion(name);
    VudivoderHostModel::displaySortOrder(name);
    ReplaceRules::versionNumber(name);
    // A version equals itself, and the comparison is antisymmetric.
    const QString other = QStringLiteral("7.1");
    if (ReplaceRules::compareVersions(name, name) != 0
        || ReplaceRules::compareVersions(name, other) != -ReplaceRules::compareVersions(other, name))
        std::abort();
    QString app;
    QString plugins;
    if (!VudivoderHostModel::parsePathsFile(bytes, &app, &plugins))
        return 0;
    const ExternalEditorTable table(app, plugins, QString(), QString());
    for (const QByteArray& line : table.text().split('\n'))
        if (!line.isEmpty() && line.count(',') != 7)
            std::abort();
    return 0;
}
