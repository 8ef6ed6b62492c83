/*
 * Moves the batch metadata between its fields and the group open in the given QSettings. Plain
 * texts travel through arrays of field pointers that run parallel to a table of key names, while
 * path sets become lists of joined texts. Saving and loading share that table, which both
 * constructors copy into the object, so the two directions agree as long as their arrays keep the
 * same order.
 */
#include "MetaDataBatchModel.h"

#include <QSettings>
#include <QStringList>

namespace {
// Position matters: entries 0 to 12 pair with the pointer arrays in saveSettings and loadSettings,
// and the last four are reached through the enum below. Index 4, for example, is "Name" and pairs
// with the field name. A changed spelling leaves values stored under the old key unread.
const char *const kKeys[17] = {"Copyright",       "CopyrightURL",   "CopyrightTerms", "CopyrightStatus",
                               "Name",            "Address",        "AddressCity",    "AddressState",
                               "AddressPostalCode", "AddressCountry", "AddressPhone", "AddressURL",
                               "email",           "keywords",       "collections",    "title",
                               "description"};
enum { KeywordsKey = 13, CollectionsKey = 14, TitleKey = 15, DescriptionKey = 16 };
const QString kPresets = QStringLiteral("Presets");
const QString kAlterMetadata = QStringLiteral("AlterMetadata");
const QChar kSeparator = QLatin1Char('|');

// Fragments "Animals" and "Birds" become "Animals|Birds". The scheme is not written, and the list
// order follows the set, which promises none.
QStringList pathTexts(const QSet<VirtualPath> &paths)
{
    QStringList texts;
    for (const VirtualPath &path : paths)
        texts << path.fragments().join(kSeparator);
    return texts;
}

// Reverses pathTexts. The caller supplies the scheme because the text lacks it, and texts that
// give equal paths end up as one entry.
QSet<VirtualPath> pathsOf(const QStringList &texts, VirtualPath::SchemeType scheme)
{
    QSet<VirtualPath> paths;
    for (const QString &text : texts)
        paths.insert(VirtualPath(scheme, text.split(kSeparator)));
    return paths;
}
} // namespace

MetaDataBatchModel::MetaDataBatchModel()
{
    buildKeys();
}

MetaDataBatchModel::MetaDataBatchModel(const MetaDataBatchModel &other)
{
    *this = other;
    // The assignment leaves the keys out, so without this call the copy would save and load under
    // empty keys.
    buildKeys();
}

// A new field has to be added here by hand, and also to operator==, saveSettings and loadSettings.
// The keys are skipped because the target's constructor built the same ones.
MetaDataBatchModel &MetaDataBatchModel::operator=(const MetaDataBatchModel &other)
{
    copyright = other.copyright;
    copyrightUrl = other.copyrightUrl;
    copyrightTerms = other.copyrightTerms;
    copyrightStatus = other.copyrightStatus;
    name = other.name;
    address = other.address;
    addressCity = other.addressCity;
    addressState = other.addressState;
    addressPostalCode = other.addressPostalCode;
    addressCountry = other.addressCountry;
    addressPhone = other.addressPhone;
    addressUrl = other.addressUrl;
    email = other.email;
    keywords = other.keywords;
    collections = other.collections;
    presets = other.presets;
    title = other.title;
    description = other.description;
    alterMetadata = other.alterMetadata;
    return *this;
}

MetaDataBatchModel::~MetaDataBatchModel() = default;

void MetaDataBatchModel::buildKeys()
{
    for (int i = 0; i < 17; ++i)
        m_keys[i] = QLatin1String(kKeys[i]);
}

// Compares the stored values but not the keys; the sets compare equal whatever their iteration
// order.
bool MetaDataBatchModel::operator==(const MetaDataBatchModel &other) const
{
    return copyright == other.copyright && copyrightUrl == other.copyrightUrl
           && copyrightTerms == other.copyrightTerms && copyrightStatus == other.copyrightStatus
           && name == other.name && address == other.address && addressCity == other.addressCity
           && addressState == other.addressState && addressPostalCode == other.addressPostalCode
           && addressCountry == other.addressCountry && addressPhone == other.addressPhone
           && addressUrl == other.addressUrl && email == other.email && keywords == other.keywords
           && collections == other.collections && presets == other.presets && title == other.title
           && description == other.description && alterMetadata == other.alterMetadata;
}

// Empty values are written too, so they overwrite what an earlier save left in the group.
void MetaDataBatchModel::saveSettings(QSettings &settings) const
{
    const QString *texts[] = {&copyright,   &copyrightUrl, &copyrightTerms,    &copyrightStatus, &name,
                              &address,     &addressCity,  &addressState,      &addressPostalCode,
                              &addressCountry, &addressPhone, &addressUrl,     &email};
    for (int i = 0; i < 13; ++i)
        settings.setValue(m_keys[i], *texts[i]);
    // Title and description come last in the key table, after the two path sets, so they are
    // written by index and not in the loop.
    settings.setValue(m_keys[TitleKey], title);
    settings.setValue(m_keys[DescriptionKey], description);
    settings.setValue(m_keys[KeywordsKey], pathTexts(keywords));
    settings.setValue(m_keys[CollectionsKey], pathTexts(collections));
    settings.setValue(kPresets, QStringList(presets.cbegin(), presets.cend()));
    settings.setValue(kAlterMetadata, alterMetadata);
}

// A missing key yields an empty text, an empty set or false, so loading from an empty group clears
// the record.
void MetaDataBatchModel::loadSettings(QSettings &settings)
{
    QString *texts[] = {&copyright,   &copyrightUrl, &copyrightTerms,    &copyrightStatus, &name,
                        &address,     &addressCity,  &addressState,      &addressPostalCode,
                        &addressCountry, &addressPhone, &addressUrl,     &email};
    // This array must list the fields in the order used by saveSettings; two swapped entries would
    // exchange their values on the next load.
    for (int i = 0; i < 13; ++i)
        *texts[i] = settings.value(m_keys[i]).toString();
    title = settings.value(m_keys[TitleKey]).toString();
    description = settings.value(m_keys[DescriptionKey]).toString();
    // Replaced, not added to: a keyword removed from the record stays removed.
    keywords = pathsOf(settings.value(m_keys[KeywordsKey]).toStringList(), VirtualPath::KeywordScheme);
    collections = pathsOf(settings.value(m_keys[CollectionsKey]).toStringList(), VirtualPath::CollectionScheme);
    const QStringList keys = settings.value(kPresets).toStringList();
    presets = QSet<QString>(keys.cbegin(), keys.cend());
    alterMetadata = settings.value(kAlterMetadata, false).toBool();
}
