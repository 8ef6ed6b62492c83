#pragma once

#include "DebugImageRecord.h"
#include "PosAndScale.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>

class DebugImageWidget;
class QCheckBox;
class QLineEdit;
class QMainWindow;
class QMdiArea;
class QMenu;

// Puts intermediate images of any thread on screen under a name, each in a
// window of its own inside one viewer window, keeping the latest image of
// every name. For developers; it opens with the first image.
class DebugImageViewer : public QObject
{
    Q_OBJECT

public:
    static DebugImageViewer* instance();
    // Makes the viewer on the calling (main) thread and has it open the
    // window of each image stored; the program's start-up calls it once the
    // style is set up. Until then images are kept, not shown.
    static void startOnMainThread();
    ~DebugImageViewer() override;

    // Any thread. A null buffer does nothing.
    static void showImage(const QString& name, BFImageBufferPtr image, int mode, const QString& info);
    static void showImage(const QString& name, const BFImageBuffer& image, int mode, const QString& info);
    static void showImage(const QString& name, const QImage& image, int mode, const QString& info);

    void setWindowImage(const QString& name, const BFImageBuffer& image, int mode, const QString& info);
    void setWindowImage(const QString& name, const QImage& image, int mode, const QString& info);

    DebugImageRecord record(const QString& name) const;
    DebugImageWidget* widget(const QString& name) const;
    QMainWindow* window() const { return window_; }
    QMdiArea* area() const { return area_; }
    QMenu* windowListMenu() const { return windowList_; }

signals:
    void updateWindow(QString whichWindow);

public slots:
    void onUpdateWindow(QString str);
    void filterWindows(QString filterText);
    void minimizeAllWindows();
    void hideAllWindows();
    void showAllWindows();
    void closeAllWindows();
    void onFitPressed();
    void scaleChangedOnView(QString str, PosAndScale posScale);
    void virtualCursorChangedOnView(QString str, QPointF position);
    void onWindowClosing(QString str);

private:
    DebugImageViewer();
    void buildWindow();
    bool linked() const;

    QMenu* windowList_ = nullptr;
    QPointer<QMainWindow> window_;
    QMdiArea* area_ = nullptr;
    QMap<QString, DebugImageRecord> images_;
    mutable QRecursiveMutex lock_;
    QMap<QString, DebugImageWidget*> widgets_;
    QLineEdit* filter_ = nullptr;
    QCheckBox* linkedBox_ = nullptr;
};
