#pragma once

#include <QPointer>
#include <QWidget>

class QEventLoop;
class QVBoxLayout;

// A popup panel that opens under an anchor, holds one content widget and
// blocks its caller, like a modal menu, until it hides: a click outside,
// Escape, or the content calling close(). The base of every popover; the
// style sheet gives it its background and border. At most one popover or
// menu is open at a time.
class Popover : public QWidget
{
    Q_OBJECT

public:
    explicit Popover(QWidget* parent = nullptr);
    ~Popover() override;

    // Removes the previous content from the layout without deleting it.
    void setWidget(QWidget* widget);
    QWidget* widget() const { return content_; }
    QVBoxLayout* popoverLayout() const { return layout_; }
    // Resizes to the size hint, after the content changed.
    void updateSize();

    // Shows the popover under the anchor (global coordinates), moved by the
    // offsets and kept on the anchor's screen, and returns when it is hidden.
    // The popover may be destroyed meanwhile (with its parent, say): the
    // caller then holds it in a QPointer before touching it again.
    void exec(const QRect& anchor, int dx = 0, int dy = 0);
    bool isRunning() const { return loop_ != nullptr; }

    // The margins of every popover's layout.
    static constexpr int kMargin = 7;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
    QEventLoop* loop_ = nullptr;
};
