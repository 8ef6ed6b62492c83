/*
 * Holds the items of one watermark preset, tells listeners about each edit, and converts the items
 * to and from JSON. Most setters go through change or changeStyle, which drop invalid indexes and
 * unchanged values, store the new value, emit the specific signal and then dataChanged. Reading is
 * strict where the setters are not: readData replaces what it cannot use with defaults and emits
 * nothing. The table of date formats is shared by all presets and filled by the first one
 * constructed. Images are held as full paths below the image folder but saved as bare file names.
 */
#include "WatermarkPreset.h"

#include "StyleManager.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonValue>
#include <QLocale>
#include <QSet>

namespace {
// Date format data common to all presets: the ordered pairs offered for choosing, and the same
// format strings as a set for the lookup in readData.
struct SharedTables
{
    bool built = false;
    QList<QPair<QString, QString>> dateTimeFormats;
    QSet<QString> formatStrings;
};

// The table is created at the first call, and the reference lets initSharedTables fill it in
// place.
SharedTables &tables()
{
    static SharedTables shared;
    return shared;
}

// Gives an invalid color when there is no style manager.
QColor actionColor()
{
    StyleManager *style = StyleManager::instance();
    return style ? style->color(QStringLiteral("Action")) : QColor();
}

// A whole number inside [lower, upper], else the fallback.
int intIn(const QJsonObject &object, const char *key, int lower, int upper, int fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // Rejects fractions and values out of range instead of rounding or clamping: with the range 1
    // to 100 and fallback 10, both 10.5 and 150 give 10.
    if (number != double(qint64(number)) || number < lower || number > upper)
        return fallback;
    return int(number);
}

// Drops any folder part: "/a/b/logo.png" gives "logo.png", and an empty path stays empty.
QString plainName(const QString &path)
{
    return QFileInfo(path).fileName();
}
} // namespace

WatermarkPreset::WatermarkPreset(const QString &imageFolder, QObject *parent)
    : Preset(parent), m_imageFolder(imageFolder)
{
    initSharedTables();
}

void WatermarkPreset::initSharedTables()
{
    SharedTables &shared = tables();
    // The labels are translated on the first pass only, so they keep the language in force at that
    // time.
    if (shared.built)
        return;
    shared.built = true;
    const QList<QPair<const char *, const char *>> formats = {
        {"yyyy/MM/dd", QT_TR_NOOP("Date")},
        {"yyyy", QT_TR_NOOP("Year")},
        {"MM", QT_TR_NOOP("Month")},
        {"MMM", QT_TR_NOOP("Month abbreviation")},
        {"MMMM", QT_TR_NOOP("Month name")},
        {"dd", QT_TR_NOOP("Day")},
        {"%LONGDATE%", QT_TR_NOOP("Locale long date")},
        {"%SHORTDATE%", QT_TR_NOOP("Locale short date")},
        {"HH:mm:ss", QT_TR_NOOP("Time")},
        {"HH", QT_TR_NOOP("Hour")},
        {"mm", QT_TR_NOOP("Minute")},
        {"ss", QT_TR_NOOP("Second")},
        {"%TIME%", QT_TR_NOOP("Locale time")},
        {"yyyy/MM/dd HH:mm:ss", QT_TR_NOOP("Date time")},
        {"%LONGDATETIME%", QT_TR_NOOP("Locale long date time")},
        {"%SHORTDATETIME%", QT_TR_NOOP("Locale short date time")},
        {"%CUSTOM%", QT_TR_NOOP("Custom...")},
    };
    const bool japanese = QLocale().language() == QLocale::Japanese;
    for (const auto &format : formats) {
        // Under a Japanese locale "MMM" is missing from the set of known strings too, so readData
        // turns a stored "MMM" into "yyyy/MM/dd" there.
        if (japanese && QLatin1String(format.first) == QLatin1String("MMM"))
            continue;
        shared.dateTimeFormats.append({QLatin1String(format.first), QObject::tr(format.second)});
        shared.formatStrings.insert(QLatin1String(format.first));
    }
}

QList<QPair<QString, QString>> WatermarkPreset::dateTimeFormats()
{
    return tables().dateTimeFormats;
}

QString WatermarkPreset::defaultText()
{
    return tr("watermark text here");
}

QString WatermarkPreset::defaultFontFamily()
{
    return QApplication::font().family();
}

namespace {
// One database object, created at first use, serves both font queries below.
QFontDatabase &fontDatabase()
{
    static QFontDatabase database;
    return database;
}
} // namespace

QStringList WatermarkPreset::fontFamilies()
{
    QStringList families;
    const QStringList all = fontDatabase().families();
    for (const QString &family : all) {
        // Private families are kept out of the list, and readData therefore does not accept them
        // either.
        if (!fontDatabase().isPrivateFamily(family))
            families << family;
    }
    return families;
}

QStringList WatermarkPreset::fontStyles(const QString &family)
{
    return fontDatabase().styles(family);
}

// Fields not set here keep the defaults of WatermarkItemSettings. These values are separate from
// the fallbacks in readData: a new item has shadow offsets of 2, while a stored item without them
// gets 3.
WatermarkItemSettings WatermarkPreset::newItem()
{
    WatermarkItemSettings item;
    item.size = 10;
    item.shadowOffsetX = 2;
    item.shadowOffsetY = 2;
    item.shadowOpacity = 80;
    item.shadowBlur = 25;
    item.textStyle.font = defaultFontFamily();
    item.textStyle.color = actionColor();
    item.text = defaultText();
    return item;
}

// In each group of three bits the lowest one set wins. For example 27 (1 + 2 + 8 + 16) gives 1 | 8
// = 9. A value with bits in one group only keeps just that one, so 4 stays 4, while 64 has no bit
// in either group and becomes 33 (1 + 32).
WatermarkAnchor WatermarkPreset::normalizedAnchor(int stored)
{
    const int bits = stored & 0xff;
    const int horizontal = (bits & 1) ? 1 : (bits & 2) ? 2 : (bits & 4) ? 4 : 0;
    const int vertical = (bits & 8) ? 8 : (bits & 16) ? 16 : (bits & 32) ? 32 : 0;
    const int anchor = horizontal | vertical;
    return anchor ? anchor : 33;
}

void WatermarkPreset::setItems(const QList<WatermarkItemSettings> &items)
{
    // Sent while the old list is still in place. Going from the last index down keeps the
    // remaining indexes right for a listener that drops its own rows as it hears each signal.
    for (int index = m_items.size() - 1; index >= 0; --index)
        emit watermarkItemRemoved(index);
    m_items = items;
    // The new list is already complete here, so a listener can look up the item at the index it
    // receives.
    for (int index = 0; index < m_items.size(); ++index)
        emit watermarkItemAdded(index);
    emit dataChanged();
}

void WatermarkPreset::setImageFolder(const QString &folder)
{
    m_imageFolder = folder;
    for (WatermarkItemSettings &item : m_items) {
        // Swaps only the folder part: "/old/logo.png" becomes "/new/logo.png". Items without an
        // image are left out, as they would otherwise end up with the bare path "/new/".
        if (!item.image.isEmpty())
            item.image = folder + QLatin1Char('/') + plainName(item.image);
    }
}

// The index must be valid, as it is not checked here. An item without an image gives an empty
// name.
QString WatermarkPreset::imageFileName(int index) const
{
    return plainName(m_items.at(index).image);
}

// The field is named by a pointer to member, so one body serves all plain fields. Stopping at an
// equal value keeps a view and the preset from setting each other in an endless loop.
template <typename T, typename Signal>
void WatermarkPreset::change(int index, T WatermarkItemSettings::*field, const T &value, Signal signal)
{
    if (!isValidIndex(index) || m_items[index].*field == value)
        return;
    m_items[index].*field = value;
    emit(this->*signal)(index, value);
    emit dataChanged();
}

// Like change, but for the style that belongs to the item's current type. Setting the font of a
// text item thus leaves its metadata style as it was.
template <typename T, typename Signal>
void WatermarkPreset::changeStyle(int index, T WatermarkTextStyle::*field, const T &value, Signal signal)
{
    if (!isValidIndex(index) || m_items[index].styleInUse().*field == value)
        return;
    m_items[index].styleInUse().*field = value;
    emit(this->*signal)(index, value);
    emit dataChanged();
}

// The indexes of all existing items go up by one, which listeners must take into account on
// hearing index 0 added.
void WatermarkPreset::prependWatermarkItem()
{
    m_items.prepend(newItem());
    emit watermarkItemAdded(0);
    emit dataChanged();
}

void WatermarkPreset::removeWatermarkItem(int index)
{
    if (!isValidIndex(index))
        return;
    // Here the item is gone before the signal is sent, unlike in setItems, so the index no longer
    // refers to the removed item.
    m_items.removeAt(index);
    emit watermarkItemRemoved(index);
    emit dataChanged();
}

void WatermarkPreset::swapWatermarkItems(int a, int b)
{
    if (!isValidIndex(a) || !isValidIndex(b))
        return;
    m_items.swapItemsAt(a, b);
    emit watermarkItemsSwapped(a, b);
    emit dataChanged();
}

void WatermarkPreset::setType(int index, int type)
{
    if (!isValidIndex(index) || m_items[index].type == type)
        return;
    WatermarkItemSettings &item = m_items[index];
    const int old = item.type;
    // Must be set before styleInUse is called below, which then gives the style of the new type;
    // the old type picks the source.
    item.type = type;
    // Between text and metadata the item keeps its look.
    if (old != WatermarkImage && type != WatermarkImage) {
        const WatermarkTextStyle &from = old == WatermarkText ? item.textStyle : item.metadataStyle;
        // Copies one style over the other: a bold text item turned into metadata is bold as well.
        // Going through the image type breaks this chain, and the metadata style then appears as
        // it was last left.
        item.styleInUse() = from;
    }
    emit typeChanged(index, type);
    emit dataChanged();
}

// These setters store values as given, so callers must stay within the ranges readData accepts. A
// size of 150, for example, would be saved as 150 but read back as 10.
void WatermarkPreset::setText(int index, const QString &text) { change(index, &WatermarkItemSettings::text, text, &WatermarkPreset::textChanged); }
void WatermarkPreset::setFont(int index, const QString &font) { changeStyle(index, &WatermarkTextStyle::font, font, &WatermarkPreset::fontChanged); }
void WatermarkPreset::setItalics(int index, bool italics) { changeStyle(index, &WatermarkTextStyle::italics, italics, &WatermarkPreset::italicsChanged); }
void WatermarkPreset::setBold(int index, bool bold) { changeStyle(index, &WatermarkTextStyle::bold, bold, &WatermarkPreset::boldChanged); }
void WatermarkPreset::setColor(int index, const QColor &color) { changeStyle(index, &WatermarkTextStyle::color, color, &WatermarkPreset::colorChanged); }
void WatermarkPreset::setSizeMode(int index, int sizeMode) { change(index, &WatermarkItemSettings::sizeMode, sizeMode, &WatermarkPreset::sizeModeChanged); }
void WatermarkPreset::setSize(int index, int size) { change(index, &WatermarkItemSettings::size, size, &WatermarkPreset::sizeChanged); }
void WatermarkPreset::setOpacity(int index, int opacity) { change(index, &WatermarkItemSettings::opacity, opacity, &WatermarkPreset::opacityChanged); }
void WatermarkPreset::setAngle(int index, float angle) { change(index, &WatermarkItemSettings::angle, angle, &WatermarkPreset::angleChanged); }
void WatermarkPreset::setShadowEnable(int index, bool enable) { change(index, &WatermarkItemSettings::shadowEnable, enable, &WatermarkPreset::shadowEnableChanged); }
void WatermarkPreset::setShadowOffsetX(int index, int offset) { change(index, &WatermarkItemSettings::shadowOffsetX, offset, &WatermarkPreset::shadowOffsetXChanged); }
void WatermarkPreset::setShadowOffsetY(int index, int offset) { change(index, &WatermarkItemSettings::shadowOffsetY, offset, &WatermarkPreset::shadowOffsetYChanged); }
void WatermarkPreset::setShadowOpacity(int index, int opacity) { change(index, &WatermarkItemSettings::shadowOpacity, opacity, &WatermarkPreset::shadowOpacityChanged); }
void WatermarkPreset::setShadowBlur(int index, int blur) { change(index, &WatermarkItemSettings::shadowBlur, blur, &WatermarkPreset::shadowBlurChanged); }
void WatermarkPreset::setMetadataType(int index, int type) { change(index, &WatermarkItemSettings::metadataType, type, &WatermarkPreset::metadataTypeChanged); }
void WatermarkPreset::setDateTimeFormat(int index, const QString &format) { change(index, &WatermarkItemSettings::dateTimeFormat, format, &WatermarkPreset::dateTimeFormatChanged); }
void WatermarkPreset::setCustomDateTimeFormat(int index, const QString &format) { change(index, &WatermarkItemSettings::customDateTimeFormat, format, &WatermarkPreset::customDateTimeFormatChanged); }

void WatermarkPreset::setImage(int index, const QString &image)
{
    if (!isValidIndex(index))
        return;
    // Only the file name part: the image stays inside the image folder.
    const QString name = plainName(image);
    // An empty name clears the image instead of leaving a path that ends in a slash.
    const QString path = name.isEmpty() ? QString() : m_imageFolder + QLatin1Char('/') + name;
    if (m_items[index].image == path)
        return;
    m_items[index].image = path;
    // The signal carries the argument as passed in, not the full path that was stored.
    emit imageChanged(index, image);
    emit dataChanged();
}

void WatermarkPreset::setAnchor(int index, int anchor, int offsetX, int offsetY)
{
    if (!isValidIndex(index))
        return;
    WatermarkItemSettings &item = m_items[index];
    // Anchor and offsets are compared and stored together, so a move that alters all three sends a
    // single anchorChanged.
    if (item.anchor == anchor && item.offsetX == offsetX && item.offsetY == offsetY)
        return;
    item.anchor = anchor;
    item.offsetX = offsetX;
    item.offsetY = offsetY;
    emit anchorChanged(index, anchor, offsetX, offsetY);
    emit dataChanged();
}

// Appends to the items already present and emits no signal, so it is meant for a preset whose list
// is still empty. Data without the "WatermarkItems" key changes nothing.
void WatermarkPreset::readData(const QJsonObject &data)
{
    if (!data.contains(QStringLiteral("WatermarkItems")))
        return;
    const QStringList installed = fontFamilies();
    // Built once ahead of the loop, as each text or metadata item looks up its font here.
    const QSet<QString> families(installed.cbegin(), installed.cend());
    const QJsonArray array = data.value(QStringLiteral("WatermarkItems")).toArray();
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        WatermarkItemSettings item;
        // Comes first because the type decides which keys are read below and which style
        // styleInUse gives.
        item.type = intIn(o, "type", 0, 2, 0);
        if (item.type == WatermarkText) {
            item.text = o.value(QStringLiteral("text")).toString();
            if (item.text.isEmpty())
                item.text = defaultText();
        } else if (item.type == WatermarkImage) {
            // Only the file name: a stored path never leaves the image folder.
            const QString name = plainName(o.value(QStringLiteral("fileName")).toString());
            if (!name.isEmpty())
                item.image = m_imageFolder + QLatin1Char('/') + name;
        } else {
            item.metadataType = intIn(o, "metadataType", 0, 17, 0);
            // Only metadata type 8 reads a date format; for the others the format fields keep
            // their defaults.
            if (item.metadataType == 8) {
                const QString format = o.value(QStringLiteral("dateTimeFormat")).toString();
                // "%CUSTOM%" is itself in the table, so it passes this check and lets the user's
                // own pattern be read next. An unknown format becomes "yyyy/MM/dd".
                item.dateTimeFormat = tables().formatStrings.contains(format) ? format : QStringLiteral("yyyy/MM/dd");
                if (item.dateTimeFormat == QLatin1String("%CUSTOM%"))
                    item.customDateTimeFormat = o.value(QStringLiteral("customDateTimeFormat")).toString();
            }
        }
        if (item.type != WatermarkImage) {
            WatermarkTextStyle &style = item.styleInUse();
            const QString font = o.value(QStringLiteral("font")).toString();
            // A font that is not installed here is replaced in the item itself, so the next save
            // stores the replacement.
            style.font = !font.isEmpty() && families.contains(font) ? font : defaultFontFamily();
            style.italics = o.value(QStringLiteral("italics")).toBool(false);
            style.bold = o.value(QStringLiteral("bold")).toBool(false);
            // The base for channels that are not stored: with "colorRed" alone, green and blue
            // stay those of the action color. Unlike the numbers below, channels are clamped, so
            // 300 becomes 255.
            style.color = actionColor();
            if (o.contains(QStringLiteral("colorRed")))
                style.color.setRed(qBound(0, o.value(QStringLiteral("colorRed")).toInt(), 255));
            if (o.contains(QStringLiteral("colorGreen")))
                style.color.setGreen(qBound(0, o.value(QStringLiteral("colorGreen")).toInt(), 255));
            if (o.contains(QStringLiteral("colorBlue")))
                style.color.setBlue(qBound(0, o.value(QStringLiteral("colorBlue")).toInt(), 255));
        }
        item.sizeMode = intIn(o, "sizeMode", 0, 2, 0);
        item.size = intIn(o, "size", 1, 100, 10);
        item.opacity = intIn(o, "opacity", 0, 100, 100);
        // A stored anchor that is not a number reads as 0, which normalizedAnchor also turns into
        // 33.
        item.anchor = o.contains(QStringLiteral("anchor")) ? normalizedAnchor(o.value(QStringLiteral("anchor")).toInt()) : 33;
        item.offsetX = intIn(o, "anchorOffsetX", -100, 100, 0);
        item.offsetY = intIn(o, "anchorOffsetY", -100, 100, 0);
        const double angle = o.value(QStringLiteral("angle")).toDouble(0);
        // An angle beyond a full turn is dropped, not wrapped: 400 gives 0, not 40.
        item.angle = angle >= -360 && angle <= 360 ? float(angle) : 0.0f;
        item.shadowEnable = o.value(QStringLiteral("shadowEnable")).toBool(false);
        item.shadowOffsetX = intIn(o, "shadowOffsetX", -100, 100, 3);
        item.shadowOffsetY = intIn(o, "shadowOffsetY", -100, 100, 3);
        item.shadowOpacity = intIn(o, "shadowOpacity", 0, 100, 80);
        item.shadowBlur = intIn(o, "shadowBlur", 0, 100, 25);
        m_items.append(item);
    }
}

// The keys must match those in readData. Only the fields of the item's current type are written,
// so a text item that was once an image loses its file name on saving.
void WatermarkPreset::writeData(QJsonObject &data) const
{
    QJsonArray array;
    for (const WatermarkItemSettings &item : m_items) {
        QJsonObject o;
        o.insert(QStringLiteral("type"), item.type);
        if (item.type == WatermarkMetadata) {
            o.insert(QStringLiteral("metadataType"), item.metadataType);
            o.insert(QStringLiteral("dateTimeFormat"), item.dateTimeFormat);
            o.insert(QStringLiteral("customDateTimeFormat"), item.customDateTimeFormat);
        } else if (item.type == WatermarkImage) {
            // Without the folder the preset stays valid when the image folder moves; readData puts
            // the current one in front again.
            o.insert(QStringLiteral("fileName"), plainName(item.image));
        } else {
            o.insert(QStringLiteral("text"), item.text);
        }
        if (item.type != WatermarkImage) {
            // Text and metadata share the same style keys, so only the style in use is saved. The
            // color's alpha is not stored.
            const WatermarkTextStyle &style = item.styleInUse();
            o.insert(QStringLiteral("font"), style.font);
            o.insert(QStringLiteral("italics"), style.italics);
            o.insert(QStringLiteral("bold"), style.bold);
            o.insert(QStringLiteral("colorRed"), style.color.red());
            o.insert(QStringLiteral("colorGreen"), style.color.green());
            o.insert(QStringLiteral("colorBlue"), style.color.blue());
        }
        o.insert(QStringLiteral("sizeMode"), item.sizeMode);
        o.insert(QStringLiteral("size"), item.size);
        o.insert(QStringLiteral("opacity"), item.opacity);
        o.insert(QStringLiteral("anchor"), item.anchor);
        o.insert(QStringLiteral("anchorOffsetX"), item.offsetX);
        o.insert(QStringLiteral("anchorOffsetY"), item.offsetY);
        o.insert(QStringLiteral("angle"), double(item.angle));
        o.insert(QStringLiteral("shadowEnable"), item.shadowEnable);
        o.insert(QStringLiteral("shadowOffsetX"), item.shadowOffsetX);
        o.insert(QStringLiteral("shadowOffsetY"), item.shadowOffsetY);
        o.insert(QStringLiteral("shadowOpacity"), item.shadowOpacity);
        o.insert(QStringLiteral("shadowBlur"), item.shadowBlur);
        array.append(o);
    }
    // Written even when the list is empty.
    data.insert(QStringLiteral("WatermarkItems"), array);
}
