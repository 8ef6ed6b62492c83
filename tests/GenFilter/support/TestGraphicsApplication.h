#pragma once

#include <QString>

#include <optional>

#include "BaseGraphicsApplication.h"

// The application object of the GenFilter tests: the real base class with
// empty answers for the parts a launch supplies (no host adapter, no profile
// managers). It is created once for the whole test run, in a temporary home.
class TestGraphicsApplication : public BaseGraphicsApplication
{
    Q_OBJECT

public:
    TestGraphicsApplication(int& argc, char** argv);

    // None unless a test sets one (and takes it away again).
    IHostAdapter* hostAdapter() const override { return host_; }
    void setHostAdapter(IHostAdapter* host) { host_ = host; }
    CameraProfileManager* cameraProfileManager() const override { return cameraProfiles_; }
    void setCameraProfileManager(CameraProfileManager* manager) { cameraProfiles_ = manager; }
    LensProfileManager* lensProfileManager() const override { return nullptr; }
    QAction* backgroundActivityAction() const override { return nullptr; }
    QString init2TestRecord() const override { return record_; }
    void setInit2TestRecord(const QString& record) override { record_ = record; }

    // The base's flags unless a test sets others (and takes them away again).
    Qt::WindowFlags mainWindowFlags() const override
    {
        return windowFlags_ ? *windowFlags_ : BaseGraphicsApplication::mainWindowFlags();
    }
    void setMainWindowFlags(std::optional<Qt::WindowFlags> flags) { windowFlags_ = flags; }

    // Counts the calls: the application's notice of a slow exit.
    void exitDelayed() override { ++exitDelays_; }
    int exitDelays() const { return exitDelays_; }

    // The temporary home folder of the run.
    static QString testHome();

private:
    QString record_;
    IHostAdapter* host_ = nullptr;
    int exitDelays_ = 0;
    CameraProfileManager* cameraProfiles_ = nullptr;
    std::optional<Qt::WindowFlags> windowFlags_;
};
