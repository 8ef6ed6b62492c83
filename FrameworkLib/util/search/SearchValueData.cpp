/*
 * Supplies the untyped base behaviour of a search value and the factory through which values are
 * created, read and copied. Reading maps the first letter to a type number, creates that type's
 * object and lets its virtual decode take the payload; writing puts the letter and "@" before
 * whatever the virtual encode returns. A new type therefore needs its enum number, its letter and
 * its case in create to agree.
 */
#include "SearchValueData.h"

#include "SVDArray.h"
#include "SVDBool.h"
#include "SVDFullText.h"
#include "SVDIntSet.h"
#include "SVDPaths.h"
#include "SVDRange.h"
#include "SVDSimple.h"
#include "SVDString.h"
#include "SVDStringSet.h"
#include "SVDVirtualPaths.h"
#include "SearchValueLetters.h"

SearchValueData::SearchValueData()
    : m_type(SearchValueType::Undefined)
{
}

SearchValueData::SearchValueData(SearchValueType type)
    : m_type(type)
{
}

SearchValueData::~SearchValueData() = default;

bool SearchValueData::isEmpty() const { return true; }
bool SearchValueData::matches(const QVariant&) const { return false; }
bool SearchValueData::equals(const SearchValueData& other) const { return other.type() == SearchValueType::Undefined; }
bool SearchValueData::isNegated() const { return false; }
void SearchValueData::decode(const QStringRef&) {}
QString SearchValueData::encode() const { return QString(); }

QString SearchValueData::toText() const
{
    return QString(SearchValueLetters::typeLetter(int(m_type))) + QLatin1Char('@') + encode();
}

std::unique_ptr<SearchValueData> SearchValueData::copy() const
{
    // Copies only the base part, so a subclass that holds fields has to override this for clone to
    // keep them.
    return std::unique_ptr<SearchValueData>(new SearchValueData(*this));
}

std::unique_ptr<SearchValueData> SearchValueData::create(int type)
{
    switch (SearchValueType(type)) {
    case SearchValueType::Undefined: return std::unique_ptr<SearchValueData>(new SearchValueData());
    case SearchValueType::Simple: return std::make_unique<SVDSimple>();
    case SearchValueType::String: return std::make_unique<SVDString>();
    case SearchValueType::Array: return std::make_unique<SVDArray>();
    case SearchValueType::Range: return std::make_unique<SVDRange>();
    case SearchValueType::StringSet: return std::make_unique<SVDStringSet>();
    case SearchValueType::IntSet: return std::make_unique<SVDIntSet>();
    case SearchValueType::VirtualPaths: return std::make_unique<SVDVirtualPaths>();
    case SearchValueType::Paths: return std::make_unique<SVDPaths>();
    case SearchValueType::FullText: return std::make_unique<SVDFullText>();
    case SearchValueType::Bool: return std::make_unique<SVDBool>();
    }
    return nullptr;
}

std::unique_ptr<SearchValueData> SearchValueData::fromText(const QString& text)
{
    if (text.size() < 2)
        return nullptr;
    // An unknown letter maps to 0, and the table's eleven letters give 0 to 10, all handled by
    // create, so the pointer is not null here.
    auto value = create(SearchValueLetters::typeFromLetter(text.at(0)));
    // The second character is skipped unchecked. "s@" has no payload and leaves the value as
    // constructed.
    if (value->type() != SearchValueType::Undefined && text.size() > 2)
        value->decode(text.midRef(2));
    return value;
}

std::unique_ptr<SearchValueData> SearchValueData::clone(const SearchValueData* value)
{
    return value ? value->copy() : nullptr;
}
