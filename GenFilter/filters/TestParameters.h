#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <tuple>

class ParameterRegistry;

// The developer test parameters (category "TEgr"): registered like every
// edit parameter, with the ranges of the numeric ones kept for the test
// panel. One instance per process, made while the parameters are registered.
class TestParameters : public QObject
{
public:
    using IntRange = std::tuple<int, int, int>;           // default, minimum, maximum
    using DoubleRange = std::tuple<double, double, double>;

    // The instance, made now; null (and nothing changed) when one exists.
    static TestParameters* create();
    static TestParameters* instance();

    // The twenty numeric keys, "TEn0" to "TEnj".
    const QList<int>& keys() const { return keys_; }
    int parameterType(int key) const;
    QString parameterName(int key) const;
    // Three zeros for a key without such a range.
    IntRange intRange(int key) const;
    DoubleRange doubleRange(int key) const;

private:
    TestParameters();

    void registerTestParameters();
    void addIntParameter(int key, const QString& name, int defaultValue, int minimum, int maximum);
    void addDoubleParameter(int key, const QString& name, double defaultValue, double minimum, double maximum);
    void addBoolParameter(int key, const QString& name, bool defaultValue);
    void addStringParameter(int key, const QString& name, const QString& defaultValue);

    ParameterRegistry& registry_;
    QList<int> keys_;
    QHash<int, IntRange> intRanges_;
    QHash<int, DoubleRange> doubleRanges_;
};
