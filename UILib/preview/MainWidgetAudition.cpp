/*
 * Lets presets be tried on an image in several views side by side. startAudition() makes one view
 * the reference and empties others into drop targets; auditionSetting() and onPresetDropped() then
 * put a setting into a view through auditionIn(). The state lives in the views' flags and setting
 * ids, and m_layoutBeforeAudition has to be stored before the layout switch so that
 * endAuditioning() can go back to it. The slots find their view through sender(), so they work
 * only as targets of a view's signal.
 */
#include "MainWidget.h"

#include "Analytics.h"
#include "MainView.h"
#include "PreviewThumbnailList.h"
#include "ThumbnailModel.h"


void MainWidget::startAudition(MainView* view)
{
    if (!view || !view->thumbnailModel())
        return;
    // auditionIn() loads the list's current thumbnail into the drop targets, so the reference's
    // item has to be the current one.
    if (!view->thumbnailModel()->isCurrent() && m_list)
        m_list->setCurrentThumbnail(view->thumbnailModel(), false);
    view->setAuditionReference(true);
    view->setPinned(true);
    // With four views, one of the others pinned, the two unpinned ones become drop targets and the
    // pinned one keeps its image.
    QList<MainView*> others;
    for (MainView* other : layoutViews()) {
        if (other != view && !other->isPinned())
            others.append(other);
    }
    // Every other view pinned: all of them become drop targets.
    if (others.isEmpty()) {
        for (MainView* other : layoutViews()) {
            if (other != view)
                others.append(other);
        }
    }
    for (MainView* other : others) {
        other->unload(false);
        other->setAwaitingPreset(true);
        other->setPinned(true);
    }
    Analytics::track(QStringLiteral("Main Widget"), QStringLiteral("Audition Started"));
    emit auditioningStarted();
}

void MainWidget::onAuditionClicked()
{
    auto* view = qobject_cast<MainView*>(sender());
    m_layoutBeforeAudition = m_layout;
    // Passing true for enteringAudition keeps setLayout() from storing this layout in
    // m_preferredLayout.
    if (m_layout != m_preferredAuditionLayout)
        setLayout(m_preferredAuditionLayout, true);
    startAudition(view);
}

// Takes the first view awaiting a preset, else the reference, else the view whose audition began
// earliest. With no audition running it first starts one from m_toolView; an empty settingId stops
// after that start.
void MainWidget::auditionSetting(const QString& settingId, bool highlight)
{
    if (!m_active)
        return;
    if (!anyViewInAuditionState()) {
        m_layoutBeforeAudition = m_layout;
        if (m_layout != m_preferredAuditionLayout)
            setLayout(m_preferredAuditionLayout, true);
        if (!m_toolView)
            return;
        startAudition(m_toolView);
    }
    if (settingId.isEmpty())
        return;
    MainView* target = nullptr;
    MainView* reference = nullptr;
    MainView* earliest = nullptr;
    for (MainView* view : layoutViews()) {
        if (view->isAwaitingPreset() && !target)
            target = view;
        if (view->isAuditionReference() && !reference)
            reference = view;
        if (!view->auditioningSettingId().isEmpty()
            && (!earliest || view->auditionStartTime() < earliest->auditionStartTime()))
            earliest = view;
    }
    if (!target)
        target = reference ? reference : earliest;
    if (target)
        auditionIn(target, settingId, highlight);
}

// A view awaiting a preset first gets the current thumbnail and the zoom of m_toolView. A view
// that already has its image only swaps the setting id.
void MainWidget::auditionIn(MainView* view, const QString& settingId, bool highlight)
{
    if (view->isAwaitingPreset()) {
        ThumbnailModel* current = m_list ? m_list->currentThumbnail() : nullptr;
        // With no image to load the setting id is not recorded either, so the view stays a drop
        // target.
        if (!current)
            return;
        m_loadingAuditionView = true;
        view->load(current);
        m_loadingAuditionView = false;
        copyViewZoom(m_toolView, view);
    }
    view->setAuditioningSettingId(settingId);
    if (highlight)
        view->startHighlight();
}

void MainWidget::onPresetDropped(QString settingId)
{
    auto* view = qobject_cast<MainView*>(sender());
    if (!view)
        return;
    if (view->isInAuditionState()) {
        if (m_list && m_list->currentThumbnail())
            auditionIn(view, settingId, false);
        return;
    }
    // During an audition a drop on a view outside it is ignored.
    if (m_active && anyViewInAuditionState())
        return;
    // Dropped on a normal view: the preset goes straight onto that image.
    ThumbnailModel* shown = view->thumbnailModel();
    // presetApplied() names no image, so an unselected one is made current before the signal goes
    // out.
    if (shown && !shown->isSelected() && m_list)
        m_list->setCurrentThumbnail(shown, false);
    emit presetApplied(settingId);
}

// m_auditionSettingIds runs parallel to m_views and holds the last id announced for each. A change
// from "A" to "B" emits ended for A, then began for B; a change to an empty id emits only the end.
void MainWidget::onAuditioningSettingIdChanged(QString auditioningSettingId)
{
    auto* view = qobject_cast<MainView*>(sender());
    const int i = m_views.indexOf(view);
    if (i < 0 || m_auditionSettingIds.at(i) == auditioningSettingId)
        return;
    const QString old = m_auditionSettingIds.at(i);
    if (!old.isEmpty())
        emit auditioningSettingEnded(old);
    m_auditionSettingIds[i] = auditioningSettingId;
    if (!auditioningSettingId.isEmpty())
        emit auditioningSettingBegan(auditioningSettingId);
}

// While a reference exists the discarded view turns back into an empty drop target. Without one it
// keeps its image and becomes the reference itself.
void MainWidget::onDiscardClicked()
{
    auto* view = qobject_cast<MainView*>(sender());
    if (!view)
        return;
    bool hasReference = false;
    for (MainView* other : layoutViews())
        hasReference = hasReference || other->isAuditionReference();
    if (hasReference) {
        view->unload(false);
        view->setAwaitingPreset(true);
        view->setPinned(true);
        return;
    }
    view->endAuditioning();
    view->setAuditionReference(true);
    view->setPinned(true);
}

void MainWidget::onPinnedEdited(bool pinned)
{
    auto* view = qobject_cast<MainView*>(sender());
    if (pinned || !view)
        return;
    // Stays null when no view is the reference or carries a setting with an image loaded; the
    // unpinning then stands.
    ThumbnailModel* item = nullptr;
    bool hasReference = false;
    for (MainView* other : layoutViews()) {
        if (other->isAuditionReference() || !other->auditioningSettingId().isEmpty())
            item = other->thumbnailModel() ? other->thumbnailModel() : item;
        hasReference = hasReference || other->isAuditionReference();
    }
    if (!item)
        return;
    // While auditioning no view can be freed.
    view->setPinned(true);
    if (hasReference) {
        view->unload(false);
        view->setAwaitingPreset(true);
    } else {
        view->load(item);
        view->setAuditionReference(true);
    }
}

void MainWidget::endAuditioning()
{
    // Stored before the layout is put back, so the next audition opens in the layout this one
    // ended with.
    m_preferredAuditionLayout = m_layout;
    for (MainView* view : layoutViews()) {
        if (!view->isInAuditionState())
            continue;
        // The views leave the audition before setLayout() runs, because it reads their flags to
        // decide whether to ask about discarding.
        view->endAuditioning();
        view->setAwaitingPreset(false);
        view->setAuditionReference(false);
        view->setPinned(false);
    }
    if (m_layoutBeforeAudition != m_layout)
        setLayout(m_layoutBeforeAudition, false);
    if (m_layout != Single) {
        computeShownItems();
        updateViews(false);
    }
    emit auditioningFinished();
}

void MainWidget::onApplyClicked()
{
    auto* view = qobject_cast<MainView*>(sender());
    if (!view)
        return;
    // Read before endAuditioning() ends this view's audition; presetApplied() follows once the
    // layout is restored.
    const QString settingId = view->auditioningSettingId();
    endAuditioning();
    Analytics::track(QStringLiteral("Main Widget"), QStringLiteral("Audition Applied"));
    emit presetApplied(settingId);
}

// Returns an empty string when no view carries a setting. The comparison is strict, so of two
// equal start times the earlier view in layout order wins.
QString MainWidget::latestAuditionedSettingId() const
{
    MainView* latest = nullptr;
    for (MainView* view : layoutViews()) {
        if (!view->auditioningSettingId().isEmpty()
            && (!latest || view->auditionStartTime() > latest->auditionStartTime()))
            latest = view;
    }
    return latest ? latest->auditioningSettingId() : QString();
}

void MainWidget::replaceLatestAudition(const QString& settingId)
{
    MainView* latest = nullptr;
    for (MainView* view : layoutViews()) {
        if (!view->auditioningSettingId().isEmpty()
            && (!latest || view->auditionStartTime() > latest->auditionStartTime()))
            latest = view;
    }
    if (latest)
        latest->setAuditioningSettingId(settingId);
}
