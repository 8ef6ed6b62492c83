// Text watermarks need fonts, hence a GUI application; made once, after
// HOME points at a temporary folder.
#include "TemporaryHome.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class GuiTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A platform chosen by the caller is kept. The application reads this variable while it is
        // constructed, so it must be set before that.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        home_ = std::make_unique<TemporaryHome>();
        ASSERT_TRUE(home_->isValid());
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }

    void TearDown() override
    {
        // Reverse order of SetUp: the application ends while its temporary home still exists.
        app_.reset();
        home_.reset();
    }

private:
    // QGuiApplication keeps referring to argc and argv, so they are members declared before app_
    // and outlive it.
    int argc_ = 1;
    char name_[16] = "watermark_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<TemporaryHome> home_;
    std::unique_ptr<QGuiApplication> app_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

}  // namespace
