#pragma once

#include "FloatingTool.h"

#include <QIcon>
#include <QList>
#include <QPointer>

class BrushPresetManager;
class QAction;
class QActionGroup;
class QToolButton;

// The floating palette of the mask drawing tools and the Show Mask button.
// A click on a tool only asks (toolClicked); the brush control switches its
// mode and tells the palette the tool (setTool).
class DrawingTool : public FloatingTool
{
    Q_OBJECT

public:
    // Shared with the preview, which draws for the current tool.
    enum DrawingToolType {
        BrushTool = 0,
        EraserTool = 1,
        RadialTool = 2,
        PlanarTool = 3,
        HalfPlanarTool = 4,
        PolygonIncludeTool = 5,
        PolygonExcludeTool = 6,
        MarkerIncludeTool = 7,
        MarkerExcludeTool = 8,
        MarkerBorderTool = 9,
        DifferenceTool = 10,
        LassoTool = 11,
    };
    Q_ENUM(DrawingToolType)

    DrawingTool(BrushPresetManager* presets, QWidget* parent = nullptr);

    static QString toolText(int tool);
    // The tool's picture: grey at rest, in the action colour when chosen;
    // empty outside the tools.
    static QIcon toolIcon(int tool);
    DrawingToolType tool() const { return current; }
    QList<int> tools() const { return shown; }
    QToolButton* toolButton(int tool) const;
    QToolButton* showMaskButton() const { return maskButton; }
    void setShowMaskAction(QAction* action, const QList<QAction*>& maskActions, const QSize& iconSize);
    void setShowMaskIcon(const QIcon& icon);

signals:
    void drawingToolChanged(DrawingTool::DrawingToolType currentDrawingTool,
                            DrawingTool::DrawingToolType previousDrawingTool);
    void toolClicked(DrawingTool::DrawingToolType tool);

public slots:
    void setTool(DrawingTool::DrawingToolType tool);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void showPresetMenu(bool erasers, const QPoint& at);

    QPointer<BrushPresetManager> presets;
    QList<int> shown;
    QActionGroup* group = nullptr;
    QList<QToolButton*> buttons;
    QToolButton* maskButton = nullptr;
    QPointer<QAction> linkedShowMask;
    QList<QAction*> maskActions;
    // The links to the brush control's show-mask action, made again on a relink.
    QList<QMetaObject::Connection> showMaskLinks;
    DrawingToolType current = BrushTool;
};
