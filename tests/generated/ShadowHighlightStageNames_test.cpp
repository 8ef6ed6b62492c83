#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

// The compiled pipelines name their stages in their error messages (a failed
// allocation, a fold or bounds check). The names are the ones the generator
// wrote, not the "$0"-suffixed forms Halide gives a name shaped like its own.
namespace {

std::string objectBytes(const std::string &name) {
    std::ifstream in(std::string(LV_GENERATED_DIR) + "/" + name + ".o", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool holdsName(const std::string &bytes, const std::string &name) {
    return bytes.find(std::string(1, '\0') + name + std::string(1, '\0')) != std::string::npos;
}

}  // namespace

TEST(ShadowHighlightStageNames, TheStagesKeepTheirWrittenNames) {
    struct Case {
        const char *object;
        std::initializer_list<const char *> names;
    };
    const Case cases[] = {
        {"shadowHighlightFilterParallel_baseline", {"f4", "f8", "f20", "f24", "f35", "f36", "f40", "f84", "f88", "f120", "f150"}},
        {"shadowHighlightFilterParallel_avx2", {"f20", "f40", "f84", "f150"}},
        {"shadowHighlightFilterSerial_baseline", {"f425", "f429", "f441", "f445", "f456", "f461", "f505", "f541", "f571"}},
    };
    for (const Case &c : cases) {
        const std::string bytes = objectBytes(c.object);
        ASSERT_FALSE(bytes.empty()) << c.object;
        for (const char *name : c.names) {
            EXPECT_TRUE(holdsName(bytes, name)) << c.object << ": " << name;
            EXPECT_EQ(bytes.find(std::string(name) + "$0"), std::string::npos) << c.object << ": " << name;
        }
    }
}
