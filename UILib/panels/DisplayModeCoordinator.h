#pragma once

#include "FourCharCode.h"
#include "ParameterControl.h"

#include <QItemSelection>
#include <QPointer>

class QAbstractItemModel;

// Keeps the preview's clipping overlays (clipped whites, blacks or both) in
// step with the display-only mode parameter. Requests leave as new mode
// values; the overlay state changes only when a value comes back, and the
// choice is kept while another display mode runs and across a model reset.
class DisplayModeCoordinator : public ParameterControl
{
    Q_OBJECT

public:
    static constexpr int kDisplayMode = fourCharCode("BKpm");
    static constexpr int kNormal = fourCharCode("BKpp");
    static constexpr int kWhite = fourCharCode("PVow");
    static constexpr int kBlack = fourCharCode("PVob");
    static constexpr int kBoth = fourCharCode("PVbo");

    explicit DisplayModeCoordinator(QAbstractItemModel* model);

    QVector<int> GetParameterKeys() const override { return {kDisplayMode}; }
    bool showClipOverlayWhite() const { return m_clipMode == kWhite || m_clipMode == kBoth; }
    bool showClipOverlayBlack() const { return m_clipMode == kBlack || m_clipMode == kBoth; }
    int clipMode() const { return m_clipMode; }

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void setShowClipOverlayWhite(bool showClipOverlayWhite);
    void setShowClipOverlayBlack(bool showClipOverlayBlack);
    void setShowClipOverlay(bool showClipOverlayWhite, bool showClipOverlayBlack);
    void onModelAboutToBeReset();
    void onModelReset();
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

signals:
    void showClipOverlayWhiteChanged(bool showClipOverlayWhite);
    void showClipOverlayBlackChanged(bool showClipOverlayBlack);
    void AddUndoStep(QVariant description);

private:
    void requestLater(int mode);

    int m_clipMode = kNormal;
    int m_suspendedClipMode = kNormal;
    int m_resetClipMode = kNormal;
    QPointer<QAbstractItemModel> m_model;
};
