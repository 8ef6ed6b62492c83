/*
 * Drives the host's action system through the procedure table carried by the message. An event is
 * prepared by making a descriptor, filling it with the put methods and handing it to one of the
 * play methods; properties come back the other way, fetched as a descriptor and then read under
 * the same key. Descriptors received from the host are held in handles that free them through this
 * object, so it has to outlive them. Failures take two forms: most methods raise ActionFailure
 * with the host's code, while the read methods and the yes-or-no queries mostly turn a failure
 * into false.
 */
#include "HostActions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace automation {

HostActions::Descriptor HostActions::make() const
{
    // The host gives a bare pointer here and no result code, so a null is turned into a code of
    // our own for callers that catch ActionFailure.
    LvDescriptor* d = m_procs.makeDescriptor(m_message.host);
    if (!d)
        throw ActionFailure{-108};
    return Descriptor(d, DescriptorFree{this});
}

void HostActions::putInteger(LvDescriptor* d, uint32_t key, int32_t value) const
{
    check(m_procs.putInteger(m_message.host, d, key, value));
}

void HostActions::putFloat(LvDescriptor* d, uint32_t key, double value) const
{
    check(m_procs.putFloat(m_message.host, d, key, value));
}

void HostActions::putPixels(LvDescriptor* d, uint32_t key, double value) const
{
    check(m_procs.putUnitFloat(m_message.host, d, key, code("#Pxl"), value));
}

void HostActions::putResolution(LvDescriptor* d, uint32_t key, double value) const
{
    check(m_procs.putUnitFloat(m_message.host, d, key, code("#Rsl"), value));
}

void HostActions::putPercent(LvDescriptor* d, uint32_t key, double value) const
{
    // The number goes out unscaled with its unit: a half is given as 50, not 0.5.
    check(m_procs.putUnitFloat(m_message.host, d, key, code("#Prc"), value));
}

void HostActions::putBoolean(LvDescriptor* d, uint32_t key, bool value) const
{
    // The host takes a 32-bit integer, not a bool, so the value is spelled out as 1 or 0.
    check(m_procs.putBoolean(m_message.host, d, key, value ? 1 : 0));
}

void HostActions::putUnitFloat(LvDescriptor* d, uint32_t key, uint32_t unit, double value) const
{
    check(m_procs.putUnitFloat(m_message.host, d, key, unit, value));
}

void HostActions::putString(LvDescriptor* d, uint32_t key, const std::string& text) const
{
    // This procedure can be absent from the host's table; calling through the null pointer would
    // crash, so its absence becomes an ordinary ActionFailure.
    if (!m_procs.putString)
        throw ActionFailure{-1};
    // The text is passed as a C string, so it ends at its first zero byte.
    check(m_procs.putString(m_message.host, d, key, text.c_str()));
}

void HostActions::putEnumerated(LvDescriptor* d, uint32_t key, uint32_t type, uint32_t value) const
{
    check(m_procs.putEnumerated(m_message.host, d, key, type, value));
}

bool HostActions::has(const LvDescriptor* d, uint32_t key) const
{
    int32_t found = 0;
    // A null descriptor and a failed query both count as "no such key". The null test comes first,
    // which lets the read methods take an empty handle's pointer without touching the host.
    return d && m_procs.hasKey(m_message.host, d, key, &found) == 0 && found != 0;
}

double HostActions::getFloat(const LvDescriptor* d, uint32_t key) const
{
    double value = 0;
    check(m_procs.getFloat(m_message.host, d, key, &value));
    return value;
}

bool HostActions::getUnitFloat(const LvDescriptor* d, uint32_t key, uint32_t& unit, double& value) const
{
    // A nonzero answer is reported as false instead of raised, so a caller can go on to try the
    // key as a plain number. Use unit and value only after true.
    return m_procs.getUnitFloat(m_message.host, d, key, &unit, &value) == 0;
}

bool HostActions::getBoolean(const LvDescriptor* d, uint32_t key) const
{
    int32_t value = 0;
    check(m_procs.getBoolean(m_message.host, d, key, &value));
    return value != 0;
}

int32_t HostActions::getInteger(const LvDescriptor* d, uint32_t key) const
{
    int32_t value = 0;
    check(m_procs.getInteger(m_message.host, d, key, &value));
    return value;
}

bool HostActions::readInteger(const LvDescriptor* d, uint32_t key, int32_t& value) const
{
    // The host writes into a local, and value is assigned only after success. A caller can
    // therefore preload a default: 300 in value is still 300 when the key is missing or holds
    // another type.
    int32_t read = 0;
    if (!has(d, key) || m_procs.getInteger(m_message.host, d, key, &read) != 0)
        return false;
    value = read;
    return true;
}

bool HostActions::readFloat(const LvDescriptor* d, uint32_t key, double& value) const
{
    double read = 0;
    if (!has(d, key) || m_procs.getFloat(m_message.host, d, key, &read) != 0)
        return false;
    value = read;
    return true;
}

bool HostActions::readUnitFloat(const LvDescriptor* d, uint32_t key, double& value) const
{
    // The unit is read because the procedure delivers it, then dropped: 50 percent and 50 pixels
    // both give 50, so the caller must already know which unit applies.
    uint32_t unit = 0;
    double read = 0;
    if (!has(d, key) || m_procs.getUnitFloat(m_message.host, d, key, &unit, &read) != 0)
        return false;
    value = read;
    return true;
}

bool HostActions::readBoolean(const LvDescriptor* d, uint32_t key, bool& value) const
{
    int32_t read = 0;
    if (!has(d, key) || m_procs.getBoolean(m_message.host, d, key, &read) != 0)
        return false;
    value = read != 0;
    return true;
}

bool HostActions::readString(const LvDescriptor* d, uint32_t key, std::string& value, uint32_t size) const
{
    if (!m_procs.getString || !has(d, key))
        return false;
    // With no room even for the closing zero there is nothing to read, and size - 1 below would
    // wrap round to 4294967295.
    if (size == 0)
        return false;
    std::string buffer(size, '\0');
    // The reported length is not trusted to fit the buffer: with size 8, a length of 12 is cut to
    // 7 and a length of 3 stays 3.
    uint32_t length = 0;
    if (m_procs.getString(m_message.host, d, key, buffer.data(), size, &length) != 0)
        return false;
    // The host wrote at most size - 1 bytes and a zero: a longer text is
    // kept as far as it fits.
    buffer.resize(std::min(length, size - 1));
    value = buffer;
    return true;
}

HostActions::Descriptor HostActions::property(uint32_t targetClass, int32_t index, uint32_t key) const
{
    LvDescriptor* d = nullptr;
    check(m_procs.getProperty(m_message.host, targetClass, index, key, &d));
    // Success without a descriptor is treated as a failure, so callers can use the returned handle
    // without testing it.
    if (!d)
        throw ActionFailure{-1};
    return Descriptor(d, DescriptorFree{this});
}

double HostActions::documentFloat(uint32_t key) const
{
    // The temporary handle lives until the end of the full expression, so the pointer stays valid
    // while getFloat reads from it.
    return getFloat(property(code("Dcmn"), 0, key).get(), key);
}

double HostActions::documentLength(uint32_t key, uint32_t& unit) const
{
    const Descriptor d = property(code("Dcmn"), 0, key);
    double value = 0;
    // Unlike getUnitFloat, a failure raises here. The value is not converted, so it means nothing
    // without the unit returned beside it.
    check(m_procs.getUnitFloat(m_message.host, d.get(), key, &unit, &value));
    return value;
}

int32_t HostActions::documentInteger(uint32_t key) const
{
    return getInteger(property(code("Dcmn"), 0, key).get(), key);
}

bool HostActions::documentBoolean(uint32_t key) const
{
    const Descriptor d = property(code("Dcmn"), 0, key);
    int32_t value = 0;
    check(m_procs.getBoolean(m_message.host, d.get(), key, &value));
    return value != 0;
}

uint32_t HostActions::documentEnumerated(uint32_t key) const
{
    const Descriptor d = property(code("Dcmn"), 0, key);
    uint32_t value = 0;
    check(m_procs.getEnumerated(m_message.host, d.get(), key, &value));
    return value;
}

uint32_t HostActions::layerEnumerated(int32_t index, uint32_t key) const
{
    const Descriptor d = property(code("Lyr "), index, key);
    uint32_t value = 0;
    check(m_procs.getEnumerated(m_message.host, d.get(), key, &value));
    return value;
}

bool HostActions::layerBoolean(int32_t index, uint32_t key) const
{
    const Descriptor d = property(code("Lyr "), index, key);
    int32_t value = 0;
    check(m_procs.getBoolean(m_message.host, d.get(), key, &value));
    return value != 0;
}

void HostActions::putObject(LvDescriptor* d, uint32_t key, uint32_t objectClass, const LvDescriptor* object) const
{
    // A host without objects cannot take the step at all.
    if (!m_procs.putObject)
        throw ActionFailure{-1};
    check(m_procs.putObject(m_message.host, d, key, objectClass, object));
}

void HostActions::putReference(LvDescriptor* d, uint32_t key, const LvReference& reference) const
{
    if (!m_procs.putReference)
        throw ActionFailure{-1};
    check(m_procs.putReference(m_message.host, d, key, &reference));
}

void HostActions::putReferenceList(LvDescriptor* d, uint32_t key, const LvReference* references, uint32_t count) const
{
    if (!m_procs.putReferenceList)
        throw ActionFailure{-1};
    check(m_procs.putReferenceList(m_message.host, d, key, references, count));
}

HostActions::Descriptor HostActions::getObject(const LvDescriptor* d, uint32_t key, uint32_t objectClass) const
{
    if (!m_procs.getObject)
        throw ActionFailure{-1};
    uint32_t given = 0;
    LvDescriptor* object = nullptr;
    check(m_procs.getObject(m_message.host, d, key, &given, &object));
    // Ownership is taken before the class is compared, so an object of the wrong class is freed
    // when the failure is raised. An empty handle frees nothing.
    Descriptor held(object, DescriptorFree{this});
    if (!object || given != objectClass)
        throw ActionFailure{-1};
    return held;
}

bool HostActions::layerHas(int32_t index, uint32_t key) const
{
    LvDescriptor* d = nullptr;
    const int32_t result = m_procs.getProperty(m_message.host, code("Lyr "), index, key, &d);
    const Descriptor held(d, DescriptorFree{this});
    // This one code is an answer, not an error, and must be tested before check, which would raise
    // it. Other nonzero codes still raise.
    if (result == lvNoSuchKey)
        return false;
    check(result);
    // A successful answer is not enough: the descriptor must also hold the key.
    return d && has(d, key);
}

bool HostActions::answers(uint32_t targetClass, int32_t index, uint32_t key) const
{
    LvDescriptor* d = nullptr;
    const int32_t result = m_procs.getProperty(m_message.host, targetClass, index, key, &d);
    const Descriptor held(d, DescriptorFree{this});
    return result == 0 && d;
}

bool HostActions::historyIndex(int32_t& index) const
{
    LvDescriptor* d = nullptr;
    const int32_t result = m_procs.getProperty(m_message.host, code("HstS"), 0, code("ItmI"), &d);
    // The handle frees the descriptor on both ways out; index is written only once the property
    // and its integer have both been read.
    const Descriptor held(d, DescriptorFree{this});
    int32_t value = 0;
    if (result != 0 || !d || m_procs.getInteger(m_message.host, d, code("ItmI"), &value) != 0)
        return false;
    index = value;
    return true;
}

void HostActions::play(uint32_t event, const LvDescriptor* descriptor, int32_t dialog) const
{
    // The null in the result's place means that nothing the event reports comes back; use
    // playForResult when the answer is needed.
    check(m_procs.play(m_message.host, event, descriptor, dialog, nullptr));
}

HostActions::Descriptor HostActions::playForResult(uint32_t event, const LvDescriptor* descriptor, int32_t dialog) const
{
    LvDescriptor* result = nullptr;
    check(m_procs.play(m_message.host, event, descriptor, dialog, &result));
    if (!result)
        throw ActionFailure{-1};
    return Descriptor(result, DescriptorFree{this});
}

HostActions::Descriptor HostActions::playForAnyResult(uint32_t event, const LvDescriptor* descriptor,
                                                      int32_t dialog) const
{
    LvDescriptor* result = nullptr;
    const int32_t answer = m_procs.play(m_message.host, event, descriptor, dialog, &result);
    // The handle is made before the code is checked, so a descriptor delivered along with a
    // failure is freed too. After success it may be empty, and callers have to test it before
    // reading.
    Descriptor owned(result, DescriptorFree{this});
    check(answer);
    return owned;
}

void HostActions::alert(const std::string& title, const std::string& text) const
{
    // Without an alert procedure the message goes to standard error, so it is not lost. The texts
    // are arguments of a fixed format, so a percent sign in them is printed as it is.
    if (m_message.alertProc)
        m_message.alertProc(m_message.host, title.c_str(), text.c_str());
    else
        std::fprintf(stderr, "Amplon3Automation: %s: %s\n", title.c_str(), text.c_str());
}

void HostActions::log(const std::string& text)
{
    // Needs neither the message nor the host's procedures, so it can be called without a
    // HostActions object.
    std::fprintf(stderr, "Amplon3Automation: %s\n", text.c_str());
}

} // namespace automation
