#pragma once

#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "ParameterControl.h"
#include "ParameterRegistry.h"

#include <QStringList>

// An editing window that records what the controls ask of it.
class RecordingWindowServices : public EditWindowServices
{
public:
    void registerParameterControl(ParameterControl* control, bool shared) override
    {
        registered.append(control);
        sharedFlags.append(shared);
        calls << QStringLiteral("register");
    }
    void beginParameterPreview() override { calls << QStringLiteral("begin"); }
    void endParameterPreview() override { calls << QStringLiteral("end"); }
    void acceptParameterPreview() override { calls << QStringLiteral("accept"); }
    MediaParams currentParameters() const override { return parameters; }
    void showUIActionNotification(const QString& text, int milliseconds) override
    {
        calls << QStringLiteral("notice %1 %2").arg(text).arg(milliseconds);
    }

    QList<ParameterControl*> registered;
    QList<bool> sharedFlags;
    QStringList calls;
    MediaParams parameters;
};

// Parameters of the tests' own, registered once in the process's registry.
namespace TestParameters {

constexpr int Amount = fourCharCode("tsAm");     // int, default 0, "Test Amount"
constexpr int Offset = fourCharCode("tsOf");     // int, default 10, "Test Offset"
constexpr int Exposure = fourCharCode("tsEx");   // double, default 0.0, "Test Exposure"
constexpr int Basis = fourCharCode("tsBa");      // bool, default false, "Blend Basis"
constexpr int Note = fourCharCode("tsNo");       // text, default "none", "Test Note"
constexpr int Unregistered = fourCharCode("tsUn");

inline void registerAll()
{
    ParameterRegistry& registry = ParameterRegistry::instance();
    if (registry.contains(Amount))
        return;
    registry.registerParameter(Amount, QMetaType::Int, QVariant(0), QStringLiteral("Test Amount"), 0, 0, true, false);
    registry.registerParameter(Offset, QMetaType::Int, QVariant(10), QStringLiteral("Test Offset"), 0, 0, true, false);
    registry.registerParameter(Exposure, QMetaType::Double, QVariant(0.0), QStringLiteral("Test Exposure"), 0, 0, true,
                               false);
    registry.registerParameter(Basis, QMetaType::Bool, QVariant(false), QStringLiteral("Blend Basis"), 0, 0, true,
                               false);
    registry.registerParameter(Note, QMetaType::QString, QVariant(QStringLiteral("none")), QStringLiteral("Test Note"),
                               0, 0, true, false);
}

} // namespace TestParameters
