/*
 * Holds which thumbnail controls are shown and at what size, and works out how much of a cell
 * remains for the image. Each control is a checkable action, addressed by its index throughout.
 * The constructor sets the defaults, lays the stored settings over them and then derives the two
 * bar flags that imageArea reads. A user's trigger saves, signals and derives the flags again.
 */
#include "ThumbnailControlState.h"

#include "SharedSettings.h"

#include <QAction>

namespace {

// In Auto mode a cell of exactly this height still gets mini controls.
constexpr double AutoMiniThreshold = 180.0;
constexpr double MiniMinimumHeight = 90.0;
constexpr double RegularMinimumHeight = 160.0;
constexpr int Margin = 4;

}  // namespace

ThumbnailControlState::ThumbnailControlState(const QString &name, bool defaultVisible, QObject *parent)
    : ThumbnailControlState(name, QVector<bool>(ControlCount, defaultVisible), parent)
{
}

ThumbnailControlState::ThumbnailControlState(const QString &name, const QVector<bool> &defaultVisible,
                                             QObject *parent)
    : QObject(parent), m_name(name), m_defaultVisible(defaultVisible)
{
    // A shorter list is padded with false, so the controls it leaves out are hidden by default.
    m_defaultVisible.resize(ControlCount);
    // The object name is also the settings group, so objects with the same name share their stored
    // state.
    setObjectName(QStringLiteral("ThumbnailControlState-%1").arg(name));
    // The position in this list is the control's index and its settings key; reordering the texts
    // would attach stored choices to other controls.
    const QStringList texts{tr("Metadata"), tr("Rotate/Flip"), tr("Flag"),     tr("Rating"),
                            tr("Color"),    tr("Modified Indicator"), tr("Scrollbar")};
    for (int index = 0; index < texts.size(); ++index) {
        auto *action = new QAction(texts.at(index), this);
        action->setCheckable(true);
        action->setChecked(m_defaultVisible.at(index));
        action->setData(index);
        // Uses triggered rather than toggled, so setChecked() while loading does not start a save.
        connect(action, &QAction::triggered, this, &ThumbnailControlState::onTriggered);
        m_actions.append(action);
    }
    // Must come after the actions exist with their default checks, which serve as fallbacks, and
    // before the bar flags, which depend on the loaded checks.
    loadSettings();
    updateBarVisibility();
}

ThumbnailControlState::~ThumbnailControlState()
{
    // The actions are children and are deleted only later, by the QObject destructor, so their
    // checks can still be read.
    saveSettings();
}

void ThumbnailControlState::setControlSizeMode(ControlSizeMode mode)
{
    if (mode == m_sizeMode)
        return;
    m_sizeMode = mode;
    saveSettings();
    emit controlSizeModeChanged(mode);
}

void ThumbnailControlState::setWraparound(bool wraparound)
{
    if (wraparound == m_wraparound)
        return;
    m_wraparound = wraparound;
    saveSettings();
    emit wraparoundChanged(wraparound);
}

bool ThumbnailControlState::isMini(int cellHeight) const
{
    if (m_sizeMode == Auto)
        return cellHeight <= AutoMiniThreshold;
    return m_sizeMode == Mini;
}

bool ThumbnailControlState::hasRoomForControls(int cellHeight) const
{
    // In Auto mode a height of 180 counts as mini and needs 90, while 181 counts as regular and
    // needs 160. In Regular mode a height of 150 has no room.
    return cellHeight >= (isMini(cellHeight) ? MiniMinimumHeight : RegularMinimumHeight);
}

QRectF ThumbnailControlState::imageArea(const QRectF &cell) const
{
    const int height = int(cell.height());
    QRectF area = cell;
    if (hasRoomForControls(height)) {
        // The bar takes its height plus one margin, and the final adjustment adds another. If
        // barHeight gives 20, a top of 0 moves to 24 and then to 28.
        const int bar = barHeight(isMini(height)) + Margin;
        if (m_topBarVisible)
            area.setTop(area.top() + bar);
        if (m_bottomBarVisible)
            area.setBottom(area.bottom() - bar);
    }
    return area.adjusted(Margin, Margin, -Margin, -Margin);
}

void ThumbnailControlState::loadSettings()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    const uint mode = settings.value(QStringLiteral("ControlSizeMode"), int(m_sizeMode)).toUInt();
    // Anything but 0, 1 or 2 (negatives read unsigned) keeps the mode.
    if (mode <= uint(Regular))
        m_sizeMode = ControlSizeMode(mode);
    for (int index = 0; index < m_actions.size(); ++index) {
        QAction *action = m_actions.at(index);
        action->setChecked(settings.value(QString::number(index), action->isChecked()).toBool());
    }
    m_wraparound = settings.value(QStringLiteral("Wraparound"), m_wraparound).toBool();
}

void ThumbnailControlState::saveSettings() const
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("ControlSizeMode"), int(m_sizeMode));
    for (int index = 0; index < m_actions.size(); ++index)
        settings.setValue(QString::number(index), m_actions.at(index)->isChecked());
    settings.setValue(QStringLiteral("Wraparound"), m_wraparound);
}

bool ThumbnailControlState::isControlVisible(int index) const
{
    const QAction *action = m_actions.at(index);
    // A disabled control counts as hidden but keeps its check, and the check is what gets saved.
    return action->isEnabled() && action->isChecked();
}

void ThumbnailControlState::setMetadataEnabled(bool enabled)
{
    m_actions.at(0)->setEnabled(enabled);
}

void ThumbnailControlState::setTaggingControlsEnabled(bool enabled)
{
    // Rotate/Flip, Flag, Rating and Color. Their checks stay, so enabling them again brings back
    // the earlier choice.
    for (int index = 1; index <= 4; ++index)
        m_actions.at(index)->setEnabled(enabled);
}

void ThumbnailControlState::restoreDefaultVisibility()
{
    for (int index = 0; index < m_actions.size(); ++index) {
        QAction *action = m_actions.at(index);
        // Triggering flips the check and runs onTriggered, so each changed control saves and
        // signals as if clicked. Disabled actions would ignore the trigger.
        if (action->isEnabled() && action->isChecked() != m_defaultVisible.at(index))
            action->activate(QAction::Trigger);
    }
}

void ThumbnailControlState::onTriggered()
{
    saveSettings();
    emit controlVisibilityChanged();
    // The old flags are kept to signal only a real change of the bars: hiding Flag while Rating
    // stays visible leaves the bottom bar in place.
    const bool top = m_topBarVisible;
    const bool bottom = m_bottomBarVisible;
    updateBarVisibility();
    if (top != m_topBarVisible || bottom != m_bottomBarVisible)
        emit controlBarVisibilityChanged();
}

void ThumbnailControlState::updateBarVisibility()
{
    // A bar shows as soon as one of its controls does. Modified Indicator and Scrollbar, indices 5
    // and 6, belong to neither bar.
    m_topBarVisible = isControlVisible(0) || isControlVisible(1);
    m_bottomBarVisible = isControlVisible(2) || isControlVisible(3) || isControlVisible(4);
}
