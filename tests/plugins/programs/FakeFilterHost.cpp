// Plays the host image editor for the filter plug-ins: loads a plug-in
// module, builds a filter record over a layer in memory and calls the entry
// point with the host's selectors in the host's order (finish also after a
// failed continue, never after a failed start). It serves the plug-in's pixel,
// mask and output requests from the layer and writes the layer out after the
// call.
//
//   plugins_FakeFilterHost key=value ...
//
//   plugin=PATH entry=NAME   the module and its entry point
//   area=l,t,r,b             the layer (filter) area (0,0,640,480); doc= the
//                            document area (the layer's)
//   bpc=1|2|4 colour=1|3|4 alpha=0|1 mode=rgb|gray|cmyk|lab
//   in=FILE                  the layer's pixels from a file as out= writes it
//   pattern=gradient|flat:V  the layer's pixels (gradient: 5 % .. 50 % of the
//                            range from left to right, channels scaled by
//                            1, 0.8, 0.6, 0.4)
//   mask=none|full|box:l,t,r,b  the selection (none)
//   dialog=0|1 locked=0|1 newlayer=0|1  how the filter is called
//   name=long                a document name longer than the channel's field
//   profile=N                the document has an ICC profile of N bytes
//   calls=N                  N filter calls in this process; replay=1 makes
//                            every call after the first a new-layer replay,
//                            replay=2 every call; a replay is played with
//                            'NLap' true in its descriptor unless script=
//                            gives one or replaykey=0
//   script=KEY:TYPE:VALUE;...  the action's descriptor each call is played
//                            with (TYPE bool, long, doub or TEXT)
//   record=1                 the first call is recorded as an action step
//                            (the host takes the plug-in's descriptor and
//                            prints "recorded KEY:TYPE:VALUE;..." and
//                            "units KEY COUNT" for a text given as code
//                            units); every
//                            later call plays that step without a dialog
//   oldrecord=1              the record as hosts built before step recording
//                            made it (it ends before recordDescriptor)
//   params=FILE              stored parameter bytes before the first call
//   laterparams=FILE         stored parameter bytes before every later call
//   paramsout=FILE           stored parameter bytes after the last call
//   out=FILE                 the layer after the last call: a line
//                            "LVRAW W H PLANES BYTES" and the samples
//   abortafter=N             the user cancels from the N-th abort check on
//   failmask=N               the mask request answers N
//   maxspace=N               maxSpace offered at prepare
//   colours=1                the host's colour services, its colour-space
//                            conversion and display correction (see
//                            colourServices); pick=lab|cmyk|cancel
//   hostversion=N            the host's major version (0)
//   without=progress|parameters|handles|buffers|colourservices|display
//                            a host without
//                            that procedure (its colour services and display
//                            fail unless colours=1)
//   property=plip|liss       the host says the filter runs from an action
//                            or on a smart layer
//   srand=N                  seeds rand() before the calls and prints the next
//                            three values after them
//   moverecord=1             continue and finish get the record at a new
//                            place, the old one wiped
//   returns=N                the user goes back to the host's window at the
//                            plug-in's first N asks
//   big=0                    a host without 32-bit areas (16-bit ones only)
//   nosuites=1               a host that hands out no suites
//   recordsize=short         the record as hosts built before handles and
//                            suites made it
//   newlayer=1, elements=1   also what the descriptor registry holds: the
//                            auto-layer plug-in's and the Elements edition's
//                            keys; a replay call holds the replay's key
//
// Lines: "result SELECTOR CODE", "pending after start" (a failed start left
// an image request), "notice TEXT" (its lines joined by '|') and "notice
// hidden" for the plug-in's notice in the host's window, "alert TITLE|TEXT", "progress DONE TOTAL"
// (the last of each call), "maxspace N", "rand A B C", "elapsed MS" and
// "zombies N" (ended children not reaped) and "largest BYTES" (the largest
// pixel request) per call, "handles N suites ACQUIRED RELEASED coordinates
// 16|32" per call (handles the plug-in left besides the parameter handle),
// "done". Exit code 0 unless the arguments or the module were unusable.

#include "HostABI.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The action's descriptor of script=: typed values by key.
// A block of the host's memory the plug-in holds through the handle
// procedures.
struct LvHandle
{
    std::vector<char> bytes;
    int locks = 0;
};

struct LvDescriptor
{
    struct Value
    {
        uint32_t type;
        double number;
        std::string text;
    };
    std::map<uint32_t, Value> values;
};

namespace {

uint32_t code(const std::string& text)
{
    uint32_t c = 0;
    for (std::size_t i = 0; i < 4; ++i)
        c = (c << 8) | uint8_t(i < text.size() ? text[i] : ' ');
    return c;
}

LvDescriptor parseScript(const std::string& text)
{
    LvDescriptor d;
    std::size_t at = 0;
    while (at < text.size())
    {
        std::size_t end = text.find(';', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(at, end - at);
        at = end + 1;
        const std::size_t a = entry.find(':'), b = a == std::string::npos ? a : entry.find(':', a + 1);
        if (b == std::string::npos)
            continue;
        const std::string value = entry.substr(b + 1);
        d.values[code(entry.substr(0, a))] = {code(entry.substr(a + 1, b - a - 1)), std::atof(value.c_str()), value};
    }
    return d;
}

const LvDescriptor::Value* valueOf(const LvDescriptor* d, uint32_t key)
{
    auto it = d->values.find(key);
    return it == d->values.end() ? nullptr : &it->second;
}

const LvActionProcs& scriptProcs()
{
    static const LvActionProcs table = [] {
        LvActionProcs p{};
        p.hasKey = [](void*, const LvDescriptor* d, uint32_t k, int32_t* has) {
            *has = valueOf(d, k) ? 1 : 0;
            return int32_t(0);
        };
        p.getCount = [](void*, const LvDescriptor* d, uint32_t* n) {
            *n = uint32_t(d->values.size());
            return int32_t(0);
        };
        p.getKey = [](void*, const LvDescriptor* d, uint32_t i, uint32_t* k) {
            if (i >= d->values.size())
                return int32_t(-1715);
            *k = std::next(d->values.begin(), long(i))->first;
            return int32_t(0);
        };
        p.getType = [](void*, const LvDescriptor* d, uint32_t k, uint32_t* t) {
            const auto* v = valueOf(d, k);
            *t = v ? v->type : 0;
            return int32_t(v ? 0 : -1715);
        };
        p.getInteger = [](void*, const LvDescriptor* d, uint32_t k, int32_t* out) {
            const auto* v = valueOf(d, k);
            *out = v ? int32_t(v->number) : 0;
            return int32_t(v ? 0 : -1715);
        };
        p.getFloat = [](void*, const LvDescriptor* d, uint32_t k, double* out) {
            const auto* v = valueOf(d, k);
            *out = v ? v->number : 0;
            return int32_t(v ? 0 : -1715);
        };
        p.getBoolean = [](void*, const LvDescriptor* d, uint32_t k, int32_t* out) {
            const auto* v = valueOf(d, k);
            *out = v && v->number != 0 ? 1 : 0;
            return int32_t(v ? 0 : -1715);
        };
        p.makeDescriptor = [](void*) { return new LvDescriptor(); };
        p.freeDescriptor = [](void*, LvDescriptor* d) { delete d; };
        p.putInteger = [](void*, LvDescriptor* d, uint32_t k, int32_t v) {
            d->values[k] = {code("long"), double(v), {}};
            return int32_t(0);
        };
        p.putFloat = [](void*, LvDescriptor* d, uint32_t k, double v) {
            d->values[k] = {code("doub"), v, {}};
            return int32_t(0);
        };
        p.putBoolean = [](void*, LvDescriptor* d, uint32_t k, int32_t v) {
            d->values[k] = {code("bool"), v != 0 ? 1.0 : 0.0, {}};
            return int32_t(0);
        };
        p.putString = [](void*, LvDescriptor* d, uint32_t k, const char* text) {
            d->values[k] = {code("TEXT"), 0, text};
            return int32_t(0);
        };
        // Kept as UTF-8 up to the first zero, with the count of units given.
        p.putUnicodeString = [](void*, LvDescriptor* d, uint32_t k, const uint16_t* units, uint32_t count) {
            std::string text;
            for (uint32_t i = 0; i < count && units[i] != 0; ++i)
            {
                const uint16_t c = units[i];
                if (c < 0x80)
                    text += char(c);
                else if (c < 0x800)
                    text += char(0xC0 | (c >> 6)), text += char(0x80 | (c & 0x3F));
                else
                    text += char(0xE0 | (c >> 12)), text += char(0x80 | ((c >> 6) & 0x3F)), text += char(0x80 | (c & 0x3F));
            }
            d->values[k] = {code("TEXT"), double(count), text};
            return int32_t(0);
        };
        p.getString = [](void*, const LvDescriptor* d, uint32_t k, char* buffer, uint32_t size, uint32_t* length) {
            const auto* v = valueOf(d, k);
            if (!v)
                return int32_t(-1715);
            *length = uint32_t(v->text.size());
            if (size > 0)
            {
                const std::size_t n = std::min<std::size_t>(size - 1, v->text.size());
                std::memcpy(buffer, v->text.data(), n);
                buffer[n] = '\0';
            }
            return int32_t(0);
        };
        return p;
    }();
    return table;
}

struct Options
{
    std::map<std::string, std::string> values;
    std::string get(const std::string& key, const std::string& fallback = {}) const
    {
        auto found = values.find(key);
        return found == values.end() ? fallback : found->second;
    }
    int number(const std::string& key, int fallback) const
    {
        auto found = values.find(key);
        return found == values.end() ? fallback : std::atoi(found->second.c_str());
    }
};

LvRect32 parseRect(const std::string& text, LvRect32 fallback)
{
    if (text.empty())
        return fallback;
    LvRect32 r{};
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

// Children of this process that ended and were not reaped.
int zombieChildren()
{
    int zombies = 0;
    const std::string self = std::to_string(getpid());
    if (DIR* proc = opendir("/proc"))
    {
        while (dirent* entry = readdir(proc))
        {
            std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
            std::string line;
            if (!std::getline(stat, line))
                continue;
            const auto close = line.rfind(')');
            std::istringstream rest(close == std::string::npos ? std::string() : line.substr(close + 2));
            std::string state, parent;
            rest >> state >> parent;
            if (state == "Z" && parent == self)
                ++zombies;
        }
        closedir(proc);
    }
    return zombies;
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class Host
{
public:
    explicit Host(const Options& o) : m_options(o)
    {
        m_area = parseRect(o.get("area"), LvRect32{0, 0, 640, 480});
        m_document = parseRect(o.get("doc"), m_area);
        m_bytes = o.number("bpc", 1);
        m_colour = o.number("colour", 3);
        m_alpha = o.number("alpha", 0) != 0;
        m_planes = m_colour + (m_alpha ? 1 : 0);
        m_width = m_area.right - m_area.left;
        m_height = m_area.bottom - m_area.top;
        m_pixels.assign(std::size_t(m_width) * m_height * m_planes * m_bytes, 0);
        fill();
        load(o.get("in"));
        makeMask();
        std::ifstream in(o.get("params"), std::ios::binary);
        if (in)
            m_stored.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void fill()
    {
        const std::string pattern = m_options.get("pattern", "gradient");
        const double range = m_bytes == 1 ? 255.0 : m_bytes == 2 ? 32768.0 : 1.0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                for (int c = 0; c < m_planes; ++c)
                {
                    double v = 0;
                    if (pattern.rfind("flat:", 0) == 0)
                        v = std::atof(pattern.c_str() + 5);
                    else
                    {
                        const double t = m_width > 1 ? double(x) / double(m_width - 1) : 0.0;
                        v = range * (0.05 + 0.45 * t) * (1.0 - 0.2 * (c % 4));
                        if (m_bytes != 4)
                            v = std::floor(v + 0.5);
                    }
                    setSample(x, y, c, v);
                }
    }

    // The layer from a file as out= writes it, when it has the layer's
    // size and layout.
    void load(const std::string& path)
    {
        if (path.empty())
            return;
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int width = 0, height = 0, planes = 0, bytes = 0;
        in >> magic >> width >> height >> planes >> bytes;
        in.get();
        if (magic != "LVRAW" || width != m_width || height != m_height || planes != m_planes || bytes != m_bytes)
        {
            std::fprintf(stderr, "the layer file does not fit the layer\n");
            std::exit(2);
        }
        in.read(reinterpret_cast<char*>(m_pixels.data()), std::streamsize(m_pixels.size()));
    }

    void makeMask()
    {
        const std::string mask = m_options.get("mask", "none");
        if (mask == "none")
            return;
        m_haveMask = true;
        m_mask.assign(std::size_t(m_width) * m_height * m_bytes, 0);
        LvRect32 box{m_area.left, m_area.top, m_area.right, m_area.bottom};
        if (mask.rfind("box:", 0) == 0)
            box = parseRect(mask.substr(4), box);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
            {
                const bool in = x + m_area.left >= box.left && x + m_area.left < box.right &&
                                y + m_area.top >= box.top && y + m_area.top < box.bottom;
                uint8_t* at = &m_mask[(std::size_t(y) * m_width + x) * m_bytes];
                if (m_bytes == 1)
                    *at = in ? 255 : 0;
                else if (m_bytes == 2)
                {
                    const uint16_t v = in ? 32768 : 0;
                    std::memcpy(at, &v, 2);
                }
                else
                {
                    const float v = in ? 1.0f : 0.0f;
                    std::memcpy(at, &v, 4);
                }
            }
    }

    void setSample(int x, int y, int c, double v)
    {
        uint8_t* at = &m_pixels[((std::size_t(y) * m_width + x) * m_planes + c) * m_bytes];
        if (m_bytes == 1)
            *at = uint8_t(v);
        else if (m_bytes == 2)
        {
            const uint16_t s = uint16_t(v);
            std::memcpy(at, &s, 2);
        }
        else
        {
            const float f = float(v);
            std::memcpy(at, &f, 4);
        }
    }

    void prepareRecord(int call)
    {
        LvFilterRecord& r = *m_record;
        r = LvFilterRecord{};
        r.abiVersion = LV_HOST_ABI_VERSION;
        r.recordSize = sizeof(LvFilterRecord);
        r.host = this;
        const std::string mode = m_options.get("mode", m_colour == 1 ? "gray" : "rgb");
        r.imageMode = mode == "gray"      ? lvModeGrayscale
                      : mode == "duotone" ? lvModeDuotone
                      : mode == "cmyk"    ? lvModeCMYK
                      : mode == "lab"     ? lvModeLab
                                          : lvModeRGB;
        r.depth = m_bytes * 8;
        r.planes = m_planes;
        r.hasTransparency = m_alpha ? 1 : 0;
        r.outPlanes = int32_t(m_options.number("outplanes", m_planes));
        // A selection (mask=full or box) makes the case one with a selection.
        if (m_options.number("locked", 0))
            r.filterCase = m_haveMask ? lvCaseProtectedTransparencyWithSelection : lvCaseProtectedTransparency;
        else if (m_alpha)
            r.filterCase = m_haveMask ? lvCaseEditableTransparencyWithSelection : lvCaseEditableTransparency;
        else
            r.filterCase = m_haveMask ? lvCaseFlatImageWithSelection : lvCaseFlatImage;
        r.imageHRes = 300 << 16;
        r.filterRect = m_area;
        r.documentRect = m_document;
        r.haveMask = m_haveMask ? 1 : 0;
        r.autoMask = 1;
        r.maxSpace = m_options.number("maxspace", 100000000);
        r.foreColor[0] = 10;
        r.foreColor[1] = 20;
        r.foreColor[2] = 30;
        r.backColor[0] = r.backColor[1] = r.backColor[2] = 255;
        // name=long: 254 letters, then a character outside the basic plane
        // (a surrogate pair), then more letters.
        static const uint16_t name[] = {'F', 'a', 'k', 'e', '.', 'p', 's', 'd', 0};
        static std::vector<uint16_t> longName;
        if (longName.empty())
        {
            longName.assign(254, 'a');
            longName.push_back(0xD83D);
            longName.push_back(0xDE00);
            longName.insert(longName.end(), 10, 'b');
            longName.push_back(0);
        }
        r.documentName = m_options.get("name") == "long" ? longName.data() : name;
        // profile=N: an ICC profile of N bytes, 0, 1, 2, ... (mod 256).
        static std::vector<uint8_t> profile;
        profile.resize(std::size_t(std::max(0, m_options.number("profile", 0))));
        for (std::size_t i = 0; i < profile.size(); ++i)
            profile[i] = uint8_t(i);
        r.iccProfile = profile.empty() ? nullptr : profile.data();
        r.iccProfileSize = profile.size();
        const int replays = m_options.number("replay", 0);
        const bool replay = replays == 2 || (call > 0 && replays == 1);
        r.showDialog = replay ? 0 : m_options.number("dialog", 0);
        r.newLayerReplay = replay ? 1 : 0;
        r.newLayerAvailable = replay ? 0 : m_options.number("newlayer", 0);
        r.advanceState = [](void* h) { return static_cast<Host*>(h)->advance(); };
        r.abortProc = [](void* h) { return static_cast<Host*>(h)->abort(); };
        r.progressProc = [](void* h, int32_t done, int32_t total) { static_cast<Host*>(h)->m_progress = {done, total}; };
        r.alertProc = [](void*, const char* title, const char* text) {
            say(std::string("alert ") + title + "|" + text);
        };
        r.parameters.store = [](void* h, const void* bytes, size_t size) -> int16_t {
            auto* host = static_cast<Host*>(h);
            host->m_stored.assign(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size);
            return 0;
        };
        r.parameters.load = [](void* h, size_t* size) -> const void* {
            auto* host = static_cast<Host*>(h);
            *size = host->m_stored.size();
            return host->m_stored.empty() ? nullptr : host->m_stored.data();
        };
        if (!m_options.get("script").empty())
        {
            m_script = parseScript(m_options.get("script"));
            r.descriptorProcs = &scriptProcs();
            r.descriptorParameters = &m_script;
        }
        else if (replay && m_options.number("replaykey", 1) != 0)
        {
            // The host's auto-layer support plays the filter again with
            // 'NLap' in its descriptor.
            m_script = parseScript("NLap:bool:1");
            r.descriptorProcs = &scriptProcs();
            r.descriptorParameters = &m_script;
        }
        // Every host has its colour services and display; without colours=1
        // they can do nothing.
        r.colorServices = [](void*, LvColorServicesInfo*) { return int16_t(-1); };
        r.displayPixels = [](void*, const LvPixelMap*, uint8_t*, int32_t) { return int16_t(-1); };
        if (m_options.number("colours", 0) != 0)
        {
            r.colorServices = [](void* h, LvColorServicesInfo* info) {
                return static_cast<Host*>(h)->colourServices(*info);
            };
            r.convertColors8 = [](void*, int32_t source, int32_t target, uint8_t* colours, int32_t count) {
                return convertColours8(source, target, colours, count);
            };
            r.displayPixels = [](void*, const LvPixelMap* map, uint8_t* bitmap, int32_t rowBytes) {
                return displayPixels(*map, bitmap, rowBytes);
            };
        }
        r.hostVersion = m_options.number("hostversion", 0);
        r.getSimpleProperty = [](void* h, uint32_t signature, uint32_t key, int32_t index, intptr_t* value) {
            // property=plip|liss: that one answers yes; the other no. The
            // auto-layer support's replay runs from an action: 'plip'.
            auto* host = static_cast<Host*>(h);
            const std::string asked{char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
            *value = signature == 0x3842494D && index == 0 &&
                     (host->m_options.get("property") == asked || (asked == "plip" && host->m_replayCall));
            return int16_t(0);
        };
        // elements=1: the host's Elements edition.
        r.hostIsElements = m_options.number("elements", 0);
        r.setSimpleProperty = [](void*, uint32_t signature, uint32_t key, int32_t index, intptr_t value) {
            if (signature == 0x3842494D && index == 0)
                say("property " + std::string{char(key >> 24), char(key >> 16), char(key >> 8), char(key)} + " " +
                    std::to_string(value));
            return int16_t(0);
        };
        r.showNotice = [](void*, const char* message) {
            std::string line = message;
            std::replace(line.begin(), line.end(), '\n', '|');
            say("notice " + line);
        };
        r.hideNotice = [](void*) { say("notice hidden"); };
        // returns=N: the user goes back to the host's window at its first N
        // asks.
        r.noticeWindowActivated = [](void* h) {
            auto* host = static_cast<Host*>(h);
            return int32_t(host->m_returns++ < host->m_options.number("returns", 0) ? 1 : 0);
        };
        prepareExtendedFields(replay);
        if (m_options.number("oldrecord", 0) != 0)
            r.recordSize = uint32_t(offsetof(LvFilterRecord, recordDescriptor));
        // record=short: a host of the record before its handles and suites.
        if (m_options.get("recordsize") == "short")
            r.recordSize = uint32_t(offsetof(LvFilterRecord, handleProcs));
        // without=NAME: a host that lacks that procedure.
        const std::string without = m_options.get("without");
        if (without == "progress")
            r.progressProc = nullptr;
        else if (without == "parameters")
            r.parameters = LvHandleProcs{}, r.handleProcs = LvHandleProcs2{};
        else if (without == "handles")
            r.handleProcs = LvHandleProcs2{};
        else if (without == "buffers")
            r.bufferProcs = LvBufferProcs{};
        else if (without == "colourservices")
            r.colorServices = nullptr;
        else if (without == "display")
            r.displayPixels = nullptr;
        if (m_options.number("record", 0) != 0)
        {
            r.descriptorProcs = &scriptProcs();
            r.descriptorParameters = nullptr;
            if (call == 0)
                r.recordDescriptor = [](void* h, const LvDescriptor* d) {
                    static_cast<Host*>(h)->keepStep(*d);
                    return int32_t(0);
                };
            else
            {
                r.showDialog = 0;
                r.descriptorParameters = &m_recorded;
            }
        }
    }

    // The handles, buffers, suites, 16-bit areas and plane counts. big=0: a
    // host without 32-bit areas. nosuites=1: a host that hands out none.
    void prepareExtendedFields(bool replay)
    {
        LvFilterRecord& r = *m_record;
        m_replayCall = replay;
        r.handleProcs.newHandle = [](void* h, int32_t size) -> LvHandle* {
            if (size < 0)
                return nullptr;
            auto* handle = new LvHandle{std::vector<char>(std::size_t(size)), 0};
            static_cast<Host*>(h)->m_handles.insert(handle);
            return handle;
        };
        r.handleProcs.disposeHandle = [](void* h, LvHandle* handle) {
            if (static_cast<Host*>(h)->m_handles.erase(handle) == 0)
                say("disposed an unknown handle");
            delete handle;
        };
        r.handleProcs.getSize = [](void*, LvHandle* handle) { return int32_t(handle->bytes.size()); };
        r.handleProcs.setSize = [](void*, LvHandle* handle, int32_t size) -> int16_t {
            handle->bytes.resize(std::size_t(std::max(0, size)));
            return 0;
        };
        r.handleProcs.lockHandle = [](void*, LvHandle* handle, int32_t) -> void* {
            ++handle->locks;
            return handle->bytes.data();
        };
        r.handleProcs.unlockHandle = [](void*, LvHandle* handle) { --handle->locks; };
        // The stored parameters come in a handle of their own.
        r.parameterHandle = nullptr;
        if (!m_stored.empty())
        {
            r.parameterHandle = r.handleProcs.newHandle(this, int32_t(m_stored.size()));
            std::memcpy(r.parameterHandle->bytes.data(), m_stored.data(), m_stored.size());
        }
        r.bufferProcs.allocate = [](void* h, int32_t size, intptr_t* id) -> int16_t {
            auto& buffers = static_cast<Host*>(h)->m_buffers;
            buffers.emplace_back(std::size_t(std::max(0, size)));
            *id = intptr_t(buffers.size());
            return 0;
        };
        r.bufferProcs.lock = [](void* h, intptr_t id, int32_t) -> void* {
            return static_cast<Host*>(h)->m_buffers[std::size_t(id - 1)].data();
        };
        r.bufferProcs.unlock = [](void*, intptr_t) {};
        r.bufferProcs.release = [](void* h, intptr_t id) { static_cast<Host*>(h)->m_buffers[std::size_t(id - 1)].clear(); };
        if (m_options.number("nosuites", 0) == 0)
        {
            r.acquireSuite = [](void* h, const char* name, int32_t version, const void** suite) {
                return static_cast<Host*>(h)->acquire(name, version, suite);
            };
            r.releaseSuite = [](void* h, const char*, int32_t) {
                ++static_cast<Host*>(h)->m_released;
                return int32_t(0);
            };
        }
        r.getComplexProperty = [](void* h, uint32_t signature, uint32_t key, int32_t index, LvHandle** value) {
            auto* host = static_cast<Host*>(h);
            if (signature != 0x3842494D || key != 0x756E6E6D || index != 0 || !host->m_record->documentName)
                return int16_t(-1);
            std::vector<char> units;
            for (const uint16_t* c = host->m_record->documentName; *c; ++c)
                units.push_back(char(*c & 0xFF)), units.push_back(char(*c >> 8));
            *value = host->m_record->handleProcs.newHandle(h, int32_t(units.size()));
            std::memcpy((*value)->bytes.data(), units.data(), units.size());
            return int16_t(0);
        };
        // The profile comes in a handle alone.
        r.iccProfileHandle = nullptr;
        if (r.iccProfile && m_options.get("recordsize") != "short")
        {
            r.iccProfileHandle = r.handleProcs.newHandle(this, int32_t(r.iccProfileSize));
            std::memcpy(r.iccProfileHandle->bytes.data(), r.iccProfile, r.iccProfileSize);
            r.iccProfile = nullptr;
            r.iccProfileSize = 0;
        }
        r.bigDocument = m_options.number("big", 1);
        r.using32BitCoordinates = 0;
        auto low16 = [](const LvRect32& a) {
            return LvRect16{int16_t(a.left), int16_t(a.top), int16_t(a.right), int16_t(a.bottom)};
        };
        r.filterRect16 = low16(r.filterRect);
        r.imageSize = LvPoint32{m_document.right - m_document.left, m_document.bottom - m_document.top};
        r.imageSize16 = LvPoint16{int16_t(r.imageSize.h), int16_t(r.imageSize.v)};
        r.inLayerPlanes = m_planes - (m_alpha ? 1 : 0);
        r.inTransparencyMask = m_alpha ? 1 : 0;
        // outplanes=N: the output's planes, a transparency among them when
        // there are more than the colour planes.
        r.outTransparencyMask = r.outPlanes > r.inLayerPlanes ? 1 : 0;
        r.outLayerPlanes = r.outPlanes - r.outTransparencyMask;
    }

    int32_t acquire(const char* name, int32_t version, const void** suite)
    {
        static const LvDescriptorRegistrySuite registry{[](void* h, const char* key, LvDescriptor** d) {
            *d = static_cast<Host*>(h)->registryHas(key) ? new LvDescriptor() : nullptr;
            return int32_t(0);
        }};
        static const LvChannelPortsSuite ports{[](void*, intptr_t, const LvRect32*, int32_t, void*, int32_t, LvRect32*) {
            return int16_t(-1);
        }};
        static const LvColorSpaceSuite colours{[](void*, int32_t source, int32_t target, uint8_t* c, int32_t count) {
            return convertColours8(source, target, c, count);
        }};
        static const LvZStringSuite texts{nullptr, nullptr};
        const std::string n = name;
        *suite = nullptr;
        if (n == LV_SUITE_CHANNEL_PORTS && (version == 2 || version == 3))
            *suite = &ports;
        else if (n == LV_SUITE_DESCRIPTOR_REGISTRY && version == 1)
            *suite = &registry;
        else if (n == LV_SUITE_ACTION_DESCRIPTOR && version == 2)
            *suite = &scriptProcs();
        else if (n == LV_SUITE_HANDLE && version == 2)
            *suite = &m_record->handleProcs;
        else if (n == LV_SUITE_COLOR_SPACE && version == 1 && m_options.number("colours", 0) != 0)
            *suite = &colours;
        else if (n == LV_SUITE_ZSTRING && version == 1)
            *suite = &texts;
        if (!*suite)
            return -1;
        ++m_acquired;
        return 0;
    }

    // The descriptor registry: the replay's key while the auto-layer
    // support plays the filter again, the auto-layer plug-in's with
    // newlayer=1, the Elements edition's with elements=1.
    bool registryHas(const std::string& key) const
    {
        if (key == "Running from Lumivane X7 Autolayer" || key == "Running from BFAutolayer")
            return m_replayCall;
        if (key == "13EA872F-9089-Lumivane X7-4cda-B2A0-C3E62A4EF52B" || key == "13EA872F-9089-4cda-B2A0-C3E62A4EF52B")
            return m_options.number("newlayer", 0) != 0;
        if (key == "1111a5ef-2c42-4cd0-80fa-c15fbb04551b")
            return m_options.number("elements", 0) != 0;
        return false;
    }

    // colours=1: converts RGB to grey as its green, grey to RGB and Lab to
    // RGB by copying the first component, and no other pair; a pick
    // (pick=lab|cmyk|cancel) gives Lab (60, 1, 2, 3), CMYK (1, 2, 3, 4) or
    // the user's cancel. Prints "colourcalls N" with the calls so far.
    int16_t colourServices(LvColorServicesInfo& info)
    {
        say("colourcalls " + std::to_string(++m_colourCalls));
        if (info.infoSize != int32_t(sizeof info))
            return -1;
        int16_t* c = info.colorComponents;
        if (info.selector == lvColorChoose)
        {
            const std::string pick = m_options.get("pick", "cancel");
            if (pick == "cancel")
                return lvUserCanceled;
            const bool lab = pick == "lab";
            info.resultSpace = lab ? lvSpaceLab : lvSpaceCMYK;
            const int16_t picked[4] = {int16_t(lab ? 60 : 1), int16_t(lab ? 1 : 2), int16_t(lab ? 2 : 3),
                                       int16_t(lab ? 3 : 4)};
            std::memcpy(c, picked, sizeof picked);
            return 0;
        }
        if (info.sourceSpace == lvSpaceRGB && info.resultSpace == lvSpaceGray)
            c[0] = c[1];
        else if ((info.sourceSpace == lvSpaceGray || info.sourceSpace == lvSpaceLab) &&
                 info.resultSpace == lvSpaceRGB)
            c[1] = c[2] = c[0];
        else
            return -1;
        return 0;
    }

    // The colour-space conversion: RGB and grey both ways (grey the mean),
    // RGB and CMYK both ways (ink the inverse, no black).
    static int16_t convertColours8(int32_t source, int32_t target, uint8_t* colours, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            uint8_t* c = colours + 4 * i;
            if (source == lvSpaceRGB && target == lvSpaceGray)
                c[3] = uint8_t((c[1] + c[2] + c[3]) / 3), c[0] = c[1] = c[2] = 0;
            else if (source == lvSpaceGray && target == lvSpaceRGB)
                c[0] = 0, c[1] = c[2] = c[3];
            else if (source == lvSpaceRGB && target == lvSpaceCMYK)
                c[0] = uint8_t(255 - c[1]), c[1] = uint8_t(255 - c[2]), c[2] = uint8_t(255 - c[3]), c[3] = 0;
            else if (source == lvSpaceCMYK && target == lvSpaceRGB)
                c[3] = uint8_t(255 - c[2]), c[2] = uint8_t(255 - c[1]), c[1] = uint8_t(255 - c[0]), c[0] = 0;
            else
                return -1;
        }
        return 0;
    }

    // The display shows an RGB picture inverted, opaque; other modes not.
    static int16_t displayPixels(const LvPixelMap& map, uint8_t* bitmap, int32_t rowBytes)
    {
        if (map.imageMode != lvModeRGB)
            return -1;
        const int32_t width = map.bounds.right - map.bounds.left;
        for (int32_t y = 0; y < map.bounds.bottom - map.bounds.top; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                const uint8_t* p = static_cast<const uint8_t*>(map.baseAddr) + y * map.rowBytes + x * map.colBytes;
                uint8_t* b = bitmap + y * rowBytes + 4 * x;
                b[0] = 255;
                for (int i = 0; i < 3; ++i)
                    b[1 + i] = uint8_t(255 - p[i]);
            }
        return 0;
    }

    void keepStep(const LvDescriptor& d)
    {
        m_recorded = d;
        std::string line = "recorded ";
        for (const auto& [key, value] : d.values)
        {
            const std::string type = {char(value.type >> 24), char(value.type >> 16), char(value.type >> 8),
                                      char(value.type)};
            std::ostringstream v;
            if (type == "TEXT")
                v << value.text;
            else
                v << value.number;
            line += std::string{char(key >> 24), char(key >> 16), char(key >> 8), char(key)} + ":" + type + ":" +
                    v.str() + ";";
        }
        say(line);
        // Texts given as code units: "units KEY COUNT".
        for (const auto& [key, value] : d.values)
            if (value.type == code("TEXT") && value.number > 0)
                say("units " + std::string{char(key >> 24), char(key >> 16), char(key >> 8), char(key)} + " " +
                    std::to_string(int(value.number)));
    }

    int32_t abort()
    {
        const int after = m_options.number("abortafter", 0);
        return after > 0 && ++m_abortChecks >= after ? 1 : 0;
    }

    bool inside(const LvRect32& r) const
    {
        return r.left >= m_area.left && r.top >= m_area.top && r.right <= m_area.right && r.bottom <= m_area.bottom &&
               r.left < r.right && r.top < r.bottom;
    }

    static bool empty(const LvRect32& r) { return r.right <= r.left || r.bottom <= r.top; }

    // Takes the output handed out at the previous advance into the layer.
    void commitOutput()
    {
        if (empty(m_pendingOut))
            return;
        const int planes = m_pendingHi + 1;
        for (int y = m_pendingOut.top; y < m_pendingOut.bottom; ++y)
            for (int x = m_pendingOut.left; x < m_pendingOut.right; ++x)
            {
                const uint8_t* from = &m_out[(std::size_t(y - m_pendingOut.top) * (m_pendingOut.right - m_pendingOut.left) +
                                              (x - m_pendingOut.left)) * planes * m_bytes];
                uint8_t* to = &m_pixels[((std::size_t(y - m_area.top) * m_width + (x - m_area.left)) * m_planes) * m_bytes];
                std::memcpy(to, from, std::size_t(planes * m_bytes));
            }
        m_pendingOut = LvRect32{};
    }

    // A plug-in that did not switch the 32-bit areas on asks in the 16-bit
    // ones; the host reads them into its 32-bit fields.
    void widenRequests()
    {
        LvFilterRecord& r = *m_record;
        if (r.recordSize < offsetof(LvFilterRecord, targetLayerMasks) || (r.bigDocument && r.using32BitCoordinates))
            return;
        auto wide = [](const LvRect16& a) { return LvRect32{a.left, a.top, a.right, a.bottom}; };
        r.inRect = wide(r.inRect16);
        r.outRect = wide(r.outRect16);
        r.maskRect = wide(r.maskRect16);
    }

    int16_t advance()
    {
        commitOutput();
        widenRequests();
        LvFilterRecord& r = *m_record;
        r.inData = nullptr;
        r.outData = nullptr;
        r.maskData = nullptr;
        if (!empty(r.inRect))
        {
            const int rate = std::max(1, r.inputRate / 65536);
            if (!inside(r.inRect) || r.inLoPlane != 0 || r.inHiPlane >= m_planes)
                return -1;
            const int planes = r.inHiPlane + 1;
            const int w = (r.inRect.right - r.inRect.left + rate - 1) / rate;
            const int h = (r.inRect.bottom - r.inRect.top + rate - 1) / rate;
            r.inRowBytes = w * planes * m_bytes;
            m_in.assign(std::size_t(r.inRowBytes) * h, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const int sx = r.inRect.left - m_area.left + x * rate;
                    const int sy = r.inRect.top - m_area.top + y * rate;
                    std::memcpy(&m_in[std::size_t(y) * r.inRowBytes + std::size_t(x) * planes * m_bytes],
                                &m_pixels[((std::size_t(sy) * m_width + sx) * m_planes) * m_bytes],
                                std::size_t(planes * m_bytes));
                }
            r.inData = m_in.data();
            m_largest = std::max(m_largest, m_in.size());
        }
        if (!empty(r.outRect))
        {
            if (!inside(r.outRect) || r.outLoPlane != 0 || r.outHiPlane >= m_planes)
                return -1;
            const int planes = r.outHiPlane + 1;
            const int w = r.outRect.right - r.outRect.left;
            const int h = r.outRect.bottom - r.outRect.top;
            r.outRowBytes = w * planes * m_bytes;
            m_out.assign(std::size_t(r.outRowBytes) * h, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    std::memcpy(&m_out[std::size_t(y) * r.outRowBytes + std::size_t(x) * planes * m_bytes],
                                &m_pixels[((std::size_t(y + r.outRect.top - m_area.top) * m_width +
                                            (x + r.outRect.left - m_area.left)) * m_planes) * m_bytes],
                                std::size_t(planes * m_bytes));
            r.outData = m_out.data();
            m_largest = std::max(m_largest, m_out.size());
            m_pendingOut = r.outRect;
            m_pendingHi = r.outHiPlane;
        }
        if (!empty(r.maskRect))
        {
            const int fail = m_options.number("failmask", 0);
            if (fail != 0)
                return int16_t(fail);
            if (!m_haveMask || r.maskRect.left != m_area.left || r.maskRect.top != m_area.top ||
                r.maskRect.right != m_area.right || r.maskRect.bottom != m_area.bottom)
                return -1;
            // The newer record's hosts give the selection at 8 bits.
            if (r.recordSize >= offsetof(LvFilterRecord, targetLayerMasks))
            {
                m_mask8.assign(std::size_t(m_width) * m_height, 0);
                for (std::size_t i = 0; i < m_mask8.size(); ++i)
                    m_mask8[i] = m_mask[i * std::size_t(m_bytes) + std::size_t(m_bytes - 1)] != 0 ? 255 : 0;
                r.maskRowBytes = m_width;
                r.maskData = m_mask8.data();
            }
            else
            {
                r.maskRowBytes = m_width * m_bytes;
                r.maskData = m_mask.data();
            }
        }
        return 0;
    }

    int run(LvFilterEntryPoint entry)
    {
        const int calls = m_options.number("calls", 1);
        for (int call = 0; call < calls; ++call)
        {
            const auto started = std::chrono::steady_clock::now();
            if (call > 0 && !m_options.get("laterparams").empty())
            {
                std::ifstream in(m_options.get("laterparams"), std::ios::binary);
                m_stored.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            prepareRecord(call);
            intptr_t data = 0;
            int16_t result = 0;
            auto select = [&](int16_t selector) {
                result = 0;
                // moverecord=1: each continue and finish gets the record at a new
                // place, the old one wiped, as a host that rebuilds it may.
                if (m_options.number("moverecord", 0) != 0 &&
                    (selector == lvSelectorContinue || selector == lvSelectorFinish))
                {
                    LvFilterRecord* moved = m_record == &m_slots[0] ? &m_slots[1] : &m_slots[0];
                    *moved = *m_record;
                    std::memset(static_cast<void*>(m_record), 0, sizeof *m_record);
                    m_record = moved;
                }
                entry(selector, m_record, &data, &result);
                widenRequests();
                say("result " + std::to_string(selector) + " " + std::to_string(result));
                return result;
            };
            select(lvSelectorParameters);
            if (select(lvSelectorPrepare) == 0)
            {
                say("maxspace " + std::to_string(m_record->maxSpace));
                auto pending = [](const LvRect32& r) { return r.right > r.left && r.bottom > r.top; };
                if (select(lvSelectorStart) != 0)
                {
                    if (pending(m_record->inRect) || pending(m_record->outRect) || pending(m_record->maskRect))
                        say("pending after start");
                }
                else
                {
                    // As a host does: continue while the plug-in leaves an
                    // image request.
                    for (int turn = 0; turn < 100 && (pending(m_record->inRect) || pending(m_record->outRect) ||
                                                      pending(m_record->maskRect));
                         ++turn)
                        if (select(lvSelectorContinue) != 0)
                            break;
                    select(lvSelectorFinish);
                }
            }
            commitOutput();
            if (m_record->recordSize >= offsetof(LvFilterRecord, parameterHandle) + sizeof(void*) &&
                m_record->handleProcs.newHandle)
            {
                // The host keeps the parameter handle's bytes and gives the
                // handle back; any other handle left is the plug-in's leak.
                m_stored.clear();
                if (LvHandle* kept = m_record->parameterHandle)
                {
                    m_stored = kept->bytes;
                    m_handles.erase(kept);
                    delete kept;
                    m_record->parameterHandle = nullptr;
                }
                if (LvHandle* profile = m_record->iccProfileHandle)
                {
                    m_handles.erase(profile);
                    delete profile;
                    m_record->iccProfileHandle = nullptr;
                }
                say("handles " + std::to_string(m_handles.size()) + " suites " + std::to_string(m_acquired) + " " +
                    std::to_string(m_released) + " coordinates " + std::to_string(m_record->using32BitCoordinates ? 32 : 16));
            }
            if (m_progress.second > 0)
                say("progress " + std::to_string(m_progress.first) + " " + std::to_string(m_progress.second));
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
            say("elapsed " + std::to_string(ms));
            say("zombies " + std::to_string(zombieChildren()));
            say("largest " + std::to_string(m_largest));
        }
        write();
        return 0;
    }

    void write() const
    {
        const std::string out = m_options.get("out");
        if (!out.empty())
        {
            std::ofstream file(out, std::ios::binary);
            file << "LVRAW " << m_width << " " << m_height << " " << m_planes << " " << m_bytes << "\n";
            file.write(reinterpret_cast<const char*>(m_pixels.data()), std::streamsize(m_pixels.size()));
        }
        const std::string paramsOut = m_options.get("paramsout");
        if (!paramsOut.empty())
            std::ofstream(paramsOut, std::ios::binary).write(m_stored.data(), std::streamsize(m_stored.size()));
    }

private:
    const Options& m_options;
    LvFilterRecord m_slots[2]{};
    LvFilterRecord* m_record = &m_slots[0];
    LvRect32 m_area{};
    LvRect32 m_document{};
    int m_bytes = 1;
    int m_colour = 3;
    int m_colourCalls = 0;
    bool m_alpha = false;
    int m_planes = 3;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
    std::vector<uint8_t> m_in;
    std::vector<uint8_t> m_out;
    std::vector<uint8_t> m_mask;
    std::vector<uint8_t> m_mask8;
    bool m_haveMask = false;
    LvRect32 m_pendingOut{};
    int m_pendingHi = 0;
    std::vector<char> m_stored;
    std::pair<int32_t, int32_t> m_progress{0, 0};
    int m_abortChecks = 0;
    bool m_replayCall = false;
    int m_acquired = 0;
    int m_released = 0;
    std::set<LvHandle*> m_handles;
    std::vector<std::vector<uint8_t>> m_buffers;
    int m_returns = 0;
    std::size_t m_largest = 0; // bytes of the largest pixel request
    LvDescriptor m_script;
    LvDescriptor m_recorded; // the action step record=1 took
};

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
    void* module = dlopen(options.get("plugin").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
    {
        std::fprintf(stderr, "cannot load the plug-in: %s\n", dlerror());
        return 2;
    }
    auto entry = reinterpret_cast<LvFilterEntryPoint>(dlsym(module, options.get("entry", "LumivaneEntryPoint").c_str()));
    if (!entry)
    {
        std::fprintf(stderr, "no entry point\n");
        return 2;
    }
    const int seed = options.number("srand", -1);
    if (seed >= 0)
        std::srand(unsigned(seed));
    int status = 0;
    {
        Host host(options);
        status = host.run(entry);
    }
    if (seed >= 0)
    {
        const int a = std::rand();
        const int b = std::rand();
        const int c = std::rand();
        say("rand " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    dlclose(module);
    say("done");
    return status;
}
