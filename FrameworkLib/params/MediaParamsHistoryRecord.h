#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// An edit history in the form that the catalog and the sidecars store.
struct MediaParamsHistoryRecord
{
    MediaParamsHistoryRecord() = default;
    // From two stored values: the history document as bytes and the current
    // edit as text.
    MediaParamsHistoryRecord(const QVariant &history, const QVariant &params, bool compressed);

    QByteArray history;     // the stored history document
    QString params;         // the text form of the current edit
    qint32 paramsFormat = 2; // the kind for MediaParams::fromXmlString
    bool compressed = false; // whether `history` holds a compressed inner document
};
