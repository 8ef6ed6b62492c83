#include "EditUpgradeChain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the steps in the order they ran, with the date the edit had then.
class RecordingFilter
{
public:
    std::vector<std::string> ran;

    void UpgradeTo20160610(MediaParams &p) { note("20160610", p); }
    void UpgradeTo20170901(MediaParams &p) { note("20170901", p); }
    void UpgradeTo20180901(MediaParams &p) { note("20180901", p); }
    void UpgradeTo20190901(MediaParams &p) { note("20190901", p); }
    void UpgradeTo20200901(MediaParams &p) { note("20200901", p); }
    void UpgradeTo20210901(MediaParams &p) { note("20210901", p); }
    void FinishUpgrade(MediaParams &p) { note("finish", p); }

private:
    void note(const char *step, const MediaParams &p)
    {
        ran.push_back(std::string(step) + "@" + std::to_string(p.version()));
    }
};

struct UpgradeCase
{
    unsigned version;
    std::vector<std::string> steps;
};

class EditUpgradeChainTest : public ::testing::TestWithParam<UpgradeCase>
{
};

TEST_P(EditUpgradeChainTest, StepsFromTheEditsDate)
{
    MediaParams edit;
    edit.setVersion(GetParam().version);
    RecordingFilter filter;
    runEditUpgrade(filter, edit);
    EXPECT_EQ(filter.ran, GetParam().steps);
    EXPECT_EQ(edit.version(), std::max(GetParam().version, 20210901u));
}

INSTANTIATE_TEST_SUITE_P(
    Dates, EditUpgradeChainTest,
    ::testing::Values(
        UpgradeCase{20150101,
                    {"20160610@20150101", "20170901@20160610", "20180901@20170901",
                     "20190901@20180901", "20200901@20190901", "20210901@20200901",
                     "finish@20210901"}},
        UpgradeCase{20160610,
                    {"20170901@20160610", "20180901@20170901", "20190901@20180901",
                     "20200901@20190901", "20210901@20200901", "finish@20210901"}},
        UpgradeCase{20190901, {"20200901@20190901", "20210901@20200901", "finish@20210901"}},
        UpgradeCase{20200900, {"20200901@20200900", "20210901@20200901", "finish@20210901"}},
        UpgradeCase{20210900, {"20210901@20210900", "finish@20210901"}},
        UpgradeCase{20210901, {"finish@20210901"}},
        UpgradeCase{20230101, {"finish@20230101"}}));

} // namespace
