#pragma once

#include "Banner.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolButton;

// A debug strip for measuring speed while the program is used: every timed
// task in a short log, the average of those whose names hold the filter,
// and, in the standalone program, how fast the reconciler fills the
// catalog. Timing is on while the banner exists.
class PerformanceBanner : public Banner
{
    Q_OBJECT

public:
    PerformanceBanner(bool reconcilerTiming, QMenu* menu);
    ~PerformanceBanner() override;

    static QString formatDuration(int milliseconds);
    // Milliseconds since the banner was made; tests give their own.
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
    QString logText() const;
    QString averageText() const;
    QString fillRateText() const;

public slots:
    void onTaskFinished(const QString& task, qlonglong elapsed);
    void onFillFinished();
    void updateLabel();

private:
    void reset();

    QLabel* fillRate_;
    QPlainTextEdit* taskLog_;
    QLineEdit* filter_;
    QLabel* average_;
    QToolButton* resetButton_;
    QList<qint64> durations_;
    QStringList logLines_;
    QTimer* updateTimer_;
    QElapsedTimer started_;
    std::function<qint64()> clock_;
    qint64 firstFill_ = -1;
    qint64 lastFill_ = -1;
    int fillCount_ = 0;
};
