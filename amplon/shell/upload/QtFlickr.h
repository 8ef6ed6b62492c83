#pragma once

#include "QtfRecords.h"

#include <QObject>
#include <QUrl>

namespace amplon {

class QtFlickrPrivate;

// The client of the photo-sharing service's REST interface: signed method
// calls, signed multipart photo uploads and the signed address of the
// authorization page. Every request answers at once with its id (1, 2, 3 ...)
// and ends with one requestFinished carrying that id.
class QtFlickr : public QObject
{
    Q_OBJECT

public:
    // Where the service answers: the REST calls below rest ("services/rest/"),
    // uploads below upload ("services/upload/" or "services/replace/"), the
    // authorization page below authorization ("services/auth/").
    struct Endpoints
    {
        QUrl rest;
        QUrl upload;
        QUrl authorization;
    };
    // The service's own addresses, all over TLS; AMPLON_SHARING_SERVICE (one
    // address for the three) takes their place when set.
    static Endpoints defaultEndpoints();

    QtFlickr(QString const& apiKey, QString const& sharedSecret, QObject* parent = nullptr);
    ~QtFlickr() override;

    void setEndpoints(Endpoints const& endpoints);
    void setToken(QString const& token);
    QUrl authorizationUrl(QString const& frob, QString const& perms) const;
    int get(QtfCall const& call, QMap<QString, QString> const& wanted, void* userData);
    int post(QtfCall const& call, QMap<QString, QString> const& wanted, void* userData);
    int upload(QtfUploadItem const& item, QMap<QString, QString> const& wanted, void* userData);

signals:
    void requestFinished(int reqId, amplon::QtfResponse response, amplon::QtfError err, void* userData);
    // The running upload's body transfer in percent; -1 without a known total.
    void uploadProgress(int percent);

private:
    friend class QtFlickrPrivate;
    QtFlickrPrivate* d;
};

} // namespace amplon
