/*
 * Keeps, finds and deletes the sign-in token through asynchronous Secret Service calls on the
 * session bus, with TokenFile as the fallback when the service gives no usable result. The steps
 * are chained by continuations: each bus call or file job returns at once and its answer starts
 * the next step. Reading ends in the found signal; writing and forgetting run on a temporary
 * TokenStore that deletes itself at the end of its chain. File work goes to the thread pool, and
 * its results come back to the store's own thread.
 */
#include "TokenStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>
#include <QVariantMap>

#include <memory>

#include "SecretServiceSecret.h"
#include "TokenFile.h"

namespace amplon {

namespace {

QString const Service = QStringLiteral("org.freedesktop.secrets");
QString const ServicePath = QStringLiteral("/org/freedesktop/secrets");
QString const ServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
QString const DefaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");
// The service uses this path for "no object". It serves three checks here: no prompt is needed, no
// item was made, and, from withSession, no session was opened.
QString const NoPrompt = QStringLiteral("/");

// What the sign-in is found by in the store.
SecretServiceAttributes Attributes()
{
    // Both the search and the stored item use this pair, so changing either text leaves tokens
    // stored earlier unfindable.
    return {{QStringLiteral("application"), QStringLiteral("Amplon 3")},
            {QStringLiteral("service"), QStringLiteral("photo sharing")}};
}

QDBusMessage ServiceCall(QString const& method)
{
    return QDBusMessage::createMethodCall(Service, ServicePath, ServiceInterface, method);
}

} // namespace

TokenStore::TokenStore(QObject* parent) : QObject(parent), filePath(TokenFile::defaultPath())
{
    // Qt D-Bus can marshal custom structs held in a QVariant only once their types are registered,
    // so this precedes any call.
    SecretServiceSecret::registerTypes();
}

// The answer runs once, after call has returned, unless this object is destroyed first. Failures
// reach it as an ErrorMessage reply, so callers check the type before reading arguments.
void TokenStore::call(QDBusMessage const& message, std::function<void(QDBusMessage const&)> answer)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
    {
        QMessageLogger().warning("No session bus: no secure credential store for the photo-sharing sign-in.");
        // Deferred to the event loop so that callers see the same order with or without a bus.
        QTimer::singleShot(0, this, [answer] { answer(QDBusMessage::createError(QDBusError::Disconnected, {})); });
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [answer, watcher] {
        // The watcher is still emitting its signal here and owns this lambda, so it is deleted
        // later, not at once.
        watcher->deleteLater();
        QDBusMessage const reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage)
            QMessageLogger().warning("The secure credential store did not answer %s: %s",
                                     qPrintable(reply.errorName()), qPrintable(reply.errorMessage()));
        answer(reply);
    });
}

void TokenStore::withSession(std::function<void(QDBusObjectPath const&)> next)
{
    // With the "plain" algorithm secret values cross the bus unencrypted, which is why keep sends
    // the token's UTF-8 bytes directly and read decodes them directly.
    QDBusMessage open = ServiceCall(QStringLiteral("OpenSession"));
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    call(open, [next](QDBusMessage const& reply) {
        QList<QVariant> const values = reply.arguments();
        bool const opened = reply.type() == QDBusMessage::ReplyMessage && values.size() == 2;
        // A good reply holds the algorithm's output and then the session path, hence index 1.
        next(opened ? values.at(1).value<QDBusObjectPath>() : QDBusObjectPath(NoPrompt));
    });
}

void TokenStore::withItems(std::function<void(QList<QDBusObjectPath> const&)> next)
{
    QDBusMessage search = ServiceCall(QStringLiteral("SearchItems"));
    search << QVariant::fromValue(Attributes());
    call(search, [next](QDBusMessage const& reply) {
        QList<QDBusObjectPath> items;
        // Only unlocked items: unlocking would ask the user in the middle
        // of opening the dialog.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            reply.arguments().at(0).value<QDBusArgument>() >> items;
        // An error and a search without matches both give an empty list; next runs either way.
        next(items);
    });
}

void TokenStore::read()
{
    withItems([this](QList<QDBusObjectPath> const& items) {
        // Nothing in the store: perhaps kept in the file, without one.
        if (items.isEmpty())
            return readFile();
        withSession([this, items](QDBusObjectPath const& session) {
            if (session.path() == NoPrompt)
                return readFile();
            QDBusMessage get = ServiceCall(QStringLiteral("GetSecrets"));
            get << QVariant::fromValue(items) << QVariant::fromValue(session);
            call(get, [this](QDBusMessage const& reply) {
                QString token;
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                {
                    SecretServiceSecrets secrets;
                    reply.arguments().at(0).value<QDBusArgument>() >> secrets;
                    // Should several items match, only the first entry is used.
                    if (!secrets.isEmpty())
                        token = QString::fromUtf8(secrets.first().value);
                }
                if (token.isEmpty())
                    return readFile();
                emit found(token);
            });
        });
    });
}

void TokenStore::write(QString const& token)
{
    // The store may answer after whoever asked has gone (a dialog closed
    // right after signing in): the write runs on an object of its own.
    auto* writer = new TokenStore;
    // The temporary store would otherwise use the default path, not the one set on this object.
    writer->setFilePath(filePath);
    // The writer has no parent, so only done frees it: every path through keep must end by calling
    // done.
    writer->keep(token, [writer] { writer->deleteLater(); });
}

void TokenStore::keep(QString const& token, std::function<void()> done)
{
    withSession([this, token, done](QDBusObjectPath const& session) {
        if (session.path() == NoPrompt)
            return keepInFile(token, done);
        QVariantMap properties;
        properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"),
                          QStringLiteral("Amplon 3 photo-sharing sign-in"));
        properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(Attributes()));
        SecretServiceSecret secret{session, QByteArray(), token.toUtf8(), QStringLiteral("text/plain")};
        QDBusMessage create = QDBusMessage::createMethodCall(
            Service, DefaultCollection, QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("CreateItem"));
        // The final true asks for replacement: an item with the same attributes is overwritten, so
        // signing in again does not pile up items.
        create << properties << QVariant::fromValue(secret) << true;
        call(create, [this, token, done](QDBusMessage const& reply) {
            // The reply is the item path, then the prompt path. An item path with "/" counts as
            // kept; "/" with a prompt path does not, and the token goes to the file.
            QList<QVariant> const values = reply.arguments();
            // A prompt (a locked collection) is not answered: nothing kept.
            bool const kept = reply.type() == QDBusMessage::ReplyMessage && values.size() == 2 &&
                              values.at(0).value<QDBusObjectPath>().path() != NoPrompt &&
                              values.at(1).value<QDBusObjectPath>().path() == NoPrompt;
            if (!kept)
                return keepInFile(token, done);
            // The store holds it now: no copy in a file besides.
            removeFile(done);
        });
    });
}

void TokenStore::forget()
{
    auto* forgetter = new TokenStore;
    forgetter->setFilePath(filePath);
    forgetter->discard([forgetter] { forgetter->deleteLater(); });
}

// The file goes first, so it is removed even when the bus or the service does not answer.
void TokenStore::discard(std::function<void()> done)
{
    removeFile([this, done] {
        withItems([this, done](QList<QDBusObjectPath> const& items) {
            if (items.isEmpty())
                return done();
            // Shared by the delete callbacks, which outlive this scope and answer in any order.
            // With three items it falls 3, 2, 1, 0 and done runs on the third answer; a failed
            // delete counts too, so the chain still ends.
            auto left = std::make_shared<int>(items.size());
            for (QDBusObjectPath const& item : items)
                call(QDBusMessage::createMethodCall(Service, item.path(), QStringLiteral("org.freedesktop.Secret.Item"),
                                                    QStringLiteral("Delete")),
                     [left, done](QDBusMessage const&) {
                         if (--*left == 0)
                             done();
                     });
        });
    });
}

void TokenStore::readFile()
{
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        watcher->deleteLater();
        emit found(watcher->result());
    });
    // The future is set after connecting, so a quick finish is not missed. The path is captured by
    // value because the job may outlive this object.
    watcher->setFuture(QtConcurrent::run([path = filePath] { return TokenFile::read(path); }));
}

// done runs whether or not the file was written; a failure is only logged, so the caller cannot
// tell the two apart.
void TokenStore::keepInFile(QString const& token, std::function<void()> done)
{
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, done] {
        watcher->deleteLater();
        if (watcher->result())
            QMessageLogger().info("No secure credential store: the photo-sharing sign-in is kept in %s, which only "
                                  "this user may read.", qPrintable(filePath));
        else
            QMessageLogger().warning("The photo-sharing sign-in could not be kept in %s: the next start asks again.",
                                     qPrintable(filePath));
        done();
    });
    watcher->setFuture(QtConcurrent::run([path = filePath, token] { return TokenFile::write(path, token); }));
}

// TokenFile::remove reports no result, so done follows even when there was no file to remove.
void TokenStore::removeFile(std::function<void()> done)
{
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [watcher, done] {
        watcher->deleteLater();
        done();
    });
    watcher->setFuture(QtConcurrent::run([path = filePath] { TokenFile::remove(path); }));
}

} // namespace amplon
