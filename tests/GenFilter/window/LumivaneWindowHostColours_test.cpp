// A colour control in the window offers the launch's host colours: a plug-in
// host's own, black and white without a host, and black and white again when
// the host names a colour model other than RGB.
#include "ColorControl.h"
#include "EditParameterTable.h"
#include "LaunchModeHost.h"
#include "LumivaneWindow.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PlugInHost : public LaunchModeHost
{
public:
    PlugInHost(int model, uint16_t level) : LaunchModeHost(IHostAdapter::PluginServer), model_(model), level_(level) {}
    void foregroundColor(int& model, uint16_t& c0, uint16_t& c1, uint16_t& c2, uint16_t& c3) override
    {
        model = model_;
        c0 = 12;
        c1 = 34;
        c2 = level_;
        c3 = 255;
    }
    void backgroundColor(int& model, uint16_t& c0, uint16_t& c1, uint16_t& c2, uint16_t& c3) override
    {
        model = model_;
        c0 = 200;
        c1 = 150;
        c2 = 100;
        c3 = 255;
    }

private:
    int model_;
    uint16_t level_;
};

// The value the control reports for its menu entry of that text.
QString chosen(ColorControl& control, const QString& entry)
{
    QSignalSpy values(&control, &ParameterControl::ValueChanged);
    for (QAction* action : control.buildMenu()->actions())
        if (action->text() == entry)
            action->trigger();
    return values.isEmpty() ? QString() : values.last().at(1).toString();
}

} // namespace

TEST(LumivaneWindowHostColours, AColourControlOffersTheLaunchsHostColours)
{
    registerEditParameters();
    const QString black = BFColor(BFColor::RGB, 0, 0, 0).toString();
    const QString white = BFColor(BFColor::RGB, 255, 255, 255).toString();
    const struct
    {
        const char* name;
        int model; // -1: no host
        uint16_t level;
        QString foreground;
        QString background;
    } cases[] = {
        {"plug-in host", BFColor::RGB, 56, BFColor(BFColor::RGB, 12, 34, 56).toString(),
         BFColor(BFColor::RGB, 200, 150, 100).toString()},
        // A component out of the 0..255 range is clamped, not wrapped.
        {"out-of-range component", BFColor::RGB, 4000, BFColor(BFColor::RGB, 12, 34, 255).toString(),
         BFColor(BFColor::RGB, 200, 150, 100).toString()},
        {"no host", -1, 0, black, white},
        {"CMYK host", BFColor::CMYK, 56, black, white},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PlugInHost> host;
        if (c.model >= 0)
            host = std::make_unique<PlugInHost>(c.model, c.level);
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        ColorControl control(0, QStringLiteral("Dye Color 1:"), QString(), false);
        EXPECT_EQ(chosen(control, QStringLiteral("Foreground Color")), c.foreground);
        EXPECT_EQ(chosen(control, QStringLiteral("Background Color")), c.background);
    }
}
