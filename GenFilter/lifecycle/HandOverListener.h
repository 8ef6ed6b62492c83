#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// The running program's side of the hand-over: listens on the user's socket
// (a folder of the user's own; the socket itself is the user's only) and
// announces the paths each second start hands over, then answers it. Only
// the holder of the one-run lock listens, so a socket file found is a
// leftover and is replaced.
class HandOverListener : public QObject
{
    Q_OBJECT

public:
    explicit HandOverListener(QObject* parent = nullptr);
    ~HandOverListener() override;

    // False, with errorString() telling why, when the socket cannot be made.
    bool listen(const QString& socketPath);
    QString errorString() const;

signals:
    // Handled at once, on the thread of the listener: the answer follows.
    void handedOver(const QStringList& paths);

private:
    void onNewConnection();
    void read(QLocalSocket* socket);

    QLocalServer* server_;
};
