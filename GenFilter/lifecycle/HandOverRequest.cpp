/*
 * Sends the paths to the listening program as one blocking exchange: connect a Unix stream socket,
 * write the whole encoded message, read until a newline, then turn the reply into an Answer.
 * Writing and reading share one clock, so timeoutMs limits their waits together, not each one.
 */
#include "HandOverRequest.h"

#include "HandOverMessage.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Owns the socket, so every return in send() closes it. Copying is off because two owners would
// close the same descriptor number twice.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Waits for the descriptor to be ready for `events` within what is left.
bool waitFor(int fd, short events, const QElapsedTimer& clock, int timeoutMs)
{
    for (;;) {
        // Worked out anew each round, so a signal does not lengthen the wait: with 500 ms given
        // and an interruption after 200, the next poll gets 300.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(left));
        // A hang-up or error also counts as ready; the send or read that follows reports it.
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

HandOverRequest::Answer HandOverRequest::send(const QString& socketPath, const QStringList& paths, int timeoutMs)
{
    const QByteArray name = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its ending NUL, which the zeroed address already holds.
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path))
        return Answer::NoListener;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return Answer::NoListener;
    int connected = -1;
    do
        connected = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    while (connected != 0 && errno == EINTR);
    if (connected != 0)
        return Answer::NoListener;

    QElapsedTimer clock;
    clock.start();
    const QByteArray message = HandOverMessage::encode(paths);
    qint64 sent = 0;
    while (sent < message.size()) {
        if (!waitFor(socket.get(), POLLOUT, clock, timeoutMs))
            return Answer::NoAnswer;
        // MSG_NOSIGNAL turns a peer that has gone into an error return; otherwise SIGPIPE could
        // end this process. A short write is normal, and the loop sends the rest.
        const ssize_t written = ::send(socket.get(), message.constData() + sent, size_t(message.size() - sent),
                                       MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Answer::NoAnswer;
        sent += written;
    }
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!waitFor(socket.get(), POLLIN, clock, timeoutMs))
            return Answer::NoAnswer;
        char buffer[64];
        const ssize_t got = ::read(socket.get(), buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        reply.append(buffer, int(got));
    }
    // Only the exact line counts as taken. Any other bytes, even a line cut short by the peer
    // closing, mean Refused; a close without any byte means NoAnswer.
    if (reply == HandOverMessage::kTaken)
        return Answer::Taken;
    return reply.isEmpty() ? Answer::NoAnswer : Answer::Refused;
}
