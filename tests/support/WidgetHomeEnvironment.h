#pragma once

#include "TemporaryHome.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

// A widget test run's environment: a home of the run's own and a widget
// application, offscreen unless the run names a platform.
class WidgetHomeEnvironment : public ::testing::Environment
{
public:
    explicit WidgetHomeEnvironment(const char* programName) { qstrncpy(name_, programName, sizeof name_); }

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
    char name_[32] = {};
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<TemporaryHome> home_;
    std::unique_ptr<QApplication> app_;
};
