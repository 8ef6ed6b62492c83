/*
 * Stores a record for each parameter code and answers queries about it. registerParameter() fills
 * the main table together with indexes by filter mode and category, and the queries only read
 * these. Persistence for a given mode is worked out from several per-mode sets in a fixed order of
 * precedence.
 */
#include "ParameterRegistry.h"

#include "FourCharCode.h"

namespace {
const int kAllFilterModes = fourCharCode("FMAF");

// Uses constFind() because operator[] would insert an empty set for an unknown mode. The hasSet
// result tells a mode without any set from one whose set lacks the code.
bool setHolds(const QMap<int, QSet<int>> &sets, int key, int code, bool *hasSet = nullptr)
{
    const auto it = sets.constFind(key);
    if (hasSet)
        *hasSet = it != sets.constEnd();
    return it != sets.constEnd() && it->contains(code);
}
} // namespace

ParameterRegistry &ParameterRegistry::instance()
{
    // Created on first use, so that static initialisers elsewhere may reach it.
    static ParameterRegistry registry;
    return registry;
}

// Registering a code again replaces its record, but memberships add up: the code stays in its
// earlier modes and categories, and a later call does not take back a transient or preset-name
// mark.
void ParameterRegistry::registerParameter(int code, int type, const QVariant &defaultValue,
                                          const QString &name, int filterMode, int category,
                                          bool persistent, bool presetName)
{
    if (!m_parameters.contains(code)) {
        m_parameters.insert(code, ParameterInfo());
        m_ids = m_parameters.keys();
    }
    m_parameters[code] = ParameterInfo{type, defaultValue, name};
    m_parametersByFilterMode[filterMode].insert(code);
    QList<int> &inCategory = m_parametersByCategory[category];
    if (!inCategory.contains(code))
        inCategory.append(code);
    if (!persistent)
        m_transientByFilterMode[filterMode].insert(code);
    if (presetName)
        m_presetNameParameters.insert(code);
}

bool ParameterRegistry::contains(int code) const
{
    return m_parameters.contains(code);
}

const ParameterInfo *ParameterRegistry::info(int code) const
{
    const auto it = m_parameters.constFind(code);
    return it == m_parameters.constEnd() ? nullptr : &it.value();
}

int ParameterRegistry::parameterAttribute(int code) const
{
    const ParameterInfo *record = info(code);
    return record ? record->type : 0;
}

QVariant ParameterRegistry::defaultValue(int code) const
{
    const ParameterInfo *record = info(code);
    return record ? record->defaultValue : QVariant();
}

QString ParameterRegistry::parameterName(int code) const
{
    const ParameterInfo *record = info(code);
    return record ? record->name : QString();
}

QList<int> ParameterRegistry::parametersInCategory(int category) const
{
    return m_parametersByCategory.value(category);
}

QList<int> ParameterRegistry::parameterIds() const
{
    return m_ids;
}

bool ParameterRegistry::isPresetNameParameter(int code) const
{
    return m_presetNameParameters.contains(code);
}

// Being transient under a single mode is enough for false here; an unregistered code gives true.
bool ParameterRegistry::isPersistent(int code) const
{
    for (const QSet<int> &transient : m_transientByFilterMode) {
        if (transient.contains(code))
            return false;
    }
    return true;
}

bool ParameterRegistry::isPersistent(int code, int filterMode) const
{
    if (setHolds(m_transientByFilterMode, filterMode, code))
        return false;
    if (setHolds(m_transientByFilterMode, kAllFilterModes, code))
        return false;
    // This has to come before the checks of mode 0: a code that is persistent under "FMAF" but
    // transient under mode 0 gives true when asked for mode 5.
    if (setHolds(m_parametersByFilterMode, kAllFilterModes, code))
        return true;
    if (setHolds(m_transientByFilterMode, 0, code))
        return false;
    if (setHolds(m_parametersByFilterMode, 0, code))
        return true;
    // A mode for which nothing was registered accepts the code as persistent, while a mode with a
    // set must contain it.
    bool hasSet = false;
    const bool holds = setHolds(m_parametersByFilterMode, filterMode, code, &hasSet);
    return hasSet ? holds : true;
}
