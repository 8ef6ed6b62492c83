#pragma once

#include "ToneCurveRecord.h"

#include <QByteArray>
#include <QString>

// Tone-curve files (".f1c"): an XML document whose root "tone_curve" holds
// four "channel" elements, index 0 to 3, each with its channel's text.
class ToneCurveFile
{
public:
    // Larger files are refused unread.
    static constexpr qint64 kMaxBytes = 1 << 20;

    // The document of a record, normalised first.
    static QByteArray toXml(ToneCurveRecord record);
    // Reads the channels of a document into record. True only when the XML
    // is well formed and it holds exactly one root ("tone_curve" or
    // "characteristic_curve") and four indexed channel elements; the record
    // is then normalised. False leaves record as it was.
    static bool fromXml(const QByteArray& xml, ToneCurveRecord& record);

    // Written atomically; false with error set when it could not be.
    static bool write(const QString& path, const ToneCurveRecord& record, QString* error = nullptr);
    static bool read(const QString& path, ToneCurveRecord& record, QString* error = nullptr);
};
