#pragma once

#include "ParameterInfo.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

// The table of every edit parameter by four-character code: value type,
// default, name, filter mode, category and the persistent and preset-name
// flags. The process-wide instance is filled once at start-up and only read
// afterwards, so queries take no lock; no query ever inserts anything.
class ParameterRegistry
{
public:
    ParameterRegistry() = default;

    // The process-wide registry (static storage, constructed at load time).
    static ParameterRegistry &instance();

    void registerParameter(int code, int type, const QVariant &defaultValue, const QString &name,
                           int filterMode, int category, bool persistent, bool presetName);

    bool contains(int code) const;
    int parameterAttribute(int code) const;
    QVariant defaultValue(int code) const;
    QString parameterName(int code) const;
    // The info record, or null for an unregistered code.
    const ParameterInfo *info(int code) const;

    QList<int> parametersInCategory(int category) const;
    QList<int> parameterIds() const;
    const QMap<int, ParameterInfo> &parameters() const { return m_parameters; }

    bool isPresetNameParameter(int code) const;
    bool isPersistent(int code) const;
    bool isPersistent(int code, int filterMode) const;

private:
    QMap<int, ParameterInfo> m_parameters;
    QMap<int, QSet<int>> m_transientByFilterMode;
    QMap<int, QSet<int>> m_parametersByFilterMode;
    QMap<int, QList<int>> m_parametersByCategory;
    QSet<int> m_presetNameParameters;
    QList<int> m_ids; // ascending, kept in step with m_parameters
};
