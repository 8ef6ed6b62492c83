#pragma once

#include <QByteArray>
#include <QStringList>

// What the helper's output says: the first result line decides
// ("UninstallerHelperSuccess", or "UninstallerHelperFailure <code>" with a
// non-zero code); "kept ..." and "refused ..." lines name what stayed, "note
// ..." lines what else the helper had to say (a failure's reason last);
// other lines are passed over. Output without a result line, or a failure line with
// code 0 (which breaks the helper's contract), counts as failure -1278.
struct HelperResult {
    static constexpr int kNoResult = -1278;

    int code = kNoResult;
    QStringList kept;
    QStringList refused;
    QStringList notes;

    bool succeeded() const { return code == 0; }
    static HelperResult parse(const QByteArray& output);
};
