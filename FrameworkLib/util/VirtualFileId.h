#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

class QDebug;

// Tells the virtual copies of one media file apart. The file itself has the
// root identifier; a copy made from it appends one id, a copy of that copy
// another, and so on. Ids are taken from the clock, so a newer copy has a
// larger id.
class VirtualFileId
{
public:
    // The root identifier: ids [0].
    VirtualFileId();
    // The child of `parent` with `id` appended.
    VirtualFileId(qint64 id, const VirtualFileId& parent);

    bool isRoot() const { return ids.size() == 1; }

    // The identifier of a new copy of this one: the id is the given time (ms
    // since the epoch) plus this identifier's offset, which then grows, so two
    // copies made within one millisecond still differ.
    VirtualFileId makeChild(qint64 currentMSecsSinceEpoch);
    VirtualFileId makeChild();

    // Empty for a root; otherwise every element in decimal joined by "/".
    QString toString() const;
    // The root for an empty text; otherwise one element per "/"-separated
    // part, a part that is not a decimal number reading as 0.
    static VirtualFileId fromString(const QString& text);

    // Negative when a sorts first. Element 0 never takes part; among
    // siblings the larger id (the newer copy) sorts first.
    static qint64 compare(const VirtualFileId& a, const VirtualFileId& b);

    QVector<qint64> ids;
    qint32 nextChildOffset = 0;
};

bool operator==(const VirtualFileId& a, const VirtualFileId& b);
bool operator!=(const VirtualFileId& a, const VirtualFileId& b);
bool operator<(const VirtualFileId& a, const VirtualFileId& b);
bool operator<=(const VirtualFileId& a, const VirtualFileId& b);

// Consistent with operator==: all roots hash alike, element 0 is left out.
uint qHash(const VirtualFileId& id, uint seed = 0);

QDebug operator<<(QDebug debug, const VirtualFileId& id);

Q_DECLARE_METATYPE(VirtualFileId)
