#pragma once

#include <QByteArray>

#include <cstddef>

// XMP names a namespace by its URI; the prefix a packet binds to it is the
// packet's own choice (ExifTool writes "Iptc4xmpExt" where this program
// writes "iptcExt"). Exiv2 and its XMP toolkit, though, re-register a
// namespace whenever a packet binds it to another prefix than the one they
// hold, and a parse on another thread meanwhile fails whole ("XMP Toolkit
// error 101: Schema namespace URI and prefix mismatch"); the prefixes of
// struct fields also end up in the keys Exiv2 gives ("...CreatorContactInfo/
// Iptc4xmpCore:CiEmailWork"). So every packet is read in one form: each
// namespace under the one prefix the program reads and writes it by, and
// one the program does not know under a prefix of its own, registered before
// any parse meets it. Packets written then carry one prefix per namespace.
class XmpNamespaces
{
public:
    // The prefix a namespace is read and written under: the program's own,
    // "Iptc4xmpCore" for the IPTC core (whose field names the program's keys
    // spell so), the one Exiv2 holds for the others it knows, or the one it
    // was registered under here; empty for a namespace never met.
    static QByteArray canonicalPrefix(const QByteArray& uri);

    // True when every namespace the packet declares is bound to its
    // prefix already: nothing in it changes the names another parse uses.
    // A packet that declares none is.
    static bool isCanonical(const char* data, std::size_t size);
    static bool isCanonical(const QByteArray& packet) { return isCanonical(packet.constData(), std::size_t(packet.size())); }

    // Rewrites the packet with every namespace under its prefix, element
    // and attribute names alike; a namespace never met is registered first
    // under its packet's prefix, or under a numbered one when another
    // namespace has that. False, the packet untouched, for bytes that do not
    // read as XML. Takes the toolkit exclusively for a registration.
    static bool canonicalize(QByteArray& packet);

    // Keeps the prefixes Exiv2 and the toolkit know at start for their
    // namespaces, so that a namespace met later gets another. Called at
    // start-up, after the program's namespaces are registered; once is enough.
    static void settle();
};
