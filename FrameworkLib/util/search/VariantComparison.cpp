/*
 * Orders two variants by first sorting their types into families and then choosing a comparison
 * for that pair of families. Numbers mix freely with each other and with texts that read as
 * numbers; other families compare only with themselves. The comparable flag carries the difference
 * between "equal" and "no order", since both return 0, so callers must check it before using the
 * result.
 */
#include "VariantComparison.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

enum class Family { None, Integer, Unsigned, Real, Text, DateTime, Date, Time, Bool };

Family familyOf(const QVariant& v)
{
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
    case QMetaType::Char:
        return Family::Integer;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return Family::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return Family::Real;
    case QMetaType::QString:
        return Family::Text;
    case QMetaType::QDateTime:
        return Family::DateTime;
    case QMetaType::QDate:
        return Family::Date;
    case QMetaType::QTime:
        return Family::Time;
    case QMetaType::Bool:
        return Family::Bool;
    default:
        return Family::None;
    }
}

bool isNumber(Family f)
{
    return f == Family::Integer || f == Family::Unsigned || f == Family::Real;
}

template <typename T>
int order(const T& a, const T& b)
{
    // Needs only operator< and reports equality when neither side is smaller.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Exact for every pair of integers, signed or not.
int compareIntegers(const QVariant& a, Family fa, const QVariant& b, Family fb)
{
    if (fa == Family::Unsigned && fb == Family::Unsigned)
        return order(a.toULongLong(), b.toULongLong());
    if (fa == Family::Integer && fb == Family::Integer)
        return order(a.toLongLong(), b.toLongLong());
    if (fa == Family::Integer) {
        const qint64 x = a.toLongLong();
        // A negative number is below every unsigned one and must be caught before the cast, which
        // would turn -1 into 18446744073709551615.
        return x < 0 ? -1 : order(quint64(x), b.toULongLong());
    }
    const qint64 y = b.toLongLong();
    return y < 0 ? 1 : order(a.toULongLong(), quint64(y));
}

bool textAsNumber(const QVariant& text, double* number)
{
    // Surrounding blanks are dropped, so " 3200 " reads as 3200; an empty text fails.
    bool ok = false;
    *number = text.toString().trimmed().toDouble(&ok);
    return ok;
}

} // namespace

namespace VariantComparison {

int compare(const QVariant& a, const QVariant& b, bool* comparable)
{
    *comparable = true;
    const Family fa = familyOf(a);
    const Family fb = familyOf(b);
    if (isNumber(fa) && isNumber(fb)) {
        // Integers stay out of the double path, where 9007199254740993 would round to
        // 9007199254740992 and the two would seem equal.
        if (fa != Family::Real && fb != Family::Real)
            return compareIntegers(a, fa, b, fb);
        double x = a.toDouble();
        double y = b.toDouble();
        // A float holds only float precision: 5.6f equals the double 5.6.
        if (a.userType() == QMetaType::Float || b.userType() == QMetaType::Float) {
            // Both sides are rounded, because 5.6f widened to double is about 5.5999999 and would
            // sort before 5.6.
            x = double(float(x));
            y = double(float(y));
        }
        // Only NaN differs from itself; order would otherwise report it as equal to everything.
        if (x != x || y != y) {
            *comparable = false;
            return 0;
        }
        return order(x, y);
    }
    // Reached only with one number and one text. Two texts go on to the text case, where "10"
    // sorts before "9".
    if ((isNumber(fa) && fb == Family::Text) || (fa == Family::Text && isNumber(fb))) {
        double x = 0;
        double y = 0;
        // The comma expression stores the number in x and yields true, since the numeric side
        // needs no parsing.
        const bool ok = fa == Family::Text ? textAsNumber(a, &x) : (x = a.toDouble(), true);
        const bool ok2 = fb == Family::Text ? textAsNumber(b, &y) : (y = b.toDouble(), true);
        if (ok && ok2 && x == x && y == y)
            return order(x, y);
        *comparable = false;
        return 0;
    }
    // Also stops two values of unlisted types, which share the family None without having an
    // order.
    if (fa != fb || fa == Family::None) {
        *comparable = false;
        return 0;
    }
    switch (fa) {
    case Family::Text: {
        const int c = a.toString().compare(b.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Family::DateTime: {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        if (!x.isValid() || !y.isValid()) {
            *comparable = false;
            return 0;
        }
        // Milliseconds since the epoch make 12:00 UTC equal to 14:00 at an offset of +02:00.
        return order(x.toMSecsSinceEpoch(), y.toMSecsSinceEpoch());
    }
    case Family::Date:
        return order(a.toDate().toJulianDay(), b.toDate().toJulianDay());
    case Family::Time:
        return order(a.toTime().msecsSinceStartOfDay(), b.toTime().msecsSinceStartOfDay());
    case Family::Bool:
        return order(int(a.toBool()), int(b.toBool()));
    default:
        *comparable = false;
        return 0;
    }
}

bool equal(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return false;
    bool comparable = false;
    const int c = compare(a, b, &comparable);
    // Types without an order, such as string lists, can still be equal through QVariant's own
    // operator.
    return comparable ? c == 0 : a == b;
}

} // namespace VariantComparison
