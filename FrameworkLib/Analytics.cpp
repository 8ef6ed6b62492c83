#include "Analytics.h"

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
