#pragma once

// XMP packets as text, for tests and benchmarks of the metadata readers: one
// description with the dc namespace and a made-up "my" one.

#include <QByteArray>

namespace XmpPacketText {

inline const QByteArray head = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                               "<rdf:Description rdf:about=\"\" xmlns:my=\"http://example.com/my/\" "
                               "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">";
inline const QByteArray tail = "</rdf:Description></rdf:RDF></x:xmpmeta>";

inline QByteArray packet(const QByteArray& body)
{
    return head + body + tail;
}

// A dc:subject bag of "k0", "k1", ...
inline QByteArray keywords(int count)
{
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += "<rdf:li>k" + QByteArray::number(i) + "</rdf:li>";
    return packet("<dc:subject><rdf:Bag>" + items + "</rdf:Bag></dc:subject>");
}

// Empty properties my:p0, my:p1, ..., each a name of its own.
inline QByteArray distinctNames(int count)
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "<my:p" + QByteArray::number(i) + "/>";
    return packet(body);
}

} // namespace XmpPacketText
