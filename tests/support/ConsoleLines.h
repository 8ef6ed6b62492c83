#pragma once

#include "BFDebugUtil.h"

#include <QDir>
#include <QFile>
#include <QString>

// The console log lines written from here on, in the run's own home folder.
class ConsoleLines
{
public:
    ConsoleLines()
        : m_path(QDir::home().filePath(QStringLiteral("lumivane.log")))
    {
        QFile file(m_path);
        file.open(QIODevice::Append);
        m_offset = file.size();
        file.close();
        DebugUtil::instance().FollowHomeConsoleLog();
    }

    QString text() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        file.seek(m_offset);
        return QString::fromUtf8(file.readAll());
    }

    // -1 when there is no log file.
    int count(const QString& text) const
    {
        return QFile::exists(m_path) ? this->text().count(text) : -1;
    }

private:
    QString m_path;
    qint64 m_offset = 0;
};
