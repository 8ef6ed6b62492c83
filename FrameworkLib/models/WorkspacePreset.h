#pragma once

#include "Preset.h"

#include <QList>
#include <QMap>
#include <QStringList>

// What the user chose for a workspace: the desired order of the side panels
// per dock corner, the secondary-display choices, the recorded edit-bar
// controls and the parts of the browser's filter bar shown.
class WorkspacePreset : public Preset
{
    Q_OBJECT

public:
    // Dock corners (0 top left, 1 top right, 2 bottom right, 3 bottom left).
    static const QList<int> &panelLocations();
    static QString dockCornerName(int location);
    // Edit-bar controls recorded: 0 Metadata, 2 Flag, 3 Rating, 4 Color, 1 Rotate/Flip.
    static const QList<int> &editBarControls();

    explicit WorkspacePreset(QObject *parent = nullptr);

    // Every member back to its value after construction; emits nothing.
    void reset();

    QMap<int, QStringList> desiredOrder() const { return m_desiredOrder; }
    // Refused unless every key is a panel location.
    void setDesiredOrder(const QMap<int, QStringList> &order);
    bool dualWindows() const { return m_dualWindows; }
    void setDualWindows(bool value) { assign(m_dualWindows, value); }
    bool secondaryTopDock() const { return m_secondaryTopDock; }
    void setSecondaryTopDock(bool value) { assign(m_secondaryTopDock, value); }
    bool secondaryBottomDock() const { return m_secondaryBottomDock; }
    void setSecondaryBottomDock(bool value) { assign(m_secondaryBottomDock, value); }
    bool secondaryLeftDock() const { return m_secondaryLeftDock; }
    void setSecondaryLeftDock(bool value) { assign(m_secondaryLeftDock, value); }
    bool secondaryRightDock() const { return m_secondaryRightDock; }
    void setSecondaryRightDock(bool value) { assign(m_secondaryRightDock, value); }
    bool editControlVisible(int control) const { return m_editControlVisible.value(control, false); }
    // Only for recorded controls.
    void setEditControlVisible(int control, bool visible);
    bool showFlag() const { return m_showFlag; }
    void setShowFlag(bool value) { assign(m_showFlag, value); }
    bool showRating() const { return m_showRating; }
    void setShowRating(bool value) { assign(m_showRating, value); }
    bool showColorLabel() const { return m_showColorLabel; }
    void setShowColorLabel(bool value) { assign(m_showColorLabel, value); }
    bool showKeywords() const { return m_showKeywords; }
    void setShowKeywords(bool value) { assign(m_showKeywords, value); }
    bool showSearchText() const { return m_showSearchText; }
    void setShowSearchText(bool value) { assign(m_showSearchText, value); }
    bool showCounter() const { return m_showCounter; }
    void setShowCounter(bool value) { assign(m_showCounter, value); }

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    void assign(bool &field, bool value);

    QMap<int, QStringList> m_desiredOrder;
    bool m_dualWindows = false;
    bool m_secondaryTopDock = false;
    bool m_secondaryBottomDock = false;
    bool m_secondaryLeftDock = false;
    bool m_secondaryRightDock = false;
    QMap<int, bool> m_editControlVisible;
    bool m_showFlag = true;
    bool m_showRating = true;
    bool m_showColorLabel = true;
    bool m_showKeywords = true;
    bool m_showSearchText = true;
    bool m_showCounter = true;
};
