#pragma once

#include <QJsonArray>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>

class QGraphicsScene;
class QGraphicsView;

// Draws a system trace as a time line (one millisecond a pixel, every event
// in one row: instants as lines, spans as boxes, names as tool tips), copies
// the running program's record on "Refresh", and saves and loads "*.st"
// files. One per process; its window is made and shown with it.
class SystemTraceViewer : public QObject
{
    Q_OBJECT

public:
    static SystemTraceViewer* instance();
    ~SystemTraceViewer() override;

    QJsonArray record() const { return record_; }
    QGraphicsScene* scene() const { return scene_; }
    QMainWindow* window() const { return window_; }
    bool windowClosed() const { return windowClosed_; }

    // A "*.st" file's record: an array of events, empty for an object; false
    // for bytes that are not JSON or are too long for a trace.
    static bool parseRecord(const QByteArray& bytes, QJsonArray* record);

public slots:
    void show();
    void onReload();
    void sync();
    void onLoad();
    void load(QString path = QString());
    void onSave();
    void save(QString path = QString());

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SystemTraceViewer();

    QPointer<QMainWindow> window_;
    QGraphicsScene* scene_;
    QGraphicsView* view_ = nullptr;
    QJsonArray record_;
    bool windowClosed_ = false;
};
