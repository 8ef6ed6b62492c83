// The whole program as a user runs it: amplon3 started on a 3000 x 2000
// JPEG (a photograph enlarged by ImageMagick) with a setting of 200 % or
// 400 % named on its command line, or on a 6000 x 4000 one (24 megapixels)
// with 141.42 % or 200 % (48 and 96 megapixels out), in its window on a
// private X server
// (Xvfb), OK (Alt+O) pressed as soon as the window shows, until the process
// has saved the enlargement and ended. Beside it in the same run, each a
// whole process too: ImageMagick's Lanczos (convert -filter Lanczos -resize,
// its pixels held in memory) and vips' lanczos3 (vips resize), both writing
// a JPEG of quality 90 as amplon3 does. The sides take turns, five rounds,
// so that the machine's changing load falls on all of them alike; each
// amplon3 run has a fresh home and folder. Reported per side: the median
// and fastest wall time, the median processor time and the largest peak
// resident memory (wait4); for amplon3 also the median time from OK taken
// (its window gone) to the process's end, the file written; and the load
// average over the rounds (the machine may be shared: give it with every
// figure).
// Goal: amplon's median from OK to the file at most 1.0 times ImageMagick's
// whole run, at every size.
// Quality beside ImageMagick is AmplonWholeEnlargement's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcessRun.h"
#include "ParameterKeys.h"
#include "PeakMemory.h"
#include "SamplePhotographs.h"
#include "XvfbServer.h"

extern char** environ;

namespace
{

constexpr char const* kImageMagick = "/usr/bin/convert-im6.q16";
constexpr char const* kVips = "/usr/bin/vips";
constexpr int kRounds = 5;

std::string Folder()
{
    static std::string const folder = [] {
        char pattern[] = "/tmp/amplon-whole-program-XXXXXX";
        return std::string(mkdtemp(pattern) ? pattern : "");
    }();
    return folder;
}

std::string PathOf(std::string const& name)
{
    return Folder() + "/" + name;
}

pid_t Spawn(std::vector<std::string> const& command, std::vector<std::string> const& extraEnv = {})
{
    std::vector<char*> argv;
    for (std::string const& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
    {
        std::string const entry(*e);
        bool replaced = false;
        for (std::string const& extra : extraEnv)
            replaced = replaced || entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string const& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int const spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

bool RunToEnd(std::vector<std::string> const& command, std::vector<std::string> const& extraEnv = {})
{
    pid_t const pid = Spawn(command, extraEnv);
    int status = 0;
    return pid && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool FileExists(std::string const& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// The input of a width (its height two thirds of it), made once: a
// photograph enlarged by ImageMagick.
std::string const& Input(int width)
{
    static std::map<int, std::string> made;
    auto const found = made.find(width);
    if (found != made.end())
        return found->second;
    std::string& input = made[width];
    std::string const path = PathOf("photo" + std::to_string(width) + ".jpg");
    if (samplePhotographExists(1)
        && RunToEnd({kImageMagick, samplePhotographPath(1), "-filter", "Lanczos", "-resize",
                     std::to_string(width) + "x" + std::to_string(width * 2 / 3) + "!", "-quality", "92", path}))
        input = path;
    return input;
}

// A percentage as the programs read it (141.42, 200).
std::string PercentText(double percent)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", percent);
    return text;
}

// A setting of percent in width and height, in the settings format.
std::string Setting(double percent)
{
    std::string const path = PathOf("big" + PercentText(percent) + ".r1o");
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        << "<setting set=\"Amplon 3\" filter=\"Amplon\" bfxml_version=\"1\">\n"
                        << "<languages><lang locale=\"en_US\" name=\"Big\" category=\"\" desc=\"\"/></languages>\n"
                        << "<parameters><param keyid=\"" << amplon::keys::ResizeUnit << "\">1</param><param keyid=\""
                        << amplon::keys::WidthPercentage << "\">" << PercentText(percent)
                        << "</param><param keyid=\"" << amplon::keys::HeightPercentage << "\">" << PercentText(percent)
                        << "</param></parameters></setting>\n";
    return path;
}

// True once pid has ended (left for Finish to reap).
bool Ended(pid_t pid)
{
    siginfo_t ended{};
    return waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid;
}

// Alt+O to amplon3's window as soon as it shows, again while the window
// stays (a key that comes before its first paint may go unheard): OK is
// taken once the window gives way to the render's progress, or the program
// has ended. False when the window never showed. The window is looked for
// every 20 ms: xdotool's own --sync looks only every half second, which
// would count as the program's time.
bool PressOkUntilTaken(pid_t pid, std::vector<std::string> const& env)
{
    std::string const window = "^Lumivane Software Amplon 3 \\| Amplon";
    // search exits with 1 when no window matches.
    bool shown = false;
    for (int look = 0; look < 3000 && !shown && !Ended(pid); ++look)
    {
        shown = RunToEnd({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", window}, env);
        if (!shown)
            usleep(20 * 1000);
    }
    if (!shown)
        return false;
    for (int attempt = 0; attempt < 240; ++attempt)
    {
        RunToEnd({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", window, "windowfocus", "--sync", "key",
                  "alt+o"},
                 env);
        for (int poll = 0; poll < 5; ++poll)
        {
            if (Ended(pid))
                return true;
            if (!RunToEnd({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", window}, env))
                return true;
            usleep(50 * 1000);
        }
    }
    return false;
}

// The program under the X server, from its start until it has ended after
// OK, pressed by xdotool as soon as the window shows. Its own copy of the
// input in a fresh folder, as the enlargement is saved beside it; a fresh
// home. okToEnd: the seconds from OK taken to the end.
ProcessRun RunAmplon(XvfbServer const& server, std::string const& input, double percent, double& okToEnd)
{
    std::string const run = PathOf("amplon");
    RunToEnd({"/bin/rm", "-rf", run});
    RunToEnd({"/bin/mkdir", "-p", run + "/home"});
    std::string const photo = run + "/photo.jpg";
    if (!RunToEnd({"/bin/cp", input, photo}))
        return {};
    std::string const setting = Setting(percent);
    std::vector<std::string> const env{"DISPLAY=" + server.display(), "HOME=" + run + "/home", "QT_QPA_PLATFORM=xcb",
                                       "QT_SCALE_FACTOR=1"};
    resetPeakMemory();
    auto const start = std::chrono::steady_clock::now();
    pid_t const pid = Spawn({AMPLON3_PROGRAM, "-s:" + setting, photo}, env);
    bool const pressed = PressOkUntilTaken(pid, env);
    auto const taken = std::chrono::steady_clock::now();
    ProcessRun result = FinishProcess(pid, start);
    okToEnd = result.seconds - std::chrono::duration<double>(taken - start).count();
    result.ok = result.ok && pressed && FileExists(run + "/photo_enlarged.jpg");
    return result;
}

ProcessRun RunPeer(std::vector<std::string> const& command, std::string const& out,
                   std::vector<std::string> const& env = {})
{
    unlink(out.c_str());
    resetPeakMemory();
    auto const start = std::chrono::steady_clock::now();
    ProcessRun result = FinishProcess(Spawn(command, env), start);
    result.ok = result.ok && FileExists(out);
    return result;
}

// ImageMagick's configuration for its side: the system's policy holds its
// pixel cache to 256 MB of memory and puts the rest on disk, where a 4x
// enlargement takes minutes (or fails on a full disk); this one keeps the
// pixels in memory, as Amplon keeps its own.
std::vector<std::string> InMemoryMagick()
{
    std::string const folder = PathOf("magick-policy");
    RunToEnd({"/bin/mkdir", "-p", folder});
    std::ofstream(folder + "/policy.xml") << "<policymap>\n"
                                          << "  <policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
                                          << "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                                          << "  <policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
                                          << "</policymap>\n";
    return {"MAGICK_CONFIGURE_PATH=" + folder};
}

struct SideFigures
{
    std::vector<double> walls;
    std::vector<double> cpus;
    double peakMB = 0.0;

    void Add(ProcessRun const& r)
    {
        walls.push_back(r.seconds);
        cpus.push_back(r.cpuSeconds);
        peakMB = std::max(peakMB, r.peakMB);
    }
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
    }
};

double LoadAverage()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

// Arguments: the input's width and the percentage times 100.
void BM_WholeProgram(benchmark::State& state)
{
    int const width = int(state.range(0));
    double const percent = double(state.range(1)) / 100.0;
    std::string const& input = Input(width);
    if (input.empty())
    {
        state.SkipWithError(samplePhotographMissing(1).c_str());
        return;
    }
    XvfbServer server({{1280, 1024}});
    if (!server.running())
    {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    std::string const resize = PercentText(percent) + "%";
    std::string const scale = PercentText(percent / 100.0);
    std::string const magickOut = PathOf("magick.jpg"), vipsOut = PathOf("vips.jpg");
    bool const withVips = access(kVips, X_OK) == 0;
    std::vector<std::string> const magickEnv = InMemoryMagick();
    for (auto _ : state)
    {
        SideFigures amplon, magick, vips;
        std::vector<double> okToEnds;
        double loadSum = 0.0, loadMax = 0.0;
        for (int round = 0; round < kRounds; ++round)
        {
            double const load = LoadAverage();
            loadSum += load;
            loadMax = std::max(loadMax, load);
            double okToEnd = 0.0;
            ProcessRun const a = RunAmplon(server, input, percent, okToEnd);
            ProcessRun const m = RunPeer({kImageMagick, input, "-filter", "Lanczos", "-resize", resize, "-quality",
                                          "90", magickOut},
                                         magickOut, magickEnv);
            ProcessRun const v = withVips ? RunPeer({kVips, "resize", input, vipsOut + "[Q=90]", scale, "--kernel",
                                                     "lanczos3"},
                                                    vipsOut)
                                          : ProcessRun{true};
            if (!a.ok || !m.ok || !v.ok)
            {
                state.SkipWithError(!a.ok ? "amplon3 did not save the enlargement and end with 0"
                                          : "a peer's enlargement failed");
                return;
            }
            amplon.Add(a);
            okToEnds.push_back(okToEnd);
            magick.Add(m);
            if (withVips)
                vips.Add(v);
        }
        state.SetIterationTime(SideFigures::Median(amplon.walls));
        auto report = [&state](std::string const& name, SideFigures const& f) {
            state.counters[name + "_wall_median_s"] = SideFigures::Median(f.walls);
            state.counters[name + "_wall_min_s"] = *std::min_element(f.walls.begin(), f.walls.end());
            state.counters[name + "_cpu_median_s"] = SideFigures::Median(f.cpus);
            state.counters[name + "_peak_MB"] = f.peakMB;
        };
        report("amplon", amplon);
        state.counters["amplon_ok_to_end_median_s"] = SideFigures::Median(okToEnds);
        state.counters["in_MP"] = double(width) * (width * 2 / 3) / 1e6;
        state.counters["out_MP"] = state.counters["in_MP"] * percent * percent / 1e4;
        report("magick", magick);
        if (withVips)
            report("vips", vips);
        state.counters["ratio_magick"] = SideFigures::Median(amplon.walls) / SideFigures::Median(magick.walls);
        state.counters["ratio_ok_to_end_magick"] = SideFigures::Median(okToEnds) / SideFigures::Median(magick.walls);
        if (withVips)
            state.counters["ratio_vips"] = SideFigures::Median(amplon.walls) / SideFigures::Median(vips.walls);
        state.counters["load_mean"] = loadSum / kRounds;
        state.counters["load_max"] = loadMax;
    }
}

} // namespace

BENCHMARK(BM_WholeProgram)
    ->Name("Amplon3WindowOkAtOnceBesidePeers")
    ->ArgNames({"input_width", "percent_x100"})
    ->Args({3000, 20000})
    ->Args({3000, 40000})
    ->Args({6000, 14142})
    ->Args({6000, 20000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RunToEnd({"/bin/rm", "-rf", Folder()});
    return 0;
}
