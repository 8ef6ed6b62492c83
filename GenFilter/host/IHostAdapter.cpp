/*
 * Gives the optional host queries neutral answers (false, empty text or an empty rectangle), so
 * that an adapter overrides only those it has something to say about.
 */
#include "IHostAdapter.h"

IHostAdapter::IHostAdapter(QObject* parent) : QObject(parent) {}

IHostAdapter::~IHostAdapter() = default;

bool IHostAdapter::selectionMatchesLayer()
{
    return false;
}

QString IHostAdapter::launcherPath()
{
    return QString();
}

QString IHostAdapter::launcherName()
{
    return QString();
}

QString IHostAdapter::hostVersion()
{
    return QString();
}

bool IHostAdapter::launchedFromKnownLauncher(const QString&)
{
    return false;
}

IntRect IHostAdapter::documentArea()
{
    return IntRect();
}
