#include "SettingsWriteFailure.h"

#include "WriteProbe.h"

#include <QFileInfo>
#include <QSettings>

QString SettingsWriteFailure::reason(const QSettings& settings)
{
    if (settings.status() == QSettings::FormatError)
        return QStringLiteral("its format is broken");
    // The new file is about as large as the old one.
    const QString file = settings.fileName();
    const QString cause = WriteProbe::text(WriteProbe::errorBeside(file, QFileInfo(file).size() + 4096));
    return cause.isEmpty() ? QStringLiteral("the system gave no reason, and a test write beside it succeeded") : cause;
}
