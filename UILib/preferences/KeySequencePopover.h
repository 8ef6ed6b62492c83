#pragma once

#include "Popover.h"

#include <QKeySequence>
#include <QList>

class KeySequenceCapture;
class ShortcutManager;

// The shortcut editor of one action in a popover: runs until OK, Cancel,
// Escape or a click outside; only OK (or Return) counts as accepted.
class KeySequencePopover : public Popover
{
    Q_OBJECT

public:
    KeySequencePopover(ShortcutManager* manager, const QString& identifier, QWidget* parent = nullptr);

    bool isAccepted() const { return accepted_; }
    QList<QKeySequence> shortcuts() const;
    KeySequenceCapture* capture() const { return capture_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ShortcutManager* manager_;
    QString identifier_;
    KeySequenceCapture* capture_;
    bool accepted_ = false;
};
