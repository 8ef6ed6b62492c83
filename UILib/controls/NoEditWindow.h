#pragma once

#include "EditWindowServices.h"

// An editing window that keeps nothing: for a panel built without one (a
// tool, a benchmark) every service answers with its default, which logs
// what it cannot do.
class NoEditWindow : public EditWindowServices
{
public:
    void registerParameterControl(ParameterControl*, bool) override {}
    void beginParameterPreview() override {}
    void endParameterPreview() override {}
    void acceptParameterPreview() override {}
    MediaParams currentParameters() const override;
    void showUIActionNotification(const QString&, int) override {}
};
