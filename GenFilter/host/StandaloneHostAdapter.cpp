/*
 * Decides at construction whether the user or a photo-library host started the program, and
 * answers the host queries for a run without a plug-in host. A mode of standalone or external
 * editor is taken as given; otherwise detectLaunchMode judges the parent process by its names and
 * folder, then applies the override lists and the development tools. The getters return what was
 * stored then. launcherPath_ has to be set before launcherName() is called, because the name is
 * cut from that path.
 */
#include "StandaloneHostAdapter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>

#include "LogToConsole.h"
#include "SharedSettings.h"

namespace {

// Keys of two string lists in the settings group of the filter dialog; under a new key, lists
// already stored would no longer be found.
const char kExternalEditorOverrides[] = "externalEditorOverrides";
const char kStandaloneOverrides[] = "standaloneOverrides";

// Photo-library hosts that hand files to an external editor.
const char* const kHostIdentifiers[] = {"lightroom", "aperture", "darktable", "digikam", "shotwell"};

// Shells, terminals, session and desktop programs: a start from any of them
// is the user's own. Matched against the start of the lower-case name.
const char* const kUserStartPrefixes[] = {
    "sh",          "bash",         "dash",          "zsh",         "fish",        "ksh",        "mksh",
    "tcsh",        "csh",          "busybox",       "tmux",        "screen",      "sshd",       "sudo",
    "su",          "env",          "nohup",         "setsid",      "xargs",       "systemd",    "init",
    "dbus-",       "gnome-",       "plasmashell",   "kwin",        "kded",        "krunner",    "kdeinit",
    "kioclient",   "konsole",      "xfce4-",        "xfdesktop",   "lxpanel",     "lxsession",  "lxterminal",
    "mate-",       "cinnamon",     "nautilus",      "dolphin",     "nemo",        "thunar",     "caja",
    "pcmanfm",     "xdg-open",     "gio",           "xterm",       "uxterm",      "urxvt",      "rxvt",
    "kitty",       "alacritty",    "terminator",    "tilix",       "wezterm",     "foot",       "xvfb-run",
    "xinit",       "startx",       "lightdm",       "gdm",         "sddm",        "openbox",    "i3",
    "sway",        "rofi",         "dmenu",         "ulauncher",   "albert",      "make",       "ninja",
    "cmake",       "ctest",        "python",        "perl",        "ruby",        "node"};

// Development tools: a program run from them always starts standalone.
const char* const kDevelopmentTools[] = {"gdb", "lldb", "valgrind", "qtcreator", "code", "clion", "rr",
                                         "strace", "ltrace", "perf", "heaptrack"};

QString lowerProgramName(const LaunchingProcess& process)
{
    // The executable's file name is preferred because Linux cuts the name in comm to 15
    // characters; comm serves when the link could not be read.
    const QString exeName = QFileInfo(process.executablePath).fileName();
    return (exeName.isEmpty() ? process.name : exeName).toLower();
}

bool containsAny(const QString& lowerText, const char* const* begin, const char* const* end)
{
    // Finds an entry anywhere in the text, so "org.darktable" counts as darktable. The text must
    // already be in lower case.
    for (auto it = begin; it != end; ++it)
        if (lowerText.contains(QLatin1String(*it)))
            return true;
    return false;
}

bool isHostIdentifier(const LaunchingProcess& process)
{
    // Both names are tried because they can differ: a script may show its own name in comm while
    // the executable is its interpreter.
    return containsAny(lowerProgramName(process), std::begin(kHostIdentifiers), std::end(kHostIdentifiers)) ||
           containsAny(process.name.toLower(), std::begin(kHostIdentifiers), std::end(kHostIdentifiers));
}

bool matchesName(const QString& lowerName, const char* entry)
{
    // Prefix entries end with "-"; the others must match the whole name or
    // be followed by a version or a separator ("python3", "bash5", "kwin_x11").
    const QLatin1String e(entry);
    if (!lowerName.startsWith(e))
        return false;
    if (e.endsWith(QLatin1Char('-')) || lowerName.size() == e.size())
        return true;
    // There is a next character, since equal lengths returned above. It keeps short entries from
    // catching longer words: "sh" accepts "sh-5" but not "shotwell".
    const QChar next = lowerName.at(e.size());
    return next.isDigit() || next == QLatin1Char('-') || next == QLatin1Char('_') || next == QLatin1Char('.');
}

bool matchesAnyName(const LaunchingProcess& process, const char* const* begin, const char* const* end)
{
    const QString names[] = {lowerProgramName(process), process.name.toLower()};
    for (const QString& name : names)
        for (auto it = begin; it != end; ++it)
            if (!name.isEmpty() && matchesName(name, *it))
                return true;
    return false;
}

// The Linux counterpart of an application bundle in an Applications folder.
bool liesInApplicationFolder(const QString& executablePath)
{
    if (executablePath.isEmpty())
        return false;
    // The last entry has no closing slash because it is only the start of a folder name: AppImage
    // programs are mounted in folders that begin like this and end differently each time.
    const QStringList folders = {QStringLiteral("/opt/"), QDir::homePath() + QStringLiteral("/Applications/"),
                                 QStringLiteral("/tmp/.mount_")};
    for (const QString& folder : folders)
        if (executablePath.startsWith(folder, Qt::CaseInsensitive))
            return true;
    return false;
}

bool isPossibleHost(const LaunchingProcess& process)
{
    // The order matters. A known host counts wherever it is installed, such as /usr/bin/darktable;
    // a shell or desktop program is refused even under /opt/, as with /opt/kitty/bin/kitty; only
    // the remaining programs are judged by their folder.
    if (isHostIdentifier(process))
        return true;
    if (matchesAnyName(process, std::begin(kUserStartPrefixes), std::end(kUserStartPrefixes)))
        return false;
    return liesInApplicationFolder(process.executablePath);
}

} // namespace

StandaloneHostAdapter::StandaloneHostAdapter(int mode) : IHostAdapter(nullptr)
{
    // Any other value, Undetermined and PluginServer included, leads to detection. With a given
    // mode the launcher path and the host name are not filled in.
    if (mode == Standalone || mode == ExternalEditor) {
        launchMode_ = mode;
        return;
    }
    SharedSettings settings;
    settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
    const QStringList externalOverrides = settings.value(QLatin1String(kExternalEditorOverrides)).toStringList();
    const QStringList standaloneOverrides = settings.value(QLatin1String(kStandaloneOverrides)).toStringList();
    settings.endGroup();
    detectLaunchMode(LaunchingProcess::parentOfCurrentProcess(), externalOverrides, standaloneOverrides);
}

// Takes the parent and the override lists from the caller, so detection here reads neither /proc
// nor the settings.
StandaloneHostAdapter::StandaloneHostAdapter(int mode, const LaunchingProcess& parent,
                                             const QStringList& externalEditorOverrides,
                                             const QStringList& standaloneOverrides)
    : IHostAdapter(nullptr)
{
    if (mode == Standalone || mode == ExternalEditor) {
        launchMode_ = mode;
        return;
    }
    detectLaunchMode(parent, externalEditorOverrides, standaloneOverrides);
}

StandaloneHostAdapter::~StandaloneHostAdapter() = default;

int StandaloneHostAdapter::modeForLaunchModeText(const QString& launchModeText)
{
    // Tested first, so a text with both words means standalone. A text with neither gives
    // Undetermined, which makes the constructor detect the mode itself.
    if (launchModeText.contains(QLatin1String("standalone"), Qt::CaseInsensitive))
        return Standalone;
    if (launchModeText.contains(QLatin1String("external"), Qt::CaseInsensitive))
        return ExternalEditor;
    return Undetermined;
}

// A possible host whose name contains one of these counts as a standalone start, unless the
// external-editor overrides list that name.
QStringList StandaloneHostAdapter::knownLaunchers()
{
    return {QStringLiteral("Lumivane X"), QStringLiteral("DesktopMgr"),   QStringLiteral("TOTALCMD"),
            QStringLiteral("Bridge"),     QStringLiteral("FastRawViewer"), QStringLiteral("FSViewer"),
            QStringLiteral("iCollections"), QStringLiteral("kdesk"),      QStringLiteral("LaunchBar"),
            QStringLiteral("MacUpdate"),  QStringLiteral("Parallels"),    QStringLiteral("SuperTab"),
            QStringLiteral("ViewNX-i"),   QStringLiteral("XMenu")};
}

void StandaloneHostAdapter::detectLaunchMode(const LaunchingProcess& parent, const QStringList& externalEditorOverrides,
                                             const QStringList& standaloneOverrides)
{
    launchMode_ = Standalone;
    if (!parent.isKnown()) {
        LogToConsole(QStringLiteral("StandaloneHostAdapter: launching process unknown, starting standalone"));
        return;
    }
    if (isPossibleHost(parent)) {
        launchMode_ = ExternalEditor;
        // When the link could not be read, the bare process name stands in for the path, and
        // launcherName() then returns it whole.
        launcherPath_ = parent.executablePath.isEmpty() ? parent.name : parent.executablePath;
        // This call and the next are virtual, but during construction they cannot reach an
        // override in a derived class.
        const QString name = launcherName();
        // The two lists reverse opposite defaults: a known launcher is standalone unless listed as
        // external, and any other possible host is external unless listed as standalone. Override
        // entries must equal the launcher name exactly, including case.
        if (launchedFromKnownLauncher(name)) {
            if (!externalEditorOverrides.contains(name))
                launchMode_ = Standalone;
        } else if (standaloneOverrides.contains(name)) {
            launchMode_ = Standalone;
        }
    }
    // Comes last so that it wins over the folder rule and the overrides: /opt/clion/bin/clion
    // first counts as a possible host and ends up standalone. The launcher path stays set.
    if (matchesAnyName(parent, std::begin(kDevelopmentTools), std::end(kDevelopmentTools)))
        launchMode_ = Standalone;
    // Filled for every known parent, also after a standalone start, where it may simply be the
    // name of a shell.
    hostApplicationName_ = hostDisplayName(parent);
    LogToConsole(QStringLiteral("StandaloneHostAdapter: started by '%1' (%2), launch mode %3")
                     .arg(parent.name, parent.executablePath)
                     .arg(launchMode_));
}

// Reports a fixed grey in RGB and leaves the fourth component as the caller set it.
void StandaloneHostAdapter::foregroundColor(int& colorModel, uint16_t& c0, uint16_t& c1, uint16_t& c2, uint16_t&)
{
    colorModel = 0;
    c0 = c1 = c2 = 170;
}

void StandaloneHostAdapter::backgroundColor(int& colorModel, uint16_t& c0, uint16_t& c1, uint16_t& c2, uint16_t&)
{
    colorModel = 0;
    c0 = c1 = c2 = 85;
}

bool StandaloneHostAdapter::outputOnNewLayerAvailable()
{
    return false;
}

bool StandaloneHostAdapter::maskFromLayerTransparency()
{
    return false;
}

bool StandaloneHostAdapter::wholeAreaSelected()
{
    // Goes together with selectionExists() being false: without a selection the whole image is
    // worked on.
    return true;
}

bool StandaloneHostAdapter::isStandalone()
{
    return launchMode_ == Standalone;
}

QString StandaloneHostAdapter::hostApplicationName()
{
    return hostApplicationName_;
}

QString StandaloneHostAdapter::launcherPath()
{
    return launcherPath_;
}

QString StandaloneHostAdapter::launcherName()
{
    if (launcherPath_.isEmpty())
        return QString();
    // For /opt/darktable/bin/darktable this keeps "darktable". Without a slash lastIndexOf gives
    // -1, so the text is taken from position 0, that is, whole.
    QString name = launcherPath_.mid(launcherPath_.lastIndexOf(QLatin1Char('/')) + 1);
    static const QRegularExpression bundleSuffix(QStringLiteral("\\.app$"));
    // Only an ending is removed: "Viewer.app" becomes "Viewer", while "my.app.bin" stays as it is.
    name.remove(bundleSuffix);
    return name;
}

bool StandaloneHostAdapter::launchedFromKnownLauncher(const QString& name)
{
    const QString lower = name.toLower();
    // A part of the name is enough and case is ignored, so "fsviewer-7" matches "FSViewer"; an
    // empty name matches nothing.
    for (const QString& known : knownLaunchers())
        if (lower.contains(known.toLower()))
            return true;
    return false;
}

bool StandaloneHostAdapter::hasParameterBlock()
{
    return false;
}

bool StandaloneHostAdapter::inSmartLayer()
{
    return false;
}

bool StandaloneHostAdapter::playedBackInAction()
{
    return false;
}

bool StandaloneHostAdapter::selectionExists()
{
    return false;
}

bool StandaloneHostAdapter::applyingInNewLayer()
{
    return false;
}

bool StandaloneHostAdapter::workRequested()
{
    return true;
}

int StandaloneHostAdapter::launchMode()
{
    // After construction this is either Standalone or ExternalEditor, since both constructors and
    // the detection store nothing else.
    return launchMode_;
}

// The three slots must have bodies because the base declares them pure, but in this adapter there
// is no plug-in host to notify.
void StandaloneHostAdapter::onOK() {}

void StandaloneHostAdapter::onCancel() {}

void StandaloneHostAdapter::onFinishedRendering(int, int) {}

QString hostDisplayName(const LaunchingProcess& process)
{
    if (!process.isKnown())
        return QString();
    const QString exeName = QFileInfo(process.executablePath).fileName();
    QString name = exeName.isEmpty() ? process.name : exeName;
    if (name.toLower().contains(QLatin1String("lightroom")))
        name = QStringLiteral("LR");
    if (name.toLower().contains(QLatin1String("aperture")))
        name = QStringLiteral("Aperture");
    // Taken again after the replacements above, so this test sees the shortened name. The word
    // "elements" matters only in a name that also passes the first test.
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("vudivoder")))
        name = lower.contains(QLatin1String("elements")) ? QStringLiteral("PSE") : QStringLiteral("PS");
    return name;
}

// An id of 0 or below, or of a process that has ended, gives an empty text.
QString hostDisplayName(int processId)
{
    return hostDisplayName(LaunchingProcess::ofProcess(processId));
}

void removeMiniaturizeButton(WId window)
{
    // Finds only widgets of this program; for a foreign window id it returns null and nothing
    // happens.
    QWidget* widget = QWidget::find(window);
    if (!widget)
        return;
    QWidget* topLevel = widget->window();
    // Has to be read before the flag changes, because afterwards a shown window also reports
    // itself hidden. A window that was hidden stays so.
    const bool wasVisible = topLevel->isVisible();
    topLevel->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    // Changing the flags hides a shown window.
    if (wasVisible)
        topLevel->show();
}
