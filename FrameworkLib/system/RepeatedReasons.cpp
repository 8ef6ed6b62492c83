/*
 * Counts failures by reason and decides which are named and which only add to a total. note() and
 * summarise() both take the mutex and share logCount(), which records the total it logged so that
 * summarise() skips reasons with nothing new.
 */
#include "RepeatedReasons.h"

#include "LogToConsole.h"

#include <QLocale>
#include <QMutexLocker>

namespace {

bool isPowerOfTen(qint64 value)
{
    if (value < 100)
        return false;
    // 1000 divides down to 1 and passes, while 1100 stops at 11. Zero would loop forever, but the
    // check above has already returned.
    while (value % 10 == 0)
        value /= 10;
    return value == 1;
}

} // namespace

RepeatedReasons::RepeatedReasons(const QString& what)
    : what_(what)
{
}

bool RepeatedReasons::note(const QString& reason)
{
    QMutexLocker lock(&mutex_);
    Count& count = counts_[reason];
    ++count.files;
    if (count.files <= kNamedPerReason) {
        count.logged = count.files;
        return true;
    }
    if (isPowerOfTen(count.files))
        logCount(reason, count);
    return false;
}

void RepeatedReasons::summarise()
{
    QMutexLocker lock(&mutex_);
    for (auto it = counts_.begin(); it != counts_.end(); ++it) {
        if (it.value().files > it.value().logged)
            logCount(it.key(), it.value());
    }
}

// The caller must hold mutex_, since count refers into the hash.
void RepeatedReasons::logCount(const QString& reason, Count& count)
{
    const QLocale numbers(QLocale::English);
    LogToConsole(QStringLiteral("%1 %2 %3 (the first %4 are named above, %5 more not named)")
                     .arg(numbers.toString(count.files), what_, reason)
                     .arg(kNamedPerReason)
                     .arg(numbers.toString(count.files - kNamedPerReason)));
    count.logged = count.files;
}
