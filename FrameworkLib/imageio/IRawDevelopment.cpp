#include "IRawDevelopment.h"

#include "InstalledAccessor.h"
#include "LogToConsole.h"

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
                 std::shared_ptr<ProgressAbortDelegate>, bool, const std::vector<double>&) const override
    {
        LogToConsole(QStringLiteral("IRawDevelopment: this program has no early raw pipeline; the raw is not developed"));
        // develop returns nothing, so an empty output is the sign of failure here; a buffer left
        // over from the caller would pass for a developed image.
        output.reset();
    }
};

// A function-local static: the install runs while static objects are made.
InstalledAccessor<std::shared_ptr<const IRawDevelopment>>& installedDevelopment()
{
    static InstalledAccessor<std::shared_ptr<const IRawDevelopment>> accessor;
    return accessor;
}

}  // namespace

std::shared_ptr<const IRawDevelopment> IRawDevelopment::installed()
{
    if (std::shared_ptr<const IRawDevelopment> development = installedDevelopment().get())
        return development;
    // Made anew on each call and owned by the caller alone; the accessor stays empty.
    return std::make_shared<NoRawDevelopment>();
}

void IRawDevelopment::install(std::shared_ptr<const IRawDevelopment> development)
{
    installedDevelopment().install([development] { return development; });
}
