// The file operation workers' signals arrive through the application's event
// loop; the application is a widget one, for the questions a card copy asks.
#include "HomeAndApplicationEnvironment.h"
#include "RunTemporaryFolder.h"

#include <QApplication>

#include <memory>

namespace {

class FileOpsTestEnvironment : public HomeAndApplicationEnvironment
{
public:
    FileOpsTestEnvironment() : HomeAndApplicationEnvironment("fileops_test") {}

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QCoreApplication::instance()) {
            qputenv("XDG_RUNTIME_DIR", RunTemporaryFolder::runtimeFolder().toLocal8Bit());
            app_ = std::make_unique<QApplication>(argc_, argv_);
        }
        HomeAndApplicationEnvironment::SetUp();
    }
    void TearDown() override
    {
        HomeAndApplicationEnvironment::TearDown();
        app_.reset();
    }

private:
    int argc_ = 1;
    char name_[16] = "fileops_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new FileOpsTestEnvironment);

}  // namespace
