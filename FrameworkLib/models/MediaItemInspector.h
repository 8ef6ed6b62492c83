#pragma once

#include "AbstractMediaItemHandler.h"
#include "MediaList.h"

#include <QObject>
#include <QString>

// Gives image items whose metadata reading found no camera profile their
// first validity back once the camera-profile databases changed since they
// were read, so that they are read again. The pool hands it every list of
// items it loaded. Main thread.
class MediaItemInspector : public QObject, public MediaItemHandler<5>
{
    Q_OBJECT

public:
    // `signature`: the combined checksum of the camera-profile databases.
    explicit MediaItemInspector(const QString& signature, QObject* parent = nullptr);
    // One whose signature comes later (the databases still load): the lists
    // handed to it meanwhile are inspected once it does.
    explicit MediaItemInspector(QObject* parent = nullptr);
    ~MediaItemInspector() override;

    // The validity an item gets when no camera profile was found, and the
    // one every new media-file record starts with.
    static constexpr int kNoCameraProfile = 2;
    static constexpr int kNewRecord = 0x1FFF;

    bool hasSignature() const { return hasSignature_; }
    QString signature() const { return signature_; }
    void setSignature(const QString& signature);

public slots:
    void inspect(const MediaList& mis);

private:
    QString signature_;
    bool hasSignature_ = true;
    QList<MediaList> waiting_;
};
