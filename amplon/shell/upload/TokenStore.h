#pragma once

#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include <functional>

class QDBusMessage;

namespace amplon {

// The photo-sharing sign-in kept in the desktop's secure credential store
// (the Secret Service on the session bus: GNOME Keyring, KWallet), never in
// the settings file. Without a store (no session bus, no service, a locked
// collection) it is kept in a file only this user may read, in the
// program's data folder (TokenFile), with a log line; once the store takes
// it, that file goes. Every call is asynchronous, so the GUI thread never
// waits on the store or the file.
class TokenStore : public QObject
{
    Q_OBJECT

public:
    explicit TokenStore(QObject* parent = nullptr);
    // The file kept without a store: TokenFile::defaultPath() unless told.
    void setFilePath(QString const& path) { filePath = path; }

    // Ends with found (empty when nothing is stored or there is no store).
    void read();
    // Kept when the store takes it; a log line says when it does not. The
    // write and the forgetting carry on when this object is gone.
    void write(QString const& token);
    // The stored sign-in goes.
    void forget();

signals:
    void found(QString token);

private:
    void keep(QString const& token, std::function<void()> done);
    void discard(std::function<void()> done);
    // The file's part, on the pool; then done (found for a read).
    void readFile();
    void keepInFile(QString const& token, std::function<void()> done);
    void removeFile(std::function<void()> done);
    // Opens a plain session, then runs next with its path ("/" on failure).
    void withSession(std::function<void(QDBusObjectPath const&)> next);
    void call(QDBusMessage const& message, std::function<void(QDBusMessage const&)> answer);
    // The stored items of the sign-in, then next with them.
    void withItems(std::function<void(QList<QDBusObjectPath> const&)> next);

    QString filePath;
};

} // namespace amplon
