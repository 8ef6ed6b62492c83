#pragma once

#include <mutex>
#include <string>
#include <vector>

// The program's usage-event recorder, in the shape of the analytics calls
// the program makes (ruiCreateInstance ... ruiDestroyInstance). Nothing is
// ever sent anywhere: while the recorder runs and the user has not opted out,
// events are kept in memory and appended as JSON lines to
// "UsageEvents.jsonl" in the configuration folder. An opted-out recorder
// accepts every call and records nothing.
//
// Statuses: 0 is success, ruiStatusAlready (-332) a call that found its work
// already done; both count as good. States follow the usual numbering:
// 0 created, 1 configured, 4 running, 13 stopped, 14 opted out.
class LocalUsageRecorder
{
public:
    struct Event
    {
        std::string category;
        std::string name;
        std::string text;
        double value = 0;
        bool numeric = false;
    };

    int configure(std::string const& configPath, std::string const& productId, std::string const& productName);
    int optOut();
    int setProductData(std::string const& edition, std::string const& language, std::string const& version,
                       std::string const& build);
    int start();
    int stop();
    int state() const;
    int track(Event const& event);
    int setCustomProperty(int index, std::string const& value);
    const char* clientId() const { return clientId_.c_str(); }
    // The events recorded since the recorder started, oldest first.
    std::vector<Event> events() const;
    std::string eventFilePath() const;

private:
    mutable std::mutex mutex_;
    std::string configPath_;
    std::string clientId_;
    std::vector<std::string> customProperties_;
    std::vector<Event> events_;
    int state_ = 0;
    bool optedOut_ = false;
};

constexpr int ruiStatusOk = 0;
constexpr int ruiStatusAlready = -332;
constexpr int ruiStatusNoInstance = -1;
constexpr int ruiStatusBadArgument = -2;
constexpr int ruiStatusWrongState = -3;
constexpr int ruiStatusWriteFailed = -4;

using RuiInstance = LocalUsageRecorder;

RuiInstance* ruiCreateInstance(bool multiSession);
int ruiCreateConfig(RuiInstance* instance, const char* configPath, const char* productId, const char* productName,
                    const char* serverHost, int protocol, const char* key, bool lockOut, bool ssl);
int ruiGetSDKVersion(RuiInstance* instance, const char** version);
int ruiGetClientID(RuiInstance* instance, const char** clientId);
int ruiOptOut(RuiInstance* instance);
int ruiSetProductData(RuiInstance* instance, const char* edition, const char* language, const char* version,
                      const char* build);
int ruiStartSDK(RuiInstance* instance);
int ruiGetState(RuiInstance* instance);
int ruiTrackEvent(RuiInstance* instance, const char* category, const char* name, const char* custom);
int ruiTrackEventNumeric(RuiInstance* instance, const char* category, const char* name, double value,
                         const char* custom);
int ruiTrackEventText(RuiInstance* instance, const char* category, const char* name, const char* text,
                      const char* custom);
int ruiSetCustomProperty(RuiInstance* instance, int index, const char* value);
int ruiSync(RuiInstance* instance, int mode);
// text receives a message to release with ruiFree; the recorder never has one.
int ruiCheckForReachOut(RuiInstance* instance, char** text, int* count, int* type);
void ruiFree(void* memory);
int ruiStopSDK(RuiInstance* instance, int timeoutSeconds);
int ruiDestroyInstance(RuiInstance* instance);
