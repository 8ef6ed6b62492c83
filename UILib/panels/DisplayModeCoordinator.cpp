/*
 * Keeps the white and black clipping overlays in step with the display mode. The setters store
 * nothing: they emit ValueChanged with the wanted mode, and m_clipMode changes when a mode arrives
 * through SetValueWithKey, which then announces what changed for white and black. Modes outside
 * the overlay group suspend the overlays until the normal display returns, and a model reset or a
 * new selection asks for them again.
 */
#include "DisplayModeCoordinator.h"

#include "Analytics.h"
#include "MediaItemsModel.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QTimer>

namespace {

bool isOverlayMode(int mode)
{
    return mode == DisplayModeCoordinator::kNormal || mode == DisplayModeCoordinator::kWhite
           || mode == DisplayModeCoordinator::kBlack || mode == DisplayModeCoordinator::kBoth;
}

}  // namespace

DisplayModeCoordinator::DisplayModeCoordinator(QAbstractItemModel* model) : ParameterControl(nullptr), m_model(model)
{
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &DisplayModeCoordinator::onModelAboutToBeReset);
    connect(model, &QAbstractItemModel::modelReset, this, &DisplayModeCoordinator::onModelReset);
    auto* items = qobject_cast<MediaItemsModel*>(model);
    if (QItemSelectionModel* selection = items ? items->selectionModel() : nullptr)
        connect(selection, &QItemSelectionModel::selectionChanged, this, &DisplayModeCoordinator::onSelectionChanged);
}

// Sent from the event loop, since a ValueChanged emitted inside SetValueWithKey would be lost
// while the window blocks signals. With this object as context, nothing is sent once the
// coordinator is gone.
void DisplayModeCoordinator::requestLater(int mode)
{
    QTimer::singleShot(0, this, [this, mode] { emit ValueChanged(kDisplayMode, mode); });
}

void DisplayModeCoordinator::SetValueWithKey(int key, QVariant value)
{
    if (key != kDisplayMode)
        return;
    int mode = value.toInt();
    // Back to the normal display: the overlays chosen before come back.
    if (m_suspendedClipMode != kNormal && mode == kNormal) {
        const int saved = m_suspendedClipMode;
        m_suspendedClipMode = kNormal;
        requestLater(saved);
        return;
    }
    if (!isOverlayMode(mode)) {
        // With kWhite on, a mode outside the group saves kWhite here and turns the overlay off. A
        // second such mode finds a value saved and keeps it, and the next kNormal requests kWhite.
        if (m_suspendedClipMode == kNormal)
            m_suspendedClipMode = m_clipMode;
        mode = kNormal;
    }
    if (mode == m_clipMode)
        return;
    const bool white = showClipOverlayWhite();
    const bool black = showClipOverlayBlack();
    m_clipMode = mode;
    // The window pushes values with the controls' signals blocked.
    blockSignals(false);
    if (showClipOverlayWhite() != white)
        emit showClipOverlayWhiteChanged(showClipOverlayWhite());
    if (showClipOverlayBlack() != black)
        emit showClipOverlayBlackChanged(showClipOverlayBlack());
}

void DisplayModeCoordinator::setShowClipOverlayWhite(bool on)
{
    if (on == showClipOverlayWhite())
        return;
    if (on)
        Analytics::track(QStringLiteral("Histogram"), QStringLiteral("White Clip Overlay"));
    // The other overlay is kept: white on turns kBlack into kBoth, and white off turns kBoth into
    // kBlack.
    const int mode = on ? (m_clipMode == kBlack ? kBoth : kWhite) : (m_clipMode == kBoth ? kBlack : kNormal);
    emit ValueChanged(kDisplayMode, mode);
}

void DisplayModeCoordinator::setShowClipOverlayBlack(bool on)
{
    if (on == showClipOverlayBlack())
        return;
    if (on)
        Analytics::track(QStringLiteral("Histogram"), QStringLiteral("Black Clip Overlay"));
    const int mode = on ? (m_clipMode == kWhite ? kBoth : kBlack) : (m_clipMode == kBoth ? kWhite : kNormal);
    emit ValueChanged(kDisplayMode, mode);
}

void DisplayModeCoordinator::setShowClipOverlay(bool white, bool black)
{
    const int mode = white && black ? kBoth : white ? kWhite : black ? kBlack : kNormal;
    if (mode != m_clipMode)
        emit ValueChanged(kDisplayMode, mode);
}

void DisplayModeCoordinator::onModelAboutToBeReset()
{
    // kNormal doubles as the mark for nothing saved, so it is not stored.
    if (m_clipMode != kNormal)
        m_resetClipMode = m_clipMode;
}

void DisplayModeCoordinator::onModelReset()
{
    if (m_resetClipMode == kNormal)
        return;
    const int saved = m_resetClipMode;
    m_resetClipMode = kNormal;
    requestLater(saved);
}

void DisplayModeCoordinator::onSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    // A pure deselection leaves selected empty and asks for nothing.
    if (!selected.isEmpty() && m_clipMode != kNormal)
        requestLater(m_clipMode);
}
