/*
 * Converts between FilterParameters and the XML of a setting, from and to files or strings.
 * Reading opens the source, walks its elements in one pass, collects the "lang" entries into three
 * maps keyed by locale, and lets resolveSettingTexts pick the texts to show. The header reader
 * works on a local set and hands out three strings; the parameter reader adds straight into the
 * caller's set. Writing goes through writeSettings for both targets, and the file version puts a
 * temporary file in place by renaming it. Reader and writer must agree on element names, key
 * notation and "true" for booleans.
 */
#include "SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "FilterParameterRegistry.h"
#include "GeneralFilter.h"
#include "ParameterKeys.h"
#include "ProductIdentity.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amplon {

namespace {

// Compared as a number, so "1" and "1.0" both pass; a missing attribute does not convert and
// fails.
bool VersionIsOne(QXmlStreamReader const& xml)
{
    bool ok = false;
    double const version = xml.attributes().value(QLatin1String("bfxml_version")).toDouble(&ok);
    return ok && version == 1.0;
}

// Merges one "lang" element into the three maps; a second element for the same locale replaces the
// first. Elements without a locale or name are skipped because resolveSettingTexts chooses a
// language by the keys of the names map, and a nameless entry could otherwise be chosen.
void AddLanguage(QXmlStreamReader const& xml, FilterParameters& parameters)
{
    QString const locale = xml.attributes().value(QLatin1String("locale")).toString();
    QString const name = xml.attributes().value(QLatin1String("name")).toString();
    if (locale.isEmpty() || name.isEmpty())
        return;
    auto add = [&](int key, QString const& value) {
        QVariantMap map = parameters.value(key).toMap();
        map.insert(locale, value);
        parameters.insert(key, map);
    };
    add(keys::SettingNames, name);
    add(keys::SettingCategories, xml.attributes().value(QLatin1String("category")).toString());
    add(keys::SettingDescriptions, xml.attributes().value(QLatin1String("desc")).toString());
}

// The setting file at path opened for reading: as named when the user
// named it, else only a regular file of the user's or root's, never through
// a link at its name.
bool OpenSettingFile(QFile& file, QString const& path, bool namedByUser)
{
    if (namedByUser)
    {
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly);
    }
    // O_NOFOLLOW makes a link at the last path component fail with ELOOP. O_NONBLOCK keeps the
    // open from waiting for a writer when the path is a FIFO; it is taken off again once the file
    // is known to be regular.
    int const fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ELOOP)
            QMessageLogger().warning("%s is a link, not a setting file of this user's own; it is not read.",
                                     qPrintable(path));
        return false;
    }
    struct stat info;
    // The open descriptor is examined, not the path, so the checks hold for the very file that is
    // read even if the name is given to another file meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (info.st_uid != ::geteuid() && info.st_uid != 0))
    {
        QMessageLogger().warning("%s is not a setting file of this user's own; it is not read.", qPrintable(path));
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success file owns the descriptor and closes it; on failure it is closed here and the
    // comma expression yields false.
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) || (::close(fd), false);
}

FilterParameters EmptySettingParameters()
{
    return FilterParameters{{keys::SettingNames, QVariantMap()},
                        {keys::SettingCategories, QVariantMap()},
                        {keys::SettingDescriptions, QVariantMap()}};
}

} // namespace

// A file that cannot be opened leaves all three output strings as the caller passed them.
bool SettingsFile::readSettingsFileHeader(QString const& path, QString const& filterName, QString& name,
                                          QString& category, QString& description)
{
    QFile file;
    if (!OpenSettingFile(file, path, false))
        return false;
    QXmlStreamReader xml(&file);
    return readSettingsHeader(xml, filterName, name, category, description);
}

// Reads on to the end of the document even when the texts are already known, so that malformed XML
// further down still fails. The "param" test moves the reader on with readNext, but only after the
// key has matched, and an element without text adds nothing. description is assigned only on
// success; a caller must not use it after false.
bool SettingsFile::readSettingsHeader(QXmlStreamReader& xml, QString const& filterName, QString& name,
                                      QString& category, QString& description)
{
    FilterParameters local = EmptySettingParameters();
    while (!xml.atEnd() && !xml.hasError())
    {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("setting"))
        {
            if (!VersionIsOne(xml))
                return false;
            if (xml.attributes().value(QLatin1String("set")) != ProductIdentity::productDisplayName() ||
                xml.attributes().value(QLatin1String("filter")) != filterName)
            {
                name.clear();
                category.clear();
                return false;
            }
        }
        else if (xml.name() == QLatin1String("lang"))
            AddLanguage(xml, local);
        else if (xml.name() == QLatin1String("param") &&
                 xml.attributes().value(QLatin1String("keyid")).toUInt() == unsigned(keys::SettingDescription) &&
                 xml.readNext() == QXmlStreamReader::Characters)
            // The description a file shows when its language is not there.
            local.insert(keys::SettingDescription, xml.text().toString());
    }
    // Cleared before the test so that a failure here leaves no name or category from an earlier
    // file.
    name.clear();
    category.clear();
    if (xml.hasError() || !resolveSettingTexts(local))
        return false;
    name = local.value(keys::SettingName).toString();
    category = local.value(keys::SettingCategory).toString();
    description = local.value(keys::SettingDescription).toString();
    return true;
}

bool SettingsFile::readSettingsFileParameters(QString const& path, FilterParameters& parameters, bool namedByUser)
{
    QFile file;
    if (!OpenSettingFile(file, path, namedByUser))
        return false;
    QXmlStreamReader xml(&file);
    return readSettingsParameters(xml, parameters);
}

bool SettingsFile::readSettingsTextParameters(FilterParameters& parameters, QString const& text)
{
    QXmlStreamReader xml(text);
    return readSettingsParameters(xml, parameters);
}

// Adds to what parameters already holds, so keys the input does not mention keep their values. The
// failures differ: a bad key or malformed XML empties the whole set, including what the caller put
// there, while another version or the lack of any language returns false without emptying it.
bool SettingsFile::readSettingsParameters(QXmlStreamReader& xml, FilterParameters& parameters)
{
    FilterParameterRegistry const& registry = FilterParameterRegistry::Instance();
    bool badKey = false;
    while (!xml.atEnd() && !xml.hasError() && !badKey)
    {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("setting"))
        {
            if (!VersionIsOne(xml))
                return false;
        }
        else if (xml.name() == QLatin1String("lang"))
            AddLanguage(xml, parameters);
        else if (xml.name() == QLatin1String("param"))
        {
            bool ok = false;
            // The key's 32 bits as an unsigned number; a signed one, as
            // earlier builds wrote keys from 0x80000000 on, is taken too.
            QStringRef const keyText = xml.attributes().value(QLatin1String("keyid"));
            // Both "4294967295" and "-1" end as key -1: the first through the unsigned conversion
            // and the cast, the second through toInt after toUInt has refused the sign.
            int key = int(keyText.toUInt(&ok));
            if (!ok)
                key = keyText.toInt(&ok);
            if (!ok)
            {
                badKey = true;
                break;
            }
            // An empty element is followed directly by its end, so its key is skipped and keeps
            // any value already in parameters; an empty string is therefore not read back as one.
            if (xml.readNext() != QXmlStreamReader::Characters)
                continue;
            QString const text = xml.text().toString();
            // The registry's type decides the conversion, not the look of the text. Keys with any
            // other type fall to the default and are ignored.
            switch (registry.parameterType(key))
            {
            case QMetaType::Bool:
                // Only the exact text "true" gives true; "1" or "True" is stored as false.
                parameters.insert(key, text == QLatin1String("true"));
                break;
            case QMetaType::Int:
            {
                // Read as a double so that "12.7" is accepted and cut to 12. The open bounds admit
                // just what still fits after cutting, for instance 2147483647.9, which gives
                // 2147483647; NaN fails both comparisons. Converting a value outside the range of
                // int would be undefined.
                double const v = text.toDouble(&ok);
                if (ok && v > -2147483649.0 && v < 2147483648.0)
                    parameters.insert(key, int(v));
                break;
            }
            case QMetaType::Double:
            {
                double const v = text.toDouble(&ok);
                if (ok)
                    parameters.insert(key, v);
                break;
            }
            case QMetaType::QString:
                parameters.insert(key, text);
                break;
            default:
                break;
            }
        }
    }
    if (badKey || xml.hasError())
    {
        parameters.clear();
        return false;
    }
    return resolveSettingTexts(parameters);
}

bool SettingsFile::resolveSettingTexts(FilterParameters& parameters)
{
    // Name and category start empty so that no earlier texts survive when there is no language.
    // SettingDescription is not reset, since the English fallback relies on the value already
    // there.
    parameters.insert(keys::SettingName, QString());
    parameters.insert(keys::SettingCategory, QString());
    QVariantMap const names = parameters.value(keys::SettingNames).toMap();
    QVariantMap const categories = parameters.value(keys::SettingCategories).toMap();
    QVariantMap const descriptions = parameters.value(keys::SettingDescriptions).toMap();
    // A locale missing from categories or descriptions gives an empty text, not one borrowed from
    // another language.
    auto choose = [&](QString const& locale, bool withDescription) {
        parameters.insert(keys::SettingName, names.value(locale).toString());
        parameters.insert(keys::SettingCategory, categories.value(locale).toString());
        if (withDescription)
            parameters.insert(keys::SettingDescription, descriptions.value(locale).toString());
    };
    QString const current = QLocale().name();
    // Whole locale names are compared, so an entry for "de_AT" does not match a current "de_DE".
    // The last resort follows the map's sorted keys, not the order in the file: with "fr_FR" and
    // "de_DE" present and neither current, "de_DE" is taken.
    if (names.contains(current))
        choose(current, true);
    else if (names.contains(QStringLiteral("en_US")))
        // Only the name and category fall back to English; the description
        // stays as the file's own parameter gave it.
        choose(QStringLiteral("en_US"), false);
    else if (names.isEmpty())
        return false;
    else
        choose(names.firstKey(), true);
    return true;
}

// Does not create the folder. Every return before the rename leaves the target alone, and the
// temporary file is removed by its destructor.
bool SettingsFile::writeSettingsFile(QString const& path, FilterParameters const& parameters, QString const& filterName)
{
    // Made exclusively under a fresh name beside the file and renamed over
    // it: a link at the file's name is replaced, never written through (as
    // QSaveFile would), and one swapped in for the new file is not renamed
    // into place.
    QFileInfo const info(path);
    // Placed in the target's own folder because a rename cannot cross file systems; the X's are
    // replaced to make a unique name.
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    QXmlStreamWriter xml(&file);
    writeSettings(xml, parameters, filterName, true);
    QByteArray const name = QFile::encodeName(file.fileName());
    QByteArray const target = QFile::encodeName(info.absoluteFilePath());
    // A file of the usual permissions, or of those of the regular file it replaces.
    mode_t const mask = ::umask(0);
    ::umask(mask);
    struct stat old;
    // The umask can be read only by setting it, hence the two calls above. With a mask of 022 a
    // new file gets 0666 & ~022 = 0644, where the temporary file itself starts readable by its
    // owner alone. lstat does not follow links, so a link at the target gets the default mode too.
    mode_t const mode =
        ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : (0666 & ~mask);
    // A failed last flush (a full disk) leaves the old file as it was.
    if (xml.hasError() || !file.flush() || ::fchmod(file.handle(), mode) != 0 || ::fsync(file.handle()) != 0)
        return false;
    struct stat named;
    struct stat held;
    // Equal device and inode numbers show that the temporary name still stands for the file held
    // open here.
    if (::lstat(name.constData(), &named) != 0 || ::fstat(file.handle(), &held) != 0 || named.st_dev != held.st_dev
        || named.st_ino != held.st_ino)
        return false;
    // The rename swaps the file in one step, so another reader finds either the old content or the
    // new, never a part.
    if (std::rename(name.constData(), target.constData()) != 0)
        return false;
    // The temporary name is gone after the rename, so the destructor must no longer try to remove
    // a file under it.
    file.setAutoRemove(false);
    return true;
}

// Unlike a file, this text keeps the SettingModified and SettingUserMade flags. The filter name
// falls back to "Amplon" when there is no GeneralFilter instance; readSettingsTextParameters does
// not compare it.
QString SettingsFile::writeSettingsXmlText(FilterParameters const& parameters)
{
    QString out;
    QXmlStreamWriter xml(&out);
    GeneralFilter* general = GeneralFilter::instance();
    writeSettings(xml, parameters, general ? general->filter->filterName() : QStringLiteral("Amplon"), false);
    return out;
}

void SettingsFile::writeSettings(QXmlStreamWriter& xml, FilterParameters const& parameters, QString const& filterName,
                                 bool leaveOutStateFlags)
{
    xml.setCodec("UTF-8");
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("setting"));
    xml.writeAttribute(QStringLiteral("set"), ProductIdentity::productDisplayName());
    xml.writeAttribute(QStringLiteral("filter"), filterName);
    xml.writeAttribute(QStringLiteral("bfxml_version"), QStringLiteral("1"));
    xml.writeStartElement(QStringLiteral("languages"));
    QVariantMap const names = parameters.value(keys::SettingNames).toMap();
    QVariantMap const categories = parameters.value(keys::SettingCategories).toMap();
    QVariantMap const descriptions = parameters.value(keys::SettingDescriptions).toMap();
    // The names map decides which languages are written: a category or description for a locale
    // without a name is left out.
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
    {
        xml.writeEmptyElement(QStringLiteral("lang"));
        xml.writeAttribute(QStringLiteral("locale"), it.key());
        xml.writeAttribute(QStringLiteral("name"), it.value().toString());
        xml.writeAttribute(QStringLiteral("category"), categories.value(it.key()).toString());
        xml.writeAttribute(QStringLiteral("desc"), descriptions.value(it.key()).toString());
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("parameters"));
    FilterParameterRegistry const& registry = FilterParameterRegistry::Instance();
    // Serves only as the set of keys that may be written; the values come from parameters itself.
    FilterParameters const stored = registry.FilteredCopy(parameters);
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
    {
        int const key = it.key();
        // SettingDescription is not in this list on purpose of the format: it goes out as an
        // ordinary "param", from which both readers take the text they keep when falling back to
        // English.
        bool const languages = key == keys::SettingName || key == keys::SettingCategory ||
                               key == keys::SettingNames || key == keys::SettingCategories ||
                               key == keys::SettingDescriptions;
        bool const stateFlag = key == keys::SettingModified || key == keys::SettingUserMade;
        if (!stored.contains(key) || languages || (stateFlag && leaveOutStateFlags))
            continue;
        QString const name = registry.parameterDescription(key);
        // The comment must stand before the start tag: inside the element it would come ahead of
        // the text, and the readers expect the text right after the tag.
        if (!name.isEmpty())
            xml.writeComment(name);
        xml.writeStartElement(QStringLiteral("param"));
        // Written unsigned, so key -1 becomes "4294967295", which the reader's toUInt takes back
        // to -1.
        xml.writeAttribute(QStringLiteral("keyid"), QString::number(quint32(key)));
        QVariant const& v = it.value();
        xml.writeCharacters(v.type() == QVariant::Bool ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                       : v.toString());
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
}

} // namespace amplon
