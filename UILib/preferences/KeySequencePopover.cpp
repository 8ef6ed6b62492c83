/*
 * Hosts a KeySequenceCapture in a popover and turns its signals into closing. The manager is told
 * that key capture is active from show to hide, however the popover gets closed.
 */
#include "KeySequencePopover.h"

#include "KeySequenceCapture.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QTimer>
#include <QVBoxLayout>

KeySequencePopover::KeySequencePopover(ShortcutManager* manager, const QString& identifier, QWidget* parent)
    : Popover(parent), manager_(manager), identifier_(identifier)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    capture_ = new KeySequenceCapture(manager_, content);
    capture_->setFixedWidth(320);
    // Without a manager or a known action the editor stays empty, yet still opens.
    if (QAction* action = manager_ ? manager_->actionForIdentifier(identifier_) : nullptr)
        capture_->setAction(identifier_, action->property("description").toString(), action->shortcuts(),
                            manager_->defaultShortcuts(identifier_));
    layout->addWidget(capture_);
    connect(capture_, &KeySequenceCapture::sizeChanged, this,
            [this] { QTimer::singleShot(0, this, &Popover::updateSize); });
    setWidget(content);
    connect(capture_, &KeySequenceCapture::accepted, this, [this] {
        // Set before close(), so code that runs on closing already sees the outcome.
        accepted_ = true;
        close();
    });
    connect(capture_, &KeySequenceCapture::rejected, this, &QWidget::close);
}

QList<QKeySequence> KeySequencePopover::shortcuts() const
{
    return capture_->shortcuts();
}

void KeySequencePopover::showEvent(QShowEvent* event)
{
    if (manager_)
        manager_->setKeyCaptureActive(true);
    capture_->setFocus(Qt::OtherFocusReason);
    Popover::showEvent(event);
}

void KeySequencePopover::hideEvent(QHideEvent* event)
{
    if (manager_)
        manager_->setKeyCaptureActive(false);
    Popover::hideEvent(event);
}
