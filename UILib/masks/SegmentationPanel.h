#pragma once

#include "SegmentationRegion.h"

#include <QWidget>

#include <functional>

class DoubleSliderControl;
class IntSliderControl;
class PolygonChooserWidget;
class PolygonPreviewControl;
class PicklistWidget;
class QCheckBox;
class PolygonTools;
class QFrame;
class QLabel;
class QToolButton;
class QUrl;
class QAction;
class QActionGroup;
class QHBoxLayout;

// The Selection sub-panel of the Brushing panel: what the preview draws next
// (an include or exclude polygon, or an include, exclude or border marker),
// removing the current one and clearing the selection. The polygon control
// on the preview does the drawing and the point editing.
class SegmentationPanel : public QWidget
{
    Q_OBJECT

public:
    SegmentationPanel(PolygonPreviewControl* polygons, QWidget* parent = nullptr);

    // The tools, in the palette's order from Polygon Include: include and
    // exclude polygons, include, exclude and border markers, the difference
    // brush and the lasso.
    static constexpr int ToolCount = 7;
    QToolButton* toolButton(int index) const;
    // A tool's action, carrying what it draws: "type", "regionType" and, by
    // kind, "include" or "markerSubType".
    QAction* toolAction(int index) const;
    // The checked tool's index; setCurrentTool clicks one as a user would.
    int currentTool() const;
    void setCurrentTool(int index);
    QToolButton* helpButton() const { return help; }
    DoubleSliderControl* sensitivitySlider() const { return sensitivity; }
    bool isScrubbing() const { return scrubbing; }
    // The help page on the selection tools; only https addresses open.
    static QString helpAddress();
    void openHelp(const QString& address);
    // Tests see the address instead of a browser.
    void setHelpOpener(std::function<void(const QUrl&)> opener) { helpOpener = std::move(opener); }
    QToolButton* includeButton() const { return include; }
    QToolButton* excludeButton() const { return exclude; }
    QToolButton* clearButton() const { return clearAll; }
    // The marker tools, by sub-type (CoordinatePolygon::MarkerSubType).
    QToolButton* markerButton(int markerSubType) const;
    QToolButton* removeButton() const { return remove; }
    PolygonChooserWidget* chooser() const { return polygonChooser; }
    PicklistWidget* polygonTypePicklist() const { return polygonType; }
    PicklistWidget* markerTypePicklist() const { return markerType; }
    QToolButton* lassoClearButton() const { return lassoClear; }
    QToolButton* lassoCommitButton() const { return lassoCommit; }
    DoubleSliderControl* widthSlider() const { return baseWidth; }
    DoubleSliderControl* borderWidthSlider() const { return borderWidth; }
    DoubleSliderControl* selectedWidthSlider() const { return selectedWidth; }
    DoubleSliderControl* expandSlider() const { return expand; }
    IntSliderControl* mattingSlider() const { return matting; }
    IntSliderControl* opacitySlider() const { return opacity; }
    QCheckBox* enabledCheckBox() const { return enabled; }
    PolygonTools* overlayOptionsButton() const { return overlayOptions; }
    // The panel's working copy of the selection region, as the control last
    // left it or the panel's own operations changed it.
    const SegmentationRegion& segmentation() const { return region; }
    // Brings the count and the buttons in line with the polygon control.
    void refresh();
    // Another region was loaded into the control (another layer or image, an
    // undo): it becomes the working copy, so that what the next change finds
    // there is this region's.
    void regionLoaded();
    // A run of equal bulk changes (the wheel's widths) is one undo step, a
    // second after its last change or before the next other change.
    void setBulkDelay(int milliseconds);
    bool isBulkChangePending() const;
    void flushBulkChange();
    // Takes the current polygon or marker out of the selection, one undo step.
    void removeSelectedPolygon();
    // A lasso standing with what it traced is committed (its own undo step):
    // before a new layer comes, and when the Brushing panel closes.
    void commitPendingLasso();
    void brushPanelToggled(bool shown);

protected:
    void hideEvent(QHideEvent* event) override;

signals:
    // The first polygon of an empty selection appeared: its mask is to show.
    void requestShowMask();
    // The control finished a marker (CoordinatePolygon::MarkerSubType).
    void markerAdded(int markerSubType);
    // The checked tool changed; currentTool() tells which.
    void toolChanged();
    // A menu of the panel is open (the chooser's).
    void popupInProgressChanged(bool popupInProgress);
    // A change for the mask, with its undo description (none: no step).
    void segmentationChanged(const QString& description);
    // A width or the sensitivity is being dragged (true) or let go.
    void scrubInProgressChanged(bool scrubInProgress);

private:
    void followCurrentEntry();
    // What a tool does to the current entry; onToolTriggered brackets it.
    void chooseTool(int index);
    bool choosingTool = false;
    QFrame* pointsDivider = nullptr;
    // The current row the checked tool was last matched to.
    int toolFollowedRow = -1;
    void onToolTriggered(QAction* action);
    void setScrubbing(bool on);
    void publish(const QString& description);
    // The sliders, the lasso's row below them, the edge options and switches.
    void buildOptions(class QVBoxLayout* layout, QHBoxLayout* lassoRow);
    // The region's edge options and switch, into the control's region.
    void storeEdgeOptions();
    QString step(const char* what, const char* change) const;

    PolygonPreviewControl* polygonControl;
    PolygonChooserWidget* polygonChooser = nullptr;
    PicklistWidget* polygonType = nullptr;
    PicklistWidget* markerType = nullptr;
    QToolButton* lassoClear = nullptr;
    QToolButton* lassoCommit = nullptr;
    DoubleSliderControl* baseWidth = nullptr;
    DoubleSliderControl* borderWidth = nullptr;
    DoubleSliderControl* selectedWidth = nullptr;
    DoubleSliderControl* expand = nullptr;
    IntSliderControl* matting = nullptr;
    IntSliderControl* opacity = nullptr;
    QCheckBox* enabled = nullptr;
    QLabel* selectedPoints = nullptr;
    class QTimer* bulkTimer = nullptr;
    QString pendingDescription;
    QToolButton* include = nullptr;
    QToolButton* exclude = nullptr;
    QToolButton* clearAll = nullptr;
    QToolButton* markerInclude = nullptr;
    QToolButton* markerExclude = nullptr;
    QToolButton* markerBorder = nullptr;
    QToolButton* remove = nullptr;
    QActionGroup* toolGroup = nullptr;
    PolygonTools* overlayOptions = nullptr;
    QToolButton* difference = nullptr;
    QToolButton* lasso = nullptr;
    QToolButton* help = nullptr;
    DoubleSliderControl* sensitivity = nullptr;
    bool scrubbing = false;
    SegmentationRegion region;
    std::function<void(const QUrl&)> helpOpener;
};
