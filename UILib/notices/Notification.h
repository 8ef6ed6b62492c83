#pragma once

#include <QPoint>
#include <QWidget>

class QPropertyAnimation;
class QVBoxLayout;

// A small frameless window over the main window around one content widget.
// With auto-close on it stays opaque for four fifths of its time, fades out
// over the last fifth (where the window system composes windows) and hides;
// the cursor over it holds the fade. It can
// be dragged aside with the left button. Hiding it, for any reason, emits
// closed().
class Notification : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int autoCloseStep READ autoCloseStep WRITE setAutoCloseStep)

public:
    explicit Notification(QWidget* parent = nullptr);
    ~Notification() override;

    void setWidget(QWidget* widget);
    QWidget* widget() const { return content_; }
    void setAutoClose(bool on, int durationMs);
    bool autoClose() const { return autoClose_; }
    int autoCloseStep() const { return autoCloseStep_; }

signals:
    void closed();

public slots:
    void close();
    void toggleAutoClose();

protected slots:
    void setAutoCloseStep(int autoCloseStep);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool cursorInside() const;
    void restartFade();
    void holdFade();

    QVBoxLayout* innerLayout_;
    QWidget* content_ = nullptr;
    bool autoClose_ = false;
    bool fades_ = true;
    int autoCloseStep_ = 0;
    QPropertyAnimation* animation_ = nullptr;
    QPoint dragOffset_;
};
