/*
 * Runs an external program over a queue of raw files, one child process at a time. convert fills
 * the queue and posts startNext, which reports unsuitable files as failed and starts a process for
 * the first suitable one. onFinished or onErrorOccurred then reports the result and calls
 * finishFile, which retires the process and goes on to the next file or to endRun. onTimeout
 * merely kills the process, so its failure still arrives through those slots. m_process, m_current
 * and m_killReason belong to the file in hand.
 */
#include "DNGConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

#include "ChildProcess.h"
#include "FileTypes.h"
#include "LogToConsole.h"
#include "NativeSettings.h"

namespace {

const char kGroup[] = "DNGConverter";
const char kBundleProgram[] = "/Contents/MacOS/Adobe DNG Converter";
const char kUnsupportedMessage[] = "Not a supported raw file";

// File types of fileTypeForPath.
constexpr int kCameraRaw = 1;
constexpr int kDng = 7;

}  // namespace

DNGConverter::DNGConverter(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DNGConverter"));
    m_path = QStringLiteral("/Applications/Adobe DNG Converter.app");
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    // Each value is read with the member's present value as fallback, so a missing key keeps the
    // default.
    m_path = settings.value(QStringLiteral("path"), m_path).toString();
    m_embed = settings.value(QStringLiteral("embedOriginalRAWFile"), m_embed).toBool();
    m_lossy = settings.value(QStringLiteral("lossyCompression"), m_lossy).toBool();
    m_fastLoad = settings.value(QStringLiteral("fastLoadData"), m_fastLoad).toBool();
    bool ok = false;
    int const option = settings.value(QStringLiteral("jpegOption"), int(m_jpegOption)).toInt(&ok);
    // A stored option that is not a number from 0 to 2 is ignored and JPEGMedium stays, since an
    // unchecked cast would yield a value outside the enum.
    if (ok && option >= JPEGNone && option <= JPEGFull)
        m_jpegOption = JPEGOption(option);
    settings.endGroup();

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DNGConverter::onTimeout);
}

DNGConverter::~DNGConverter()
{
    NativeSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("path"), m_path);
    settings.setValue(QStringLiteral("embedOriginalRAWFile"), m_embed);
    settings.setValue(QStringLiteral("lossyCompression"), m_lossy);
    settings.setValue(QStringLiteral("fastLoadData"), m_fastLoad);
    settings.setValue(QStringLiteral("jpegOption"), int(m_jpegOption));
    settings.endGroup();
    if (m_process)
    {
        // The signals are cut first, because kill and waitForFinished can still raise them, and
        // the slots would then run in an object that is being destroyed. The wait is limited to
        // one second.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

bool DNGConverter::installationFound() const
{
    return !m_path.isEmpty() && QFile::exists(m_path);
}

QString DNGConverter::program() const
{
    if (QFileInfo(m_path).isDir())
        return m_path + QLatin1String(kBundleProgram);
    return m_path;
}

QString DNGConverter::outputPathFor(const QString& sourcePath)
{
    QFileInfo const source(sourcePath);
    // completeBaseName drops just the last suffix, so "a.b.cr2" becomes "a.b.DNG" in the same
    // folder.
    return QDir(source.path()).filePath(source.completeBaseName() + QStringLiteral(".DNG"));
}

// With the default options, "/p/a.cr2" gives "-p1", "-o", "a.DNG", "/p/a.cr2". Each entry reaches
// the program as one argument, so blanks in a path need no quoting.
QStringList DNGConverter::arguments(const QString& sourcePath) const
{
    QStringList list;
    if (m_embed)
        list << QStringLiteral("-e");
    if (m_lossy)
        list << QStringLiteral("-lossy");
    if (m_fastLoad)
        list << QStringLiteral("-fl");
    if (m_jpegOption >= JPEGNone && m_jpegOption <= JPEGFull)
        list << QStringLiteral("-p%1").arg(int(m_jpegOption));
    list << QStringLiteral("-o") << QFileInfo(outputPathFor(sourcePath)).fileName();
    list << QDir::toNativeSeparators(sourcePath);
    return list;
}

void DNGConverter::setPath(QString path)
{
    // An empty path leaves the former location in force. A path that does not exist is still
    // stored; the signal's second argument tells listeners so.
    if (path.isEmpty() || path == m_path)
        return;
    m_path = path;
    emit pathChanged(m_path, QFile::exists(m_path));
}

void DNGConverter::setEmbedOriginalRAWFile(bool embed)
{
    if (embed == m_embed)
        return;
    m_embed = embed;
    emit embedOriginalRAWFileChanged(embed);
}

void DNGConverter::setLossyCompression(bool lossy)
{
    if (lossy == m_lossy)
        return;
    m_lossy = lossy;
    emit lossyCompressionChanged(lossy);
}

void DNGConverter::setFastLoadData(bool fastLoad)
{
    if (fastLoad == m_fastLoad)
        return;
    m_fastLoad = fastLoad;
    emit fastLoadDataChanged(fastLoad);
}

void DNGConverter::setJPEGOption(DNGConverter::JPEGOption option)
{
    if (option == m_jpegOption)
        return;
    m_jpegOption = option;
    emit jpegOptionChanged(option);
}

bool DNGConverter::convert(QStringList filePaths)
{
    if (filePaths.isEmpty() || m_busy)
        return false;
    if (!installationFound())
    {
        LogToConsole(QStringLiteral("DNGConverter: not available"));
        return false;
    }
    // Set here rather than in startNext, so a second convert made before the event loop turns is
    // refused.
    m_busy = true;
    m_cancel = false;
    m_queue = filePaths;
    std::sort(m_queue.begin(), m_queue.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    // Starting from the event loop lets the caller receive true before a failed or done signal can
    // arrive. As this is the timer's context object, the call is dropped if the converter is
    // destroyed first.
    QTimer::singleShot(0, this, &DNGConverter::startNext);
    return true;
}

void DNGConverter::cancel()
{
    if (!m_busy)
        return;
    // The file being converted is left to finish: a converter stopped
    // midway would leave half a DNG beside its raw file. The queue goes
    // before the next file starts.
    m_cancel = true;
}

void DNGConverter::startNext()
{
    // The loop runs on over files that fail the checks and leaves as soon as a process is started;
    // finishFile calls back in for the rest. m_cancel is tested before each file, so a cancel made
    // from a failed slot takes effect at once.
    while (!m_queue.isEmpty())
    {
        if (m_cancel)
        {
            endRun(true);
            return;
        }
        m_current = m_queue.takeFirst();
        QString const output = outputPathFor(m_current);
        int const type = fileTypeForPath(m_current);
        QString reason;
        // An output that already exists fails the file before the program starts, so that DNG is
        // not replaced.
        if (type == kCameraRaw && QFile::exists(output))
            reason = tr("output file already exists");
        else if (type == kDng)
            reason = tr("already a DNG file");
        else if (type != kCameraRaw)
            reason = tr("not a RAW file");
        if (reason.isEmpty())
        {
            // Without this, the reason of an earlier file that timed out would be reported for
            // this one.
            m_killReason.clear();
            m_process = new QProcess(this);
            // Error output joins standard output, so the single readAll in readProcessOutput gets
            // both.
            m_process->setProcessChannelMode(QProcess::MergedChannels);
            connect(m_process, &QProcess::errorOccurred, this, &DNGConverter::onErrorOccurred);
            connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                    &DNGConverter::onFinished);
            ChildProcess::prepare(*m_process);
            m_process->start(program(), arguments(m_current), QIODevice::ReadWrite);
            // A timeout of 0 or less means no limit.
            if (m_timeoutMs > 0)
                m_timer.start(m_timeoutMs);
            return;
        }
        emit failed(m_current, reason);
        m_current.clear();
    }
    endRun(false);
}

QString DNGConverter::readProcessOutput() const
{
    QByteArray bytes = m_process->readAll();
    // Text after a zero byte is dropped, so it reaches neither the log nor the failure message.
    int const zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes).trimmed();
}

void DNGConverter::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (!m_process || sender() != m_process)
        return;
    // The kill reason is looked at before the exit status, because a process killed by onTimeout
    // can also end as a crash and would be reported as one.
    if (!m_killReason.isEmpty())
        emit failed(m_current, m_killReason);
    else if (exitStatus == QProcess::NormalExit && exitCode == 0)
        emit converted(m_current, QFileInfo(outputPathFor(m_current)).absoluteFilePath());
    else if (exitStatus == QProcess::CrashExit)
        emit failed(m_current, tr("process crashed"));
    else
    {
        QString text = readProcessOutput();
        if (text.isEmpty())
            emit failed(m_current, tr("DNG Converter failed with exit code %1").arg(exitCode));
        else
        {
            LogToConsole(QStringLiteral("DNGConverter::onFinished exitCode %1").arg(exitCode));
            LogToConsole(text);
            // A long output that holds the known phrase is cut down to it for the user; the full
            // text is already in the log. With exit code 1 the message ends in "Not a supported
            // raw file (1)".
            if (text.contains(QLatin1String(kUnsupportedMessage)))
                text = QLatin1String(kUnsupportedMessage);
            emit failed(m_current, tr("Error from DNG Converter: %1 (%2)").arg(text).arg(exitCode));
        }
    }
    finishFile();
}

void DNGConverter::onErrorOccurred(QProcess::ProcessError error)
{
    if (!m_process || sender() != m_process)
        return;
    // Killing a process raises the Crashed error, so a reason set by onTimeout takes precedence
    // over the error code.
    QString reason = m_killReason;
    if (reason.isEmpty())
    {
        switch (error)
        {
        case QProcess::FailedToStart: reason = tr("process failed to start"); break;
        case QProcess::Crashed: reason = tr("process crashed"); break;
        case QProcess::Timedout: reason = tr("process timed out"); break;
        case QProcess::ReadError: reason = tr("could not read from process"); break;
        case QProcess::WriteError: reason = tr("could not write to process"); break;
        default: reason = tr("unknown"); break;
        }
    }
    emit failed(m_current, reason);
    finishFile();
}

void DNGConverter::onTimeout()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
    {
        // The reason must be set before the kill, since the slots that report the failure read it.
        // Nothing is emitted here, so the file does not fail twice.
        m_killReason = tr("process timed out");
        m_process->kill();
    }
}

void DNGConverter::finishFile()
{
    m_timer.stop();
    // Retired once: a crash reports an error and then its end.
    m_process->disconnect(this);
    // This runs inside a slot called by that very process, so deleting it directly would destroy
    // the sender in the middle of its signal.
    m_process->deleteLater();
    m_process = nullptr;
    m_current.clear();
    // A cancel during the last file changes nothing: the run ended anyway.
    if (m_queue.isEmpty())
        endRun(false);
    else
        startNext();
}

void DNGConverter::endRun(bool cancelled)
{
    // The state is reset before done is emitted, so a slot on done can call convert straight away;
    // with m_busy still set it would be refused.
    m_busy = false;
    m_cancel = false;
    m_queue.clear();
    m_current.clear();
    emit done(cancelled);
}
