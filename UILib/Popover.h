#pragma once

#include <QWidget>

class QEventLoop;
class QVBoxLayout;

// A popup panel shown under an anchor, holding one content widget. exec()
// runs until the popover hides (a click outside, Escape, or hide()).
class Popover : public QWidget
{
    Q_OBJECT

public:
    explicit Popover(QWidget* parent = nullptr);
    ~Popover() override;

    // Replaces the content widget; the popover takes ownership.
    void setWidget(QWidget* widget);
    QWidget* widget() const { return content_; }

    // Shows the popover below the anchor (global coordinates), kept on the
    // anchor's screen, and waits until it is hidden.
    void exec(const QRect& anchor);

    // Where exec places the popover for the anchor on the given screen area.
    QPoint positionFor(const QRect& anchor, const QRect& screenArea) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    QEventLoop* loop_ = nullptr;
};
