#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

// Steps of the program's start and end that main runs, kept here so that
// they can be exercised without starting the program.

// Started first thing in main; the main window reads it when first shown.
QElapsedTimer& processElapsedTimer();
// Started after the XMP set-up; start-up timing marks are relative to it.
QElapsedTimer& startupElapsedTimer();

// "Startup Timing: <mark> <ms>" when the debug level is 1 or more.
void logStartupTiming(const char* mark);

// The folder of the crash sentinels: the product data folder, the native
// separator and "sentinel".
QString crashSentinelFolder(const QString& productDataFolder);

// Starting: finds the highest sentinel number N in the folder (0 when empty;
// a name that is no number counts as 0), raises the debug level to N and
// creates the next sentinel. Returns N. Ending: deletes every sentinel and
// returns 0.
int updateCrashSentinels(bool starting, const QString& productDataFolder);

// The file whose lock keeps the program to one run per user: "running.lock"
// in the product data folder.
QString singleInstanceLockPath(const QString& productDataFolder);

// The socket through which a second start hands its folder or files to the
// running window: "running.socket" beside the lock; where that path is too
// long for a socket, a name made from it in the user's runtime folder. Empty
// when neither can be used.
QString handOverSocketPath(const QString& productDataFolder);

// The separator line that starts every console-log session (109 "=").
QString consoleLogSessionSeparator();

// Keeps the console log at its last four sessions: with five or more
// separator lines, everything before the fourth-last goes. A missing file is
// created empty only from debug level 2 on. The file is rewritten in place:
// the console writer may already hold it open for appending.
void trimConsoleLog(const QString& logFilePath, int debugLevel);

// The session banner: "8< 8< 8< 8< 8<" and ten newlines, the separator,
// the date and time (ISO 8601), "Build <build>".
QStringList consoleLogBanner(const QString& build);

// The build number written into the banner.
QString buildNumber();

class QThreadPool;
// Caps the pool at 16 threads; 16 and fewer stay as they are.
void capThreadPool(QThreadPool& pool);

// Whether the end of the run stops the media cache: a run with a host
// adapter whose launch mode is decided (not 0). A run without one (a
// camera-profile import) renders nothing through the cache.
bool stopsMediaCacheAtExit(bool hasHostAdapter, int launchMode);

// Registers the value types that cross threads in queued signals.
void registerMetaTypes();

// After the application object is gone: a catalog still open was missed by
// the quit path (an exception, a start that never reached the window), so
// it is shut here with a warning. Returns whether it had to.
bool shutDownCatalogLeftOpen();

// The edit values that are no plain numbers or texts (spot fixes, crops,
// blur regions, brush strokes, overlays, protected locations) with their
// text forms, the whole-edit filter's conversions of edits of earlier
// versions and other products, then the parameter table over them. Before
// any edit is read or written: without them those values are stored empty.
void installEditServices();
