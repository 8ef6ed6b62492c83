#include "KeywordDrag.h"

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

bool KeywordDrag::read(const QMimeData* data, VirtualPath* keyword, int* setType, QString* setName)
{
    if (!data || !data->hasFormat(QLatin1String(MimeType)))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data->data(QLatin1String(MimeType)), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("dragType")).toString() != QLatin1String("keyword"))
        return false;
    if (!object.contains(QStringLiteral("keyword")) || !object.contains(QStringLiteral("setType"))
        || !object.contains(QStringLiteral("setName")) || !object.value(QStringLiteral("keyword")).isArray())
        return false;
    QStringList levels;
    for (const QJsonValue& level : object.value(QStringLiteral("keyword")).toArray()) {
        const QString text = level.toString();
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

void prepareKeywordDrag(QDrag& drag, const QFontMetrics& metrics, const VirtualPath& keyword, int setType,
                        const QString& setName)
{
    auto* data = new QMimeData;
    data->setData(QLatin1String(KeywordDrag::MimeType), KeywordDrag::payload(keyword, setType, setName));
    drag.setMimeData(data);
    const QString text = keyword.fragments().value(keyword.fragments().size() - 1);
    QPixmap picture(metrics.horizontalAdvance(text) + 16, metrics.height() + 8);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(90, 90, 90, 220));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(picture.rect(), 6, 6);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    painter.end();
    drag.setPixmap(picture);
}

bool readKeywordDrag(const QMimeData* data, VirtualPath& keyword, int& setType, QString& setName)
{
    return KeywordDrag::read(data, &keyword, &setType, &setName);
}
