/*
 * Hosts the player's video output in a window of its own, remembers the window's geometry between
 * uses and stops playback when it is hidden.
 */
#include "VideoDialog.h"

#include "NativeSettings.h"

#include <QMediaPlayer>
#include <QSettings>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

const QString kGroup = QStringLiteral("VideoDialog");

}  // namespace

VideoDialog::VideoDialog(QMediaPlayer* player, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_player(player)
{
    setObjectName(kGroup);
    resize(416, 316);
    setProperty("VideoDialog", true);
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(8, 8, 8, 8);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("playerHolder"));
    holder->setMinimumSize(400, 300);
    column->addWidget(holder, 1);
    auto* playerLayout = new QVBoxLayout(holder);
    playerLayout->setObjectName(QStringLiteral("playerLayout"));
    playerLayout->setSpacing(0);
    playerLayout->setContentsMargins(0, 0, 0, 0);
    m_videoWidget = new QVideoWidget(holder);
    playerLayout->addWidget(m_videoWidget);
    if (player)
        player->setVideoOutput(m_videoWidget);
    QSettings settings;
    // With nothing stored the byte array is empty and restoreGeometry changes nothing, so the size
    // set above stays: 400 by 300 for the video plus 8 pixels of margin on each side, 416 by 316.
    restoreGeometry(settings.value(QStringLiteral("%1/geometry").arg(kGroup)).toByteArray());
}

VideoDialog::~VideoDialog()
{
    NativeSettings().setValue(QStringLiteral("%1/geometry").arg(kGroup), saveGeometry());
}

void VideoDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // The player is stopped before closed() goes out, so its listeners find it stopped; the
    // QPointer is null if the player was destroyed first.
    if (m_player && m_player->state() != QMediaPlayer::StoppedState)
        m_player->stop();
    emit closed();
}
