/*
 * Holds property criteria and evaluates them in two ways: against another criteria query by
 * comparing the definitions, and against a strict query by testing the values of its item.
 * encode() and decode() pass the terms, mode and version numbers through QueryTextForm, so a
 * version read from a text is handed back when the query is encoded.
 */
#include "PropertiesQuery.h"

#include "QueryTextForm.h"
#include "StrictQuery.h"


PropertiesQuery::PropertiesQuery(const QList<MediaItemsQuery::Term>& terms, int mode)
    : m_terms(terms)
    , m_mode(mode)
{
}

bool PropertiesQuery::differs(const Query& other) const
{
    if (other.isStrict())
        return true;
    const auto& o = static_cast<const PropertiesQuery&>(other);
    // Terms are compared by position, so the same criteria in another order count as different;
    // the format version is not compared.
    if (m_mode != o.m_mode || m_terms.size() != o.m_terms.size())
        return true;
    for (int i = 0; i < m_terms.size(); ++i) {
        if (m_terms[i].property != o.m_terms[i].property
            || !MediaItemsQuery::equalSearchValues(m_terms[i].value, o.m_terms[i].value))
            return true;
    }
    return false;
}

// The catalog's searches unite the criteria's edits in mode 0 and intersect
// them in mode 1; an item without a value for a property meets a negating
// criterion (it is in the complement) and no other. The test here is the
// same.
bool PropertiesQuery::matches(const Query& other) const
{
    if (!other.isStrict())
        return !differs(other);
    // Without criteria any item matches, whatever the mode, so this has to come before the mode
    // check.
    if (m_terms.isEmpty())
        return true;
    if (m_mode != 0 && m_mode != 1)
        return false;
    const QHash<int, QVariant>& values = static_cast<const StrictQuery&>(other).propertyValues();
    for (const MediaItemsQuery::Term& term : m_terms) {
        const QVariant value = values.value(int(term.property));
        const bool present = value.isValid() && !value.isNull();
        // A term with no value object does not hold: it is passed over in mode 0 and fails the
        // item in mode 1.
        const bool holds = !term.value.isNull() && (present ? term.value->matches(value) : term.value->isNegated());
        if (m_mode == 0 && holds)
            return true;
        if (m_mode == 1 && !holds)
            return false;
    }
    // Reaching this point means that no term held in mode 0, or that none failed in mode 1.
    return m_mode == 1;
}

QString PropertiesQuery::encode() const
{
    QueryTextForm form;
    form.major = m_major;
    form.minor = m_minor;
    form.mode = m_mode;
    for (const MediaItemsQuery::Term& term : m_terms)
        form.terms.append({ term.property, term.value });
    return form.encode();
}

// Restores the state of a default-constructed query, mode 1 included.
void PropertiesQuery::clear()
{
    m_terms.clear();
    m_major = kDefaultMajor;
    m_minor = kDefaultMinor;
    m_mode = 1;
}

void PropertiesQuery::decode(const QString& text)
{
    const QueryTextForm form = QueryTextForm::decode(text);
    m_major = form.major;
    m_minor = form.minor;
    m_mode = form.mode;
    m_terms.clear();
    for (const auto& term : form.terms)
        m_terms.append({ term.first, term.second });
}
