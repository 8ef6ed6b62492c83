// Search-field texts, stored search values and stored queries: the input,
// read as UTF-8, is parsed as a search with every option, and read as a
// search value and as a query text, whose forms must read back to
// themselves once written (an empty set once settled) and keep one line
// per criterion.
#include "FuzzSupport.h"

#include "QueryTextForm.h"
#include "SearchTextParser.h"
#include "SearchValueData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    for (int options = 0; options < 4; ++options) {
        const SearchTextParser parser(text, options);
        for (const QString& token : parser.tokens()) {
            if (token.isEmpty())
                std::abort();
        }
        for (const SearchValue& value : parser.properties()) {
            if (value.isNull())
                std::abort();
        }
    }
    const QueryTextForm query = QueryTextForm::decode(text);
    const QString queryText = query.encode();
    if (queryText.count(QLatin1Char('\n')) != (query.terms.isEmpty() ? 0 : query.terms.size())
        || QueryTextForm::decode(queryText).encode() != queryText)
        std::abort();
    const auto value = SearchValueData::fromText(text);
    if (!value)
        return 0;
    const QString written = value->toText();
    if (written.contains(QLatin1Char('\n')) || written.contains(QLatin1Char('\r')))
        std::abort();
    // A written form reads back to itself, except an empty set or list:
    // written as its header alone, it reads back as one empty element,
    // whose form then stays.
    const auto again = SearchValueData::fromText(written);
    if (!again)
        std::abort();
    const QString settled = again->toText();
    const auto third = SearchValueData::fromText(settled);
    if (!third || third->toText() != settled)
        std::abort();
    if (settled != written && !value->isEmpty())
        std::abort();
    return 0;
}
