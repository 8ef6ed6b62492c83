#pragma once

#include <QDialog>
#include <QLocale>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <functional>

class PerformanceReporter;
class QLabel;
class QSplitter;
class QTableWidget;
class QTextEdit;
class QTimer;

// Which background services are busy: the media cache and its threads, the
// scanner, the catalog, the sidecar updater, the file-system watcher, the
// file manager, the spot finder, the exporter and the background pool.
// Refreshed every three seconds while shown; "Report" writes the details to
// its log and the clipboard. A slow quit shows it with a notice.
class BackgroundActivityDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BackgroundActivityDialog(QWidget* parent = nullptr);
    ~BackgroundActivityDialog() override;

    // Services outside the framework, asked by the application.
    static void setExportingQuery(std::function<bool()> exporting);
    static void setSpotFinderQuery(std::function<bool()> searching);

    void setExitDelayed(bool delayed);
    void setPerformanceReporter(PerformanceReporter* reporter);
    // The rows refresh shows, in their order.
    QList<QPair<QString, QString>> activities() const;

public slots:
    void refresh();
    void report();
    void onActivityStarted();
    void onActivityFinished();

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildForm();
    QString mediaCacheStatus() const;
    QStringList reportLines() const;

    QLocale locale_;
    QWidget* exitDelayedWidget_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTableWidget* table_ = nullptr;
    QTextEdit* log_ = nullptr;
    QLabel* mediaCacheStatusLabel_ = nullptr;
    QLabel* performanceLabel_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    QPointer<PerformanceReporter> reporter_;
};
