/*
 * Edits and reads single keys of an Exiv2 XMP container. Both replace functions first erase the
 * key and then add one fresh datum, so neither an old type nor a duplicate survives, and the array
 * reader turns such a datum back into Qt strings.
 */
#include "XmpValues.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QString>

void EraseXmpKey(Exiv2::XmpData& xmp, const char* key)
{
    const Exiv2::XmpKey xmpKey(key);
    // Erasing invalidates the iterator, so each round searches again until no datum of the key is
    // left.
    for (auto it = xmp.findKey(xmpKey); it != xmp.end(); it = xmp.findKey(xmpKey))
        xmp.erase(it);
}

void ReplaceXmpText(Exiv2::XmpData& xmp, const char* key, const std::string& utf8)
{
    EraseXmpKey(xmp, key);
    // Assigning to an array datum would append an item instead.
    Exiv2::XmpTextValue value(utf8);
    xmp.add(Exiv2::XmpKey(key), &value);
}

void ReplaceXmpBag(Exiv2::XmpData& xmp, const char* key, const QStringList& items)
{
    EraseXmpKey(xmp, key);
    Exiv2::XmpArrayValue value(Exiv2::xmpBag);
    // Each read() appends one item, so order and duplicates of the list are kept.
    for (const QString& item : items)
        value.read(item.toUtf8().toStdString());
    xmp.add(Exiv2::XmpKey(key), &value);
}

QStringList XmpArrayItems(const Exiv2::Xmpdatum& datum)
{
    QStringList items;
    const Exiv2::TypeId type = datum.typeId();
    if (type != Exiv2::xmpBag && type != Exiv2::xmpSeq && type != Exiv2::xmpAlt)
        return items;
    const long count = datum.count();
    for (long i = 0; i < count; ++i)
        items.append(QString::fromStdString(datum.toString(i)));
    return items;
}
