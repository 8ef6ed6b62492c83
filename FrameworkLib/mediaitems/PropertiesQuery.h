#pragma once

#include "MediaItemsQuery.h"

// A query of property criteria combined by a mode, with the format version
// its text form carries.
class PropertiesQuery : public MediaItemsQuery::Query
{
public:
    static constexpr int kDefaultMajor = 0;
    static constexpr int kDefaultMinor = 1;

    PropertiesQuery() = default;
    PropertiesQuery(const QList<MediaItemsQuery::Term>& terms, int mode);

    bool differs(const Query& other) const override;
    bool matches(const Query& other) const override;
    bool isStrict() const override { return false; }
    bool isEmpty() const override { return m_terms.isEmpty(); }
    QList<MediaItemsQuery::Term> terms() const override { return m_terms; }
    int mode() const override { return m_mode; }
    QString encode() const override;
    void clear() override;

    // Reads the text form into this query (which should be fresh).
    void decode(const QString& text);
    int majorVersion() const { return m_major; }
    int minorVersion() const { return m_minor; }

private:
    QList<MediaItemsQuery::Term> m_terms;
    int m_major = kDefaultMajor;
    int m_minor = kDefaultMinor;
    int m_mode = 1;
};
