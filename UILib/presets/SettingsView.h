#pragma once

#include <QGraphicsView>
#include <QPointer>

class ContextGrabber;
class SettingsManager;
class SettingsScene;

// The preset browser's view: exactly as tall as its scene and never
// scrolling itself (the side panel around it scrolls, so the wheel goes
// on to it). Entering it opens the hover gate, leaving it ends a hover
// preview, and Delete or Backspace delete the selected user preset only
// while the view has the focus. While focused with a user preset selected
// it holds the window's Delete context; otherwise the window's own Delete
// (the browser's images to the Trash) acts as ever.
class SettingsView : public QGraphicsView
{
    Q_OBJECT

public:
    SettingsView(SettingsScene* scene, SettingsManager* library, QWidget* parent = nullptr);

    QSize sizeHint() const override { return sizeHint_; }
    // On while a user preset is selected.
    void setDeleteEnabled(bool on);
    bool isDeleteEnabled() const { return deleteEnabled_; }

signals:
    // In the coordinates of the view's parent widget.
    void requestScrollIntoView(QRect rect, int margin);

public slots:
    void onRequestScrollIntoView(const QRectF& rect, int margin);

protected slots:
    void onSceneRectChanged(const QRectF& rect);
    void onDeleteContextTriggered();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Holds the window's Delete exactly while focused with a preset to delete.
    void updateDeleteContext();

    SettingsScene* browser_;
    QPointer<SettingsManager> library_;
    QSize sizeHint_{0, 0};
    bool deleteEnabled_ = false;
    ContextGrabber* deleteGrabber_;
};
