#pragma once

#include <QJsonArray>
#include <QMetaType>
#include <QString>

#include <ostream>

// Stand-ins for the brush-stroke list and the spot-heal list, whose real
// types live elsewhere: enough to carry a value through an edit.
struct FakeStrokeList
{
    QString text;
    bool operator==(const FakeStrokeList &other) const { return text == other.text; }
};

struct FakeSpotFixList
{
    QJsonArray spots;
    bool operator==(const FakeSpotFixList &other) const { return spots == other.spots; }
};

Q_DECLARE_METATYPE(FakeStrokeList)
Q_DECLARE_METATYPE(FakeSpotFixList)

QVariant strokes(const QString &text);
QVariant spots(const QJsonArray &list);

class MediaParams;
// Readable failure messages for edits.
void PrintTo(const MediaParams &edit, std::ostream *out);
