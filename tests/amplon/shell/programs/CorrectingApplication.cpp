// Plays Amplon 3 in server mode for its host plug-in: started by the real
// plug-in with -server:NAME -clientpid:PID, it makes the application's own
// adapter on that channel and, when the dialog is to show, has small known
// pictures corrected for the display through it, then cancels.
//
// Lines on standard output, each picture's bytes after the correction:
//   "inplace B..."   3 x 2 RGB at (-5, 7), corrected in place
//   "alpha B..."     2 x 1 RGB with alpha into a 32-bit picture
//   "larger N OK"    40 x 30 RGB in place after them (buffers grown): OK 1
//                    when every pixel came back as the host shows it
//   "cmyk B..."      1 x 1 CMYK into a 32-bit picture
//   "rgbagain B..."  2 x 1 RGB with alpha again, after the CMYK one
//   "inplacealpha B..."  2 x 1 RGB with alpha, in place
//   "cancelled"      then it cancels the dialog; it ends at quit, when the
//                    plug-in is gone, or after 60 s.

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

#include "Image.h"
#include "RemoteHostAdapter.h"

using namespace amplon;

namespace {

void say(std::string const& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string bytesOf(unsigned char const* bytes, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += " " + std::to_string(int(bytes[i]));
    return text;
}

std::string pixelsOf(Image<unsigned char> const& image)
{
    std::string text;
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            text += bytesOf(image.PixelAt(x, y), size_t(image.pixelStride));
    return text;
}

void fill(Image<unsigned char>& image, std::initializer_list<int> samples)
{
    auto next = samples.begin();
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            for (int c = 0; c < image.pixelStride; ++c)
                image.PixelAt(x, y)[c] = (unsigned char)(*next++);
}

void correctAll(RemoteHostAdapter& adapter)
{
    Image<unsigned char> rgb(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 3, 2));
    fill(rgb, {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    adapter.colorCorrect(rgb, Vector2<int>(-5, 7), nullptr);
    say("inplace" + pixelsOf(rgb));

    Image<unsigned char> alpha(PixelOrganization(ColorModelRGB, 3, true), IntRect(4, 4, 6, 5));
    fill(alpha, {10, 20, 30, 40, 200, 100, 50, 60});
    unsigned char shown[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    adapter.colorCorrect(alpha, Vector2<int>(0, 0), shown);
    say("alpha" + bytesOf(shown, sizeof shown));

    Image<unsigned char> larger(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                larger.PixelAt(x, y)[c] = (unsigned char)(x * 5 + y * 3 + c);
    adapter.colorCorrect(larger, Vector2<int>(100, 100), nullptr);
    int right = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            bool ok = true;
            for (int c = 0; c < 3; ++c)
                ok = ok && larger.PixelAt(x, y)[c] == (unsigned char)(255 - (unsigned char)(x * 5 + y * 3 + c));
            right += ok ? 1 : 0;
        }
    say("larger " + std::to_string(right) + " " + std::to_string(right == 40 * 30 ? 1 : 0));

    Image<unsigned char> cmyk(PixelOrganization(ColorModelCMYK, 4, false), IntRect(0, 0, 1, 1));
    fill(cmyk, {0, 51, 255, 102});
    unsigned char ink[4] = {7, 7, 7, 7};
    adapter.colorCorrect(cmyk, Vector2<int>(0, 0), ink);
    say("cmyk" + bytesOf(ink, sizeof ink));

    unsigned char again[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    fill(alpha, {10, 20, 30, 40, 200, 100, 50, 60});
    adapter.colorCorrect(alpha, Vector2<int>(0, 0), again);
    say("rgbagain" + bytesOf(again, sizeof again));

    fill(alpha, {10, 20, 30, 40, 200, 100, 50, 60});
    adapter.colorCorrect(alpha, Vector2<int>(0, 0), nullptr);
    say("inplacealpha" + pixelsOf(alpha));
}


} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QString channel;
    int client = 0;
    for (QString const& argument : application.arguments())
    {
        if (argument.startsWith(QStringLiteral("-server:")))
            channel = argument.mid(8);
        else if (argument.startsWith(QStringLiteral("-clientpid:")))
            client = argument.mid(11).toInt();
    }
    if (channel.isEmpty() || client <= 0)
        return 2;
    say("app " + std::to_string(QCoreApplication::applicationPid()));
    RemoteHostAdapter adapter(channel, client);
    QObject::connect(&adapter, &IHostAdapter::showUI, &adapter, [&adapter] {
        correctAll(adapter);
        say("cancelled");
        adapter.onCancel();
    });
    QObject::connect(&adapter, &IHostAdapter::exitApplication, &application, &QCoreApplication::quit);
    QTimer gone;
    QObject::connect(&gone, &QTimer::timeout, &application, [&] {
        if (!adapter.isRemoteProcessRunning())
            application.quit();
    });
    gone.start(200);
    QTimer::singleShot(60000, &application, &QCoreApplication::quit);
    return application.exec();
}
