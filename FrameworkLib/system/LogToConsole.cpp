#include "LogToConsole.h"

#include "BFDebugUtil.h"
#include "SharedSettings.h"

#include <QThread>

#include <atomic>
#include <string>

namespace {

// -1 until the setting has been read.
std::atomic<int> speedTimingSwitch{-1};

} // namespace

void LogToConsole(const QString& message)
{
    const QString name = QThread::currentThread()->objectName();
    const QByteArray text = (name.isEmpty() ? message : name + QLatin1Char(':') + message).toUtf8();
    BF_WriteToConsole(std::string(text.constData(), size_t(text.size())));
}

void LogToConsoleIfDebug(const QString& message)
{
    if (!LogsDebugMessages())
        return;
    LogToConsole(message);
}

bool LogsDebugMessages()
{
    return DebugUtil::instance().DebugLevel() >= 1;
}

void LogSpeedTiming(const QString& label, int milliseconds)
{
    if (speedTimingSwitch.load() == -1) {
        SharedSettings settings;
        settings.beginGroup(QStringLiteral("SpeedTiming"));
        const int value = settings.value(QStringLiteral("SpeedTimingEnabled"), 0).toInt();
        speedTimingSwitch.store(value < 0 ? 0 : value);
    }
    if (speedTimingSwitch.load() == 0)
        return;
    LogToConsole(QStringLiteral("SpeedTiming [%1] [%2 ms]").arg(label, QString::number(milliseconds)));
}

void DiscardQtMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
}
