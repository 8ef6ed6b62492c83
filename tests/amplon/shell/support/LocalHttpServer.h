#pragma once

// A web server on the loopback address for the photo-sharing tests: it keeps
// every request it is sent and answers each with the next of its scripted
// bodies (the last one again when they run out). Answers it is told to
// hold back wait until release().

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

namespace amplon::test {

class LocalHttpServer : public QTcpServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    LocalHttpServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
            {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())); }

    QList<QByteArray> answers{QByteArray("<rsp stat=\"ok\"></rsp>")};
    // When set, answers each request in place of the list.
    std::function<QByteArray(Request const&)> respond;
    QList<Request> requests;
    // When set and true for a request, its answer waits for release().
    std::function<bool(Request const&)> holdBack;

    int heldCount() const { return m_held.size(); }

    // Sends the held answers, oldest first.
    void release()
    {
        QList<Held> const held = std::move(m_held);
        m_held.clear();
        for (Held const& h : held)
            if (h.socket)
                send(h.socket, h.answer);
    }

private:
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QByteArray answer;
    };

    static void send(QTcpSocket* socket, QByteArray const& answer)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
        socket->disconnectFromHost();
    }

    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        int const end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        QList<QByteArray> const lines = buffer.left(end).split('\n');
        QList<QByteArray> const first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i)
        {
            int const colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        int const length = request.headers.value("content-length", "0").toInt();
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        m_buffers.remove(socket);
        requests.append(request);
        QByteArray const answer = respond ? respond(request) : answers.size() > 1 ? answers.takeFirst() : answers.value(0);
        if (holdBack && holdBack(request))
        {
            m_held.append(Held{socket, answer});
            return;
        }
        send(socket, answer);
    }

    QMap<QTcpSocket*, QByteArray> m_buffers;
    QList<Held> m_held;
};

} // namespace amplon::test
