#pragma once

#include "SearchValueType.h"

#include <QString>
#include <QStringRef>
#include <QVariant>

#include <memory>

// The right-hand side of one search criterion: it tests one property value
// in memory, says whether it holds nothing or negates, whether it covers
// another value, and writes and reads its text form. Used by itself it is
// the untyped value, which tests nothing. A value is owned by one holder
// (SearchValue) and crosses threads only as a copy; nothing here reports
// errors: bad input gives defined, mostly empty values.
class SearchValueData
{
public:
    SearchValueData();
    virtual ~SearchValueData();

    SearchValueType type() const { return m_type; }

    virtual bool isEmpty() const;
    // Whether a property value satisfies this value, negation included.
    virtual bool matches(const QVariant& value) const;
    // Whether this value takes in the other: equality for scalar values,
    // inclusion for sets and ranges.
    virtual bool equals(const SearchValueData& other) const;
    virtual bool isNegated() const;
    // Reads the payload (the text after "<letter>@"); resets the value first.
    virtual void decode(const QStringRef& payload);
    virtual QString encode() const;

    // The whole text: the type letter, "@" and the payload.
    QString toText() const;

    // A fresh value of the type; null for a type outside 0..10.
    static std::unique_ptr<SearchValueData> create(int type);
    static std::unique_ptr<SearchValueData> create(SearchValueType type) { return create(int(type)); }
    // Null for a text shorter than two characters; an unknown type letter
    // gives the untyped value.
    static std::unique_ptr<SearchValueData> fromText(const QString& text);
    // A copy with every field; null for a null value.
    static std::unique_ptr<SearchValueData> clone(const SearchValueData* value);

protected:
    explicit SearchValueData(SearchValueType type);
    SearchValueData(const SearchValueData&) = default;
    SearchValueData& operator=(const SearchValueData&) = default;
    virtual std::unique_ptr<SearchValueData> copy() const;

private:
    SearchValueType m_type;
};
