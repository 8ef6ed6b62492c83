#pragma once

#include "DockTypes.h"

#include <QPointer>
#include <QWidget>

class DockMaster;
class DockResizer;
class QBoxLayout;
class QPropertyAnimation;
class QTimer;
class QToolButton;

// The sliding container of one side of a window: its content beside a
// resizer grip facing the window's centre. Its `extension` says how far it
// is pulled out of the edge (0 .. its dimension), animated over 200 ms when
// it opens or closes. Resizer drags become new dimensions, at most one per
// pass of the event loop. Its size and open state are kept per kind of
// content ("Dock-<master><side>[-<content>]").
class Dock : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int extension READ extension WRITE setExtension NOTIFY extensionChanged)

public:
    Dock(DockMaster* master, DockSide side);
    ~Dock() override;

    DockSide dockSide() const { return side_; }
    QWidget* widget() const { return content_; }
    // The old content is taken out and hidden, never deleted.
    void setWidget(QWidget* widget);
    // The width of a left or right dock, the height of a top or bottom one.
    int dimension() const;
    int minimumDimension() const;
    int maximumDimension() const;
    bool isOpen() const { return opened_; }
    bool isResizing() const { return resizing_; }
    int extension() const { return extension_; }
    // Limited to the dimension; always emits.
    void setExtension(int extension);
    bool isResizable() const;
    void setResizable(bool resizable);
    DockResizer* resizer() const { return resizer_; }
    // The arrow on the resizer that pulls the dock out over all the room
    // the window leaves it, and a second click puts it back to the
    // dimension it had. Hidden until the dock's owner offers it.
    QToolButton* extensionButton() const { return extensionButton_; }
    void setExtensionAvailable(bool available);
    bool isExtensionAvailable() const;
    bool isExtended() const { return dimensionBeforeExtending_ >= 0; }
    QPropertyAnimation* animation() const { return animation_; }
    // Resizes along the dimension axis only.
    void resizeDimension(int dimension);
    QString settingsGroup() const;
    void saveState();
    void restoreState();

signals:
    void extensionChanged(int extension);

public slots:
    void animateOpen();
    void animateClose();
    void toggleExtended();

protected slots:
    void beginResize();
    void deltaChanged(int delta);
    void applyResizeDelta();
    void endResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeExtensionButton();
    void showExtensionArrow();

    DockMaster* master_;
    DockSide side_;
    QBoxLayout* layout_;
    DockResizer* resizer_;
    QToolButton* extensionButton_;
    int dimensionBeforeExtending_ = -1;
    QPointer<QWidget> content_;
    bool opened_ = true;
    int extension_ = 0;
    QPropertyAnimation* animation_;
    bool resizing_ = false;
    int resizeStartDimension_ = -1;
    int resizeDelta_ = 0;
    QTimer* resizeTimer_;
};
