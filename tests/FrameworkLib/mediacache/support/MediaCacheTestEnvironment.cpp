#include <gtest/gtest.h>

#include "EditParameterTable.h"
#include "TemporaryHome.h"

#include <QCoreApplication>

#include <memory>

namespace {

// A home of the run's own (settings never touch the real one) and the
// application object whose event loop delivers the cache's results.
class MediaCacheTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home_ = std::make_unique<TemporaryHome>();
        ASSERT_TRUE(home_->isValid());
        // A program that made its own (GUI) application keeps it.
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QCoreApplication>(argc_, argv_);
        // The edit parameters the program registers at start-up.
        registerEditParameters();
    }
    void TearDown() override
    {
        app_.reset();
        home_.reset();
    }

private:
    int argc_ = 1;
    char name_[16] = "mediacache_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<TemporaryHome> home_;
    std::unique_ptr<QCoreApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new MediaCacheTestEnvironment);

}  // namespace
