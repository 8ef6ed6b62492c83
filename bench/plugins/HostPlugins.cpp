// The Amplon 3 plug-in as a host runs it, against the real amplon3:
//  - a played-back 2x enlargement of a 3000 x 2000 16-bit document (24 MP
//    out) through the fake filter host, the plug-in and amplon3 in server
//    mode, beside the reference: amplon3 enlarging the same picture on its
//    own (opened from a TIFF under a private X server, OK pressed, until it
//    ends), so the difference is what the host road costs;
//  - a ten-layer automation run (a background and nine layers of 400 x 300,
//    each layer one filter call that starts amplon3), beside one such call.

#include "FakeActionHost.h"
#include "ParameterBytes.h"
#include "FourCharCode.h"
#include "XvfbServer.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstring>
#include <vector>

// Measures plug-in calls from outside, mostly by starting child processes and reading what they
// report. enlargeThroughTheHost is the common step: it writes a layer and a parameter file, runs
// the fake filter host on them and returns the time the host printed. The playback benchmark calls
// it directly, while AutomationRun enters the automation plug-in in this process through the
// function declared here and makes one such call for each filter event. The playback result is
// left in lastCallMs for the standalone benchmark, so those two must run in that order for the
// ratio to appear.
extern "C" int32_t AutoPluginMain(const char* caller, const char* selector, void* message);

namespace {

// Starts from the inherited environment and points the home, configuration, data and runtime paths
// into temporary directories, so a run neither reads nor changes the user's own settings. Both
// directories must outlive the processes started with it. Benchmarks that need a visible window
// replace the offscreen platform afterwards.
QProcessEnvironment environment(const QTemporaryDir& home, const QTemporaryDir& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LV_AMPLON_PLUGIN_APPLICATION", LV_AMPLON_BINARY);
    return env;
}

// A picture with edges and gradients in the application's units.
std::vector<uint16_t> picture(int width, int height)
{
    // Three interleaved samples per pixel, without row padding. The product is computed as size_t
    // so that it cannot overflow int for large pictures.
    std::vector<uint16_t> samples(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // The waves stay between 0.15 and 0.75, and 32768 stands for 1.0, so a value of
                // 0.5 is stored as 16384. The phase shift by c makes the three channels differ.
                double v = 0.45 + 0.3 * std::sin(x * 0.011 + c) * std::cos(y * 0.017);
                // Raises one channel in each 64-pixel tile, which gives hard edges at the tile
                // borders. The tile at x 64, y 0 has the sum 1, so its channel 1 gets the extra
                // 0.2.
                if (((x / 64) + (y / 64)) % 3 == c)
                    v += 0.2;
                samples[(std::size_t(y) * width + x) * 3 + c] = uint16_t(std::lround(std::min(1.0, v) * 32768.0));
            }
    return samples;
}

// Writes a one-line text header and then the raw rows, with the source in the top left corner and
// zeros elsewhere. sw must not exceed width, because sw * 6 bytes are copied into a row of width *
// 3 two-byte samples. For 3000 x 2000 in a 6000 x 4000 layer, the first 2000 rows are half picture
// and half zeros, and the rest are zeros.
bool writeLayer(const QString& path, int width, int height, const std::vector<uint16_t>& source, int sw, int sh)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("LVRAW %1 %2 3 2\n").arg(width).arg(height).toLatin1());
    std::vector<uint16_t> row(std::size_t(width) * 3, 0);
    for (int y = 0; y < height; ++y)
    {
        // The row buffer is reused, so it is cleared each time; otherwise the rows below the
        // source would repeat its last line.
        std::fill(row.begin(), row.end(), 0);
        if (y < sh)
            std::memcpy(row.data(), source.data() + std::size_t(y) * sw * 3, std::size_t(sw) * 6);
        file.write(reinterpret_cast<const char*>(row.data()), qint64(row.size() * 2));
    }
    return true;
}

// One played-back call enlarging sw x sh twice: the call's own time in ms as
// the host measured it (from the first selector to the finish, without the
// host's files), -1 when it failed.
double enlargeThroughTheHost(const QTemporaryDir& home, const QTemporaryDir& runtime, int sw, int sh,
                           const std::vector<uint16_t>& source)
{
    const QString layer = home.filePath("layer.raw"), params = home.filePath("params");
    // The layer already has the enlarged size, and the parameters below tell the plug-in how much
    // of it is source.
    if (!writeLayer(layer, 2 * sw, 2 * sh, source, sw, sh))
        return -1;
    hostplugin::ParameterMap stored;
    stored.set(hostplugin::keys::SourceWidth, int32_t(sw));
    stored.set(hostplugin::keys::SourceHeight, int32_t(sh));
    stored.set(hostplugin::fourCharCode("SSrw"), double(2 * sw));
    stored.set(hostplugin::fourCharCode("SSrh"), double(2 * sh));
    // These two values are repeated in the settings file of StandaloneTwiceInAmplon. Change them
    // together, or the two runs no longer render the same thing.
    stored.set(hostplugin::fourCharCode("SSha"), int32_t(20));
    stored.set(hostplugin::fourCharCode("Ssgr"), int32_t(0));
    const std::vector<uint8_t> bytes = hostplugin::ParameterBytes::flatten(stored);
    QFile p(params);
    if (!p.open(QIODevice::WriteOnly))
        return -1;
    p.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    // Closing flushes the file, which the host process is about to read.
    p.close();
    QProcess host;
    host.setProcessEnvironment(environment(home, runtime));
    // With both channels merged, readAll also returns what the host wrote to standard error.
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(LV_FAKE_FILTER_HOST, {"plugin=" LV_PLUGIN_MODULES "/Amplon3Plugin.so", "entry=AmplonEntryPoint",
                                     QStringLiteral("area=0,0,%1,%2").arg(2 * sw).arg(2 * sh), "bpc=2",
                                     "in=" + layer, "params=" + params, "out=" + home.filePath("out.raw")});
    // Ten minutes at most. A host that overruns is killed and then waited for, so that no child is
    // left when the QProcess goes away.
    if (!host.waitForFinished(600000))
    {
        host.kill();
        host.waitForFinished();
        return -1;
    }
    const QByteArray lines = host.readAll();
    const int at = lines.indexOf("elapsed ");
    if (!lines.contains("result 4 0") || at < 0)
        return -1;
    // Skips the eight characters of the label and reads up to the line end. If the label starts at
    // 20 and the newline is at 34, six characters from 28 on are taken, such as 1523.4.
    return lines.mid(at + 8, lines.indexOf('\n', at) - at - 8).toDouble();
}

// The host call's own time of the last played-back run, for the standalone
// run's ratio (the host's own file reading, writing and fill excluded).
double lastCallMs = 0;

void PlayedBackTwiceThroughTheHost(benchmark::State& state)
{
    const int sw = 3000, sh = 2000;
    const std::vector<uint16_t> source = picture(sw, sh);
    QTemporaryDir home, runtime;
    double callMs = 0;
    for (auto _ : state)
    {
        const double ms = enlargeThroughTheHost(home, runtime, sw, sh, source);
        if (ms < 0)
            state.SkipWithError("the filter call failed");
        callMs += ms;
    }
    state.counters["output_MP"] = 4.0 * sw * sh / 1e6;
    // The mean of the times the host printed. It is smaller than the benchmark's own real time,
    // which also covers writing the input files and starting the host.
    state.counters["call_ms"] = callMs / double(state.iterations());
    lastCallMs = callMs / double(state.iterations());
}

void StandaloneTwiceInAmplon(benchmark::State& state)
{
    const int sw = 3000, sh = 2000;
    XvfbServer server({{1280, 800}});
    if (!server.running())
        return state.SkipWithError("no Xvfb");
    QTemporaryDir home, runtime;
    const std::vector<uint16_t> source = picture(sw, sh);
    QByteArray raw;
    for (uint16_t v : source)
    {
        // Rescales 0..32768 to 0..65535 with rounding: 16384 becomes 32768 and 32768 becomes
        // 65535. The largest product still fits in 32 bits. The low byte is stored first, to match
        // the LSB order given to convert.
        const uint16_t f = uint16_t((uint32_t(v) * 65535u + 16384u) >> 15);
        raw.append(char(f & 0xff)).append(char(f >> 8));
    }
    QFile rgb(home.filePath("source.rgb"));
    rgb.open(QIODevice::WriteOnly);
    rgb.write(raw);
    rgb.close();
    // The raw file has no header, so its size, depth and byte order have to be given on the
    // command line.
    QProcess::execute("convert", {"-size", QStringLiteral("%1x%2").arg(sw).arg(sh), "-depth", "16", "-endian", "LSB",
                                  "rgb:" + home.filePath("source.rgb"), home.filePath("source.tif")});
    QFile setting(home.filePath("twice.r1o"));
    setting.open(QIODevice::WriteOnly);
    // The key ids are written as the numeric values of the four-character codes.
    setting.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<setting set=\"Amplon 3\" filter=\"Amplon\" "
                                 "bfxml_version=\"1\">\n<languages><lang locale=\"en_US\" name=\"Twice\" category=\"\" "
                                 "desc=\"\"/></languages>\n<parameters><param keyid=\"%1\">1</param><param "
                                 "keyid=\"%2\">200</param><param keyid=\"%3\">200</param><param keyid=\"%4\">20</param>"
                                 "<param keyid=\"%5\">0</param></parameters></setting>\n")
                      .arg(hostplugin::fourCharCode("SSru"))
                      .arg(hostplugin::fourCharCode("SSpw"))
                      .arg(hostplugin::fourCharCode("SSph"))
                      .arg(hostplugin::fourCharCode("SSha"))
                      .arg(hostplugin::fourCharCode("Ssgr"))
                      .toUtf8());
    setting.close();
    QProcessEnvironment env = environment(home, runtime);
    // Replaces the offscreen platform, because xdotool can only find and drive a window on a real
    // X display.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromStdString(server.display()));
    double standaloneMs = 0;
    for (auto _ : state)
    {
        QElapsedTimer started;
        started.start();
        // Removes the previous round's output, so that the existence check below proves this round
        // wrote it.
        QFile::remove(home.filePath("source_enlarged.tif"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(LV_AMPLON_BINARY, {"-s:" + setting.fileName(), home.filePath("source.tif")});
        QProcess tool;
        tool.setProcessEnvironment(env);
        // Blocks until a visible window with this title exists and prints its id, which the next
        // call uses to give it the keyboard focus. The key press after that goes to the focused
        // window.
        tool.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Lumivane Software Amplon 3 \\| Amplon"});
        tool.waitForFinished(60000);
        const QString window = QString::fromLatin1(tool.readAllStandardOutput()).split('\n').first().trimmed();
        tool.start("xdotool", {"windowfocus", "--sync", window});
        tool.waitForFinished(10000);
        tool.start("xdotool", {"key", "alt+o"});
        tool.waitForFinished(10000);
        // The program ends by itself after the render, so the measured time runs from its start to
        // its exit, including the dialog and the xdotool calls.
        if (!program.waitForFinished(600000) || !QFile::exists(home.filePath("source_enlarged.tif")))
            state.SkipWithError("the standalone render failed");
        standaloneMs += double(started.elapsed());
    }
    state.counters["output_MP"] = 4.0 * sw * sh / 1e6;
    // The channel's overhead: the host call against this run (goal < 1.2).
    if (lastCallMs > 0 && standaloneMs > 0)
        state.counters["host_call_ratio"] = lastCallMs / (standaloneMs / double(state.iterations()));
}

// From the host's filter call to amplon3's dialog on screen (a warm start:
// the program's files are in the page cache after the first round); the
// dialog is then cancelled with Escape.
void TimeToAmplonsDialog(benchmark::State& state)
{
    XvfbServer server({{1280, 800}});
    if (!server.running())
        return state.SkipWithError("no Xvfb");
    QTemporaryDir home, runtime;
    QProcessEnvironment env = environment(home, runtime);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromStdString(server.display()));
    for (auto _ : state)
    {
        QProcess host;
        host.setProcessEnvironment(env);
        host.start(LV_FAKE_FILTER_HOST, {"plugin=" LV_PLUGIN_MODULES "/Amplon3Plugin.so", "entry=AmplonEntryPoint",
                                         "area=0,0,640,480", "bpc=2", "dialog=1"});
        QProcess tool;
        tool.setProcessEnvironment(env);
        // This search returns as soon as the dialog is visible, which ends the timed part.
        // Focusing, cancelling and waiting for the host happen while the timer is paused.
        tool.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "Amplon"});
        const bool shown = tool.waitForFinished(60000);
        state.PauseTiming();
        const QString window = QString::fromLatin1(tool.readAllStandardOutput()).split('\n').first().trimmed();
        QThread::msleep(300);
        tool.start("xdotool", {"windowfocus", "--sync", window});
        tool.waitForFinished(10000);
        tool.start("xdotool", {"key", "Escape"});
        tool.waitForFinished(10000);
        // The host has to be gone before the next round, so one that does not leave after Escape
        // is killed.
        if (!host.waitForFinished(60000))
        {
            host.kill();
            host.waitForFinished();
        }
        if (!shown || window.isEmpty())
            state.SkipWithError("no dialog appeared");
        state.ResumeTiming();
    }
}

// The automation over ten layers, each filter event one played-back call.
void AutomationRun(benchmark::State& state)
{
    const int layers = int(state.range(0));
    const int sw = 400, sh = 300;
    const std::vector<uint16_t> source = picture(sw, sh);
    QTemporaryDir home, runtime;
    for (auto _ : state)
    {
        FakeActionHost host;
        host.width = sw;
        host.height = sh;
        // The host object is new in each round, so nothing recorded by an earlier automation run
        // carries over.
        host.layers.assign(std::size_t(layers), FakeLayer{});
        host.recorded.values[fcc("SSrw")] = double(2 * sw);
        host.recorded.values[fcc("SSrh")] = double(2 * sh);
        bool failed = false;
        host.onFilter = [&](const std::string&, const LvDescriptor*) -> int32_t {
            // The flag is sticky: after one failed call, later filter events return -1 without
            // starting another host.
            failed = failed || enlargeThroughTheHost(home, runtime, sw, sh, source) < 0;
            return failed ? -1 : 0;
        };
        // The message carries the address of this pointer, so it has to live until the second
        // call, which uses the same message.
        void* globals = nullptr;
        LvAutomationMessage message{LV_HOST_ABI_VERSION, &globals, &host.message};
        const int32_t result = AutoPluginMain("PS Vudivoder", "Do It", &message);
        AutoPluginMain("SP Access", "Unload", &message);
        if (result != 0 || failed)
            state.SkipWithError("the automation run failed");
    }
    state.counters["layers"] = layers;
}

} // namespace

// Real time is used because the work happens in child processes, whose CPU time is not charged to
// the benchmark thread. Iterations are fixed because each round starts whole programs.
BENCHMARK(PlayedBackTwiceThroughTheHost)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StandaloneTwiceInAmplon)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TimeToAmplonsDialog)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AutomationRun)->Arg(1)->Arg(10)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
