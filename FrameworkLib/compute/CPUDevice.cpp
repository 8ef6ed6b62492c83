#include "CPUDevice.h"

#include "SystemHardware.h"

QString CPUDevice::deviceName()
{
    return QString::fromLocal8Bit(SystemHardware::cpuBrand().c_str());
}
