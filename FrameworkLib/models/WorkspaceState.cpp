/*
 * Converts the remembered window layout of a workspace to compact JSON text and back. Docks and
 * splitters are stored under their side names, and the binary blobs travel as Base64 because JSON
 * has no byte type. Reading first empties the four hashes and then fills them from the sections
 * found, so text that cannot be parsed leaves them empty. The display state and the secondary
 * window's geometry are replaced only by usable values and otherwise survive a read.
 */
#include "WorkspaceState.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {
QJsonObject docksJson(const QHash<int, WorkspaceState::DockState> &docks)
{
    QJsonObject object;
    for (auto it = docks.cbegin(); it != docks.cend(); ++it)
        object.insert(WorkspaceState::dockSideName(it.key()),
                      QJsonObject{{QStringLiteral("latch"), it->latch}, {QStringLiteral("dimension"), it->dimension}});
    return object;
}

void readDocks(const QJsonObject &state, const QString &key, const QList<int> &sides,
               QHash<int, WorkspaceState::DockState> &docks)
{
    if (!state.contains(key))
        return;
    // A missing section leaves the hash empty, but a present one gives every listed side an entry:
    // a side it lacks, or one that is no object, becomes unlatched with dimension 0.
    const QJsonObject object = state.value(key).toObject();
    for (int side : sides) {
        const QJsonObject dock = object.value(WorkspaceState::dockSideName(side)).toObject();
        docks.insert(side, {dock.value(QStringLiteral("latch")).toBool(false),
                            dock.value(QStringLiteral("dimension")).toInt(0)});
    }
}

QByteArray lenientBase64(const QString &text)
{
    // The default decoding skips characters outside the Base64 alphabet instead of failing, so
    // damaged text still yields bytes, not an error.
    return QByteArray::fromBase64(text.toLatin1());
}
} // namespace

QString WorkspaceState::dockSideName(int side)
{
    static const char *const names[] = {"DockTop", "DockRight", "DockBottom", "DockLeft"};
    // A side outside 0 to 3 gives a null string, which would then serve as the JSON key; callers
    // should keep to the listed sides.
    return side >= 0 && side < 4 ? QLatin1String(names[side]) : QString();
}

WorkspaceState::WorkspaceState(QObject *parent) : QObject(parent) {}

void WorkspaceState::clear()
{
    dockState.clear();
    secondaryDockState.clear();
    splitterState.clear();
    panelExpanded.clear();
}

QString WorkspaceState::toString() const
{
    QJsonObject splitters;
    for (auto it = splitterState.cbegin(); it != splitterState.cend(); ++it)
        splitters.insert(dockSideName(it.key()),
                         QJsonObject{{QStringLiteral("saveState"), QString::fromLatin1(it->saveState.toBase64())},
                                     {QStringLiteral("preferredPosition"), it->preferredPosition}});
    QJsonObject panels;
    for (auto it = panelExpanded.cbegin(); it != panelExpanded.cend(); ++it)
        panels.insert(it.key(), it.value());
    const QJsonObject state{{QStringLiteral("dockState"), docksJson(dockState)},
                            {QStringLiteral("secondaryDockState"), docksJson(secondaryDockState)},
                            {QStringLiteral("splitterState"), splitters},
                            {QStringLiteral("panelExpanded"), panels},
                            {QStringLiteral("displayState"), displayState},
                            {QStringLiteral("secondaryWindowGeometry"), QString::fromLatin1(secondaryWindowGeometry.toBase64())}};
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

void WorkspaceState::fromString(const QString &text)
{
    // Runs before the parse, so the early return below leaves no docks, splitters or panels from
    // the previous state.
    clear();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject state = document.object();
    readDocks(state, QStringLiteral("dockState"), dockSides, dockState);
    readDocks(state, QStringLiteral("secondaryDockState"), dockSides, secondaryDockState);
    if (state.contains(QStringLiteral("splitterState"))) {
        const QJsonObject splitters = state.value(QStringLiteral("splitterState")).toObject();
        for (int side : splitterSides) {
            const QJsonObject splitter = splitters.value(dockSideName(side)).toObject();
            // operator[] creates the entry, so both splitter sides exist once the section is
            // present, even when their objects are missing.
            SplitterState &entry = splitterState[side];
            const double position = splitter.value(QStringLiteral("preferredPosition")).toDouble(0);
            // Converting a double beyond the int range is undefined, hence the limit just below
            // 2147483647. A position of 412.7 becomes 412 and 3e9 becomes 0; a missing one is also
            // 0, not the struct's initial -1.
            entry.preferredPosition = std::isfinite(position) && std::abs(position) < 2e9 ? int(std::trunc(position)) : 0;
            entry.saveState = lenientBase64(splitter.value(QStringLiteral("saveState")).toString());
        }
    }
    const QJsonObject panels = state.value(QStringLiteral("panelExpanded")).toObject();
    for (auto it = panels.begin(); it != panels.end(); ++it) {
        // Other value types are skipped, so such a panel has no entry at all, which differs from
        // an entry of false.
        if (it.value().isBool())
            panelExpanded.insert(it.key(), it.value().toBool());
    }
    // The current value is the fallback for a missing, non-numeric or fractional number, and a
    // number outside 0 to 2, such as 3, is ignored as well.
    const int display = state.value(QStringLiteral("displayState")).toInt(displayState);
    if (display >= 0 && display <= 2)
        displayState = display;
    const QString geometry = state.value(QStringLiteral("secondaryWindowGeometry")).toString();
    if (!geometry.isEmpty())
        secondaryWindowGeometry = lenientBase64(geometry);
}
