#include "AlgorithmSwitchboard.h"

#include "GPDevice.h"

#include <QSysInfo>

AlgorithmSwitchboard& AlgorithmSwitchboard::instance()
{
    static AlgorithmSwitchboard board;
    return board;
}

QList<int> AlgorithmSwitchboard::algorithmList()
{
    static QList<int> const list{0, 1, 2, 3, 4, 5, 7};
    return list;
}

QString AlgorithmSwitchboard::algorithmName(int algorithm)
{
    switch (algorithm)
    {
    case 0:
        return QStringLiteral("Bayer Demosaic");
    case 1:
        return QStringLiteral("Fuji Demosaic");
    case 2:
        return QStringLiteral("Basic Panel");
    case 3:
        return QStringLiteral("Resize");
    case 4:
        return QStringLiteral("Masking");
    case 5:
        return QStringLiteral("Noise Reduction Xfer");
    case 7:
        return QStringLiteral("Shadow Highlight");
    default:
        return QStringLiteral("unnamed");
    }
}

bool AlgorithmSwitchboard::supported(int algorithm, std::shared_ptr<GPDevice> device)
{
    return supportedOn(algorithm, device, QSysInfo::productType(), QSysInfo::productVersion());
}

bool AlgorithmSwitchboard::supportedOn(int algorithm, std::shared_ptr<GPDevice> const& device,
                                       QString const& productType, QString const& productVersion)
{
    if (algorithm == 0 || algorithm == 1)
    {
        // The release limit is one of macOS; elsewhere the product version is
        // a distribution's and says nothing about the GPU demosaics.
        if (productType == QLatin1String("macos") || productType == QLatin1String("osx"))
        {
            int const major = productVersion.section(QLatin1Char('.'), 0, 0).toInt();
            if (major >= kDemosaicMacOSLimit)
                return false;
        }
    }
    if ((algorithm == 2 || algorithm == 5 || algorithm == 7) && device &&
        device->deviceName().contains(QLatin1String(" R9 ")))
        return false;
    return true;
}

bool AlgorithmSwitchboard::isAvailable(int algorithm, std::shared_ptr<GPDevice> device)
{
    return algorithm >= 0 && algorithm < 8 && (0xBF & (1 << algorithm)) && supported(algorithm, device);
}

bool AlgorithmSwitchboard::isEnabled(int algorithm, std::shared_ptr<GPDevice> device)
{
    if (!device)
        return false;
    QUuid const id = device->id();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = allowed_.constFind(id);
        if (it != allowed_.constEnd())
            return it->contains(algorithm);
    }
    return isAvailable(algorithm, device);
}

void AlgorithmSwitchboard::enable(int algorithm, std::shared_ptr<GPDevice> device)
{
    if (!device)
        return;
    QUuid const id = device->id();
    std::lock_guard<std::mutex> lock(mutex_);
    allowed_[id].insert(algorithm);
}

void AlgorithmSwitchboard::disable(int algorithm, std::shared_ptr<GPDevice> device)
{
    if (!device)
        return;
    QUuid const id = device->id();
    std::lock_guard<std::mutex> lock(mutex_);
    allowed_[id].remove(algorithm);
}
