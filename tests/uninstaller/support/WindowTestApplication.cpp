// The uninstaller's tests run with a widget application (offscreen) in a
// home of their own.
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace {

class WindowTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home_ = std::make_unique<TemporaryHome>();
        ASSERT_TRUE(home_->isValid());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override
    {
        app_.reset();
        home_.reset();
    }

private:
    int argc_ = 1;
    char name_[24] = "uninstaller_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<TemporaryHome> home_;
    std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WindowTestEnvironment);

} // namespace
