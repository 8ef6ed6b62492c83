/*
 * Builds, parses and compares the encoded text that names a node in one of the trees. Constructors
 * fill a shared Private with scheme, levels and data, and encode() then derives the text and its
 * hash, on which equality, hashing and ancestor tests rest. Parsing accepts loose input and
 * encodes it again, so "KYWD:||A" and "kywd:||A|" become the same path. Operations such as child,
 * parent and rebased leave the path alone and return a new one. Display text and user input have
 * parsers of their own that end in the same constructors.
 */
#include "VirtualPath.h"

#include "FilePathString.h"

#include <algorithm>

#include <QDebug>
#include <QHash>
#include <QRegularExpression>

namespace {

// A literal, so that paths may be built during static initialisation.
const QLatin1String kSchemeSeparator(":||");
const QLatin1String kDisplaySeparator(" > ");
const QLatin1String kEscapedGreater("&#x3e");

VirtualPath::SchemeType schemeOf(const QString& text)
{
    static const QHash<QString, VirtualPath::SchemeType> schemes {
        { QStringLiteral("unkn"), VirtualPath::UnknownScheme },
        { QStringLiteral("kywd"), VirtualPath::KeywordScheme },
        { QStringLiteral("coll"), VirtualPath::CollectionScheme },
        { QStringLiteral("fldr"), VirtualPath::FolderScheme },
    };
    return schemes.value(text, VirtualPath::UnknownScheme);
}

} // namespace

// encoded and hash are derived from the other fields, so code that changes the scheme, levels,
// data or validity must call encode() afterwards.
struct VirtualPath::Private : QSharedData
{
    SchemeType scheme = UnknownScheme;
    // Kept beside the enum because a parsed scheme that is not known keeps its own text:
    // "abcd:||x" becomes an invalid path encoded as "abcd:||", its levels dropped.
    QString schemeText;
    Fragments fragments;
    Data data;
    bool valid = false;
    QString encoded;
    uint hash = 0;

    void encode()
    {
        if (schemeText.isEmpty()) {
            encoded = QString();
        } else if (fragments.isEmpty()) {
            encoded = schemeText + kSchemeSeparator;
        } else {
            encoded = schemeText + kSchemeSeparator + fragments.join(QLatin1Char('|'));
            if (data.kind() != Data::NoData)
                encoded += QLatin1Char(';') + data.toString();
            // The closing "|" makes a plain prefix test respect whole levels: "kywd:||Peop|" does
            // not begin "kywd:||People|", though "Peop" begins "People".
            encoded += QLatin1Char('|');
        }
        // Computed once here so that hash() is a plain read. Invalid paths share 0 and are told
        // apart by operator==.
        hash = valid ? qHash(encoded, 0) : 0;
    }
};

VirtualPath::Data VirtualPath::Data::fromString(const QString& text)
{
    Data data;
    data.m_value = text;
    // Empty text stays NoData, so "coll:||A;|" encodes back to "coll:||A|".
    if (text.isEmpty())
        return data;
    // Only the first ":/" counts, and only after a lone "?". "?:/sunset" is a query with the value
    // "sunset", while "note:/x" is plain text kept whole. "?:/a" is still a query, but not valid,
    // as its value has one character.
    const int separator = text.indexOf(QStringLiteral(":/"));
    if (separator >= 0 && text.leftRef(separator) == QLatin1String("?")) {
        data.m_kind = QueryData;
        data.m_prefix = QStringLiteral("?");
        data.m_value = text.mid(separator + 2);
        data.m_valid = data.m_value.size() >= 2;
        return data;
    }
    data.m_kind = TextData;
    return data;
}

QString VirtualPath::Data::toString() const
{
    if (m_kind == QueryData)
        return m_prefix + QStringLiteral(":/") + m_value;
    return m_value;
}

VirtualPath::VirtualPath()
    : d(new Private)
{
}

VirtualPath::VirtualPath(Private* data)
    : d(data)
{
}

VirtualPath::VirtualPath(const QString& encoded)
    : d(new Private)
{
    const int separator = encoded.indexOf(kSchemeSeparator);
    // Covers both a missing separator and one at position 0, where there is no scheme text; the
    // path stays null.
    if (separator <= 0)
        return;
    d->schemeText = encoded.left(separator).toLower();
    d->scheme = schemeOf(d->schemeText);
    QString rest = encoded.mid(separator + kSchemeSeparator.size());
    QString dataText;
    bool hasData = false;
    // A folder path carries no data, and ";" is a legal character of a
    // folder name: only the other schemes split their data part off.
    const int semicolon = d->scheme == FolderScheme ? -1 : rest.indexOf(QLatin1Char(';'));
    if (semicolon >= 0) {
        hasData = true;
        dataText = rest.mid(semicolon + 1);
        // The last "|" closes the path and is not part of the data: "coll:||Trips;?:/sun|" gives
        // the level "Trips" and the data "?:/sun".
        if (dataText.endsWith(QLatin1Char('|')))
            dataText.chop(1);
        rest = rest.left(semicolon);
    }
    switch (d->scheme) {
    case KeywordScheme:
    case CollectionScheme:
        // Skipping empty parts drops the piece after the closing "|" and any doubled separators.
        d->fragments = rest.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (hasData)
            d->data = Data::fromString(dataText);
        d->valid = true;
        break;
    case FolderScheme:
        // Empty parts are kept because an absolute folder begins with an empty level:
        // "fldr:|||Users|none|" splits into "", "Users", "none" and a last empty piece, and only
        // that last one is removed. An empty text also splits into one empty string, which is no
        // level either.
        d->fragments = rest.split(QLatin1Char('|'));
        if (rest.isEmpty() || rest.endsWith(QLatin1Char('|')))
            d->fragments.removeLast();
        d->valid = true;
        break;
    default:
        break;
    }
    d->encode();
}

VirtualPath::VirtualPath(SchemeType scheme, const Fragments& fragments, const Data& data)
    : d(new Private)
{
    d->scheme = scheme;
    d->schemeText = schemeString(scheme);
    d->fragments = sanitizeFragments(scheme, fragments);
    d->data = data;
    // An unknown scheme gets no levels and the text "unkn:||", so the result is invalid but not
    // null.
    d->valid = scheme != UnknownScheme;
    d->encode();
}

VirtualPath::VirtualPath(SchemeType scheme, const Fragments& fragments)
    : VirtualPath(scheme, fragments, Data())
{
}

VirtualPath::VirtualPath(const VirtualPath& other) = default;
VirtualPath& VirtualPath::operator=(const VirtualPath& other) = default;
VirtualPath::~VirtualPath() = default;

VirtualPath::VirtualPath(SchemeType scheme, const QString& fragment)
    : VirtualPath(scheme, Fragments { fragment })
{
}

VirtualPath VirtualPath::parseFolder(const QString& folderPath)
{
    Fragments fragments;
    if (!folderPath.isEmpty())
        fragments = folderPath.split(QLatin1Char('/'));
    // Makes the final slash optional: "/Users/none/" and "/Users/none" both give the levels "",
    // "Users", "none". The first, empty level stands for the root and must stay.
    if (!fragments.isEmpty() && fragments.last().isEmpty())
        fragments.removeLast();
    return VirtualPath(FolderScheme, fragments);
}

// Keyword and collection levels are changed for good: " red;hot|dry " becomes "red hot/dry".
// Folder levels are not trimmed, since spaces may belong to a folder name.
VirtualPath::Fragments VirtualPath::sanitizeFragments(SchemeType scheme, const Fragments& fragments)
{
    Fragments result;
    switch (scheme) {
    case KeywordScheme:
    case CollectionScheme:
        // ";" would start the data part and "|" end the level when the
        // encoded text is read back.
        for (QString fragment : fragments)
            result << fragment.replace(QLatin1Char(';'), QLatin1Char(' ')).replace(QLatin1Char('|'), QLatin1Char('/')).trimmed();
        break;
    case FolderScheme:
        // Levels split by parseFolder hold no "/", so it can stand in for "|" here, and toFolder
        // can turn it back.
        for (QString fragment : fragments)
            result << fragment.replace(QLatin1Char('|'), QLatin1Char('/'));
        break;
    default:
        break;
    }
    return result;
}

QString VirtualPath::schemeString(SchemeType scheme)
{
    QByteArray bytes;
    // Reads the enum value from the highest byte down: 0x6B, 0x79, 0x77, 0x64 give "kywd". The
    // text has to match the keys in schemeOf, or a built path would not parse back to its scheme.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((quint32(scheme) >> shift) & 0xFF);
        if (c == 0)
            break;
        bytes += c;
    }
    return QString::fromLatin1(bytes);
}

VirtualPath::SchemeType VirtualPath::schemeType() const
{
    return d->scheme;
}

VirtualPath::Fragments VirtualPath::fragments() const
{
    return d->fragments;
}

VirtualPath::Data VirtualPath::data() const
{
    return d->data;
}

QString VirtualPath::toString() const
{
    return d->encoded;
}

bool VirtualPath::isValid() const
{
    return d->valid;
}

bool VirtualPath::isNull() const
{
    return d->schemeText.isNull();
}

bool VirtualPath::isEmpty() const
{
    return d->schemeText.isEmpty() || d->fragments.isEmpty()
        || (d->data.kind() == Data::QueryData && d->data.value().isEmpty());
}

bool VirtualPath::isDynamic() const
{
    return d->data.kind() == Data::QueryData;
}

QString VirtualPath::toFolder() const
{
    if (d->scheme != FolderScheme || d->fragments.isEmpty())
        return QString();
    QStringList parts;
    for (QString fragment : d->fragments)
        parts << fragment.replace(QLatin1Char('/'), QLatin1Char('|'));
    return toFolderPath(parts.join(QLatin1Char('/')) + QLatin1Char('/'));
}

QString VirtualPath::displayString() const
{
    QStringList levels;
    // A level "a > b" is written "a &#x3e b", so its own ">" is not taken for a separator by
    // fromDisplayString.
    for (QString fragment : d->fragments)
        levels << fragment.replace(QLatin1Char('>'), kEscapedGreater);
    return levels.join(kDisplaySeparator);
}

VirtualPath VirtualPath::fromDisplayString(const QString& displayText, SchemeType scheme)
{
    Fragments levels;
    for (QString part : displayText.split(kDisplaySeparator))
        levels << part.replace(kEscapedGreater, QStringLiteral(">"));
    return VirtualPath(scheme, levels);
}

// For keywords, "People>family, , Trips|2;Trips > 2" gives two paths: the blank part has no level,
// and the last two parts are the same path, which the set holds once.
QSet<VirtualPath> VirtualPath::parseList(SchemeType scheme, const QString& text)
{
    static const QRegularExpression pathSeparators(QStringLiteral("[,;]"));
    static const QRegularExpression levelSeparators(QStringLiteral("[>|]"));
    QSet<VirtualPath> paths;
    for (const QString& part : text.split(pathSeparators)) {
        Fragments levels;
        for (const QString& piece : part.split(levelSeparators)) {
            const QString level = piece.trimmed();
            if (!level.isEmpty())
                levels << level;
        }
        if (!levels.isEmpty())
            paths.insert(VirtualPath(scheme, levels));
    }
    return paths;
}

VirtualPath VirtualPath::child(const QString& fragment) const
{
    // Goes through the public constructor, so the new level is sanitized and this path's data is
    // not carried over.
    return VirtualPath(d->scheme, d->fragments + Fragments { fragment });
}

VirtualPath VirtualPath::parent() const
{
    if (d->fragments.isEmpty())
        return VirtualPath();
    // An explicitly shared pointer does not detach on write, so the change is made on a fresh
    // Private; editing d in place would alter every copy of this path.
    auto* up = new Private(*d);
    up->fragments.removeLast();
    up->encode();
    return VirtualPath(up);
}

bool VirtualPath::isAncestorOf(const VirtualPath& other) const
{
    // The prefix test also accepts the path itself, hence the last condition. A path with data is
    // nobody's ancestor by this test: "coll:||A;x|" does not begin "coll:||A|B|".
    return !isEmpty() && other.d->encoded.startsWith(d->encoded) && *this != other;
}

VirtualPath VirtualPath::rebased(const VirtualPath& from, const VirtualPath& to) const
{
    if (isEmpty() || !d->encoded.startsWith(from.d->encoded))
        return *this;
    // Moving A|B|C from A|B to X keeps the levels after the first two and gives X|C. The scheme
    // stays that of this path, whatever the scheme of the target.
    return VirtualPath(d->scheme, to.d->fragments + d->fragments.mid(from.d->fragments.size()));
}

VirtualPath VirtualPath::withoutData(const VirtualPath& reference) const
{
    if (isEmpty() || d->fragments.size() < reference.d->fragments.size())
        return *this;
    return VirtualPath(d->scheme, d->fragments);
}

bool VirtualPath::operator==(const VirtualPath& other) const
{
    // The shared pointer is a shortcut for copies; otherwise the text decides, so "People" and
    // "people" are different paths.
    return d == other.d || d->encoded == other.d->encoded;
}

uint VirtualPath::hash() const
{
    return d->hash;
}

QDebug operator<<(QDebug debug, const VirtualPath& path)
{
    return debug << path.toString();
}

bool containsIgnoringCase(const VirtualPathList& paths, const VirtualPath& path)
{
    const QString text = path.toString();
    for (const VirtualPath& p : paths) {
        if (p.toString().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int removeAllIgnoringCase(VirtualPathList& paths, const VirtualPath& path)
{
    // Taken before the list is changed, because the path may be a reference to one of its
    // elements.
    const QString text = path.toString();
    const int before = paths.size();
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [&text](const VirtualPath& p) { return p.toString().compare(text, Qt::CaseInsensitive) == 0; }),
                paths.end());
    return before - paths.size();
}
