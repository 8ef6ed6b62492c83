#pragma once

#include <QList>
#include <QMainWindow>

namespace amplon {

// The main window's base: OK stores the settings of the current image and
// closes, Cancel (or any other way of closing) counts as cancelled.
// mainWindowClosed is emitted while the window is still visible.
class FilterWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit FilterWindow(QWidget* parent = nullptr);

    static Qt::WindowFlags mainWindowFlags();

    bool cancelled() const { return wasCancelled; }
    // The last set-up before the window is first shown.
    virtual void prepareToShow();

signals:
    void mainWindowClosed();

public slots:
    virtual void onOK();
    virtual void onCancel();
    virtual void ForceReloadOfImages() {}
    virtual void filesAdded(QList<int>) {}
    virtual void OnNewSettingLoaded() {}
    virtual void updateImagesFromHost() {}

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wasCancelled = true;
};

} // namespace amplon
