#pragma once

#include "../../controls/support/RecordingWindowServices.h"

#include <QObject>
#include <QStringList>

// A window that pushes every reported value straight back into the control,
// as the editing window does, and keeps the values as text.
class EchoingWindowServices : public RecordingWindowServices
{
public:
    void registerParameterControl(ParameterControl* control, bool shared) override
    {
        RecordingWindowServices::registerParameterControl(control, shared);
        QObject::connect(control, &ParameterControl::ValueChanged, control, [this, control](int key, QVariant value) {
            values << value.toString();
            control->SetValueWithKey(key, value);
        });
    }
    QStringList values;
};
