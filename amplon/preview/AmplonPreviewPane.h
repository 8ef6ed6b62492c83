#pragma once

#include <QWidget>

#include <memory>

#include "PreviewPane.h"

namespace amplon {

class Preview;
class PreviewView;
class ThumbnailWidget;

// The progressive preview in the enlargement window: the scene and its
// view, which run the window's two redraw steps and tell the window of
// every change of the view or the parameters.
class AmplonPreviewPane : public QObject, public PreviewPane
{
    Q_OBJECT

public:
    explicit AmplonPreviewPane(QWidget* parent);
    ~AmplonPreviewPane() override;

    QWidget* widget() override;
    QWidget* navigatorWidget() override;
    void refreshNavigator() override;
    void retakeGeometry() override;
    void parametersChanged() override;
    void imageChanged() override;
    QRectF sceneRect() const override;
    void setSceneRect(QRectF const& rect) override;
    QPointF viewCentre() const override;
    void centreOn(QPointF const& point) override;
    double zoom() const override;
    void setZoom(double zoom) override;
    void zoomFit() override;
    void zoomOneToOne() override;
    void chooseTool(Tool tool) override;
    void lendHand(bool held) override;
    void zoomIn() override;
    void zoomOut() override;
    void setSplitMode(int mode) override;
    void setShowOriginal(bool original) override;
    void setContextMenu(QMenu* menu) override;
    void RunFilterStep1() override;
    void RunFilterStep2() override;
    void abortRendering() override;
    void stopRendering() override;

    // Makes every enlargement window show this preview.
    static void install();

    Preview* scene;
    PreviewView* view;
    ThumbnailWidget* navigator;
};

} // namespace amplon
