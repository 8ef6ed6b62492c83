#pragma once

#include "ActionCodes.h"
#include "HostABI.h"

#include <cstdint>
#include <memory>
#include <string>

namespace automation {

// The host's action system through its procedures: every step that fails
// throws ActionFailure with the host's code.
class HostActions
{
public:
    explicit HostActions(const LvActionsMessage& message) : m_message(message), m_procs(*message.procs) {}

    struct DescriptorFree
    {
        const HostActions* actions;
        void operator()(LvDescriptor* d) const { actions->m_procs.freeDescriptor(actions->m_message.host, d); }
    };
    using Descriptor = std::unique_ptr<LvDescriptor, DescriptorFree>;

    Descriptor make() const;
    void putInteger(LvDescriptor* d, uint32_t key, int32_t value) const;
    void putFloat(LvDescriptor* d, uint32_t key, double value) const;
    void putPixels(LvDescriptor* d, uint32_t key, double value) const;
    void putPercent(LvDescriptor* d, uint32_t key, double value) const;
    // Pixels per inch ('#Rsl').
    void putResolution(LvDescriptor* d, uint32_t key, double value) const;
    void putBoolean(LvDescriptor* d, uint32_t key, bool value) const;
    // A number with the unit the caller names, whatever that unit means.
    void putUnitFloat(LvDescriptor* d, uint32_t key, uint32_t unit, double value) const;
    void putString(LvDescriptor* d, uint32_t key, const std::string& text) const;
    void putEnumerated(LvDescriptor* d, uint32_t key, uint32_t type, uint32_t value) const;
    void putObject(LvDescriptor* d, uint32_t key, uint32_t objectClass, const LvDescriptor* object) const;
    void putReference(LvDescriptor* d, uint32_t key, const LvReference& reference) const;
    void putReferenceList(LvDescriptor* d, uint32_t key, const LvReference* references, uint32_t count) const;
    // The references an event takes: an item by index, by enumeration, by
    // ordinal, or a property of a class.
    static LvReference byIndex(uint32_t desiredClass, int32_t index) { return {desiredClass, code("Idnx"), 0, 0, index}; }
    static LvReference enumerated(uint32_t desiredClass, uint32_t type, uint32_t value)
    {
        return {desiredClass, code("Enmr"), type, value, 0};
    }
    static LvReference ordinal(uint32_t desiredClass, uint32_t value) { return {desiredClass, code("Ordn"), 0, value, 0}; }
    static LvReference property(uint32_t desiredClass, uint32_t key) { return {desiredClass, code("Prpr"), 0, key, 0}; }
    // The object under key, of the class asked for.
    Descriptor getObject(const LvDescriptor* d, uint32_t key, uint32_t objectClass) const;
    bool has(const LvDescriptor* d, uint32_t key) const;
    double getFloat(const LvDescriptor* d, uint32_t key) const;
    // A length with its unit; false when the key holds a plain number.
    bool getUnitFloat(const LvDescriptor* d, uint32_t key, uint32_t& unit, double& value) const;
    int32_t getInteger(const LvDescriptor* d, uint32_t key) const;
    bool getBoolean(const LvDescriptor* d, uint32_t key) const;
    // Where d holds key with a value of the type asked for: into value,
    // true; otherwise value is left as it was.
    bool readInteger(const LvDescriptor* d, uint32_t key, int32_t& value) const;
    bool readFloat(const LvDescriptor* d, uint32_t key, double& value) const;
    // The number of a unit float, its unit set aside.
    bool readUnitFloat(const LvDescriptor* d, uint32_t key, double& value) const;
    bool readBoolean(const LvDescriptor* d, uint32_t key, bool& value) const;
    // A text of fewer than size bytes; a longer one is cut to its first
    // size - 1 bytes.
    bool readString(const LvDescriptor* d, uint32_t key, std::string& value, uint32_t size) const;

    // Properties of the document, a layer or an extra channel.
    Descriptor property(uint32_t targetClass, int32_t index, uint32_t key) const;
    double documentFloat(uint32_t key) const;
    // A length of the document as the host gives it, with its unit.
    double documentLength(uint32_t key, uint32_t& unit) const;
    int32_t documentInteger(uint32_t key) const;
    bool documentBoolean(uint32_t key) const;
    uint32_t documentEnumerated(uint32_t key) const;
    uint32_t layerEnumerated(int32_t index, uint32_t key) const;
    bool layerBoolean(int32_t index, uint32_t key) const;
    // Whether a layer has the key at all: false where the host answers that
    // it has no such key (-1715), a failure otherwise.
    bool layerHas(int32_t index, uint32_t key) const;
    // Whether the host answers the property; any failure is a no.
    bool answers(uint32_t targetClass, int32_t index, uint32_t key) const;
    // The current history state's place in the history (from 1); false,
    // index untouched, where the host does not tell it.
    bool historyIndex(int32_t& index) const;

    // Silent unless told otherwise: the host shows neither a dialog nor a
    // message of its own (2).
    void play(uint32_t event, const LvDescriptor* descriptor, int32_t dialog = 2) const;
    Descriptor playForResult(uint32_t event, const LvDescriptor* descriptor, int32_t dialog) const;
    // As playForResult, but a host that answers nothing gives an empty
    // descriptor rather than a failure.
    Descriptor playForAnyResult(uint32_t event, const LvDescriptor* descriptor, int32_t dialog) const;
    uint32_t eventOf(const char* name) const { return idOf(name); }
    // The host's id of a key, type or event it knows by name.
    uint32_t idOf(const char* name) const { return m_procs.stringIdToTypeId(m_message.host, name); }

    void alert(const std::string& title, const std::string& text) const;
    // A line for the log (standard error); the user sees nothing.
    static void log(const std::string& text);

private:
    static void check(int32_t result)
    {
        if (result != 0)
            throw ActionFailure{result};
    }

    const LvActionsMessage& m_message;
    const LvActionProcs& m_procs;
};

} // namespace automation
