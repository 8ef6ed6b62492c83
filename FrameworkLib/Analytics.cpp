#include "Analytics.h"

#include "LogToConsole.h"
#include "UsageEventLog.h"

Analytics::Analytics(QObject *parent)
    : QObject(parent)
{
}

Analytics *Analytics::instance()
{
    static Analytics *analytics = new Analytics;
    return analytics;
}

void Analytics::trackEvent(const QString &category, const QString &name)
{
    if (m_allowed)
        emit eventTracked(category, name);
}

bool Analytics::isStarted()
{
    return UsageEventLog::instance().isStarted();
}

void Analytics::trackEventText(const QString &category, const QString &name, const QString &text)
{
    if (!m_allowed || m_optedOut)
        return;
    if (!UsageEventLog::instance().record(category.toStdString(), name.toStdString(), text.toStdString()))
        LogToConsole(QStringLiteral("Usage event %1/%2 could not be recorded").arg(category, name));
}
