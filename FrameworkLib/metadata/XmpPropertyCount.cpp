#include "XmpPropertyCount.h"

#include "LogToConsole.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The syntax's own names (rdf:li, rdf:Description, xml:lang, namespace
// declarations) are no properties.
bool isProperty(std::string_view name)
{
    if (name.empty())
        return false;
    if (name.compare(0, 4, "rdf:") == 0 || name.compare(0, 4, "xml:") == 0)
        return false;
    return name != "xmlns" && name.compare(0, 6, "xmlns:") != 0;
}

// Exiv2 makes an entry of a structure (rdf:Description, rdf:parseType, or
// a list item with property attributes) beside its properties.
bool isStructure(std::string_view name)
{
    return name == "rdf:Description" || name == "rdf:parseType";
}

bool isList(std::string_view name)
{
    return name == "rdf:Bag" || name == "rdf:Seq" || name == "rdf:Alt";
}

enum class Excess
{
    None,
    DistinctProperties,
    Entries,
    Nodes,
    LongestValue,
    References,
};

class Scan
{
public:
    Scan(const char* data, std::size_t size, const XmpPropertyCount::Bounds& bounds)
        : m_data(data)
        , m_size(size)
        , m_bounds(bounds)
    {
    }

    Excess excess()
    {
        if (tooManyReferences())
            return Excess::References;
        std::size_t textStart = 0;
        while (skipTo("<")) {
            if (!noteValue(m_at - textStart))
                return m_excess;
            ++m_at;
            if (m_at >= m_size)
                return Excess::None;
            const char c = m_data[m_at];
            if (c == '/') {
                m_inProperty = false;
                skipPast(">");
            } else if (c == '?')
                skipPast("?>");
            else if (startsWith("!--"))
                skipValue("-->");
            else if (startsWith("![CDATA["))
                skipValue("]]>");
            else if (c == '!')
                skipPast(">");
            else
                startTag();
            if (m_excess != Excess::None)
                return m_excess;
            textStart = m_at;
        }
        noteValue(m_size - textStart);
        return m_excess;
    }

private:
    bool startsWith(const char* text) const
    {
        const std::size_t length = std::strlen(text);
        return m_size - m_at >= length && std::memcmp(m_data + m_at, text, length) == 0;
    }

    // Moves to the next occurrence of text; false (at the end) when there is none.
    bool skipTo(const char* text)
    {
        const std::string_view rest(m_data + m_at, m_size - m_at);
        const std::size_t found = rest.find(text);
        if (found == std::string_view::npos) {
            m_at = m_size;
            return false;
        }
        m_at += found;
        return true;
    }

    void skipPast(const char* text)
    {
        if (skipTo(text))
            m_at += std::strlen(text);
    }

    // Every '&' outside comments starts a reference; those in comments are
    // too rare to matter.
    bool tooManyReferences() const
    {
        std::size_t references = 0;
        const char* at = m_data;
        const char* const end = m_data + m_size;
        while (at < end && (at = static_cast<const char*>(std::memchr(at, '&', std::size_t(end - at))))) {
            if (over(++references, m_bounds.references))
                return true;
            ++at;
        }
        return false;
    }

    bool noteValue(std::size_t length)
    {
        if (over(length, m_bounds.longestValue))
            m_excess = Excess::LongestValue;
        return m_excess == Excess::None;
    }

    void skipValue(const char* end)
    {
        const std::size_t start = m_at;
        skipPast(end);
        noteValue(m_at - start);
    }

    std::string_view nameEndingAt(const char* stops)
    {
        const std::size_t start = m_at;
        while (m_at < m_size && !isSpace(m_data[m_at]) && !std::strchr(stops, m_data[m_at]))
            ++m_at;
        return std::string_view(m_data + start, m_at - start);
    }

    static bool over(std::size_t count, int most) { return count > std::size_t(most < 0 ? 0 : most); }

    // One element or attribute, with the entry of the structure or list it
    // opens; false once a count is over its bound.
    bool count(std::string_view name, bool opensEntry)
    {
        ++m_nodes;
        if (isProperty(name)) {
            m_names.insert(name);
            ++m_entries;
        }
        if (opensEntry || isStructure(name))
            ++m_entries;
        if (over(m_names.size(), m_bounds.distinctProperties))
            m_excess = Excess::DistinctProperties;
        else if (over(m_entries, m_bounds.entries))
            m_excess = Excess::Entries;
        else if (over(m_nodes, m_bounds.nodes))
            m_excess = Excess::Nodes;
        return m_excess == Excess::None;
    }

    // An element's name and its attributes' names; quoted values may hold
    // anything, '>' among it.
    void startTag()
    {
        const std::string_view element = nameEndingAt("/>");
        // A list that is a property's value shares the property's entry; one
        // inside a list item has its own.
        const bool listOfItsOwn = isList(element) && !m_inProperty;
        m_inProperty = false;
        if (!count(element, listOfItsOwn))
            return;
        // A list item with property attributes is a structure of its own,
        // counted at its first field.
        bool structureCounted = element != "rdf:li";
        while (m_at < m_size) {
            while (m_at < m_size && isSpace(m_data[m_at]))
                ++m_at;
            if (m_at >= m_size)
                return;
            const char c = m_data[m_at];
            if (c == '>' || c == '/') {
                m_inProperty = c == '>' && isProperty(element);
                ++m_at;
                return;
            }
            const std::size_t before = m_at;
            const std::string_view attribute = nameEndingAt("=/>");
            const bool opensStructure = !structureCounted && isProperty(attribute);
            structureCounted = structureCounted || opensStructure;
            if (!count(attribute, opensStructure))
                return;
            while (m_at < m_size && m_data[m_at] != '"' && m_data[m_at] != '\'' && m_data[m_at] != '>')
                ++m_at;
            if (m_at < m_size && m_data[m_at] != '>') {
                const char quote[2] = { m_data[m_at], 0 };
                ++m_at;
                skipValue(quote);
                if (m_excess != Excess::None)
                    return;
            }
            if (m_at == before)
                ++m_at;
        }
    }

    const char* m_data;
    std::size_t m_size;
    XmpPropertyCount::Bounds m_bounds;
    std::size_t m_at = 0;
    std::unordered_set<std::string_view> m_names;
    std::size_t m_entries = 0;
    std::size_t m_nodes = 0;
    // The last tag opened a property element, whose value may be a list.
    bool m_inProperty = false;
    Excess m_excess = Excess::None;
};

} // namespace

// Several readers meet the same file (the scan, the export's metadata); it
// is named once for each of its versions.
bool XmpPropertyCount::firstRefusal(const QString& path)
{
    static QMutex mutex;
    static QSet<QString> refused;
    const QFileInfo info(path);
    const QString version = QStringLiteral("%1 %2 %3")
                                .arg(info.size())
                                .arg(info.lastModified().toMSecsSinceEpoch())
                                .arg(info.absoluteFilePath());
    const QMutexLocker lock(&mutex);
    if (refused.contains(version))
        return false;
    refused.insert(version);
    return true;
}

QString XmpPropertyCount::excess(const char* data, std::size_t size, const Bounds& bounds)
{
    if (!data || size == 0)
        return QString();
    switch (Scan(data, size, bounds).excess()) {
    case Excess::None:
        break;
    case Excess::DistinctProperties:
        return QStringLiteral("names more than %1 distinct properties").arg(bounds.distinctProperties);
    case Excess::Entries:
        return QStringLiteral("holds more than %1 properties, structures and lists").arg(bounds.entries);
    case Excess::Nodes:
        return QStringLiteral("holds more than %1 elements and attributes").arg(bounds.nodes);
    case Excess::LongestValue:
        return QStringLiteral("holds a value longer than %1 bytes").arg(bounds.longestValue);
    case Excess::References:
        return QStringLiteral("holds more than %1 entity and character references").arg(bounds.references);
    }
    return QString();
}

QString XmpPropertyCount::excess(const char* data, std::size_t size)
{
    return excess(data, size, Bounds());
}

QString XmpPropertyCount::fileExcess(const QString& path)
{
    QFile file(path);
    // What cannot be read here is not read by Exiv2 either, and says so there.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    return excess(bytes.constData(), std::size_t(bytes.size()));
}

bool XmpPropertyCount::bytesWithinBound(const QByteArray& packet, const QString& path, bool quiet)
{
    const QString excess = XmpPropertyCount::excess(packet.constData(), std::size_t(packet.size()));
    if (excess.isEmpty())
        return true;
    if (!quiet && firstRefusal(path))
        LogToConsole(QStringLiteral("[Warning] - the sidecar %1 is not read: it %2, more than any sidecar carries, "
                                    "too large to read")
                         .arg(path, excess));
    return false;
}
