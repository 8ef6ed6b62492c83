#include "IRawDevelopment.h"

#include "LogToConsole.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

class NoRawDevelopment : public IRawDevelopment
{
public:
    bool isDevelopablePattern(const std::vector<std::vector<int>>&) const override
    {
        LogToConsole(QStringLiteral("IRawDevelopment: this program has no early raw pipeline"));
        return false;
    }

    void develop(BFImageBufferPtr& output, const BFImageBufferPtr&, const QSize&, const IntRect&, int, DngHost*,
                 const std::vector<std::vector<int>>&, int, int, int, std::pair<int, int>,
                 std::shared_ptr<const DngLinearizationInfo>, std::shared_ptr<LensCorrection>, bool,
                 std::shared_ptr<ProgressAbortDelegate>) const override
    {
        LogToConsole(QStringLiteral("IRawDevelopment: this program has no early raw pipeline; the raw is not developed"));
        output.reset();
    }
};

struct Installed
{
    QMutex mutex;
    std::shared_ptr<const IRawDevelopment> development;
};

// A function-local static: the install runs while static objects are made.
Installed& installedDevelopment()
{
    static Installed installed;
    return installed;
}

}  // namespace

std::shared_ptr<const IRawDevelopment> IRawDevelopment::installed()
{
    Installed& slot = installedDevelopment();
    QMutexLocker lock(&slot.mutex);
    if (!slot.development)
        return std::make_shared<NoRawDevelopment>();
    return slot.development;
}

void IRawDevelopment::install(std::shared_ptr<const IRawDevelopment> development)
{
    Installed& slot = installedDevelopment();
    QMutexLocker lock(&slot.mutex);
    slot.development = std::move(development);
}
