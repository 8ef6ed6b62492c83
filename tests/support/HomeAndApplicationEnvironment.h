#pragma once

#include "EditParameterTable.h"
#include "TemporaryHome.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

// A test run's environment: a home of the run's own (settings never touch the
// real one), the application object whose event loop delivers queued signals
// (a program that made its own, GUI, application keeps it) and the edit
// parameters the program registers at start-up.
class HomeAndApplicationEnvironment : public ::testing::Environment
{
public:
    explicit HomeAndApplicationEnvironment(const char* programName)
    {
        qstrncpy(name_, programName, sizeof name_);
    }

    void SetUp() override
    {
        home_ = std::make_unique<TemporaryHome>();
        ASSERT_TRUE(home_->isValid());
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QCoreApplication>(argc_, argv_);
        registerEditParameters();
    }
    void TearDown() override
    {
        // What the last test handed to deleteLater goes while the
        // application is still there (the leak checks see the rest).
        if (QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app_.reset();
        home_.reset();
    }

private:
    int argc_ = 1;
    char name_[32] = {};
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<TemporaryHome> home_;
    std::unique_ptr<QCoreApplication> app_;
};
