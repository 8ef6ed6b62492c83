/*
 * Keeps usage events in memory and appends each as one JSON line to a local file, behind free
 * functions that take an instance pointer. Those functions turn null strings into empty ones,
 * answer a null instance with an error value and forward to the recorder. A small state machine
 * guards the order of calls: configure, start, track, stop, after which start may follow again.
 * One mutex covers the state, the event list and the file write, so memory and file receive events
 * in the same order.
 */
#include "LocalUsageRecorder.h"

#include "LogFileLines.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include <unistd.h>

namespace {

constexpr int kCreated = 0;
constexpr int kConfigured = 1;
constexpr int kRunning = 4;
constexpr int kStopped = 13;
constexpr int kOptedOut = 14;
constexpr size_t kMaxCustomProperties = 64;

// Building a std::string from a null pointer is undefined, so null becomes empty here before any
// recorder method sees it.
std::string text(const char* value)
{
    return value ? std::string(value) : std::string();
}

// Escapes quotes, backslashes and control characters, so a value can neither end its string early
// nor break the one-line-per-event layout. Bytes from 0x80 up pass through unchanged, which keeps
// UTF-8 text intact.
std::string jsonString(std::string const& value)
{
    std::string out = "\"";
    // Unsigned, because a signed char would make bytes from 0x80 up negative and send them into
    // the control character branch.
    for (unsigned char c : value) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// A new identifier each configuration: it names this recorder in its own
// file and nowhere else, so nothing that could follow the user is kept.
std::string randomClientId()
{
    std::random_device device;
    std::string id;
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 32; ++i)
        id += digits[device() % 16];
    return id;
}

} // namespace

// Allowed again until the first start; from then on, even after a stop, the folder is fixed and
// the call is refused.
int LocalUsageRecorder::configure(std::string const& configPath, std::string const& productId,
                                  std::string const& productName)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != kCreated && state_ != kConfigured)
        return ruiStatusWrongState;
    if (configPath.empty() || productName.empty())
        return ruiStatusBadArgument;
    (void)productId;
    configPath_ = configPath;
    if (configPath_.back() != '/')
        configPath_ += '/';
    // A repeated configuration keeps the first identifier, so a pointer already handed out by
    // ruiGetClientID stays valid.
    if (clientId_.empty())
        clientId_ = randomClientId();
    state_ = kConfigured;
    return ruiStatusOk;
}

// Works in any state. Before a start only the flag is set, and start() acts on it later; a running
// recorder changes state at once. Nothing resets the flag, so stopping and starting again does not
// resume recording.
int LocalUsageRecorder::optOut()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (optedOut_)
        return ruiStatusAlready;
    optedOut_ = true;
    events_.clear();
    if (state_ == kRunning)
        state_ = kOptedOut;
    return ruiStatusOk;
}

// Only checks its input: a configured recorder, a version and a build are required, and none of
// the values is stored.
int LocalUsageRecorder::setProductData(std::string const& edition, std::string const& language,
                                       std::string const& version, std::string const& build)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == kCreated)
        return ruiStatusWrongState;
    (void)edition;
    (void)language;
    return version.empty() || build.empty() ? ruiStatusBadArgument : ruiStatusOk;
}

int LocalUsageRecorder::start()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == kRunning || state_ == kOptedOut)
        return ruiStatusAlready;
    if (state_ != kConfigured && state_ != kStopped)
        return ruiStatusWrongState;
    // The flag may have been set before this start or during an earlier run.
    state_ = optedOut_ ? kOptedOut : kRunning;
    return ruiStatusOk;
}

int LocalUsageRecorder::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == kStopped)
        return ruiStatusAlready;
    if (state_ != kRunning && state_ != kOptedOut)
        return ruiStatusWrongState;
    state_ = kStopped;
    return ruiStatusOk;
}

int LocalUsageRecorder::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

// Opted out is answered with success, so callers need no special case; created, configured and
// stopped recorders refuse the event.
int LocalUsageRecorder::track(Event const& event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == kOptedOut)
        return ruiStatusOk;
    if (state_ != kRunning)
        return ruiStatusWrongState;
    std::ostringstream line;
    line << "{\"category\":" << jsonString(event.category) << ",\"name\":" << jsonString(event.name);
    // A numeric event writes its value even when it is 0. Otherwise text is written if there is
    // some, and a plain event carries neither key.
    if (event.numeric)
        line << ",\"value\":" << event.value;
    else if (!event.text.empty())
        line << ",\"text\":" << jsonString(event.text);
    line << "}\n";
    // Only the user's own regular file takes the line, never a link or
    // another user's file in its place.
    const std::string text = line.str();
    const int fd = LogFileLines::openOwn(configPath_ + "UsageEvents.jsonl", true);
    bool written = fd >= 0;
    // write may take only part of the line: if 60 of 100 bytes go out, the next round sends the
    // remaining 40 from offset 60. An interrupted call is repeated; any other error, or a result
    // of 0, ends the loop as a failure.
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        written = wrote > 0;
        if (written)
            done += size_t(wrote);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (fd >= 0 && ::close(fd) != 0)
        written = false;
    // The event counts as recorded in memory even when its line could not
    // be written; the caller learns of the lost line by the status.
    events_.push_back(event);
    return written ? ruiStatusOk : ruiStatusWriteFailed;
}

// Accepts indexes 0 to 63 in any state. The list grows on demand: setting index 5 first creates
// six entries, with 0 to 4 empty.
int LocalUsageRecorder::setCustomProperty(int index, std::string const& value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || size_t(index) >= kMaxCustomProperties)
        return ruiStatusBadArgument;
    if (customProperties_.size() <= size_t(index))
        customProperties_.resize(size_t(index) + 1);
    customProperties_[size_t(index)] = value;
    return ruiStatusOk;
}

std::vector<LocalUsageRecorder::Event> LocalUsageRecorder::events() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

// Empty until configured; afterwards the path is given whether or not an event has been written.
std::string LocalUsageRecorder::eventFilePath() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return configPath_.empty() ? std::string() : configPath_ + "UsageEvents.jsonl";
}

RuiInstance* ruiCreateInstance(bool)
{
    return new LocalUsageRecorder;
}

// A null configPath or productName arrives as an empty string and is therefore refused with
// ruiStatusBadArgument.
int ruiCreateConfig(RuiInstance* instance, const char* configPath, const char* productId, const char* productName,
                    const char* serverHost, int protocol, const char* key, bool lockOut, bool ssl)
{
    // The server, protocol and key are for a service this recorder never
    // reaches; they are accepted and not kept.
    (void)serverHost;
    (void)protocol;
    (void)key;
    (void)lockOut;
    (void)ssl;
    return instance ? instance->configure(text(configPath), text(productId), text(productName)) : ruiStatusNoInstance;
}

int ruiGetSDKVersion(RuiInstance* instance, const char** version)
{
    if (!instance)
        return ruiStatusNoInstance;
    if (version)
        *version = "local 1.0";
    return ruiStatusOk;
}

// The pointer refers to the recorder's own string: the caller must not free it or use it after
// ruiDestroyInstance. Before configuration it points to an empty string.
int ruiGetClientID(RuiInstance* instance, const char** clientId)
{
    if (!instance)
        return ruiStatusNoInstance;
    if (clientId)
        *clientId = instance->clientId();
    return ruiStatusOk;
}

int ruiOptOut(RuiInstance* instance)
{
    return instance ? instance->optOut() : ruiStatusNoInstance;
}

int ruiSetProductData(RuiInstance* instance, const char* edition, const char* language, const char* version,
                      const char* build)
{
    return instance ? instance->setProductData(text(edition), text(language), text(version), text(build))
                    : ruiStatusNoInstance;
}

int ruiStartSDK(RuiInstance* instance)
{
    return instance ? instance->start() : ruiStatusNoInstance;
}

// A null instance gives -999 here, not ruiStatusNoInstance, so callers must test for it
// separately.
int ruiGetState(RuiInstance* instance)
{
    return instance ? instance->state() : -999;
}

// The last argument is ignored, here and in the numeric and text variants.
int ruiTrackEvent(RuiInstance* instance, const char* category, const char* name, const char*)
{
    return instance ? instance->track({text(category), text(name), {}, 0, false}) : ruiStatusNoInstance;
}

int ruiTrackEventNumeric(RuiInstance* instance, const char* category, const char* name, double value, const char*)
{
    return instance ? instance->track({text(category), text(name), {}, value, true}) : ruiStatusNoInstance;
}

int ruiTrackEventText(RuiInstance* instance, const char* category, const char* name, const char* value,
                      const char*)
{
    return instance ? instance->track({text(category), text(name), text(value), 0, false}) : ruiStatusNoInstance;
}

int ruiSetCustomProperty(RuiInstance* instance, int index, const char* value)
{
    return instance ? instance->setCustomProperty(index, text(value)) : ruiStatusNoInstance;
}

int ruiSync(RuiInstance* instance, int)
{
    // Everything is already where it stays.
    return instance ? ruiStatusOk : ruiStatusNoInstance;
}

// Each output may be null; those given are cleared, so the caller never reads leftover values.
// Passing the null message on to ruiFree does nothing.
int ruiCheckForReachOut(RuiInstance* instance, char** message, int* count, int* type)
{
    if (!instance)
        return ruiStatusNoInstance;
    if (message)
        *message = nullptr;
    if (count)
        *count = 0;
    if (type)
        *type = 0;
    return ruiStatusOk;
}

void ruiFree(void* memory)
{
    std::free(memory);
}

int ruiStopSDK(RuiInstance* instance, int)
{
    return instance ? instance->stop() : ruiStatusNoInstance;
}

// The mutex goes with the instance, so no other call on it may be running or follow.
int ruiDestroyInstance(RuiInstance* instance)
{
    if (!instance)
        return ruiStatusNoInstance;
    delete instance;
    return ruiStatusOk;
}
