/*
 * Turns a left press followed by a left release on a label into one clicked() signal, with
 * m_pressed carrying the press over to the release.
 */
#include "AboutBoxLabel.h"

#include <QMouseEvent>

AboutBoxLabel::AboutBoxLabel(QWidget* parent) : AboutBoxLabel(QString(), parent) {}

AboutBoxLabel::AboutBoxLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setProperty("AboutBoxLabel", true);
}

AboutBoxLabel::~AboutBoxLabel() = default;

void AboutBoxLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void AboutBoxLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no left press before it is ignored.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    emit clicked();
}
