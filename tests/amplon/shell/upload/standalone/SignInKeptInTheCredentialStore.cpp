// The photo-sharing sign-in outlives the program: a private session bus with
// a Secret Service of the test's own, and two starts of the dialog, each a
// process with a home of its own. The first signs in through the service's
// page; the second finds the sign-in in the store and asks nothing. Without
// any store the two starts share one home, whose private file keeps it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include "LocalHttpServer.h"
#include "SecretServiceSecret.h"
#include "ShellMessages.h"
#include "TemporaryHome.h"
#include "ToFlickrDialog.h"
#include "TokenStore.h"
#include "UiWait.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// The fake store is registered at this path with its whole subtree, so calls on a session, on an
// alias or on a single item all arrive in the one handleMessage below.
QString const Root = QStringLiteral("/org/freedesktop/secrets");

// Items by path: attributes and value; the default collection only.
class FakeSecretService : public QDBusVirtualObject
{
public:
    struct Item
    {
        SecretServiceAttributes attributes;
        QByteArray value;
    };
    // Keyed by full object path, since that is how GetSecrets and Delete address an item.
    QMap<QString, Item> items;
    // Goes up with each new path and never back, so the path of a deleted item is not handed out
    // again.
    int next = 1;

    QString introspect(QString const&) const override { return QString(); }
    // Dispatches on the member name alone, without looking at the interface. Returning true tells
    // Qt the call is dealt with, so every branch owes the caller a reply; a member not known here
    // gets an error at once instead of leaving the caller to its timeout.
    bool handleMessage(QDBusMessage const& message, QDBusConnection const& connection) override
    {
        QString const member = message.member();
        QList<QVariant> const in = message.arguments();
        QDBusMessage reply = message.createReply();
        if (member == QLatin1String("OpenSession"))
        {
            // A slow store: the dialog that signed in has closed before the
            // store takes the sign-in.
            reply << QVariant::fromValue(QDBusVariant(QString())) << QVariant::fromValue(QDBusObjectPath(Root + "/session/1"));
            // The lambda copies the connection and the reply, because both references are gone by
            // the time it runs. Returning right after it skips the send at the end, which would
            // otherwise answer the same call a second time and without the delay.
            QTimer::singleShot(500, [connection, reply] { QDBusConnection(connection).send(reply); });
            return true;
        }
        if (member == QLatin1String("SearchItems"))
        {
            SecretServiceAttributes wanted;
            in.value(0).value<QDBusArgument>() >> wanted;
            QList<QDBusObjectPath> found;
            // The two maps must be equal as a whole: an item with one attribute more or less than
            // was asked for is not found.
            for (auto it = items.cbegin(); it != items.cend(); ++it)
                if (it->attributes == wanted)
                    found << QDBusObjectPath(it.key());
            // The second list is for locked items; nothing is ever locked here, so no unlocking
            // step follows.
            reply << QVariant::fromValue(found) << QVariant::fromValue(QList<QDBusObjectPath>());
        }
        else if (member == QLatin1String("GetSecrets"))
        {
            QList<QDBusObjectPath> asked;
            in.value(0).value<QDBusArgument>() >> asked;
            // A path that holds no item is left out of the map, so the answer can be shorter than
            // the question. The session path is handed back as it came, and the value travels as
            // plain bytes with no cipher parameters.
            SecretServiceSecrets secrets;
            for (QDBusObjectPath const& path : asked)
                if (items.contains(path.path()))
                    secrets.insert(path, {in.value(1).value<QDBusObjectPath>(), {}, items[path.path()].value,
                                          QStringLiteral("text/plain")});
            reply << QVariant::fromValue(secrets);
        }
        else if (member == QLatin1String("CreateItem") && message.path() == Root + "/aliases/default")
        {
            QVariantMap properties;
            in.value(0).value<QDBusArgument>() >> properties;
            SecretServiceAttributes attributes;
            // The attributes are a map inside a variant inside the properties map, so they need an
            // unpacking of their own after the outer one.
            properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes")).value<QDBusArgument>() >>
                attributes;
            SecretServiceSecret secret;
            in.value(1).value<QDBusArgument>() >> secret;
            // With the replace flag set, an item of equal attributes keeps its path and gets the
            // new value. The first item goes to /collection/login/1; storing again with replace
            // overwrites it there, while without replace a second item appears at
            // /collection/login/2.
            QString path;
            for (auto it = items.cbegin(); it != items.cend(); ++it)
                if (it->attributes == attributes && in.value(2).toBool())
                    path = it.key();
            if (path.isEmpty())
                path = Root + "/collection/login/" + QString::number(next++);
            items[path] = {attributes, secret.value};
            // The "/" in the prompt's place means that no prompt is needed and the item is already
            // stored.
            reply << QVariant::fromValue(QDBusObjectPath(path)) << QVariant::fromValue(QDBusObjectPath("/"));
        }
        else if (member == QLatin1String("Delete") && items.remove(message.path()))
            reply << QVariant::fromValue(QDBusObjectPath("/"));
        else
            reply = message.createErrorReply(QDBusError::UnknownMethod, member);
        // A Delete on a path without an item removes nothing, so it too has fallen through to the
        // error reply.
        connection.send(reply);
        return true;
    }
};

QString methodOf(LocalHttpServer::Request const& r)
{
    // A GET carries its arguments behind the question mark, any other request in its body. If the
    // method argument is missing the result is empty, which the service below answers with a bare
    // ok.
    QByteArray const query = r.method == "GET" ? r.target.mid(r.target.indexOf('?') + 1) : r.body;
    return QUrlQuery(QString::fromLatin1(query)).queryItemValue(QStringLiteral("method"), QUrl::FullyDecoded);
}

QString tokenOf(LocalHttpServer::Request const& r)
{
    QByteArray const query = r.method == "GET" ? r.target.mid(r.target.indexOf('?') + 1) : r.body;
    return QUrlQuery(QString::fromLatin1(query)).queryItemValue(QStringLiteral("auth_token"), QUrl::FullyDecoded);
}

// One start of the program: opens the dialog and waits until Upload is on.
// The first start signs in (and may ask), a later one must ask nothing.
void OneStart(bool first)
{
    // Set when two starts are to share a home. It is entered before the dialog or the settings are
    // touched, so that both look there from the beginning.
    QString const home = qEnvironmentVariable("LV_SIGN_IN_HOME");
    if (!home.isEmpty())
        TemporaryHome::enter(home);
    qputenv("AMPLON_SHARING_KEY", "0123456789abcdef0123456789abcdef");
    qputenv("AMPLON_SHARING_SECRET", "fedcba9876543210");
    qputenv("AMPLON_SHARING_GROUP", "12345678@N01");
    LocalHttpServer server;
    // The address exists only once the server does, and the dialog further down has to find it in
    // the environment.
    qputenv("AMPLON_SHARING_SERVICE", server.address().toString().toLatin1());
    server.respond = [](LocalHttpServer::Request const& r) -> QByteArray {
        QString const method = methodOf(r);
        if (method == QLatin1String("flickr.auth.getFrob"))
            return "<rsp stat=\"ok\"><frob>f1</frob></rsp>";
        if (method == QLatin1String("flickr.auth.getToken"))
            return "<rsp stat=\"ok\"><auth><token>t0k</token><user username=\"ann\"/></auth></rsp>";
        // The answer depends on the token sent: a stored sign-in that comes back empty or altered
        // is refused.
        if (method == QLatin1String("flickr.auth.checkToken"))
            return tokenOf(r) == QLatin1String("t0k")
                       ? "<rsp stat=\"ok\"><auth><token>t0k</token><perms>write</perms></auth></rsp>"
                       : "<rsp stat=\"fail\"><err code=\"98\" msg=\"Invalid auth token\"/></rsp>";
        return "<rsp stat=\"ok\"></rsp>";
    };
    QStringList asked;
    // Each question is answered yes and noted. The handler refers to locals of this function, so
    // it is taken off again at the end; the checks in between are EXPECTs because an ASSERT would
    // return before that.
    ShellMessages::setHandler([&](ShellMessages::Kind, QString const& text) {
        asked << text;
        return true;
    });
    {
        ToFlickrDialog dialog(nullptr, {});
        dialog.show();
        auto* upload = dialog.findChild<QPushButton*>(QStringLiteral("upload"));
        EXPECT_TRUE(UiWait([&] { return upload->isEnabled(); }, 90000)) << asked.join('|').toStdString();
        if (first)
            EXPECT_FALSE(asked.isEmpty());
        else
            EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
        // Kept in the store, not in the settings.
        EXPECT_FALSE(QSettings().contains(QStringLiteral("Flickr/token")));
    }
    // The dialog is already destroyed here, perhaps with the store's answer still on its way.
    // Waiting keeps this process and its event loop alive until the token can be read back.
    if (first)
    {
        // Kept once the store has taken it: read back as a later start does.
        TokenStore check;
        QString seen;
        QObject::connect(&check, &TokenStore::found, [&](QString const& token) {
            // An empty token means nothing is stored yet. The retry is tied to check, so it is
            // dropped if that object goes first.
            seen = token;
            // Not there yet: asked again a little later, not in a busy loop.
            if (token.isEmpty())
                QTimer::singleShot(50, &check, [&check] { check.read(); });
        });
        check.read();
        EXPECT_TRUE(UiWait([&] { return seen == QLatin1String("t0k"); }, 90000));
    }
    ShellMessages::setHandler(nullptr);
}

// The service's sign-in page is "opened" by a browser that does nothing:
// an xdg-open in tools, first on the path.
void QuietBrowserIn(QTemporaryDir const& tools)
{
    QFile opener(tools.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nexit 0\n");
    opener.close();
    // Without the execute permission the search along the path would pass this file over and go on
    // to a real xdg-open.
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST(SignInKept, OneStart)
{
    // In an ordinary run the variable is unset and this test skips itself. The two tests below
    // start this same executable again with the variable set and a filter that selects this test
    // alone.
    QByteArray const phase = qgetenv("LV_SIGN_IN_START");
    if (phase.isEmpty())
        GTEST_SKIP() << "one start of the program, run by SignInKept.ASecondStartAsksNothing";
    OneStart(phase == "first");
}

// No session bus at all: the sign-in of the first start is kept in a file
// of the home's that only the user may read, and the second start, on the
// same home, finds it and asks nothing.
TEST(SignInKept, WithoutAStoreASecondStartAsksNothing)
{
    // A process that is itself one of the starts must not launch further starts.
    if (!qEnvironmentVariableIsEmpty("LV_SIGN_IN_START"))
        GTEST_SKIP();
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    QuietBrowserIn(tools);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (char const* phase : {"first", "second"})
    {
        QProcess start;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Names a socket that nobody creates, so connecting fails and the start cannot reach the
        // desktop's real session bus.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + tools.filePath("no-bus"));
        env.insert(QStringLiteral("LV_SIGN_IN_START"), QString::fromLatin1(phase));
        env.insert(QStringLiteral("LV_SIGN_IN_HOME"), home.path());
        env.insert(QStringLiteral("PATH"), tools.path() + ':' + env.value(QStringLiteral("PATH")));
        start.setProcessEnvironment(env);
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SignInKept.OneStart")});
        ASSERT_TRUE(start.waitForStarted(5000));
        // Longer than the two waits of 90 seconds a first start can go through, 180 in all, so a
        // stuck start reports its own failure before this gives up on it.
        ASSERT_TRUE(UiWait([&] { return start.state() == QProcess::NotRunning; }, 240000)) << phase;
        EXPECT_EQ(start.exitCode(), 0) << phase << "\n" << start.readAll().toStdString();
    }
    QStringList kept;
    for (QDirIterator it(home.path(), {QStringLiteral("photo-sharing-sign-in")}, QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        kept << it.next();
    // Exactly one file in the whole home: the second start has not put another copy elsewhere. It
    // also has to hold before first() is called.
    ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
    EXPECT_TRUE(kept.first().contains(QStringLiteral("/share/"))) << kept.first().toStdString();
    // Qt reports the owner's rights a second time as those of the current user, hence four flags
    // for mode 0600. Any right for group or others breaks the equality.
    EXPECT_EQ(QFile::permissions(kept.first()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile file(kept.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("t0k"));
}

TEST(SignInKept, ASecondStartAsksNothing)
{
    if (!qEnvironmentVariableIsEmpty("LV_SIGN_IN_START"))
        GTEST_SKIP();
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    // The fake packs and unpacks these types in this process too, so they have to be known to Qt
    // before the first call arrives.
    SecretServiceSecret::registerTypes();
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    QuietBrowserIn(tools);
    QProcess daemon;
    // Staying in the foreground keeps the daemon a child that kill() can reach. It prints its
    // address as one line, whose line break must not become part of the address.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    QByteArray const address = daemon.readLine().trimmed();
    {
        // A named connection to the private bus, apart from this process's own session bus.
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake-secrets"));
        ASSERT_TRUE(bus.isConnected());
        FakeSecretService store;
        // The object is in place before the name is claimed, so a client that sees the name finds
        // something answering behind it.
        ASSERT_TRUE(bus.registerVirtualObject(Root, &store, QDBusConnection::SubPath));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.secrets")));

        // No shared home is passed on here, unlike in the test above; the store is what links the
        // two starts.
        for (char const* phase : {"first", "second"})
        {
            QProcess start;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
            env.insert(QStringLiteral("LV_SIGN_IN_START"), QString::fromLatin1(phase));
            env.insert(QStringLiteral("PATH"), tools.path() + ':' + env.value(QStringLiteral("PATH")));
            start.setProcessEnvironment(env);
            start.setProcessChannelMode(QProcess::MergedChannels);
            start.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SignInKept.OneStart")});
            ASSERT_TRUE(start.waitForStarted(5000));
            // The store answers on this thread while the start runs.
            ASSERT_TRUE(UiWait([&] { return start.state() == QProcess::NotRunning; }, 240000)) << phase;
            EXPECT_EQ(start.exitCode(), 0) << phase << "\n" << start.readAll().toStdString();
            if (QByteArray(phase) == "first")
            {
                // The first start ends well only after reading its token back, so the item must be
                // here by now.
                ASSERT_EQ(store.items.size(), 1);
                EXPECT_EQ(store.items.first().value, QByteArray("t0k"));
                EXPECT_EQ(store.items.first().attributes.value(QStringLiteral("application")), QStringLiteral("Amplon 3"));
            }
        }
        // The name and the object tree are withdrawn while the store still exists, since the
        // connection keeps a plain pointer to it.
        bus.unregisterService(QStringLiteral("org.freedesktop.secrets"));
        bus.unregisterObject(Root, QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-secrets"));
    // The daemon would run on by itself; waiting afterwards lets QProcess see it end before being
    // destroyed.
    daemon.kill();
    daemon.waitForFinished(5000);
}
