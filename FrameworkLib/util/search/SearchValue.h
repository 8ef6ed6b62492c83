#pragma once

#include "SearchValueData.h"

#include <QMetaType>

#include <memory>

// Owner of at most one search value: copies clone it, so two holders never
// share one. A null holder is no criterion.
class SearchValue
{
public:
    SearchValue() = default;
    // Takes ownership.
    explicit SearchValue(std::unique_ptr<SearchValueData> data);
    SearchValue(const SearchValue& other);
    SearchValue(SearchValue&& other) noexcept = default;
    SearchValue& operator=(const SearchValue& other);
    SearchValue& operator=(SearchValue&& other) noexcept = default;
    ~SearchValue();

    // Reads a whole value text ("s@_/int:3200"); null for a text shorter
    // than two characters.
    static SearchValue fromText(const QString& text);
    // Empty for a null holder.
    QString toText() const;

    bool isNull() const { return !m_data; }
    const SearchValueData* data() const { return m_data.get(); }
    SearchValueData* data() { return m_data.get(); }
    const SearchValueData* operator->() const { return m_data.get(); }

    // Every field equal (both null counts as equal).
    bool operator==(const SearchValue& other) const;
    bool operator!=(const SearchValue& other) const { return !(*this == other); }

private:
    std::unique_ptr<SearchValueData> m_data;
};

Q_DECLARE_METATYPE(SearchValue)
