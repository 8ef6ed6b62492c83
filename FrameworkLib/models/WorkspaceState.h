#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

// The window geometry of a workspace the last time it was in use: dock
// latches and sizes, the panel-group splitters, expanded panels, the info
// overlay state and the secondary window's geometry. Kept by the workspace
// manager beside the presets, as compact JSON text.
class WorkspaceState : public QObject
{
    Q_OBJECT

public:
    struct DockState
    {
        bool latch = false;
        int dimension = 0;
    };
    struct SplitterState
    {
        QByteArray saveState;
        int preferredPosition = -1;
    };

    // Dock sides: 0 top, 1 right, 2 bottom, 3 left.
    static QString dockSideName(int side);

    explicit WorkspaceState(QObject *parent = nullptr);

    // Empties the four hashes; displayState and the geometry stay.
    void clear();
    QString toString() const;
    void fromString(const QString &text);

    QHash<int, DockState> dockState;
    QHash<int, DockState> secondaryDockState;
    QHash<int, SplitterState> splitterState;
    QHash<QString, bool> panelExpanded;
    int displayState = 0;
    QByteArray secondaryWindowGeometry;
    const QList<int> dockSides{0, 2, 1, 3};
    const QList<int> splitterSides{1, 3};
};
