#pragma once

#include "SearchValueData.h"

// A text the property text is compared with by `mode`. Payload: "C" when
// case-sensitive else "c", ":", the mode letter, "/", then the text.
class SVDString : public SearchValueData
{
public:
    SVDString();
    SVDString(const QString& text, StringMatchMode mode, Qt::CaseSensitivity caseSensitivity);

    bool isEmpty() const override { return text.isEmpty(); }
    bool matches(const QVariant& v) const override;
    bool equals(const SearchValueData& other) const override;
    bool isNegated() const override;
    void decode(const QStringRef& payload) override;
    QString encode() const override;

    // Whether `t` passes `mode` against `k`; false for a mode outside 0..5.
    static bool matchText(const QString& t, const QString& k, StringMatchMode mode, Qt::CaseSensitivity cs);
    static bool isNegatingMode(StringMatchMode mode);
    // Whether a property value is a text these values test (QString or
    // FileNameString).
    static bool holdsText(const QVariant& v);

    QString text;
    StringMatchMode mode = StringMatchMode::Equal;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive;

protected:
    std::unique_ptr<SearchValueData> copy() const override { return std::make_unique<SVDString>(*this); }
};

// The "<c>:<mode>/" header of string values; false when it is missing.
bool decodeStringHeader(const QStringRef& payload, StringMatchMode* mode, Qt::CaseSensitivity* cs);
QString encodeStringHeader(StringMatchMode mode, Qt::CaseSensitivity cs);
