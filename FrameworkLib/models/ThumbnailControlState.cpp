#include "ThumbnailControlState.h"

#include <QAction>

ThumbnailControlState::ThumbnailControlState(const QString &name, bool defaultVisible, QObject *parent)
    : QObject(parent), m_name(name), m_defaultVisible(defaultVisible)
{
    setObjectName(QStringLiteral("ThumbnailControlState-%1").arg(name));
    const QStringList texts{tr("Metadata"), tr("Rotate/Flip"), tr("Flag"),     tr("Rating"),
                            tr("Color"),    tr("Modified Indicator"), tr("Scrollbar")};
    for (int index = 0; index < texts.size(); ++index) {
        auto *action = new QAction(texts.at(index), this);
        action->setCheckable(true);
        action->setChecked(defaultVisible);
        action->setData(index);
        connect(action, &QAction::triggered, this, &ThumbnailControlState::onTriggered);
        m_actions.append(action);
    }
    updateBarVisibility();
}

ThumbnailControlState::~ThumbnailControlState() = default;

bool ThumbnailControlState::isControlVisible(int index) const
{
    const QAction *action = m_actions.at(index);
    return action->isEnabled() && action->isChecked();
}

void ThumbnailControlState::setMetadataEnabled(bool enabled)
{
    m_actions.at(0)->setEnabled(enabled);
}

void ThumbnailControlState::setTaggingControlsEnabled(bool enabled)
{
    for (int index = 1; index <= 4; ++index)
        m_actions.at(index)->setEnabled(enabled);
}

void ThumbnailControlState::restoreDefaultVisibility()
{
    for (QAction *action : qAsConst(m_actions)) {
        if (action->isEnabled() && action->isChecked() != m_defaultVisible)
            action->activate(QAction::Trigger);
    }
}

void ThumbnailControlState::onTriggered()
{
    emit controlVisibilityChanged();
    const bool top = m_topBarVisible;
    const bool bottom = m_bottomBarVisible;
    updateBarVisibility();
    if (top != m_topBarVisible || bottom != m_bottomBarVisible)
        emit controlBarVisibilityChanged();
}

void ThumbnailControlState::updateBarVisibility()
{
    m_topBarVisible = isControlVisible(0) || isControlVisible(1);
    m_bottomBarVisible = isControlVisible(2) || isControlVisible(3) || isControlVisible(4);
}
