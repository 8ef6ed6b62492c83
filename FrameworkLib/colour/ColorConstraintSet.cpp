/*
 * Holds hue, luminance and saturation constraints under integer ids, together with a sensitivity
 * and a feathering value, and converts them to text and from a JSON array. A set with no stored
 * constraints counts as one default constraint with id 1, which becomes a real entry at the first
 * change. New ids come from m_nextId, which removal and loading move to one above the highest id
 * in use.
 */
#include "ColorConstraintSet.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace {

double settingValue(double value)
{
    if (value > 10.0)
        return 10.0;
    // Below 0, and NaN, is 0.
    return value >= 0.0 ? value : 0.0;
}

QString number(double value)
{
    // Keeps six significant digits, so 0.123456789 is written as 0.123457 and a reloaded value can
    // differ slightly.
    return QString::number(value, 'g', 6);
}

// One id and three curves of four points each: 1 + 3 × 4.
constexpr int kGroupSize = 13;

} // namespace

const LCHpod &LCHpod::defaultConstraint()
{
    static const LCHpod whole;
    return whole;
}

ColorConstraintSet::ColorConstraintSet() = default;

void ColorConstraintSet::reset()
{
    m_constraints.clear();
    m_nextId = 1;
    m_sensitivity = 0.0;
    m_feathering = 0.0;
}

void ColorConstraintSet::setSensitivity(double value)
{
    m_sensitivity = settingValue(value);
}

void ColorConstraintSet::setFeathering(double value)
{
    m_feathering = settingValue(value);
}

int ColorConstraintSet::count() const
{
    return m_constraints.isEmpty() ? 1 : m_constraints.size();
}

bool ColorConstraintSet::isEmpty() const
{
    // Stricter than having no constraints: with sensitivity 2 and an empty map the set is not
    // empty, and toString gives "[0,2,0]".
    return m_constraints.isEmpty() && m_sensitivity == 0.0 && m_feathering == 0.0;
}

QList<int> ColorConstraintSet::ids() const
{
    return isImplicit() ? QList<int>{1} : m_constraints.keys();
}

bool ColorConstraintSet::contains(int id) const
{
    return isImplicit() ? id == 1 : m_constraints.contains(id);
}

LCHpod ColorConstraintSet::constraint(int id) const
{
    // An unknown id yields a null pointer and so the default constraint, not an error.
    const LCHpodPtr stored = m_constraints.value(id);
    return stored ? *stored : LCHpod::defaultConstraint();
}

int ColorConstraintSet::addConstraint(const LCHpodPtr &points)
{
    if (isImplicit()) {
        // The default constraint is stored first so that it stays in the set beside the new one,
        // which then gets id 2.
        m_constraints.insert(1, std::make_shared<LCHpod>());
        m_nextId = 2;
    }
    const int id = m_nextId++;
    // A given object is stored itself, not copied, so the caller still shares it.
    m_constraints.insert(id, points ? points : std::make_shared<LCHpod>());
    return id;
}

void ColorConstraintSet::setConstraint(int id, const LCHpod &points)
{
    // Only id 1 exists at this point; other ids are ignored, as unknown ids are below.
    if (isImplicit()) {
        if (id == 1) {
            m_constraints.insert(1, std::make_shared<LCHpod>(points));
            m_nextId = 2;
        }
        return;
    }
    auto it = m_constraints.find(id);
    if (it != m_constraints.end())
        it.value() = std::make_shared<LCHpod>(points);
}

void ColorConstraintSet::removeConstraint(int id)
{
    if (m_constraints.remove(id) == 0)
        return;
    followHighestId();
}

void ColorConstraintSet::followHighestId()
{
    // Ids can be reused: after removing 3 from 1, 2 and 3, the next is 3 again.
    m_nextId = m_constraints.isEmpty() ? 1 : m_constraints.lastKey() + 1;
}

bool ColorConstraintSet::operator==(const ColorConstraintSet &other) const
{
    return m_sensitivity == other.m_sensitivity && m_feathering == other.m_feathering
        && m_constraints == other.m_constraints;
}

QString ColorConstraintSet::toString() const
{
    if (isEmpty())
        return QStringLiteral("[]");
    QStringList parts;
    parts << QString::number(m_constraints.size());
    for (auto it = m_constraints.cbegin(); it != m_constraints.cend(); ++it) {
        const LCHpod &c = *it.value();
        QStringList group;
        group << QString::number(it.key());
        // The order hue, lum, sat must match the positions read in fromJsonArray.
        for (const TrapazoidPoints *curve : {static_cast<const TrapazoidPoints *>(&c.hue),
                                             static_cast<const TrapazoidPoints *>(&c.lum),
                                             static_cast<const TrapazoidPoints *>(&c.sat)})
            group << number(curve->riseStart()) << number(curve->fullStart()) << number(curve->fullEnd())
                  << number(curve->fallEnd());
        parts << QLatin1Char('[') + group.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    parts << number(m_sensitivity) << number(m_feathering);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Adds to the constraints already held, replacing those with the same id. An array shorter than
// two elements leaves the set untouched, while the later failures reset it.
bool ColorConstraintSet::fromJsonArray(const QJsonArray &array)
{
    if (array.size() < 2)
        return false;
    const int n = array.at(0).toInt(0);
    if (n < 0 || array.size() <= n) {
        reset();
        return false;
    }
    bool failed = false;
    for (int i = 1; i <= n; ++i) {
        const QJsonArray group = array.at(i).toArray();
        // A group of another size is skipped without failing the load, whereas a zero or
        // unreadable id fails it.
        if (group.size() != kGroupSize)
            continue;
        const int id = group.at(0).toInt(0);
        if (id == 0) {
            failed = true;
            continue;
        }
        const auto value = [&](int k) { return float(group.at(k).toDouble(0.0)); };
        auto c = std::make_shared<LCHpod>();
        c->hue.setPoints(value(1), value(2), value(3), value(4));
        c->lum.setPoints(value(5), value(6), value(7), value(8));
        c->sat.setPoints(value(9), value(10), value(11), value(12));
        m_constraints.insert(id, c);
    }
    // The settings are read only when exactly two elements follow the groups; otherwise the
    // current ones stay.
    if (array.size() == n + 3) {
        setSensitivity(array.at(n + 1).toDouble(0.0));
        setFeathering(array.at(n + 2).toDouble(0.0));
    }
    if (!m_constraints.isEmpty())
        followHighestId();
    // Acts after the loop, so one bad id also discards the groups that were read correctly.
    if (failed) {
        reset();
        return false;
    }
    return true;
}
