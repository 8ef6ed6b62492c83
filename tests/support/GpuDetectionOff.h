#pragma once

#include <QSettings>
#include <QString>

// A fresh home would run the GPU detection's test renders in the background
// of its first window start, beside the test's own, so every test home
// switches it off. A test of the detection removes the key.
namespace GpuDetectionOff {

inline const QString& key()
{
    static const QString name = QStringLiteral("GPUManager/disableAutoDetect");
    return name;
}

// In this process's settings.
inline void here()
{
    QSettings().setValue(key(), true);
}

// In the settings of a program started with XDG_CONFIG_HOME = config.
inline void inConfigFolder(const QString& config)
{
    QSettings settings(config + QStringLiteral("/Lumivane Software/lumivanex7.conf"), QSettings::IniFormat);
    settings.setValue(key(), true);
}

} // namespace GpuDetectionOff
