#pragma once

#include <QMainWindow>
#include <QStringList>

class QCloseEvent;
class QLabel;
class QMoveEvent;
class QResizeEvent;

// The main window of a build that does not yet hold the catalog browser and
// editing windows: the product name in the middle and a status line that says
// which services are missing. It offers the window operations the start and
// quit code asks for by name (Init, reject, cancelAllProcessingNoWait,
// isProcessing, the mainWindowClosed signal); it imports nothing, so it has
// no batchImportFiles.
class PlainMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    PlainMainWindow(const QString& productName, const QStringList& missingServices, QWidget* parent = nullptr,
                    Qt::WindowFlags flags = Qt::Window);
    ~PlainMainWindow() override;

    QString statusText() const;
    Q_INVOKABLE bool wasRejected() const { return rejected_; }
    // Nothing runs in this window, so there is never work in progress.
    Q_INVOKABLE bool isProcessing() const { return false; }

public slots:
    void Init();
    // Closes the window as cancelled.
    void reject();
    void cancelAllProcessingNoWait();

signals:
    void mainWindowClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* titleLabel_ = nullptr;
    QString statusText_;
    bool rejected_ = false;
};
