/*
 * Holds a workspace's choices in memory, reports changes through dataChanged and converts them to
 * and from JSON. The setters compare first and emit once per real change, while reset and readData
 * assign the members directly and emit nothing themselves. The static lists of corners and
 * controls decide which keys are accepted, read and written. Reading starts from reset, so
 * whatever the JSON lacks falls back to its default.
 */
#include "WorkspacePreset.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {
constexpr bool kDefaultControlVisibility = false;
constexpr bool kDefaultShowState = true;
// The order must match the member arrays in readData and writeData, which are paired with these
// keys by index: entry 1, "secondaryTopDock", goes with m_secondaryTopDock. The loops there run to
// a literal 5, so a new key means changing them too.
const char *const kSecondaryKeys[] = {"dualWindows", "secondaryTopDock", "secondaryBottomDock",
                                     "secondaryLeftDock", "secondaryRightDock"};
const char *const kShowKeys[] = {"showFlag", "showRating", "showColorLabel", "showKeywords", "showSearchText",
                                 "showCounter"};
} // namespace

const QList<int> &WorkspacePreset::panelLocations()
{
    static const QList<int> locations{0, 1, 2, 3};
    return locations;
}

QString WorkspacePreset::dockCornerName(int location)
{
    static const char *const names[] = {"DockTopLeft", "DockTopRight", "DockBottomRight", "DockBottomLeft"};
    return location >= 0 && location < 4 ? QLatin1String(names[location]) : QString();
}

const QList<int> &WorkspacePreset::editBarControls()
{
    static const QList<int> controls{0, 2, 3, 4, 1};
    return controls;
}

WorkspacePreset::WorkspacePreset(QObject *parent) : Preset(parent)
{
    // Gives m_editControlVisible an entry for each recorded control; with an empty map
    // setEditControlVisible would refuse them all.
    reset();
}

void WorkspacePreset::reset()
{
    m_desiredOrder.clear();
    m_dualWindows = m_secondaryTopDock = m_secondaryBottomDock = m_secondaryLeftDock = m_secondaryRightDock = false;
    m_editControlVisible.clear();
    for (int control : editBarControls())
        m_editControlVisible.insert(control, kDefaultControlVisibility);
    m_showFlag = m_showRating = m_showColorLabel = m_showKeywords = m_showSearchText = m_showCounter
        = kDefaultShowState;
}

void WorkspacePreset::assign(bool &field, bool value)
{
    if (field == value)
        return;
    field = value;
    emit dataChanged();
}

void WorkspacePreset::setDesiredOrder(const QMap<int, QStringList> &order)
{
    // The whole map is checked before anything is stored: with keys 0 and 7 nothing changes,
    // corner 0 included. An empty map passes and clears the order.
    for (auto it = order.cbegin(); it != order.cend(); ++it) {
        if (!panelLocations().contains(it.key()))
            return;
    }
    if (order == m_desiredOrder)
        return;
    m_desiredOrder = order;
    emit dataChanged();
}

void WorkspacePreset::setEditControlVisible(int control, bool visible)
{
    // Uses find rather than operator[], so an unrecorded control such as 5 adds no entry and is
    // dropped without a signal.
    auto it = m_editControlVisible.find(control);
    if (it == m_editControlVisible.end() || it.value() == visible)
        return;
    it.value() = visible;
    emit dataChanged();
}

void WorkspacePreset::readData(const QJsonObject &data)
{
    reset();
    const QJsonValue order = data.value(QStringLiteral("desiredOrder"));
    // A present object gives all four corners an entry, with an empty list where a corner is
    // missing or is no array; without the object the map stays empty. Empty strings and values
    // that are not strings are dropped.
    if (order.isObject()) {
        const QJsonObject corners = order.toObject();
        for (int location : panelLocations()) {
            QStringList panels;
            const QJsonArray array = corners.value(dockCornerName(location)).toArray();
            for (const QJsonValue &panel : array) {
                if (!panel.toString().isEmpty())
                    panels << panel.toString();
            }
            m_desiredOrder.insert(location, panels);
        }
    }
    bool *const secondary[] = {&m_dualWindows, &m_secondaryTopDock, &m_secondaryBottomDock, &m_secondaryLeftDock,
                               &m_secondaryRightDock};
    // The fallback is the member's own value, just set by reset: a missing or non-boolean key
    // gives false here and true for the show flags below.
    for (int i = 0; i < 5; ++i)
        *secondary[i] = data.value(QLatin1String(kSecondaryKeys[i])).toBool(*secondary[i]);
    const QJsonValue controls = data.value(QStringLiteral("editControlVisible"));
    if (controls.isObject()) {
        for (int control : editBarControls())
            m_editControlVisible.insert(control, controls.toObject().value(QString::number(control)).toBool(false));
    }
    bool *const shows[] = {&m_showFlag, &m_showRating, &m_showColorLabel, &m_showKeywords, &m_showSearchText,
                           &m_showCounter};
    for (int i = 0; i < 6; ++i)
        *shows[i] = data.value(QLatin1String(kShowKeys[i])).toBool(*shows[i]);
}

void WorkspacePreset::writeData(QJsonObject &data) const
{
    QJsonObject order;
    for (auto it = m_desiredOrder.cbegin(); it != m_desiredOrder.cend(); ++it)
        order.insert(dockCornerName(it.key()), QJsonArray::fromStringList(it.value()));
    data.insert(QStringLiteral("desiredOrder"), order);
    const bool secondary[] = {m_dualWindows, m_secondaryTopDock, m_secondaryBottomDock, m_secondaryLeftDock,
                              m_secondaryRightDock};
    for (int i = 0; i < 5; ++i)
        data.insert(QLatin1String(kSecondaryKeys[i]), secondary[i]);
    QJsonObject controls;
    for (int control : editBarControls())
        controls.insert(QString::number(control), m_editControlVisible.value(control, false));
    data.insert(QStringLiteral("editControlVisible"), controls);
    const bool shows[] = {m_showFlag, m_showRating, m_showColorLabel, m_showKeywords, m_showSearchText, m_showCounter};
    for (int i = 0; i < 6; ++i)
        data.insert(QLatin1String(kShowKeys[i]), shows[i]);
}
