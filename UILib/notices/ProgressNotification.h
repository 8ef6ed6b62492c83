#pragma once

#include <QWidget>

#include <atomic>

class QLabel;
class QProgressBar;
class QTextEdit;
class QToolButton;

// The content of a notification that follows a long operation: a status
// line, an optional detail text, a bar, and a Cancel button that becomes
// Close when the operation has ended.
class ProgressNotification : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressNotification(QWidget* parent = nullptr);

    // 1 when the bar is full, else its value over its maximum.
    double progress() const;
    bool isCancelRequested() const { return cancelRequested_.load() == 1; }
    bool isRunning() const { return running_; }

signals:
    void cancelRequested();
    void close();
    void toggleAutoClose();

public slots:
    void updateStatusMessage(QString statusMessage);
    void updateExtendedStatusMessage(QString statusMessage);
    // Switches the enclosing notification's auto-close, whatever the argument.
    void setAutoClose(bool autoClose);
    // At 1 (within 1e-9) the operation ends, fading out when autoClose is set.
    void updateProgress(double progress, bool autoClose = true);
    void cancelClicked();
    void cancelled();
    void failed();

private:
    void finish(bool autoClose);

    QLabel* statusMessage_;
    QTextEdit* detailTextEdit_;
    QProgressBar* progressBar_;
    QToolButton* cancelButton_;
    bool running_ = true;
    std::atomic<int> cancelRequested_{0};
};
