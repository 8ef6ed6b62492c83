// The copy-from-card metadata as the settings file holds it (INI text): only
// well-formed keyword and collection paths are kept, no empty preset key, and
// what was read, written back and read again is the same.
#include "ChangeOnlySettings.h"
#include "FuzzSupport.h"
#include "IngestMetadata.h"

#include <QGuiApplication>

#include <cstdlib>

namespace {

IngestMetadata loaded(const QString& path)
{
    ChangeOnlySettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FileCopySettings"));
    IngestMetadata metadata;
    metadata.load(settings);
    return metadata;
}

bool same(const IngestMetadata& a, const IngestMetadata& b)
{
    return a.copyright == b.copyright && a.name == b.name && a.address == b.address && a.email == b.email
           && a.keywords == b.keywords && a.collections == b.collections && a.presets == b.presets
           && a.title == b.title && a.description == b.description && a.alterMetadata == b.alterMetadata;
}

bool allOfScheme(const QSet<VirtualPath>& paths, VirtualPath::SchemeType scheme)
{
    for (const VirtualPath& path : paths) {
        if (!path.isValid() || path.isEmpty() || path.schemeType() != scheme)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The copy settings are read by the copy dialog, under the interface's
    // application object: a stored value may be a pixmap ("@Variant(...)"),
    // which Qt makes only there.
    FuzzSupport::initialize<QGuiApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const IngestMetadata first = loaded(FuzzSupport::inputFile(data, size, QStringLiteral("copy.ini")));
    if (!allOfScheme(first.keywords, VirtualPath::KeywordScheme)
        || !allOfScheme(first.collections, VirtualPath::CollectionScheme) || first.presets.contains(QString()))
        std::abort();

    const QString again = FuzzSupport::privateFolder().filePath(QStringLiteral("again.ini"));
    QFile::remove(again);
    {
        ChangeOnlySettings settings(again, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("FileCopySettings"));
        first.save(settings);
    }
    if (!same(loaded(again), first))
        std::abort();
    return 0;
}
