/*
 * Gives each XMP namespace one prefix for the whole process and rewrites packets that bind
 * another. canonicalize() first lets isCanonical() scan the raw bytes, and only a packet that
 * fails goes through an XML reader and writer, where prefixFor() picks the prefix for each
 * declaration and registers namespaces not met before. The registry, shared by all threads,
 * remembers those registrations and the prefixes no newcomer may take. settle() has to fill the
 * taken prefixes before the first packet is rewritten, or a new namespace could be given a prefix
 * meant for another.
 */
#include "XmpNamespaces.h"

#include "LogToConsole.h"
#include "XMPLibInitContainer.h"
#include "XmpEncodeLock.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Compared byte for byte with what a packet declares, so the closing '#' or '/' is part of the
// name.
const char* const kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const char* const kMeta = "adobe:ns:meta/";
const char* const kXml = "http://www.w3.org/XML/1998/namespace";
const char* const kIptcCore = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
// Numbered prefixes tried for a namespace whose own prefix is taken.
constexpr int kNumberedPrefixes = 1000;
// Namespaces registered here at most: each stays for the process, and every
// encode registers them again. Files that declare more are read as they are,
// alone.
constexpr int kMostRegistered = 2000;

// The prefixes of the namespaces registered here, and every prefix taken.
struct Registry
{
    // Guards both containers. It is held only for a look or an insert and never across a call into
    // Exiv2; where XmpEncodeLock is needed too, that one is taken first.
    QMutex mutex;
    // URI to prefix, for namespaces registered by registerMet() only; those Exiv2 knew already are
    // asked of Exiv2.
    QHash<QByteArray, QByteArray> prefixOf;
    // Holds more than the values of prefixOf: settle() adds the start-up prefixes here without
    // their URIs.
    QSet<QByteArray> taken;
};

Registry& registry()
{
    // Built on first use, which the language makes safe between threads.
    static Registry kept;
    return kept;
}

// Fixed by the program, whatever Exiv2 or the toolkit hold.
QByteArray fixedPrefix(const QByteArray& uri)
{
    if (uri == XMPLibInitContainer::kLumivaneNamespace)
        return XMPLibInitContainer::kLumivanePrefix;
    if (uri == XMPLibInitContainer::kVirtualCopiesNamespace)
        return XMPLibInitContainer::kVirtualCopiesPrefix;
    if (uri == kIptcCore)
        return QByteArrayLiteral("Iptc4xmpCore");
    if (uri == kRdf)
        return QByteArrayLiteral("rdf");
    if (uri == kMeta)
        return QByteArrayLiteral("x");
    if (uri == kXml)
        return QByteArrayLiteral("xml");
    return QByteArray();
}

// Asks the registry first, then Exiv2, whose look-up throws for a prefix it does not know: the
// exception is the answer "free".
bool prefixTaken(const QByteArray& prefix)
{
    {
        Registry& kept = registry();
        QMutexLocker lock(&kept.mutex);
        if (kept.taken.contains(prefix))
            return true;
    }
    try {
        return !Exiv2::XmpProperties::ns(prefix.toStdString()).empty();
    } catch (...) {
        return false;
    }
}

bool isNameStart(char c)
{
    // Any byte of a multi-byte UTF-8 character counts as a name character. The cast matters where
    // char is signed, since such bytes are negative there and would fail the comparison.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (static_cast<unsigned char>(c) >= 0x80);
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A namespace the program has not met: registered under the packet's prefix
// or a numbered one, so that no parse registers it meanwhile.
QByteArray registerMet(const QByteArray& uri, const QByteArray& packetPrefix)
{
    // One registration at a time, from the look to the record: two parses
    // that meet the same new namespace register it once, under one prefix.
    const XmpEncodeLock registering;
    {
        // This scope must close before the loop below: prefixTaken() locks the same mutex, which
        // is not recursive, and would wait for itself. The second look at prefixOf catches a
        // namespace that another thread registered between canonicalPrefix() and the lock above.
        Registry& kept = registry();
        QMutexLocker lock(&kept.mutex);
        const QByteArray already = kept.prefixOf.value(uri);
        if (!already.isEmpty())
            return already;
        // Asked after the look-up, so namespaces already registered still resolve once the
        // registry is full.
        if (kept.prefixOf.size() >= kMostRegistered)
            return QByteArray();
    }
    // A default declaration brings no prefix and starts from "ns". With "foo" taken, foo1, foo2
    // and so on up to foo1000 are tried; if all are taken the answer is empty and canonicalize()
    // gives the packet up.
    const QByteArray base = packetPrefix.isEmpty() ? QByteArrayLiteral("ns") : packetPrefix;
    QByteArray prefix = base;
    for (int n = 1; prefixTaken(prefix); ++n) {
        if (n > kNumberedPrefixes)
            return QByteArray();
        prefix = base + QByteArray::number(n);
    }
    try {
        Exiv2::XmpProperties::registerNs(uri.toStdString(), prefix.toStdString());
    } catch (const Exiv2::AnyError& error) {
        LogToConsole(QStringLiteral("XmpNamespaces: the namespace %1 cannot be registered as %2: %3")
                         .arg(QString::fromUtf8(uri), QString::fromUtf8(prefix), QString::fromUtf8(error.what())));
        return QByteArray();
    }
    // Recorded only after Exiv2 accepted the registration, so a failed one leaves no entry and can
    // be tried again.
    Registry& kept = registry();
    QMutexLocker lock(&kept.mutex);
    kept.prefixOf.insert(uri, prefix);
    kept.taken.insert(prefix);
    return prefix;
}

// The prefix a declaration gets; registers the namespace when needed.
QByteArray prefixFor(const QByteArray& uri, const QByteArray& packetPrefix)
{
    // The packet's own prefix counts only for a namespace nobody knows; a known one keeps its
    // prefix whatever the packet says.
    const QByteArray known = XmpNamespaces::canonicalPrefix(uri);
    return known.isEmpty() ? registerMet(uri, packetPrefix) : known;
}

} // namespace

QByteArray XmpNamespaces::canonicalPrefix(const QByteArray& uri)
{
    // The order decides: fixed prefixes win over the registry, and the registry over Exiv2, whose
    // binding a parse may have changed.
    const QByteArray fixed = fixedPrefix(uri);
    if (!fixed.isEmpty())
        return fixed;
    {
        Registry& kept = registry();
        QMutexLocker lock(&kept.mutex);
        const auto found = kept.prefixOf.constFind(uri);
        if (found != kept.prefixOf.constEnd())
            return found.value();
    }
    // Exiv2 answers with an empty string for a URI it does not hold, which callers read as "never
    // met".
    return QByteArray::fromStdString(Exiv2::XmpProperties::prefix(uri.toStdString()));
}

// A plain byte scan that knows nothing of comments or text. A declaration quoted there is checked
// like a real one, which at worst costs a needless rewrite. With "r" bound to kRdf,
// canonicalPrefix() gives "rdf", the two differ and the answer is false.
bool XmpNamespaces::isCanonical(const char* data, std::size_t size)
{
    static const char kXmlns[] = "xmlns";
    const std::size_t length = sizeof kXmlns - 1;
    // The strict bound keeps the byte after "xmlns" readable, so data[i] below needs no check of
    // its own.
    for (std::size_t at = 0; at + length < size; ++at) {
        if (std::memcmp(data + at, kXmlns, length) != 0 || (at > 0 && isNameChar(data[at - 1])))
            continue;
        std::size_t i = at + length;
        QByteArray prefix;
        if (data[i] == ':') {
            const std::size_t start = ++i;
            while (i < size && isNameChar(data[i]))
                ++i;
            prefix = QByteArray(data + start, int(i - start));
        } else if (isNameChar(data[i])) {
            continue; // another name that starts so
        }
        while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r'))
            ++i;
        if (i >= size || data[i] != '=')
            continue;
        ++i;
        while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r'))
            ++i;
        if (i >= size || (data[i] != '"' && data[i] != '\''))
            continue;
        const char quote = data[i++];
        const std::size_t start = i;
        while (i < size && data[i] != quote)
            ++i;
        // A value whose quote never closes cannot be judged here; the XML reader decides.
        if (i >= size)
            return false;
        // Taken raw, with references unresolved. A URI holding '&' may therefore spell another
        // name than it seems to, and is left to the reader, which resolves it.
        const QByteArray uri(data + start, int(i - start));
        // A default namespace, or one under another prefix than its own.
        if (prefix.isEmpty() || uri.contains('&') || canonicalPrefix(uri) != prefix)
            return false;
        // On the closing quote; the loop's step then carries on behind it, so the URI's own text
        // is not searched.
        at = i;
    }
    return true;
}

bool XmpNamespaces::canonicalize(QByteArray& packet)
{
    // The usual way out: the packet keeps its exact bytes and nothing is registered.
    if (isCanonical(packet))
        return true;
    QXmlStreamReader reader(packet);
    QByteArray rewritten;
    QXmlStreamWriter writer(&rewritten);
    // Added indentation would become text between the elements.
    writer.setAutoFormatting(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            // The reader reports a start even for a packet with no XML declaration; the empty
            // version tells, and none is added.
            if (!reader.documentVersion().isEmpty())
                writer.writeStartDocument(reader.documentVersion().toString());
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement: {
            // Declarations go to the writer before the element: it holds them for the next start
            // tag and then finds the prefix for the element's own name. The other way round it
            // would make up a prefix.
            for (const QXmlStreamNamespaceDeclaration& declared : reader.namespaceDeclarations()) {
                const QByteArray uri = declared.namespaceUri().toUtf8();
                const QByteArray prefix = prefixFor(uri, declared.prefix().toUtf8());
                // The packet stays untouched, but namespaces registered for earlier declarations
                // stay registered.
                if (prefix.isEmpty())
                    return false;
                writer.writeNamespace(declared.namespaceUri().toString(), QString::fromUtf8(prefix));
            }
            if (reader.namespaceUri().isEmpty())
                writer.writeStartElement(reader.name().toString());
            else
                writer.writeStartElement(reader.namespaceUri().toString(), reader.name().toString());
            // Names are written by URI, not by the packet's prefix, and this is what moves them to
            // the new one.
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                if (attribute.namespaceUri().isEmpty())
                    writer.writeAttribute(attribute.name().toString(), attribute.value().toString());
                else
                    writer.writeAttribute(attribute.namespaceUri().toString(), attribute.name().toString(),
                                          attribute.value().toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                              reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EntityReference:
            writer.writeEntityReference(reader.name().toString());
            break;
        case QXmlStreamReader::DTD:
            // Packets hold no document type; one that does is left to Exiv2.
            return false;
        default:
            break;
        }
    }
    // An error also ends the loop, so a packet cut short arrives here with only part of it
    // rewritten.
    if (reader.hasError() || writer.hasError())
        return false;
    // The only change to the caller's packet, made once the whole of it has been written.
    packet = rewritten;
    return true;
}

void XmpNamespaces::settle()
{
    // Every prefix the toolkit or Exiv2 gives a namespace at start stays
    // that one's: a namespace met later never takes it.
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::Dictionary names;
        Exiv2::XmpProperties::registeredNamespaces(names);
        Registry& kept = registry();
        QMutexLocker lock(&kept.mutex);
        // Only the prefixes are kept. Their URIs stay out of prefixOf and so do not count towards
        // kMostRegistered.
        for (const auto& name : names)
            kept.taken.insert(QByteArray::fromStdString(name.first));
        // Reserved by name whether or not Exiv2 listed them; a repeat in the set changes nothing.
        for (const char* prefix : {"rdf", "x", "xml", "Iptc4xmpCore", "iptcExt", XMPLibInitContainer::kLumivanePrefix,
                                   XMPLibInitContainer::kVirtualCopiesPrefix})
            kept.taken.insert(prefix);
    });
}
