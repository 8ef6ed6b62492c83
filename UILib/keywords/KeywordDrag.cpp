/*
 * Keyword drags are packed into a JSON payload, drawn as a small labelled picture, and unpacked
 * again at the drop. prepareKeywordDrag fills a QDrag with both; readKeywordDrag hands the
 * received data to read, which checks it field by field. The process test is separate from
 * reading, so a drop target has to call isFromThisProcess itself.
 */
#include "KeywordDrag.h"

#include "StyleManager.h"

#include <QDrag>
#include <QDropEvent>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

QByteArray KeywordDrag::payload(const VirtualPath& keyword, int setType, const QString& setName)
{
    QJsonObject object;
    object.insert(QStringLiteral("dragType"), QStringLiteral("keyword"));
    object.insert(QStringLiteral("keyword"), QJsonArray::fromStringList(keyword.fragments()));
    object.insert(QStringLiteral("setType"), setType);
    object.insert(QStringLiteral("setName"), setName);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The outputs are written after the last check, so a false result leaves them as they were. A
// setType that is present but not a number reads as 0, and a setName that is not a string reads as
// empty.
bool KeywordDrag::read(const QMimeData* data, VirtualPath* keyword, int* setType, QString* setName)
{
    if (!data || !data->hasFormat(QLatin1String(MimeType)))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data->data(QLatin1String(MimeType)), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    // Any JSON may come under this MIME type, so dragType tells a keyword payload from the rest.
    if (object.value(QStringLiteral("dragType")).toString() != QLatin1String("keyword"))
        return false;
    if (!object.contains(QStringLiteral("keyword")) || !object.contains(QStringLiteral("setType"))
        || !object.contains(QStringLiteral("setName")) || !object.value(QStringLiteral("keyword")).isArray())
        return false;
    QStringList levels;
    for (const QJsonValue& level : object.value(QStringLiteral("keyword")).toArray()) {
        const QString text = level.toString();
        // One bad level rejects the whole path: the levels "Places" and " " fail together instead
        // of shrinking to "Places".
        if (!level.isString() || text.trimmed().isEmpty() || text.contains(QLatin1Char('|'))
            || text.contains(QLatin1Char(';')))
            return false;
        levels.append(text);
    }
    if (levels.isEmpty())
        return false;
    *keyword = VirtualPath(VirtualPath::KeywordScheme, levels);
    *setType = object.value(QStringLiteral("setType")).toInt();
    *setName = object.value(QStringLiteral("setName")).toString();
    return true;
}

bool KeywordDrag::isFromThisProcess(const QDropEvent* event)
{
    // Qt names a source only for drags started in this process.
    return event && qobject_cast<QWidget*>(event->source()) != nullptr;
}

namespace {

// The fallback serves both when there is no style manager and when the style gives no valid colour
// for the name.
QColor styleColor(const char* name, const QColor& fallback)
{
    const StyleManager* style = StyleManager::instance();
    const QColor color = style ? style->color(QLatin1String(name)) : QColor();
    return color.isValid() ? color : fallback;
}

} // namespace

void prepareKeywordDrag(QDrag& drag, const QFontMetrics& metrics, const VirtualPath& keyword, int setType,
                        const QString& setName)
{
    auto* data = new QMimeData;
    data->setData(QLatin1String(KeywordDrag::MimeType), KeywordDrag::payload(keyword, setType, setName));
    drag.setMimeData(data);
    // The whole path, so a dragged "Rome" says which Rome it is.
    const QString text = keyword.fragments().join(QStringLiteral(" > "));
    // Ten pixels wider than the text: the 4-pixel insets below leave it 2 to spare, so an 80-pixel
    // text gets a 90-pixel picture and an 82-pixel field.
    QPixmap picture(metrics.boundingRect(text).width() + 10, 20);
    picture.fill(styleColor("COLOR8", QColor(0x27, 0x27, 0x27)));
    QPainter painter(&picture);
    painter.setPen(styleColor("COLOR16", QColor(0x5a, 0x5a, 0x5a)));
    // A one-pixel outline reaches one pixel past its rectangle's width and height, so the full
    // rectangle would lose its right and bottom lines.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    painter.setPen(styleColor("Action", Qt::white));
    painter.drawText(picture.rect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.end();
    drag.setPixmap(picture);
}

bool readKeywordDrag(const QMimeData* data, VirtualPath& keyword, int& setType, QString& setName)
{
    return KeywordDrag::read(data, &keyword, &setType, &setName);
}
