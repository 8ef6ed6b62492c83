/*
 * Builds, stores and orders chains of ids. makeChild copies the chain and appends a clock-based
 * id, and toString and fromString carry it through text. Equality, order and hash must stay in
 * step: each treats the root apart and leaves element 0 out.
 */
#include "VirtualFileId.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QStringList>

VirtualFileId::VirtualFileId()
    : ids{0}
{
}

VirtualFileId::VirtualFileId(qint64 id, const VirtualFileId& parent)
    : ids(parent.ids)
{
    ids.append(id);
}

VirtualFileId VirtualFileId::makeChild(qint64 currentMSecsSinceEpoch)
{
    // Two calls at time 1000 give 1000 and 1001. The offset is never reset here, so a third call
    // at 1005 gives 1007.
    const qint64 id = currentMSecsSinceEpoch + nextChildOffset;
    ++nextChildOffset;
    // The child takes over only the ids; its own offset starts at 0.
    return VirtualFileId(id, *this);
}

VirtualFileId VirtualFileId::makeChild()
{
    return makeChild(QDateTime::currentMSecsSinceEpoch());
}

QString VirtualFileId::toString() const
{
    if (ids.size() <= 1)
        return QString();
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char('/'));
}

VirtualFileId VirtualFileId::fromString(const QString& text)
{
    VirtualFileId result;
    if (text.isEmpty())
        return result;
    // The text carries its own element 0, so the one set by the constructor must go: "0/1000/2000"
    // gives three elements, not four.
    result.ids.clear();
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char('/'));
    result.ids.reserve(parts.size());
    for (const QStringRef& part : parts) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok, 10);
        // A bad part still takes its place as 0, so the depth of the chain is kept.
        result.ids.append(ok ? value : 0);
    }
    return result;
}

qint64 VirtualFileId::compare(const VirtualFileId& a, const VirtualFileId& b)
{
    const int sizeA = a.ids.size();
    const int sizeB = b.ids.size();
    // With a root as a the result is 0 against another root and negative against a copy, so the
    // root sorts first.
    if (sizeA < 2)
        return sizeA - sizeB;
    for (int i = 1; i < sizeB && i < sizeA; ++i) {
        const qint64 x = a.ids.at(i);
        const qint64 y = b.ids.at(i);
        // The sign of b - a, without the subtraction: ids read from the
        // catalog can be anything, and a difference could overflow.
        if (x != y)
            return y > x ? 1 : -1;
    }
    // One chain begins with the other, and the shorter sorts first: a copy comes before the copies
    // made from it.
    return sizeA - sizeB;
}

bool operator==(const VirtualFileId& a, const VirtualFileId& b)
{
    if (a.isRoot() || b.isRoot())
        return a.isRoot() && b.isRoot();
    return VirtualFileId::compare(a, b) == 0;
}

bool operator!=(const VirtualFileId& a, const VirtualFileId& b)
{
    return !(a == b);
}

bool operator<(const VirtualFileId& a, const VirtualFileId& b)
{
    if (a.isRoot() || b.isRoot())
        return a.ids.size() < b.ids.size();
    return VirtualFileId::compare(a, b) < 0;
}

bool operator<=(const VirtualFileId& a, const VirtualFileId& b)
{
    return a < b || a == b;
}

uint qHash(const VirtualFileId& id, uint seed)
{
    if (id.isRoot())
        return seed;
    uint h = seed;
    // Starts at 1 because compare skips element 0 too; equal identifiers must hash alike. Unsigned
    // overflow merely wraps.
    for (int i = 1; i < id.ids.size(); ++i)
        h = h * 31u + qHash(id.ids.at(i), seed);
    return h;
}

QDebug operator<<(QDebug debug, const VirtualFileId& id)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "(" << id.nextChildOffset << ", " << id.toString() << ")";
    return debug;
}
