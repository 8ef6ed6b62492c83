/*
 * Loads and saves the metadata as single keys of a settings object. Path sets are stored as lists
 * of text and filtered by scheme on the way in, and the sets are sorted on the way out.
 */
#include "IngestMetadata.h"

#include "ChangeOnlySettings.h"

#include <QStringList>

#include <algorithm>

namespace {

// Parses each text and keeps the valid, non-empty paths of the wanted scheme, so a collection path
// among the keywords is dropped. Repeated paths merge in the set.
QSet<VirtualPath> pathsOfScheme(const QStringList& texts, VirtualPath::SchemeType scheme)
{
    QSet<VirtualPath> paths;
    for (const QString& text : texts) {
        const VirtualPath path(text);
        if (path.isValid() && !path.isEmpty() && path.schemeType() == scheme)
            paths.insert(path);
    }
    return paths;
}

} // namespace

QStringList IngestMetadata::sortedTexts(const QSet<VirtualPath>& paths)
{
    QStringList texts;
    for (const VirtualPath& path : paths)
        texts << path.toString();
    texts.sort();
    return texts;
}

void IngestMetadata::load(ChangeOnlySettings& settings)
{
    // The present value is the default, so a missing key leaves a text or the flag unchanged.
    // Keywords, collections and presets have no such default and become empty.
    copyright = settings.value(QStringLiteral("Copyright"), copyright).toString();
    name = settings.value(QStringLiteral("Name"), name).toString();
    address = settings.value(QStringLiteral("Address"), address).toString();
    email = settings.value(QStringLiteral("email"), email).toString();
    keywords = pathsOfScheme(settings.value(QStringLiteral("Keywords")).toStringList(), VirtualPath::KeywordScheme);
    collections =
        pathsOfScheme(settings.value(QStringLiteral("Collections")).toStringList(), VirtualPath::CollectionScheme);
    const QStringList keys = settings.value(QStringLiteral("Presets")).toStringList();
    presets = QSet<QString>(keys.begin(), keys.end());
    presets.remove(QString());
    title = settings.value(QStringLiteral("title"), title).toString();
    description = settings.value(QStringLiteral("description"), description).toString();
    alterMetadata = settings.value(QStringLiteral("AlterMetadata"), alterMetadata).toBool();
}

void IngestMetadata::save(ChangeOnlySettings& settings) const
{
    settings.setValue(QStringLiteral("Copyright"), copyright);
    settings.setValue(QStringLiteral("Name"), name);
    settings.setValue(QStringLiteral("Address"), address);
    settings.setValue(QStringLiteral("email"), email);
    settings.setValue(QStringLiteral("Keywords"), sortedTexts(keywords));
    settings.setValue(QStringLiteral("Collections"), sortedTexts(collections));
    QStringList keys(presets.begin(), presets.end());
    // A QSet has no fixed order; sorting makes equal sets give equal lists, so an unchanged set
    // does not look like a change.
    keys.sort();
    settings.setValue(QStringLiteral("Presets"), keys);
    settings.setValue(QStringLiteral("title"), title);
    settings.setValue(QStringLiteral("description"), description);
    settings.setValue(QStringLiteral("AlterMetadata"), alterMetadata);
}
