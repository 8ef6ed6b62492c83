#pragma once

#include <QObject>
#include <QString>

// Whether a file operation or another long file activity runs, and which
// one: a flag with a name, not a counter. A second begin replaces the name;
// the first end clears the flag.
class FileOperationMinder : public QObject
{
    Q_OBJECT

public:
    explicit FileOperationMinder(QObject* parent = nullptr);

    bool inProgress() const { return inProgress_; }

signals:
    void inProgressChanged(bool inProgress, QString operation);

public slots:
    void operationBegan(QString operation);
    void operationEnded();

private:
    bool inProgress_ = false;
    QString operation_;
};
