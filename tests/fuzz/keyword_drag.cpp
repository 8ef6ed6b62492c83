// A keyword drag's payload from anywhere (another program can offer
// "application/json"): whatever is read back must write the same payload
// again and hold levels the encoded path can carry.
#include "FuzzSupport.h"
#include "KeywordDrag.h"

#include <QMimeData>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QMimeData mime;
    mime.setData(QStringLiteral("application/json"), FuzzSupport::bytesOf(data, size));
    VirtualPath keyword;
    int setType = 0;
    QString setName;
    if (!KeywordDrag::read(&mime, &keyword, &setType, &setName))
        return 0;
    for (const QString& level : keyword.fragments()) {
        if (level.trimmed().isEmpty() || level.contains(QLatin1Char('|')) || level.contains(QLatin1Char(';')))
            std::abort();
    }
    QMimeData again;
    again.setData(QStringLiteral("application/json"), KeywordDrag::payload(keyword, setType, setName));
    VirtualPath keywordAgain;
    int setTypeAgain = 0;
    QString setNameAgain;
    if (!KeywordDrag::read(&again, &keywordAgain, &setTypeAgain, &setNameAgain) || keywordAgain != keyword
        || setTypeAgain != setType || setNameAgain != setName)
        std::abort();
    return 0;
}
