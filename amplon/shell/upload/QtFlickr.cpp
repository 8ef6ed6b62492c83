/*
 * Forwards REST calls and uploads to a private object that holds the key, token and endpoints and
 * computes signatures. Only the authorization address is put together here, from that same state.
 * Results come back through requestFinished, matched by the returned id.
 */
#include "QtFlickr.h"

#include "QtFlickrPrivate.h"

namespace amplon {

namespace {

QUrl folderAddress(QString text)
{
    // Paths are appended as plain text, so "host/api" must become "host/api/" or "services/auth/"
    // would fuse with its last segment.
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return QUrl(text);
}

} // namespace

QtFlickr::Endpoints QtFlickr::defaultEndpoints()
{
    QString const own = qEnvironmentVariable("AMPLON_SHARING_SERVICE");
    // A variable set to nothing counts as unset.
    if (!own.isEmpty())
        return {folderAddress(own), folderAddress(own), folderAddress(own)};
    // The token and the photos never travel in the clear.
    return {QUrl(QStringLiteral("https://api.flickr.com/")), QUrl(QStringLiteral("https://up.flickr.com/")),
            QUrl(QStringLiteral("https://www.flickr.com/"))};
}

QtFlickr::QtFlickr(QString const& apiKey, QString const& sharedSecret, QObject* parent)
    : QObject(parent), d(new QtFlickrPrivate(this, apiKey, sharedSecret))
{
    // Queued connections look up requestFinished's argument types by name, so these strings keep
    // the namespace spelled in the signal.
    qRegisterMetaType<QtfResponse>("amplon::QtfResponse");
    qRegisterMetaType<QtfError>("amplon::QtfError");
}

QtFlickr::~QtFlickr()
{
    delete d;
}

void QtFlickr::setEndpoints(Endpoints const& endpoints)
{
    d->endpoints = endpoints;
}

void QtFlickr::setToken(QString const& token)
{
    d->token = token;
}

QUrl QtFlickr::authorizationUrl(QString const& frob, QString const& perms) const
{
    // The signature covers these three parameters; one added to the address below belongs here
    // too.
    QMap<QString, QString> const signed_{{QStringLiteral("api_key"), d->apiKey},
                                         {QStringLiteral("frob"), frob},
                                         {QStringLiteral("perms"), perms}};
    QString const text = d->endpoints.authorization.toString() + QStringLiteral("services/auth/?api_key=") + d->apiKey +
                         QStringLiteral("&perms=") + perms + QStringLiteral("&frob=") + frob +
                         QStringLiteral("&api_sig=") + d->signature(signed_);
    return QUrl(text, QUrl::TolerantMode);
}

int QtFlickr::get(QtfCall const& call, QMap<QString, QString> const& wanted, void* userData)
{
    // The flag alone separates get from post.
    return d->request(call, wanted, true, userData);
}

int QtFlickr::post(QtfCall const& call, QMap<QString, QString> const& wanted, void* userData)
{
    return d->request(call, wanted, false, userData);
}

int QtFlickr::upload(QtfUploadItem const& item, QMap<QString, QString> const& wanted, void* userData)
{
    return d->upload(item, wanted, userData);
}

} // namespace amplon
