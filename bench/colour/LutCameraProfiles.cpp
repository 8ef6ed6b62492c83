// A 24-megapixel float RGB image through a 33-point 3-D LUT, trilinear and
// tetrahedral, in each kernel on one thread and in row bands over eight and
// on the first compute device, beside a plain trilinear lookup written out
// here; and the cold load of the factory camera profile set, made in memory
// or read from a factory database, beside the raw decoder's bare matrix
// lookups.

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "CameraProfileManager.h"
#include "ColorLutTransform.h"
#include "ColorLutTransformGPU.h"
#include "CubeLUT.h"
#include "DcpFile.h"
#include "DngCameraProfile.h"
#include "FactoryCameraProfiles.h"
#include "GPEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <libraw/libraw.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <strings.h>
#include <thread>
#include <vector>

namespace
{

// The size is shared by the source, the destinations, the row bands and the pixel counts, so
// changing it here keeps them in step.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr unsigned kLutSize = 33;

// Filled once, on first use, and handed out by reference. Several benchmarks read the same pixels,
// so none of them should write to it.
BFImageBuffer& Source()
{
    static BFImageBuffer image = [] {
        BFImageBuffer img(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, kWidth, kHeight), 4);
        for (int y = 0; y < kHeight; ++y)
        {
            float* p = static_cast<float*>(img(Vector2<int>(0, y), 0));
            // The pointer walks the row as packed pixels of three floats. The waves keep samples
            // between 0.05 and 0.95, inside the table's 0 to 1 range: at x = 0, y = 0 channel 0 is
            // 0.5 and channel 1 about 0.705.
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    *p++ = float(0.5 + 0.45 * std::sin(0.004 * x + c) * std::cos(0.003 * y - c));
        }
        return img;
    }();
    return image;
}

// Made once and kept until the program ends, so the references returned stay valid and the kernels
// and the plain lookup read the same table.
CubeLUT const& Lut()
{
    static std::unique_ptr<CubeLUT> const lut = [] {
        auto made = std::make_unique<CubeLUT>(3, kLutSize, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
        CubeLUT& l = *made;
        float const d = float(kLutSize - 1);
        for (unsigned b = 0; b < kLutSize; ++b)
            for (unsigned g = 0; g < kLutSize; ++g)
                for (unsigned r = 0; r < kLutSize; ++r)
                {
                    // Red varies fastest and blue slowest. For r = 2, g = 1, b = 0 the entry is 33
                    // + 2 = 35, so its floats start at 105 and hold 0.25, about 0.001 and 0.03125.
                    // PlainTrilinear relies on this order.
                    float* e = &l.table[3 * ((size_t(b) * kLutSize + g) * kLutSize + r)];
                    e[0] = std::sqrt(float(r) / d);
                    e[1] = float(g) / d * float(g) / d;
                    e[2] = 0.5f * (float(b) / d + float(r) / d);
                }
        return made;
    }();
    return *lut;
}

// Runs f on threads row bands of the image.
template <class F>
void InBands(int threads, F f)
{
    // With one thread the work stays on the calling thread, so no thread start is measured.
    if (threads == 1)
    {
        f(IntRect(0, 0, kWidth, kHeight));
        return;
    }
    std::vector<std::thread> workers;
    // Multiplying before dividing makes the bands meet without gaps and end at the last row even
    // when the height doesn't divide evenly: three threads get rows 0 to 1333, 1333 to 2666 and
    // 2666 to 4000. t is captured by value because the loop changes it while workers run.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] { f(IntRect(0, kHeight * t / threads, kWidth, kHeight * (t + 1) / threads)); });
    // Joining is required before the vector goes away, since destroying a joinable thread ends the
    // program. It also keeps f, which the workers hold by reference, alive long enough.
    for (std::thread& w : workers)
        w.join();
}

void LutKernel(benchmark::State& state)
{
    // The three arguments follow the order of ArgNames and ArgsProduct at the registration:
    // kernel, interpolation, threads.
    int const kernel = int(state.range(0));
    int const interpolation = int(state.range(1));
    int const threads = int(state.range(2));
    // One transform serves all the bands. It is loaded and configured before any worker starts and
    // is not reconfigured while they run.
    ColorLutTransform transform;
    transform.loadFromCubeLUT(Lut());
    transform.setKernel(kernel);
    transform.setInterpolation(interpolation);
    BFImageBuffer out(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, kWidth, kHeight), 4);
    // Workers are started and joined in every pass, so with eight threads that cost is part of the
    // result.
    for (auto _ : state)
        InBands(threads, [&](IntRect const& band) {
            BFImageBuffer in(Source(), band);
            BFImageBuffer to(out, band);
            transform.apply(in, to);
        });
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

// The reference: trilinear lookup on packed rows, no domain, no blend.
void PlainTrilinear(benchmark::State& state)
{
    int const threads = int(state.range(0));
    std::vector<float> const& table = Lut().table;
    BFImageBuffer out(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, kWidth, kHeight), 4);
    size_t const n = kLutSize;
    for (auto _ : state)
        InBands(threads, [&](IntRect const& band) {
            // The band's left and right are not consulted, because InBands hands out full-width
            // bands.
            for (int y = band.top; y < band.bottom; ++y)
            {
                float const* s = static_cast<float const*>(Source()(Vector2<int>(0, y), 0));
                float* d = static_cast<float*>(out(Vector2<int>(0, y), 0));
                for (int x = 0; x < kWidth; ++x, s += 3, d += 3)
                {
                    size_t i[3];
                    float f[3];
                    for (int c = 0; c < 3; ++c)
                    {
                        // Clamps the sample to 0 to 1 and scales it to a grid position from 0 to
                        // 32; 0.7 becomes 22.4.
                        float const p = std::min(std::max(s[c], 0.f), 1.f) * float(n - 1);
                        // The cell index stops at 31 so that the neighbour one step up exists. A
                        // sample of 1 gives position 32, cell 31 and fraction 1, which lands
                        // exactly on the last node; 22.4 gives cell 22 and fraction 0.4.
                        i[c] = std::min(size_t(p), n - 2);
                        f[c] = p - float(i[c]);
                    }
                    float const* base = &table[3 * ((i[2] * n + i[1]) * n + i[0])];
                    for (int c = 0; c < 3; ++c)
                    {
                        float v = 0.f;
                        for (int corner = 0; corner < 8; ++corner)
                        {
                            // The bits of corner choose the lower or upper node on each axis: bit
                            // 0 red, bit 1 green, bit 2 blue. Corner 5 is upper red, lower green,
                            // upper blue.
                            int const dr = corner & 1, dg = (corner >> 1) & 1, db = corner >> 2;
                            // The eight weights add up to 1. With fractions 0.4, 0.5 and 0.25,
                            // corner 5 weighs 0.4 * 0.5 * 0.25 = 0.05.
                            float const w = (dr ? f[0] : 1 - f[0]) * (dg ? f[1] : 1 - f[1]) * (db ? f[2] : 1 - f[2]);
                            // The offset repeats the table's order relative to the cell's base
                            // node: corner 5 lies (33 + 0) * 33 + 1 = 1090 entries, or 3270
                            // floats, further on.
                            v += w * base[3 * ((db * n + dg) * n + dr) + c];
                        }
                        d[c] = v;
                    }
                }
            }
        });
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

// The 3-D LUT on the first compute device (OpenCL), upload and read-back
// included, beside the processor kernels above.
void LutOnDevice(benchmark::State& state)
{
    std::shared_ptr<GPDevice> device;
    QList<std::shared_ptr<GPDevice>> const devices = GPEngine::instance()->allDevices();
    // Without a device the pointer stays null and the benchmark is skipped rather than failing the
    // run.
    if (!devices.isEmpty())
        device = devices.first();
    if (!device)
    {
        state.SkipWithError("no compute device");
        return;
    }
    ColorLutTransform transform;
    transform.loadFromCubeLUT(Lut());
    transform.setInterpolation(int(state.range(0)));
    auto in = std::make_shared<BFImageBuffer>(Source());
    auto out = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, kWidth, kHeight), 4);
    // Both buffers hold floats on a 0 to 1 scale, so both declare 1 as their maximum before the
    // device sees them.
    in->maxValue = out->maxValue = 1;
    ColorLutTransformGPU gpu;
    for (auto _ : state)
        if (!gpu.apply(transform, in, out, device))
        {
            state.SkipWithError("the device declined");
            return;
        }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

void FactoryProfilesColdLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new manager per iteration makes every load start from an empty one; its construction
        // and destruction are timed along with the load.
        CameraProfileManager manager;
        benchmark::DoNotOptimize(manager.loadFactoryProfiles());
    }
}

// The profile manager's cold start on a factory database that holds the
// whole generated set as profile files and DCPs: opening the file in the
// background and answering the first camera.
void FactoryDatabaseColdLoad(benchmark::State& state)
{
    // QCoreApplication keeps references to argc and argv for as long as it lives, so these are
    // static rather than locals.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, hence the check for an existing one. It is
    // deliberately not tied to this call, as the benchmark library may call the function several
    // times while it settles the iteration count.
    static QCoreApplication* application = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
    // Static, so the database built on the first call is still there for later ones; the folder is
    // removed when the program ends.
    static QTemporaryDir folder;
    std::vector<CameraProfilePtr> const profiles = FactoryCameraProfiles::generateAll();
    static int rejected = -1;
    // Runs once per process, and its outcome holds for later calls, a failure included. rejected
    // is static for the same reason: the later calls still report its count.
    static bool const built = [&] {
        QDir().mkpath(folder.filePath(QStringLiteral("profiles")));
        int n = 0;
        for (CameraProfilePtr const& profile : profiles)
        {
            CameraProfileData const& data = *profile->data();
            QByteArray xml;
            QXmlStreamWriter writer(&xml);
            writer.writeStartElement(QStringLiteral("CameraProfile"));
            writer.writeAttribute(QStringLiteral("Supported"), QStringLiteral("true"));
            for (CameraProfileData::CameraIdentity const& identity : data.cameraIdentities)
            {
                writer.writeEmptyElement(QStringLiteral("CameraIdentity"));
                writer.writeAttribute(QStringLiteral("Make"), identity.make);
                writer.writeAttribute(QStringLiteral("Model"), identity.model);
            }
            writer.writeEmptyElement(QStringLiteral("DNGCameraProfile"));
            writer.writeAttribute(QStringLiteral("UniqueCameraModel"), data.dngCameraProfile.uniqueCameraModel);
            writer.writeAttribute(QStringLiteral("ProfileName"), data.dngCameraProfile.profileName);
            writer.writeEndElement();
            // Works on a copy, leaving the generated profile as it was. Its name and camera model
            // are set from the same fields as the XML attributes above, so the two files describe
            // the same profile.
            DngCameraProfile dcp = *profile->dngProfile();
            dcp.name = data.dngCameraProfile.profileName.toStdString();
            dcp.uniqueCameraModel = data.dngCameraProfile.uniqueCameraModel.toStdString();
            std::vector<uint8_t> const bytes = DcpFile::encode(dcp);
            // Both files of a profile share a numbered base name, such as profiles/0.cameraProfile
            // and profiles/0.dcp, so no two profiles overwrite each other.
            QString const base = folder.filePath(QStringLiteral("profiles/%1").arg(n++));
            QFile xmlFile(base + QStringLiteral(".cameraProfile"));
            QFile dcpFile(base + QStringLiteral(".dcp"));
            if (!xmlFile.open(QIODevice::WriteOnly) || !dcpFile.open(QIODevice::WriteOnly))
                return false;
            // The QFile objects are flushed and closed at the end of each turn of the loop, so the
            // files are complete before the rebuild reads them.
            xmlFile.write(xml);
            dcpFile.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        }
        CameraProfileManager builder(QStringLiteral("benchBuilder"));
        builder.initialize(folder.path());
        // The same folder is passed twice because the profile files and the DCPs were written side
        // by side.
        rejected = builder.rebuildFactoryDatabase(folder.filePath(QStringLiteral("profiles")),
                                                  folder.filePath(QStringLiteral("profiles")));
        // Cameras the decoder lists twice share a unique camera model: the
        // second of each is rejected as a duplicate.
        return rejected >= 0;
    }();
    // The test for an empty set also protects the call to back() below.
    if (!built || profiles.empty())
    {
        state.SkipWithError("the factory database could not be built");
        return;
    }
    // The last generated profile's first identity serves as the camera to ask for; front() needs
    // that profile to list at least one.
    CameraProfileData::CameraIdentity const camera = profiles.back()->data()->cameraIdentities.front();
    for (auto _ : state)
    {
        // The manager is new in every pass while the folder stays the same, so a pass covers
        // opening the existing database but not building it.
        CameraProfileManager manager(QStringLiteral("bench"));
        manager.initialize(folder.path());
        if (!manager.profileFor(camera.make, camera.model))
        {
            state.SkipWithError("the camera was not found");
            return;
        }
    }
    state.counters["profiles"] = double(profiles.size());
    state.counters["rejected"] = double(rejected);
}

// The reference: the decoder's own matrix lookups for its camera list.
void DecoderMatrixLookups(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto raw = std::make_unique<LibRaw>(0);
        int found = 0;
        // The camera list ends with a null pointer, which is what stops the loop.
        for (const char** camera = LibRaw::cameraList(); *camera; ++camera)
            for (unsigned m = 0; m < LIBRAW_CAMERAMAKER_TheLastOne; ++m)
            {
                const char* make = LibRaw::cameramakeridx2maker(m);
                size_t const length = make ? std::strlen(make) : 0;
                // The maker must match the start of the camera's name, ignoring case, and be
                // followed by a space, so a maker that is merely the beginning of a longer word is
                // passed over. For "Canon EOS 5D" the length is 5 and the character at 5 is the
                // space.
                if (length == 0 || strncasecmp(*camera, make, length) != 0 || (*camera)[length] != ' ')
                    continue;
                raw->imgdata.idata.colors = 3;
                // The decoder object is reused for the whole list. Clearing this entry first means
                // a nonzero value afterwards comes from this camera's lookup, not from the one
                // before.
                raw->imgdata.color.cam_xyz[0][0] = 0;
                // Skips the maker and the space, leaving the bare model: "EOS 5D" in the example.
                raw->adobe_coeff(m, *camera + length + 1, 0);
                found += raw->imgdata.color.cam_xyz[0][0] != 0;
                // The first maker that matches settles the camera, so it is looked up and counted
                // at most once.
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}

}  // namespace

// Three kernels, two interpolations and two thread counts make twelve runs.
BENCHMARK(LutKernel)
    ->ArgNames({"kernel", "tetrahedral", "threads"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LutOnDevice)->ArgNames({"tetrahedral"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainTrilinear)->ArgNames({"threads"})->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FactoryProfilesColdLoad)->Unit(benchmark::kMillisecond);
// Real time is used because the database is opened in the background, and the calling thread's
// processor time would leave that work out.
BENCHMARK(FactoryDatabaseColdLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecoderMatrixLookups)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
