#include "SearchValue.h"

#include "SVDArray.h"

SearchValue::SearchValue(std::unique_ptr<SearchValueData> data)
    : m_data(std::move(data))
{
}

SearchValue::SearchValue(const SearchValue& other)
    : m_data(SearchValueData::clone(other.m_data.get()))
{
}

SearchValue& SearchValue::operator=(const SearchValue& other)
{
    if (this != &other)
        m_data = SearchValueData::clone(other.m_data.get());
    return *this;
}

SearchValue::~SearchValue() = default;

SearchValue SearchValue::fromText(const QString& text)
{
    return SearchValue(SearchValueData::fromText(text));
}

QString SearchValue::toText() const
{
    return m_data ? m_data->toText() : QString();
}

// The text form holds every field but the negation of an array (the folder
// set of a path list is derived from its paths).
bool SearchValue::operator==(const SearchValue& other) const
{
    if (!m_data || !other.m_data)
        return !m_data && !other.m_data;
    if (m_data->type() != other.m_data->type() || m_data->toText() != other.m_data->toText())
        return false;
    if (m_data->type() == SearchValueType::Array)
        return m_data->isNegated() == other.m_data->isNegated();
    return true;
}
