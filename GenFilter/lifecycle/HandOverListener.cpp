/*
 * Accepts local connections and gathers the bytes of each until HandOverMessage can judge them. A
 * whole message is announced through handedOver, then answered, and the connection is closed; a
 * malformed one is answered with a refusal and closed the same way.
 */
#include "HandOverListener.h"

#include "HandOverMessage.h"
#include "LogToConsole.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace {

// A second start that sends no whole message within this time is dropped.
constexpr int kMessageWaitMs = 5000;
const char* const kReceived = "handOverBytes";

} // namespace

HandOverListener::HandOverListener(QObject* parent) : QObject(parent), server_(new QLocalServer(this))
{
    // Has to be set before listen, which creates the socket with these access rights.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HandOverListener::onNewConnection);
}

HandOverListener::~HandOverListener()
{
    server_->close();
}

bool HandOverListener::listen(const QString& socketPath)
{
    QLocalServer::removeServer(socketPath);
    return server_->listen(socketPath);
}

QString HandOverListener::errorString() const
{
    return server_->errorString();
}

void HandOverListener::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // With the socket as context, the timer dies with it and cannot touch a deleted socket.
        QTimer::singleShot(kMessageWaitMs, socket, [socket] { socket->abort(); });
        // Bytes may have arrived before readyRead was connected, and no further signal would
        // announce them.
        read(socket);
    }
}

void HandOverListener::read(QLocalSocket* socket)
{
    // The buffer is a property of the socket, so the parts of parallel connections do not mix.
    QByteArray bytes = socket->property(kReceived).toByteArray() + socket->readAll();
    QStringList paths;
    switch (HandOverMessage::decode(bytes, &paths)) {
    case HandOverMessage::State::Incomplete:
        socket->setProperty(kReceived, bytes);
        return;
    case HandOverMessage::State::Invalid:
        LogToConsole(QStringLiteral("Hand-over: a message of another form was refused"));
        socket->write(HandOverMessage::kRefused);
        break;
    case HandOverMessage::State::Complete:
        LogToConsole(QStringLiteral("Hand-over: a second start hands over %1").arg(
            paths.isEmpty() ? QStringLiteral("nothing (the window comes to the front)") : paths.join(QStringLiteral(", "))));
        emit handedOver(paths);
        socket->write(HandOverMessage::kTaken);
        break;
    }
    socket->setProperty(kReceived, QByteArray());
    // Stops further reads but keeps the deleteLater connection, whose receiver is the socket
    // itself. disconnectFromServer then lets the answer go out before it closes.
    socket->disconnect(this);
    socket->disconnectFromServer();
}
