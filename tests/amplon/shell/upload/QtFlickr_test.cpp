// The photo-sharing client against a web server of the test's own on the
// loopback address: what it sends (signatures, queries, multipart uploads)
// and what it makes of the replies.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstdlib>

#include "LocalHttpServer.h"
#include "QtFlickr.h"
#include "UiWait.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// Key goes out as the api_key field of the calls. Secret is not sent as a field: it only starts
// the text that is hashed into api_sig, so the expected signatures below are built from it by
// hand.
QString const Key = QStringLiteral("k3y");
QString const Secret = QStringLiteral("0123456789abcdef");

// Gives the digest as lower-case hex, the form api_sig is compared in. The text is hashed as
// Latin-1, which equals its UTF-8 bytes only for ASCII, so keep the signed test values ASCII.
QString md5(QString const& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

// One emission of requestFinished, copied so that a test can look at it after the wait. The id
// stays apart from the ids handed out, which start at 1.
struct Finished
{
    int id = -1;
    QtfResponse response;
    QtfError error;
    void* userData = nullptr;
};

// A client wired to its own server. The server is declared first because its constructor starts
// listening, so its port is known when the constructor's body asks for address(). Both live on the
// test's thread, so nothing is sent or answered until waitFor turns the event loop.
struct Client
{
    LocalHttpServer server;
    QtFlickr flickr{Key, Secret};
    QList<Finished> finished;

    Client()
    {
        // All the endpoints get the same bare base address. The client adds the service paths
        // itself, which is why the tests can tell calls apart by targets such as /services/rest/
        // and /services/upload/.
        flickr.setEndpoints({server.address(), server.address(), server.address()});
        QObject::connect(&flickr, &QtFlickr::requestFinished, [this](int id, QtfResponse r, QtfError e, void* u) {
            finished.append({id, r, e, u});
        });
    }
    // The count is the total since the Client was made, not the number of new replies: a test's
    // second wait asks for 2. Gives false after 20 seconds.
    bool waitFor(int count) { return UiWait([&] { return finished.size() >= count; }, 20000); }
};

// Keeps the items in the order they were sent, so comparing with a list checks the order too.
// Decoding happens after the split: the & in "a b&c" must arrive percent-encoded, or it would cut
// the value in two.
QList<QPair<QString, QString>> queryItems(QByteArray const& encoded)
{
    return QUrlQuery(QString::fromLatin1(encoded)).queryItems(QUrl::FullyDecoded);
}

} // namespace

// A signature is the MD5 of the secret followed by the names and values, sorted by name and joined
// without separators. api_sig itself is not part of the signed text and comes last in the query.
TEST(QtFlickr, CallsAreSignedOverTheirParametersInNameOrder)
{
    Client client;
    // Without a token: no auth_token, and the signature without it.
    client.flickr.get({QStringLiteral("flickr.test.echo"), {{QStringLiteral("name"), QStringLiteral("a b&c")}}}, {},
                      nullptr);
    ASSERT_TRUE(client.waitFor(1));
    LocalHttpServer::Request const get = client.server.requests.at(0);
    EXPECT_EQ(get.method, "GET");
    ASSERT_TRUE(get.target.startsWith("/services/rest/?"));
    // The signed text holds the plain value, not its percent-encoded form:
    // 0123456789abcdefapi_keyk3ymethodflickr.test.echonamea b&c.
    QString const unsignedText = Secret + "api_key" + Key + "method" + "flickr.test.echo" + "name" + "a b&c";
    EXPECT_EQ(queryItems(get.target.mid(get.target.indexOf('?') + 1)),
              (QList<QPair<QString, QString>>{{"api_key", Key},
                                              {"method", "flickr.test.echo"},
                                              {"name", "a b&c"},
                                              {"api_sig", md5(unsignedText)}}));

    // With a token, as a POST: the query is the body.
    client.flickr.setToken(QStringLiteral("t0k"));
    client.flickr.post({QStringLiteral("flickr.photosets.getList"), {}}, {}, nullptr);
    ASSERT_TRUE(client.waitFor(2));
    LocalHttpServer::Request const post = client.server.requests.at(1);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/services/rest/");
    // The token is signed like any other parameter and takes its place by name, after api_key and
    // before method.
    QString const signedText = Secret + "api_key" + Key + "auth_token" + "t0k" + "method" + "flickr.photosets.getList";
    EXPECT_EQ(queryItems(post.body), (QList<QPair<QString, QString>>{{"api_key", Key},
                                                                     {"auth_token", "t0k"},
                                                                     {"method", "flickr.photosets.getList"},
                                                                     {"api_sig", md5(signedText)}}));

    // The authorization page's address carries the same kind of signature.
    QUrl const page = client.flickr.authorizationUrl(QStringLiteral("fr0b"), QStringLiteral("write"));
    EXPECT_EQ(page.path(), QStringLiteral("/services/auth/"));
    // Sending order and signing order differ here: perms is sent before frob, yet the signed text
    // has frob first. No request is made for this address, so there is nothing to wait for.
    EXPECT_EQ(QUrlQuery(page).queryItems(),
              (QList<QPair<QString, QString>>{{"api_key", Key},
                                              {"perms", "write"},
                                              {"frob", "fr0b"},
                                              {"api_sig", md5(Secret + "api_key" + Key + "frob" + "fr0b" + "perms" + "write")}}));
}

TEST(QtFlickr, RepliesGiveTheAskedElementsOrTheirError)
{
    struct Case
    {
        // Names the case in failure messages and also selects the element checks at the end of the
        // loop, which run only for the text "ok". Renaming that case would skip them silently.
        const char* what;
        QByteArray body;
        int code;
        QString message; // empty: not checked
    };
    // An err counts only directly under rsp: the nested one with code 5 is passed over, leaving
    // code 0 and "No Errors". A code that is no number reads as 0 while its message is kept. A
    // reply that is not a complete RSP document gives 1002, even when some elements could be read
    // before it broke off.
    const Case cases[] = {
        {"ok", "<?xml version=\"1.0\"?><rsp stat=\"ok\"><user id=\"7\" username=\"ann\" fullname=\"Ann B\">\n"
               "<photoset id=\"1\"><title>One</title></photoset><photoset id=\"2\"><title>Two</title></photoset>"
               "<photoset id=\"3\">\n<title>Three</title></photoset></user></rsp>",
         0, QStringLiteral("No Errors")},
        {"service failure", "<rsp stat=\"fail\"><err code=\"98\" msg=\"Invalid auth token\"/></rsp>", 98,
         QStringLiteral("Invalid auth token")},
        {"failure without err", "<rsp stat=\"fail\"><other><err code=\"5\" msg=\"inner\"/></other></rsp>", 0,
         QStringLiteral("No Errors")},
        {"code no number", "<rsp stat=\"fail\"><err code=\"x9\" msg=\"odd\"/></rsp>", 0, QStringLiteral("odd")},
        {"not rsp", "<html><body>busy</body></html>", 1002, QStringLiteral("The file is not an RSP file.")},
        {"cut short", "<rsp stat=\"ok\"><photoid>12", 1002, {}},
        {"no xml", "Service unavailable", 1002, {}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh client and server for each case, so that index 0 is this case's reply and no
        // answer is left over from the one before.
        Client client;
        client.server.answers = {c.body};
        int marker = 0;
        // Asks for elements by tag name, with the wanted attributes separated by commas; an empty
        // string asks for none, as for title, whose text is read. The user's id="7" is not asked
        // for and so must be missing from the result. The titles sit inside the photosets and are
        // still found.
        int const id = client.flickr.get({QStringLiteral("m"), {}},
                                         {{QStringLiteral("user"), QStringLiteral("username,fullname")},
                                          {QStringLiteral("photoset"), QStringLiteral("id")},
                                          {QStringLiteral("title"), QString()}},
                                         &marker);
        ASSERT_TRUE(client.waitFor(1));
        Finished const& f = client.finished.at(0);
        EXPECT_EQ(f.id, id);
        EXPECT_EQ(f.userData, &marker);
        EXPECT_EQ(f.error.code, c.code);
        if (!c.message.isEmpty())
        {
            EXPECT_EQ(f.error.message, c.message);
        }
        if (c.code != 0)
        {
            EXPECT_TRUE(f.response.isEmpty());
        }
        if (QByteArray(c.what) == "ok")
        {
            QtfElement const user = f.response.value(QStringLiteral("user"));
            EXPECT_EQ(user.attributes, (QMap<QString, QString>{{"username", "ann"}, {"fullname", "Ann B"}}));
            // The last one read comes first.
            QList<QtfElement> const sets = f.response.values(QStringLiteral("photoset"));
            // An assertion that ends the test, since the lines below index up to sets[2].
            ASSERT_EQ(sets.size(), 3);
            EXPECT_EQ(sets[0].attributes.value(QStringLiteral("id")), QStringLiteral("3"));
            EXPECT_EQ(sets[2].attributes.value(QStringLiteral("id")), QStringLiteral("1"));
            QStringList titles;
            for (QtfElement const& title : f.response.values(QStringLiteral("title")))
                titles << title.text;
            EXPECT_EQ(titles, (QStringList{"Three", "Two", "One"}));
        }
    }
}

TEST(QtFlickr, APhotoGoesAsTheLastPartOfASignedMultipartBody)
{
    Client client;
    client.flickr.setToken(QStringLiteral("t0k"));
    QTemporaryDir folder;
    QString const path = folder.filePath(QStringLiteral("Lake at dawn.jpg"));
    // Bytes a line-by-line copy or a text conversion would change.
    char const bytes[] = "\xff\xd8\xff\xe0\r\n\n\0\x1a line\rend";
    // The length is given because the data holds a zero byte: built from the pointer alone, the
    // array would stop after 7 bytes instead of holding all 18.
    QByteArray const photo(bytes, sizeof bytes - 1);
    {
        // The block closes the file, which puts the bytes on disk before the upload reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(photo);
    }
    client.server.answers = {"<rsp stat=\"ok\"><photoid>4711</photoid></rsp>"};
    // Notes the first number that follows seed 42, then seeds again. If upload() drew from
    // std::rand for its boundary, the next std::rand() would give a later number of the sequence
    // and the comparison would fail.
    std::srand(42);
    int const expectedNext = std::rand();
    std::srand(42);
    int const first = client.flickr.upload({path, QString(), {{"tags", "lake \"Amplon\""}, {"is_public", "1"}}},
                                           {{QStringLiteral("photoid"), QString()}}, nullptr);
    EXPECT_EQ(std::rand(), expectedNext) << "the program's random sequence was used";
    // A photo id in the second field makes this a replacement: it goes to /services/replace/ and
    // carries the id as photo_id. The empty one above makes a new upload.
    int const second = client.flickr.upload({path, QStringLiteral("99"), {}}, {}, nullptr);
    int const third = client.flickr.get({QStringLiteral("m"), {}}, {}, nullptr);
    // Uploads and plain calls share one counter, and ids are given at once, while all three
    // requests are still under way.
    EXPECT_EQ((QList<int>{first, second, third}), (QList<int>{1, 2, 3}));
    ASSERT_TRUE(client.waitFor(3));
    // Replies come in any order; the first upload's by its id.
    for (Finished const& f : client.finished)
    {
        if (f.id == first)
        {
            EXPECT_EQ(f.response.value(QStringLiteral("photoid")).text, QStringLiteral("4711"));
        }
    }

    // Found by target because the requests may arrive in any order. The pointers lead into the
    // server's list, so no further request may be made while they are in use.
    LocalHttpServer::Request const* upload = nullptr;
    LocalHttpServer::Request const* replace = nullptr;
    for (auto const& r : client.server.requests)
    {
        if (r.target == "/services/upload/")
            upload = &r;
        if (r.target == "/services/replace/")
            replace = &r;
    }
    ASSERT_TRUE(upload && replace);
    EXPECT_EQ(upload->method, "POST");
    EXPECT_EQ(upload->headers.value("host"), QStringLiteral("127.0.0.1:%1").arg(client.server.serverPort()).toLatin1());
    QByteArray const type = upload->headers.value("content-type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary="));
    QByteArray const boundary = type.mid(int(strlen("multipart/form-data; boundary=")));
    EXPECT_EQ(boundary.size(), 15);
    // The boundary differs from run to run, so only its length and alphabet are checked; the
    // expected body is then built with the one from the header.
    EXPECT_TRUE(QRegExp(QStringLiteral("[1-9b-x]{15}")).exactMatch(QString::fromLatin1(boundary)));
    auto field = [&boundary](QByteArray const& name, QByteArray const& value) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    // The signature covers the text fields only, not the photo or its file name, and takes the
    // quotes in the tag as they are.
    QString const sig = md5(Secret + "api_key" + Key + "auth_token" + "t0k" + "is_public" + "1" + "tags" + "lake \"Amplon\"");
    // The fields come in name order, then api_sig, then the photo. The line break before the
    // closing boundary belongs to the boundary, so the photo's own bytes stay unchanged. Only the
    // file's name is given, without its folders.
    QByteArray const expected = field("api_key", Key.toUtf8()) + field("auth_token", "t0k") + field("is_public", "1") +
                                field("tags", "lake \"Amplon\"") + field("api_sig", sig.toLatin1()) + "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"Lake at dawn.jpg\"\r\n"
                                "Content-Type: image/jpeg\r\n\r\n" +
                                photo + "\r\n--" + boundary + "--\r\n\r\n";
    EXPECT_EQ(upload->body, expected);
    EXPECT_FALSE(upload->body.contains(folder.path().toUtf8())) << "the photo's folders went to the service";
    EXPECT_TRUE(replace->body.contains("name=\"photo_id\"\r\n\r\n99\r\n"));
}

TEST(QtFlickr, APhotoThatCannotBeReadOrAServiceThatCannotBeReachedEndsItsRequestWithAnError)
{
    Client client;
    // The failure does not show in the return value: upload() still gives an id, and the error
    // comes through requestFinished under that id.
    int const unreadable = client.flickr.upload({QStringLiteral("/nonexistent/photo.jpg"), QString(), {}}, {}, nullptr);
    ASSERT_TRUE(client.waitFor(1));
    EXPECT_EQ(client.finished.at(0).id, unreadable);
    EXPECT_EQ(client.finished.at(0).error.code, 1001);
    EXPECT_TRUE(client.finished.at(0).error.message.contains(QStringLiteral("/nonexistent/photo.jpg")));
    EXPECT_TRUE(client.server.requests.isEmpty()) << "an empty photo was sent";

    // Taken before close(), because a server that no longer listens reports port 0.
    QUrl const closed = client.server.address();
    client.server.close();
    client.flickr.setEndpoints({closed, closed, closed});
    int const lost = client.flickr.get({QStringLiteral("m"), {}}, {}, nullptr);
    ASSERT_TRUE(client.waitFor(2));
    EXPECT_EQ(client.finished.at(1).id, lost);
    // A failed connection gives the same code as an unreadable file, 1001; only the message can
    // tell them apart.
    EXPECT_EQ(client.finished.at(1).error.code, 1001);
}

TEST(QtFlickr, TheServiceIsReachedOverTlsUnlessTheEnvironmentNamesAnother)
{
    // Clears a value inherited from the shell that runs the tests, which would otherwise replace
    // the built-in addresses.
    qunsetenv("AMPLON_SHARING_SERVICE");
    QtFlickr::Endpoints const service = QtFlickr::defaultEndpoints();
    for (QUrl const& url : {service.rest, service.upload, service.authorization})
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    qputenv("AMPLON_SHARING_SERVICE", "http://127.0.0.1:8123/base");
    // The environment has to be read on each call: addresses kept from the first call would still
    // be the https ones.
    QtFlickr::Endpoints const own = QtFlickr::defaultEndpoints();
    qunsetenv("AMPLON_SHARING_SERVICE");
    // The variable has no slash at its end, and resolving against ".../base" would drop "base" and
    // give /services/rest/. The expected address holds only if defaultEndpoints() closes the path
    // with a slash.
    EXPECT_EQ(own.rest.resolved(QUrl(QStringLiteral("services/rest/"))).toString(),
              QStringLiteral("http://127.0.0.1:8123/base/services/rest/"));
}
