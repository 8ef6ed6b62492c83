#pragma once

#include "ChangeOnlySettings.h"

// The application's own settings store, the one a default QSettings opens;
// a write that would change nothing leaves its file alone.
class NativeSettings : public ChangeOnlySettings
{
public:
    explicit NativeSettings(QObject* parent = nullptr);
};
