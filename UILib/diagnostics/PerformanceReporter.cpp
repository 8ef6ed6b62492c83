/*
 * Relays a source object's busy signal as separate start and finish signals when a shared setting
 * turns this on, reaching the source by signal and method name so that its class need not be known
 * here.
 */
#include "PerformanceReporter.h"

#include "LogToConsole.h"
#include "SharedSettings.h"

PerformanceReporter::PerformanceReporter(QObject* source, QObject* parent)
    : QObject(parent)
    , source_(source)
{
    // Set before the settings are read, because the object name is also the name of their group.
    setObjectName(QStringLiteral("PerformanceReporter"));
    SharedSettings settings;
    settings.beginGroup(objectName());
    // A stored text that is not a number counts as 0, as its conversion does.
    if (settings.contains(QStringLiteral("ReportingType")) &&
        settings.value(QStringLiteral("ReportingType"), reportingType_).toInt() == 0)
        reportingType_ = 0;
    if (reportingType_ == 0 && source_ &&
        !connect(source_, SIGNAL(busyChanged(bool)), this, SLOT(onBusyChanged(bool))))
        LogToConsole(QStringLiteral("PerformanceReporter: the thumbnail renderer reports no busy changes"));
}

bool PerformanceReporter::isActive() const
{
    if (reportingType_ != 0 || !source_)
        return false;
    // Stays false when the source has no invokable method of this name, as the call then leaves it
    // untouched.
    bool busy = false;
    QMetaObject::invokeMethod(source_, "isBusy", Qt::DirectConnection, Q_RETURN_ARG(bool, busy));
    return busy;
}

QString PerformanceReporter::activityName() const
{
    return reportingType_ == 0 ? QStringLiteral("Thumbnail Rendering") : QString();
}

void PerformanceReporter::onBusyChanged(bool busy)
{
    if (busy)
        emit activityStarted();
    else
        emit activityFinished();
}
