// Plays the host image editor for the automation plug-in: loads the
// automation module, builds a document in memory (layers of 16-bit RGB
// pixels, layer masks and extra channels, each a plane set of its own) and
// runs its "Do It" through the fake action host. Every canvas event grows
// each plane set, anchored top left with black; every filter event runs the
// Amplon 3 Plug-in on the selected layer, mask or channel in the fake filter
// host, as a host hands its filter the selected pixels, and takes what the
// filter wrote back.
//
//   plugins_FakeActionHost key=value ...
//
//   plugin=PATH          the automation module (AutoPluginMain)
//   filter=PATH          the Amplon 3 Plug-in module the filter events run
//   filterhost=PATH      the fake filter host program
//   size=WxH             the document in pixels (300x200)
//   to=WxH               the recorded size of the enlargement (600x400)
//   layers=N             pixel layers, the background first (1)
//   masks=I,J,...        the layers with a layer mask (none)
//   channels=N           colour and extra channels (3: RGB, no extra)
//   work=DIR             the filter calls' files, and after the run each plane
//                        set as DIR/<target>.raw ("Lyr  1.raw", "Msk  2.raw",
//                        "Chnl 1.raw") in the fake filter host's LVRAW form
//
// The document's content: plane set k (layers first, then masks, then
// channels, in order) holds in each plane c the horizontal gradient
// 32768 x (0.05 + 0.45 x / (W - 1)) x (1 - 0.2 c) x (1 - 0.1 k), rounded.
//
// A run's state stepped back in the history (as a failed run does) gives
// each plane set back as it was before the run.
//
// Lines: "event LINE" for each event the host played, "history NAME",
// "alert TITLE|TEXT", "filter TARGET CODE" and the filter host's lines
// prefixed with "| ", "result CODE" last. Exit code 0 unless the arguments or
// the module were unusable.

#include "FakeActionHost.h"
#include "FourCharCode.h"
#include "ParameterBytes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options
{
    std::map<std::string, std::string> values;
    std::string get(const std::string& key, const std::string& fallback = std::string()) const
    {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
};

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

bool parseSize(const std::string& text, int& width, int& height)
{
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

// One layer, mask or channel: interleaved 16-bit samples.
struct PlaneSet
{
    int planes = 1;
    std::vector<uint16_t> samples;
};

class Document
{
public:
    int width = 300, height = 200;
    std::map<std::string, PlaneSet> sets; // by the target the host logs

    void add(const std::string& target, int planes)
    {
        const int k = int(sets.size());
        PlaneSet set;
        set.planes = planes;
        set.samples.resize(std::size_t(width) * height * planes);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < planes; ++c)
                {
                    const double t = width > 1 ? double(x) / double(width - 1) : 0.0;
                    const double v = 32768.0 * (0.05 + 0.45 * t) * (1.0 - 0.2 * c) * (1.0 - 0.1 * k);
                    set.samples[(std::size_t(y) * width + x) * planes + c] = uint16_t(std::floor(v + 0.5));
                }
        sets[target] = std::move(set);
    }

    void grow(int w, int h)
    {
        for (auto& [target, set] : sets)
        {
            std::vector<uint16_t> grown(std::size_t(w) * h * set.planes, 0);
            for (int y = 0; y < std::min(h, height); ++y)
                for (int x = 0; x < std::min(w, width); ++x)
                    for (int c = 0; c < set.planes; ++c)
                        grown[(std::size_t(y) * w + x) * set.planes + c] =
                            set.samples[(std::size_t(y) * width + x) * set.planes + c];
            set.samples.swap(grown);
        }
        width = w;
        height = h;
    }

    bool write(const std::string& target, const std::string& path) const
    {
        const PlaneSet& set = sets.at(target);
        std::ofstream out(path, std::ios::binary);
        out << "LVRAW " << width << " " << height << " " << set.planes << " 2\n";
        out.write(reinterpret_cast<const char*>(set.samples.data()), std::streamsize(set.samples.size() * 2));
        return bool(out);
    }

    bool read(const std::string& target, const std::string& path)
    {
        PlaneSet& set = sets.at(target);
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, planes = 0, bytes = 0;
        in >> magic >> w >> h >> planes >> bytes;
        in.get();
        if (magic != "LVRAW" || w != width || h != height || planes != set.planes || bytes != 2)
            return false;
        in.read(reinterpret_cast<char*>(set.samples.data()), std::streamsize(set.samples.size() * 2));
        return bool(in);
    }
};

// Runs a program with an argument list; its exit status, its output in
// `output`, each line also said with "| " before it.
int runProgram(const std::vector<std::string>& arguments, std::string& output)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
    {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    output = text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        say("| " + line);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The filter's parameters as a host stores them from the event's descriptor.
hostplugin::ParameterMap parametersOf(const LvDescriptor* d)
{
    hostplugin::ParameterMap parameters;
    for (const char* key : {"SSow", "SSoh", "SSha", "Ssgr"})
    {
        auto it = d->values.find(fcc(*reinterpret_cast<const char(*)[5]>(key)));
        if (it != d->values.end() && std::holds_alternative<int32_t>(it->second))
            parameters.set(hostplugin::fourCharCode(*reinterpret_cast<const char(*)[5]>(key)),
                           std::get<int32_t>(it->second));
    }
    for (const char* key : {"SSrw", "SSrh"})
    {
        auto it = d->values.find(fcc(*reinterpret_cast<const char(*)[5]>(key)));
        if (it != d->values.end() && std::holds_alternative<double>(it->second))
            parameters.set(hostplugin::fourCharCode(*reinterpret_cast<const char(*)[5]>(key)),
                           std::get<double>(it->second));
    }
    return parameters;
}

bool writeParameters(const std::string& path, const hostplugin::ParameterMap& parameters)
{
    const std::vector<uint8_t> bytes = hostplugin::ParameterBytes::flatten(parameters);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        if (eq != std::string::npos)
            options.values[arg.substr(0, eq)] = arg.substr(eq + 1);
    }
    const std::string work = options.get("work");
    Document document;
    int toWidth = 600, toHeight = 400;
    const int layers = std::atoi(options.get("layers", "1").c_str());
    const int channels = std::atoi(options.get("channels", "3").c_str());
    if (work.empty() || !parseSize(options.get("size", "300x200"), document.width, document.height) ||
        !parseSize(options.get("to", "600x400"), toWidth, toHeight) || layers < 1 || channels < 3)
    {
        std::fprintf(stderr, "usage: plugins_FakeActionHost plugin=PATH filter=PATH filterhost=PATH work=DIR "
                             "[size=WxH] [to=WxH] [layers=N] [masks=I,J] [channels=N]\n");
        return 2;
    }
    void* module = dlopen(options.get("plugin").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entry = module ? reinterpret_cast<LvAutomationEntryPoint>(dlsym(module, "AutoPluginMain")) : nullptr;
    if (!entry)
    {
        std::fprintf(stderr, "cannot load the automation module: %s\n", dlerror());
        return 2;
    }

    FakeActionHost host;
    host.width = document.width;
    host.height = document.height;
    host.layers.assign(std::size_t(layers), FakeLayer{});
    host.channels = channels;
    host.recorded.values[fcc("SSrw")] = double(toWidth);
    host.recorded.values[fcc("SSrh")] = double(toHeight);
    for (int k = 0; k < layers; ++k)
        document.add("Lyr  " + std::to_string(k), 3);
    std::istringstream masks(options.get("masks"));
    for (std::string index; std::getline(masks, index, ',');)
    {
        const int k = std::atoi(index.c_str());
        if (k < 0 || k >= layers)
            return 2;
        host.layers[std::size_t(k)].mask = true;
        document.add("Msk  " + std::to_string(k), 1);
    }
    for (int c = 1; c <= channels - 3; ++c)
        document.add("Chnl " + std::to_string(c), 1);

    host.onCanvas = [&](int w, int h) { document.grow(w, h); };
    // A failed run's state stepped back takes the pixels back too.
    Document beforeRun;
    host.onGatherBegin = [&] { beforeRun = document; };
    host.onRunUndone = [&] { document = beforeRun; };
    int call = 0;
    host.onFilter = [&](const std::string& target, const LvDescriptor* d) -> int32_t {
        if (!document.sets.count(target))
        {
            say("filter " + target + " -1 (no such layer, mask or channel)");
            return -1;
        }
        const std::string prefix = work + "/call" + std::to_string(++call);
        const int planes = document.sets.at(target).planes;
        if (!document.write(target, prefix + ".in") || !writeParameters(prefix + ".params", parametersOf(d)))
            return -1;
        std::string output;
        const int status = runProgram(
            {options.get("filterhost"), "plugin=" + options.get("filter"), "entry=AmplonEntryPoint",
             "area=0,0," + std::to_string(document.width) + "," + std::to_string(document.height), "bpc=2",
             "colour=" + std::to_string(planes), "in=" + prefix + ".in", "params=" + prefix + ".params",
             "out=" + prefix + ".out"},
            output);
        // The filter call went through to its finish, and wrote the layer.
        const bool rendered = output.find("result 4 0\n") != std::string::npos &&
                              output.find("result 5 0\n") != std::string::npos;
        const int32_t answer = status == 0 && rendered && document.read(target, prefix + ".out") ? 0 : -1;
        say("filter " + target + " " + std::to_string(answer));
        return answer;
    };

    void* globals = nullptr;
    LvAutomationMessage message{LV_HOST_ABI_VERSION, &globals, &host.message};
    const int32_t result = entry("PS Vudivoder", "Do It", &message);
    entry("SP Access", "Unload", &message);
    for (const std::string& line : host.log)
        say("event " + line);
    for (const std::string& name : host.history)
        say("history " + name);
    for (const std::string& alert : host.alerts)
        say("alert " + alert);
    for (const auto& [target, set] : document.sets)
        document.write(target, work + "/" + target + ".raw");
    say("result " + std::to_string(result));
    dlclose(module);
    return 0;
}
