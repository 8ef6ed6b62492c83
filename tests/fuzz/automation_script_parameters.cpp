// The automation plug-in's "Do It" over a host whose answers come from the
// input: the document's size, unit, resolution, mode, layers and channel
// count, the action's recorded values and the dialog's choice. Whatever the
// values, the run ends, and every canvas it asks for is a real size.
#include "FakeActionHost.h"

#include <cstdlib>
#include <cstring>

extern "C" int32_t AutoPluginMain(const char* caller, const char* selector, void* message);

namespace {

class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    template <class T>
    T take()
    {
        T value{};
        const size_t n = m_at + sizeof(T) <= m_size ? sizeof(T) : 0;
        if (n)
            std::memcpy(&value, m_data + m_at, n);
        m_at += n;
        return value;
    }
    bool more() const { return m_at < m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    FakeActionHost host;
    const uint32_t units[] = {fcc("#Pxl"), fcc("#Rlt"), fcc("#Prc")};
    const uint32_t modes[] = {fcc("RGBC"), fcc("Grys"), fcc("CMYC"), fcc("LbCl"), fcc("Dtn "), fcc("Indl"), fcc("BtmM")};
    const uint32_t kinds[] = {fcc("Pxel"), fcc("Txt "), fcc("Shpe"), fcc("SmOb"), fcc("GrpS"), fcc("GrpE")};
    const uint8_t flags = in.take<uint8_t>();
    host.width = in.take<double>();
    host.height = in.take<double>();
    host.resolution = in.take<double>();
    host.unit = units[in.take<uint8_t>() % 3];
    host.mode = modes[in.take<uint8_t>() % 7];
    host.channels = in.take<int32_t>();
    host.hasBackground = (flags & 1) != 0;
    host.message.playOption = (flags & 2) ? 1 : 3;
    host.dialogWidth = in.take<double>();
    host.dialogHeight = in.take<double>();
    host.canvasFailsFrom = (flags & 4) ? 2 : 0;
    host.canvasFailures = in.take<uint8_t>() % 12;
    // The recorded descriptor: each key present or not, with a value of
    // the right type or of another.
    const uint32_t keys[] = {fcc("SSrw"), fcc("SSrh"), fcc("SSrr"), fcc("SSha"), fcc("Ssgr")};
    for (uint32_t key : keys)
    {
        const uint8_t form = in.take<uint8_t>() % 4;
        if (form == 1)
            host.recorded.values[key] = in.take<double>();
        else if (form == 2)
            host.recorded.values[key] = in.take<int32_t>();
        else if (form == 3)
            host.recorded.values[key] = std::string("text");
    }
    host.layers.clear();
    for (int i = 0; i < 12 && in.more(); ++i)
    {
        const uint8_t layer = in.take<uint8_t>();
        host.layers.push_back(FakeLayer{kinds[layer % 6], (layer & 0x80) != 0});
    }
    if (host.layers.empty())
        host.layers.push_back(FakeLayer{});
    host.onCanvas = [](int width, int height) {
        if (width <= 0 || height <= 0 || width > 300000 || height > 300000)
            std::abort();
    };

    void* globals = nullptr;
    LvAutomationMessage message{LV_HOST_ABI_VERSION, &globals, &host.message};
    AutoPluginMain("PS Vudivoder", "Do It", &message);
    AutoPluginMain("SP Access", "Unload", &message);
    return 0;
}
