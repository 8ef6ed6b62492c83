/*
 * Registers a fixed set of test parameters with the shared ParameterRegistry and keeps the limits
 * of the numeric ones. create() runs the constructor once, which sends each parameter through one
 * of four typed add helpers. The int and double helpers also store a range and append the key to
 * keys_, while the bool and string helpers only register. Names are later read back from the
 * registry, ranges from the two local hashes.
 */
#include "TestParameters.h"

#include "FourCharCode.h"
#include "ParameterRegistry.h"

#include <QMetaType>

namespace {

TestParameters* theInstance = nullptr;

int const kGroup = fourCharCode("FMAF");
int const kCategory = fourCharCode("TEgr");

// A key "TEn" + one of 0-9, a-j.
int numericKey(int index)
{
    // Indexes 0 to 9 give the digits and 10 to 19 the letters a to j, so index 12 gives "TEnc".
    char const last = index < 10 ? char('0' + index) : char('a' + index - 10);
    char const code[5] = {'T', 'E', 'n', last, '\0'};
    return fourCharCode(code);
}

}  // namespace

TestParameters* TestParameters::create()
{
    if (theInstance)
        return nullptr;
    // The pointer is set once the constructor has returned, so instance() still gives null while
    // the parameters are being registered.
    theInstance = new TestParameters;
    return theInstance;
}

TestParameters* TestParameters::instance()
{
    return theInstance;
}

TestParameters::TestParameters()
    : registry_(ParameterRegistry::instance())
{
    // The switch and the preset get no entry in keys_, so a caller walking keys() meets just the
    // numeric parameters.
    addBoolParameter(fourCharCode("TEen"), QStringLiteral("Enable Test"), true);
    // The "*Off" factory preset of the group "Test", "*" written "-8-".
    addStringParameter(fourCharCode("TEpr"), QStringLiteral("Test Preset"), QStringLiteral("Factory: -8-Off"));
    registerTestParameters();
}

void TestParameters::registerTestParameters()
{
    // The order of these calls is the order of keys(). An index may be used only once: a second
    // use would replace the stored range and list the key twice.
    addIntParameter(numericKey(0), QStringLiteral("UI MS_mode"), 0, 0, 3);
    addIntParameter(numericKey(1), QStringLiteral("MS use multi-res"), 0, 0, 1);
    addDoubleParameter(numericKey(2), QStringLiteral("MS smoothness"), 0.01, 0.0, 1.0);
    addIntParameter(numericKey(3), QStringLiteral("C3D sensitivity"), 0, 0, 9);
    addIntParameter(numericKey(4), QStringLiteral("Test  4"), 0, -100, 100);
    addIntParameter(numericKey(5), QStringLiteral("Test  5"), 0, -100, 100);
    addIntParameter(numericKey(6), QStringLiteral("lasso dist frac"), 20, 1, 50);
    addIntParameter(numericKey(7), QStringLiteral("Test  7"), 0, -100, 100);
    addIntParameter(numericKey(8), QStringLiteral("M2P sample length"), 35, 10, 100);
    addDoubleParameter(numericKey(9), QStringLiteral("M2P base width"), 1.0, 0.1, 10.0);
    addIntParameter(numericKey(10), QStringLiteral("LAB Slice multiplier"), 10, 1, 1000);
    addIntParameter(numericKey(11), QStringLiteral("L Slice position"), -1, -1, 100);
    addIntParameter(numericKey(12), QStringLiteral("a Slice position"), -1, -1, 100);
    addIntParameter(numericKey(13), QStringLiteral("b Slice position"), -1, -1, 100);
    addIntParameter(numericKey(14), QStringLiteral("LTP ROI diagonal"), 500, 10, 1000);
    addIntParameter(numericKey(15), QStringLiteral("LTP Sampling length"), 20, 10, 60);
    addIntParameter(numericKey(16), QStringLiteral("Test 16"), 0, -100, 100);
    addIntParameter(numericKey(17), QStringLiteral("Test 17"), 0, -100, 100);
    addIntParameter(numericKey(18), QStringLiteral("Test 18"), 0, -100, 100);
    addIntParameter(numericKey(19), QStringLiteral("Test 19"), 0, -100, 100);
}

void TestParameters::addIntParameter(int key, const QString& name, int defaultValue, int minimum, int maximum)
{
    registry_.registerParameter(key, QMetaType::Int, defaultValue, name, kGroup, kCategory, true, false);
    // The registry is given the default but no limits, so the limits are held here.
    intRanges_.insert(key, IntRange(defaultValue, minimum, maximum));
    keys_.append(key);
}

void TestParameters::addDoubleParameter(int key, const QString& name, double defaultValue, double minimum,
                                        double maximum)
{
    registry_.registerParameter(key, QMetaType::Double, defaultValue, name, kGroup, kCategory, true, false);
    doubleRanges_.insert(key, DoubleRange(defaultValue, minimum, maximum));
    keys_.append(key);
}

void TestParameters::addBoolParameter(int key, const QString& name, bool defaultValue)
{
    registry_.registerParameter(key, QMetaType::Bool, defaultValue, name, kGroup, kCategory, true, false);
}

void TestParameters::addStringParameter(int key, const QString& name, const QString& defaultValue)
{
    registry_.registerParameter(key, QMetaType::QString, defaultValue, name, kGroup, kCategory, true, true);
}

int TestParameters::parameterType(int key) const
{
    return registry_.parameterAttribute(key);
}

QString TestParameters::parameterName(int key) const
{
    return registry_.parameterName(key);
}

TestParameters::IntRange TestParameters::intRange(int key) const
{
    // The two hashes are separate, so the key of a double parameter gets the zeros here as well.
    // The lookup does not insert the unknown key.
    return intRanges_.value(key, IntRange(0, 0, 0));
}

TestParameters::DoubleRange TestParameters::doubleRange(int key) const
{
    return doubleRanges_.value(key, DoubleRange(0.0, 0.0, 0.0));
}
