#pragma once

#include <QWidget>

class HoverMenu;
class Picklist;
class QAction;
class QActionGroup;
class SegmentationRegion;

// The "Active:" row of the Selection panel: which polygon or marker of the
// selection is being edited, and a menu to pick another. Hovering an entry
// of the open menu asks for it to be highlighted on the preview.
class PolygonChooserWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PolygonChooserWidget(QWidget* parent = nullptr);

    // Rebuilds the menu for the region, the entry at selectedIndex chosen.
    void setSegmentation(const SegmentationRegion& region, int selectedIndex);
    int selectedIndex() const { return selected; }
    Picklist* picklist() const { return button; }
    HoverMenu* menu() const { return entries; }

signals:
    void selectedIndexChanged(int selectedIndex);
    void overrideIndexChanged(int overrideIndex);
    void popupInProgressChanged(bool popupInProgress);

public slots:
    void onPolygonHovered(QAction* action);
    void onHoveringChanged(bool hovering);
    void onPolygonTriggered(QAction* action);

private:
    Picklist* button = nullptr;
    HoverMenu* entries = nullptr;
    QActionGroup* actionGroup = nullptr;
    int selected = -1;
};
