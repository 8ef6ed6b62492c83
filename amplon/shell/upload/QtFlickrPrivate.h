#pragma once

#include "QtfRecords.h"
#include "QtFlickr.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QXmlStreamReader>

class QNetworkReply;

namespace amplon {

// The client's workings: signing, the multipart body, the pending requests
// and the reading of replies.
class QtFlickrPrivate : public QObject
{
    Q_OBJECT

public:
    QtFlickrPrivate(QtFlickr* owner, QString const& apiKey, QString const& sharedSecret);

    int request(QtfCall const& call, QMap<QString, QString> const& wanted, bool isGet, void* userData);
    int upload(QtfUploadItem const& item, QMap<QString, QString> const& wanted, void* userData);
    // The signature of parameters: MD5 of the secret followed by each name
    // and value in name order, as 32 lower-case hex digits.
    QString signature(QMap<QString, QString> const& parameters) const;
    static QString md5Hex(QString const& text);
    static QByteArray makeBoundary();
    static QByteArray formPart(QString const& name, QString const& value, QByteArray const& boundary,
                               QString const& fileName = QString());
    void parseResponse(QByteArray const& body, QString const& rootName, QMap<QString, QString> const& wanted);
    // What a reply body gives, as requestFinished would carry it.
    QtfError readReply(QByteArray const& body, QMap<QString, QString> const& wanted, QtfResponse& elements);

    QString token;
    QString const apiKey;
    QtFlickr::Endpoints endpoints;

public slots:
    void replyFinished(QNetworkReply* reply);
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);

private:
    struct Pending
    {
        void* userData = nullptr;
        QMap<QString, QString> wanted;
        int id = 0;
    };
    int track(QNetworkReply* reply, QMap<QString, QString> const& wanted, void* userData);
    // Ends a request that never went out, from the event loop as a reply would.
    int failAtOnce(QString const& message, void* userData);
    void readElement(QMap<QString, QString> const& wanted);
    void readError();
    void readErrElement();
    void skipElement();

    QString const sharedSecret;
    QNetworkAccessManager network;
    QXmlStreamReader xml;
    QtfResponse response;
    QHash<QNetworkReply*, Pending> pending;
    int errorCode = 0;
    QString errorMessage;
    QtFlickr* owner;
    int lastRequestId = 0;
};

} // namespace amplon
