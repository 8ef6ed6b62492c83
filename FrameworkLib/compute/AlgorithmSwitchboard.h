#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <mutex>

class GPDevice;

// Which algorithm may run on which compute device. A device without an entry
// has the default state: numbers below 8 whose bit is set in 0xBF, where
// supported.
//
// Numbers: 0 "Bayer Demosaic", 1 "Fuji Demosaic", 2 "Basic Panel", 3 "Resize",
// 4 "Masking", 5 "Noise Reduction Xfer", 7 "Shadow Highlight"; 9 is the
// default of kernel transfers, served without asking for permission.
class AlgorithmSwitchboard
{
public:
    virtual ~AlgorithmSwitchboard() = default;

    static AlgorithmSwitchboard& instance();
    static QList<int> algorithmList();
    static QString algorithmName(int algorithm);

    // Whether the algorithm can run on the device at all.
    static bool supported(int algorithm, std::shared_ptr<GPDevice> device);
    // The same for a given system (QSysInfo's product type and version).
    static bool supportedOn(int algorithm, std::shared_ptr<GPDevice> const& device, QString const& productType,
                            QString const& productVersion);
    static bool isAvailable(int algorithm, std::shared_ptr<GPDevice> device);
    bool isEnabled(int algorithm, std::shared_ptr<GPDevice> device);
    void enable(int algorithm, std::shared_ptr<GPDevice> device);
    void disable(int algorithm, std::shared_ptr<GPDevice> device);

    // The macOS release below which the GPU demosaics run (the limit has no
    // meaning on other systems).
    static constexpr int kDemosaicMacOSLimit = 13;

private:
    QMap<QUuid, QSet<int>> allowed_;
    std::mutex mutex_;
};
