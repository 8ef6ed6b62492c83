// The channel keeps its shared-memory files in the runtime folder, or, without
// one, in a folder of its own under the temporary folder. Tests get a private
// runtime folder of the run's own, which the peers they start inherit and
// which goes when the run ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

class PrivateRuntimeFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/lv-ipc-test-XXXXXX";
        ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);  // made with mode 0700
        folder_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }

    void TearDown() override
    {
        if (!folder_.empty())
            ::nftw(folder_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

private:
    std::string folder_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PrivateRuntimeFolder);

}  // namespace
