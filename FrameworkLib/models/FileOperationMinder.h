#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// Whether file operations or other long file activities run, counted by
// name: each begin is paired with an end of the same name, so operations
// that overlap keep the file commands greyed until the last of them ends.
// An end without its begin is logged and changes nothing.
class FileOperationMinder : public QObject
{
    Q_OBJECT

public:
    explicit FileOperationMinder(QObject* parent = nullptr);

    bool inProgress() const { return total_ > 0; }
    // Whether an operation of this name runs.
    bool isRunning(const QString& operation) const { return counts_.value(operation) > 0; }

signals:
    // Only when the first operation begins (with its name) and when the
    // last one ends (with the name of the one that ended).
    void inProgressChanged(bool inProgress, QString operation);
    // When the first operation of a name begins and the last of it ends.
    void runningChanged(QString operation, bool running);

public slots:
    void operationBegan(QString operation);
    void operationEnded(QString operation);

private:
    QHash<QString, int> counts_;
    int total_ = 0;
};
