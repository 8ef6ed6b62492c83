/*
 * Turns service calls into signed HTTP requests and their XML replies into records. request() and
 * upload() build, sign and send, then file the reply object under a fresh id; replyFinished()
 * looks that entry up, has the body parsed and emits the owner's requestFinished with the id.
 * Failures leave by the same signal. The XML reader, the response and the error fields are members
 * shared by all replies, so they are reset before each parse.
 */
#include "QtFlickrPrivate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>

namespace amplon {

namespace {

// Replies are short texts; anything longer is no reply of the service.
constexpr qint64 MaxReplyBytes = 4 * 1024 * 1024;

// Name and value are encoded apart from each other, so a '&' or '=' inside a value is no
// separator: "a b&c" becomes a%20b%26c. api_sig comes from outside the map because the signature
// covers the map's entries and not itself.
QByteArray encodedQuery(QMap<QString, QString> const& parameters, QString const& signature)
{
    QByteArray query;
    auto add = [&query](QString const& name, QString const& value) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    };
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        add(it.key(), it.value());
    add(QStringLiteral("api_sig"), signature);
    return query;
}

} // namespace

QtFlickrPrivate::QtFlickrPrivate(QtFlickr* owner_, QString const& apiKey_, QString const& sharedSecret_)
    : apiKey(apiKey_), endpoints(QtFlickr::defaultEndpoints()), sharedSecret(sharedSecret_), owner(owner_)
{
    connect(&network, &QNetworkAccessManager::finished, this, &QtFlickrPrivate::replyFinished);
}

QString QtFlickrPrivate::md5Hex(QString const& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

// With the secret S and the parameters b=2 and a=1 the hashed text is Sa1b2, without separators.
// Callers fill the map first and sign last, since an entry added later would not be covered.
QString QtFlickrPrivate::signature(QMap<QString, QString> const& parameters) const
{
    // A QMap runs in name order already.
    QString text = sharedSecret;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        text += it.key() + it.value();
    return md5Hex(text);
}

QByteArray QtFlickrPrivate::makeBoundary()
{
    // Drawn from a generator of our own: the process-wide rand() is the
    // program's, and a guessable boundary could be planted in a field.
    QByteArray boundary;
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < 15; ++i)
    {
        quint32 const a = random->generate(), b = random->generate();
        // The lowest bit of a picks the kind, b the character: an odd a with b = 10 gives '1' + 1
        // = '2', an even a with b = 25 gives 'b' + 2 = 'd'. The characters thus come from 1-9 and
        // b-x and need no quoting in the header.
        boundary += (a & 1) ? char('1' + b % 9) : char('b' + b % 23);
    }
    return boundary;
}

// A plain field comes back complete with its closing line break. A part with a file name stops
// after the blank line below its headers: the caller has to append the bytes and the line break,
// as upload() does.
QByteArray QtFlickrPrivate::formPart(QString const& name, QString const& value, QByteArray const& boundary,
                                     QString const& fileName)
{
    QByteArray part = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name.toUtf8();
    if (fileName.isEmpty())
        part += "\"\r\n\r\n" + value.toUtf8() + "\r\n";
    else
        part += "\"; filename=\"" + fileName.toUtf8() + "\"\r\nContent-Type: image/jpeg\r\n\r\n";
    return part;
}

// Ids start at 1 and share one counter with failAtOnce, so 0 can mean "no request". Filing the
// reply after sending is soon enough, as the network manager reports the end from the event loop.
int QtFlickrPrivate::track(QNetworkReply* reply, QMap<QString, QString> const& wanted, void* userData)
{
    int const id = ++lastRequestId;
    pending.insert(reply, Pending{userData, wanted, id});
    return id;
}

int QtFlickrPrivate::failAtOnce(QString const& message, void* userData)
{
    int const id = ++lastRequestId;
    // The timer lets the caller store the returned id before the signal naming it arrives. With
    // owner as context, the call is dropped if the client is destroyed first.
    QTimer::singleShot(0, owner, [owner = owner, id, message, userData] {
        emit owner->requestFinished(id, QtfResponse(), QtfError{1001, message}, userData);
    });
    return id;
}

int QtFlickrPrivate::request(QtfCall const& call, QMap<QString, QString> const& wanted, bool isGet, void* userData)
{
    QMap<QString, QString> parameters = call.arguments;
    parameters.insert(QStringLiteral("method"), call.method);
    parameters.insert(QStringLiteral("api_key"), apiKey);
    // Without a sign-in auth_token is left out altogether, and so stays out of the signature too.
    if (!token.isEmpty())
        parameters.insert(QStringLiteral("auth_token"), token);
    QByteArray const query = encodedQuery(parameters, signature(parameters));
    QUrl address = endpoints.rest.resolved(QUrl(QStringLiteral("services/rest/")));
    QNetworkReply* reply = nullptr;
    if (isGet)
    {
        address.setQuery(QString::fromLatin1(query));
        reply = network.get(QNetworkRequest(address));
    }
    else
    {
        QNetworkRequest post(address);
        // What an unset type defaults to, said so that Qt need not warn.
        post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        reply = network.post(post, query);
    }
    return track(reply, wanted, userData);
}

int QtFlickrPrivate::upload(QtfUploadItem const& item, QMap<QString, QString> const& wanted, void* userData)
{
    QFile photo(item.filePath);
    if (!photo.open(QIODevice::ReadOnly))
        return failAtOnce(QObject::tr("The photo %1 could not be read: %2").arg(item.filePath, photo.errorString()),
                          userData);
    // The whole photo is held in memory, and once more inside body. readAll() tells of a failure
    // only through error(), hence the second check.
    QByteArray const bytes = photo.readAll();
    if (photo.error() != QFileDevice::NoError)
        return failAtOnce(QObject::tr("The photo %1 could not be read: %2").arg(item.filePath, photo.errorString()),
                          userData);

    QMap<QString, QString> parameters = item.arguments;
    parameters.insert(QStringLiteral("api_key"), apiKey);
    if (!token.isEmpty())
        parameters.insert(QStringLiteral("auth_token"), token);
    if (!item.photoId.isEmpty())
        parameters.insert(QStringLiteral("photo_id"), item.photoId);
    QByteArray const boundary = makeBoundary();
    QByteArray body;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        body += formPart(it.key(), it.value(), boundary);
    body += formPart(QStringLiteral("api_sig"), signature(parameters), boundary);
    // The file's own name only: its folders are nothing the service needs.
    body += formPart(QStringLiteral("photo"), QString(), boundary, QFileInfo(item.filePath).fileName());
    body += bytes;
    // The leading line break ends the photo part, which formPart left open; the trailing hyphens
    // mark the last boundary.
    body += "\r\n--" + boundary + "--\r\n\r\n";

    QUrl const address = endpoints.upload.resolved(
        QUrl(item.photoId.isEmpty() ? QStringLiteral("services/upload/") : QStringLiteral("services/replace/")));
    QNetworkRequest post(address);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=") + boundary);
    QString host = address.host();
    if (address.port() != -1)
        host += QLatin1Char(':') + QString::number(address.port());
    post.setRawHeader("Host", host.toUtf8());
    QNetworkReply* reply = network.post(post, body);
    connect(reply, &QNetworkReply::uploadProgress, this, &QtFlickrPrivate::uploadProgress);
    return track(reply, wanted, userData);
}

void QtFlickrPrivate::replyFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    // One byte past the limit is enough to tell that a reply is too long, without taking in the
    // rest of it.
    QByteArray const body = reply->read(MaxReplyBytes + 1);
    response.clear();
    errorCode = 0;
    errorMessage = QStringLiteral("No Errors");
    Pending const request = pending.take(reply);
    if (reply->error() != QNetworkReply::NoError)
    {
        errorCode = 1001;
        errorMessage = reply->errorString();
    }
    else if (body.size() > MaxReplyBytes)
    {
        errorCode = 1002;
        errorMessage = QObject::tr("The reply is too long for a reply of the service.");
    }
    else
    {
        // Locals carry the result: if a slot runs an event loop of its own and another reply is
        // handled there, response changes but these do not.
        QtfResponse elements;
        QtfError const error = readReply(body, request.wanted, elements);
        emit owner->requestFinished(request.id, elements, error, request.userData);
        return;
    }
    emit owner->requestFinished(request.id, response, QtfError{errorCode, errorMessage}, request.userData);
}

void QtFlickrPrivate::uploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // -1 stands for a total that is unknown or zero, which also keeps the division off 0; 1 byte
    // of 3 gives 33.
    int const percent = bytesTotal <= 0 ? -1 : int(std::lround(double(bytesSent) / double(bytesTotal) * 100.0));
    emit owner->uploadProgress(percent);
}

// Leaves its result in response, errorCode and errorMessage, which the caller has reset. A wrong
// root, malformed XML or a document cut short gives 1002 and an empty response, even when elements
// were read before the error.
void QtFlickrPrivate::parseResponse(QByteArray const& body, QString const& rootName,
                                    QMap<QString, QString> const& wanted)
{
    xml.clear();
    xml.addData(body);
    while (!xml.atEnd())
    {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() != rootName)
        {
            xml.raiseError(QObject::tr("The file is not an RSP file."));
            break;
        }
        if (xml.attributes().value(QLatin1String("stat")) == QLatin1String("ok"))
        {
            // Every start element below the root, nested or not; one that
            // directly follows a wanted one is looked at too.
            bool atStart = false;
            while (!xml.atEnd())
            {
                if (!atStart)
                    xml.readNext();
                atStart = false;
                if (xml.isStartElement() && wanted.contains(xml.name().toString()))
                {
                    // If a title element directly follows the photoset start tag, readElement has
                    // already moved on to it; atStart makes the next round look at that tag
                    // instead of reading past it.
                    readElement(wanted);
                    atStart = xml.isStartElement();
                }
            }
        }
        else
            readError();
        break;
    }
    // A document cut short is an error too.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError())
    {
        response.clear();
        errorCode = 1002;
        errorMessage = xml.errorString();
    }
}

QtfError QtFlickrPrivate::readReply(QByteArray const& body, QMap<QString, QString> const& wanted,
                                    QtfResponse& elements)
{
    response.clear();
    errorCode = 0;
    errorMessage = QStringLiteral("No Errors");
    parseResponse(body, QStringLiteral("rsp"), wanted);
    elements = response;
    return QtfError{errorCode, errorMessage};
}

// wanted maps an element name to a comma-separated attribute list: "username,fullname" gives two
// entries, an empty list leaves just the text. An attribute the element lacks is entered as an
// empty string. The reader ends on the token after the start tag.
void QtFlickrPrivate::readElement(QMap<QString, QString> const& wanted)
{
    QString const name = xml.name().toString();
    QtfElement element;
    QXmlStreamAttributes const attributes = xml.attributes();
    for (QString const& piece : wanted.value(name).split(QLatin1Char(',')))
        if (!piece.isEmpty())
            element.attributes.insert(piece, attributes.value(piece).toString());
    xml.readNext();
    if (xml.isCharacters())
        element.text = xml.text().toString();
    response.insert(name, element);
}

// Starts on the root's start tag. Both branches consume a child up to its end tag, so an end
// element met in this loop is the root's own.
void QtFlickrPrivate::readError()
{
    while (!xml.atEnd())
    {
        xml.readNext();
        if (xml.isEndElement())
            return;
        if (xml.isStartElement())
        {
            if (xml.name() == QLatin1String("err"))
                readErrElement();
            else
                skipElement();
        }
    }
}

void QtFlickrPrivate::readErrElement()
{
    bool number = false;
    int const code = xml.attributes().value(QLatin1String("code")).toInt(&number);
    errorCode = number ? code : 0;
    errorMessage = xml.attributes().value(QLatin1String("msg")).toString();
    xml.skipCurrentElement();
}

void QtFlickrPrivate::skipElement()
{
    xml.skipCurrentElement();
}

} // namespace amplon
