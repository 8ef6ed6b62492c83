#include "XmpPropertyCount.h"

#include "LogToConsole.h"

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The syntax's own names (rdf:li, rdf:Description, namespace declarations)
// are no properties.
bool isProperty(std::string_view name)
{
    if (name.empty())
        return false;
    if (name.compare(0, 4, "rdf:") == 0)
        return false;
    return name != "xmlns" && name.compare(0, 6, "xmlns:") != 0;
}

class Scan
{
public:
    Scan(const char* data, std::size_t size, int most)
        : m_data(data)
        , m_size(size)
        , m_most(std::size_t(most < 0 ? 0 : most))
    {
    }

    bool withinBound()
    {
        while (skipTo("<")) {
            ++m_at;
            if (m_at >= m_size)
                return true;
            const char c = m_data[m_at];
            bool fine = true;
            if (c == '/')
                skipPast(">");
            else if (c == '?')
                skipPast("?>");
            else if (startsWith("!--"))
                skipPast("-->");
            else if (startsWith("![CDATA["))
                skipPast("]]>");
            else if (c == '!')
                skipPast(">");
            else
                fine = startTag();
            if (!fine)
                return false;
        }
        return true;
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

    std::string_view nameEndingAt(const char* stops)
    {
        const std::size_t start = m_at;
        while (m_at < m_size && !isSpace(m_data[m_at]) && !std::strchr(stops, m_data[m_at]))
            ++m_at;
        return std::string_view(m_data + start, m_at - start);
    }

    bool count(std::string_view name)
    {
        if (isProperty(name))
            m_names.insert(name);
        return m_names.size() <= m_most;
    }

    // An element's name and its attributes' names; quoted values may hold
    // anything, '>' among it.
    bool startTag()
    {
        if (!count(nameEndingAt("/>")))
            return false;
        while (m_at < m_size) {
            while (m_at < m_size && isSpace(m_data[m_at]))
                ++m_at;
            if (m_at >= m_size)
                return true;
            const char c = m_data[m_at];
            if (c == '>' || c == '/') {
                ++m_at;
                return true;
            }
            const std::size_t before = m_at;
            if (!count(nameEndingAt("=/>")))
                return false;
            while (m_at < m_size && m_data[m_at] != '"' && m_data[m_at] != '\'' && m_data[m_at] != '>')
                ++m_at;
            if (m_at < m_size && m_data[m_at] != '>') {
                const char quote[2] = { m_data[m_at], 0 };
                ++m_at;
                skipPast(quote);
            }
            if (m_at == before)
                ++m_at;
        }
        return true;
    }

    const char* m_data;
    std::size_t m_size;
    std::size_t m_most;
    std::size_t m_at = 0;
    std::unordered_set<std::string_view> m_names;
};

} // namespace

bool XmpPropertyCount::withinBound(const char* data, std::size_t size, int most)
{
    if (!data || size == 0)
        return true;
    return Scan(data, size, most).withinBound();
}

bool XmpPropertyCount::fileWithinBound(const QString& path)
{
    QFile file(path);
    // What cannot be read here is not read by Exiv2 either, and says so there.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray bytes = file.readAll();
    if (withinBound(bytes.constData(), std::size_t(bytes.size())))
        return true;
    LogToConsole(QStringLiteral("[Warning] - the sidecar %1 is not read: it names more than %2 distinct properties, "
                                "more than any sidecar carries, and reading it would hold its reader for seconds")
                     .arg(path)
                     .arg(kMostDistinctProperties));
    return false;
}
