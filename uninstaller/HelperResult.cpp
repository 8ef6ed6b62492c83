/*
 * Reads the helper's output line by line, collecting kept, refused and note lines until the first
 * result line returns.
 */
#include "HelperResult.h"

#include <QString>

HelperResult HelperResult::parse(const QByteArray& output)
{
    HelperResult result;
    for (const QByteArray& line : output.split('\n')) {
        if (line == "UninstallerHelperSuccess") {
            result.code = 0;
            return result;
        }
        if (line.startsWith("UninstallerHelperFailure ")) {
            bool number = false;
            const int code = line.mid(25).toInt(&number);
            // "UninstallerHelperFailure 5530" gives 5530; text that is no number, or 0, gives
            // kNoResult, so a failure line can never count as success.
            result.code = number && code != 0 ? code : kNoResult;
            return result;
        }
        if (line.startsWith("kept "))
            result.kept.append(QString::fromUtf8(line.mid(5)));
        else if (line.startsWith("refused "))
            result.refused.append(QString::fromUtf8(line.mid(8)));
        else if (line.startsWith("note "))
            result.notes.append(QString::fromUtf8(line.mid(5)));
    }
    return result;
}
