// Search-field texts, stored search values and stored queries: the input,
// read as UTF-8, is parsed as a search with every option, and read as a
// search value and as a query text, whose forms must read back to
// themselves once written and keep one line per criterion.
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
    const auto again = SearchValueData::fromText(written);
    if (!again || again->toText() != written)
        std::abort();
    return 0;
}
