#pragma once

#include "ParameterControlPanel.h"

#include <QModelIndex>
#include <QPointer>
#include <QUuid>

class BFRollUpControl;
class MediaItemsModel;
class OverlayBrowser;
class ParameterControl;

// "Overlays": the border, texture and light-leak layers of an image in the
// overlay browser, inside a roll-up whose switch turns the whole overlay
// stage on and off ("TXen"). The panel ends the browser's in-preview editing
// whenever the panel is hidden or collapsed, the current image changes or a
// layer is about to be inserted; everything else is the browser's.
class OverlayPanel : public ParameterControlPanel
{
    Q_OBJECT

public:
    // window: null for the installed editing window.
    OverlayPanel(EditWindowServices* window, MediaItemsModel* model, QWidget* parent = nullptr);

    // The browser, once: a ParameterControl that implements OverlayBrowser.
    // It is registered with the window and placed in the roll-up.
    void setBrowser(ParameterControl* control, OverlayBrowser* browser);
    bool hasBrowser() const { return browser_ != nullptr; }

    BFRollUpControl* rollUp() const { return rollUp_; }

    // The three texture slots take their registered defaults, with no undo
    // step, and the texture libraries start loading.
    void resetTextureSelections();
    bool isPickingRandomTexture() const;
    void randomTextureValue(int& key, QString& value) const;
    void cancelInPreview();

signals:
    void inPreviewChanged(bool inPreview);
    void appendLayer();

public slots:
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void presetsImported();
    void itemInvalidated(const QUuid& uuid);
    void onAboutToInsertLayer(int layer, bool fromClipboard);

protected slots:
    void onExpandedChanged(bool expanded);

private:
    QPointer<MediaItemsModel> model_;
    BFRollUpControl* rollUp_;
    QPointer<ParameterControl> control_;
    OverlayBrowser* browser_ = nullptr;
};
