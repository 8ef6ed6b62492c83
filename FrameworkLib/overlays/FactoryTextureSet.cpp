/*
 * Draws a small set of textures in code and writes each as colour, coverage, thumbnail and
 * settings files. The write method makes the folder, ensures that the edit parameters are
 * registered, then takes the table entries in turn: drawn paints the picture for the index,
 * writeImage stores its images, and the registry's default for the entry's key goes into the
 * settings file. Colour and coverage stay separate images until withAlpha joins them for the
 * thumbnail. The random generators have fixed seeds, so repeated runs follow the same number
 * sequences. The first failure ends the run and leaves the files already written in place.
 */
#include "FactoryTextureSet.h"

#include "CheckedSaveFile.h"
#include "EditParameterTable.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "TextureDef.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

// The position in this table selects the drawing routine in drawn, so reordering entries here
// without changing the switch would pair names with the wrong pictures.
const FactoryTextureSet::Entry kEntries[] = {
    {"TBLy", "GrungeFrame1", "Grunge Frame 1", "Grunge"},
    {"TDLy", "dust6", "Dust 6", "Dust"},
    {"TLLy", "lightleak_cornerblob_360", "Corner Blob", "Light Leaks"},
};

constexpr int kWidth = 1500;
constexpr int kHeight = 1000;

// Colour and coverage of one texture, drawn separately: the program joins
// the "_rgb.jpg" and the "_alpha.jpg" again when it loads them.
struct Picture
{
    QImage colour;
    QImage alpha;
};

Picture blankPicture(const QColor& colour)
{
    Picture picture{QImage(kWidth, kHeight, QImage::Format_RGB32), QImage(kWidth, kHeight, QImage::Format_RGB32)};
    picture.colour.fill(colour);
    // Black coverage means fully transparent and white fully opaque, so a blank picture shows
    // nothing until its alpha image is painted.
    picture.alpha.fill(Qt::black);
    return picture;
}

// A dark frame whose inner edge is torn: the edge's depth wanders along each
// side, with flecks breaking off into the picture.
Picture grungeFrame()
{
    Picture picture = blankPicture(QColor(22, 20, 18));
    QRandomGenerator random(1);
    QPainter alpha(&picture.alpha);
    alpha.setRenderHint(QPainter::Antialiasing);
    // Starts fully opaque; the torn hole is then cut out in black and the flecks are put back in
    // white, so these three steps must keep their order.
    alpha.fillRect(picture.alpha.rect(), Qt::white);
    QPainterPath hole;
    constexpr int steps = 120;
    // Gives the base plus an offset from -14 to just under 14: a base of 60 yields edge depths
    // from 46 to almost 74 pixels.
    const auto depth = [&random](double base) { return base + random.bounded(28.0) - 14.0; };
    // Corner to corner along each side, 60 px in, so the sides meet.
    const auto along = [](double from, double to, int i) { return from + (to - from) * i / steps; };
    // The outline runs clockwise: top, right, bottom, left. The last two loops count down so that
    // each side begins where the previous one ended; counting up would make the outline cross
    // itself. Along the top, the points are (1440 - 60) / 120 = 11.5 pixels apart.
    QPolygonF edge;
    for (int i = 0; i <= steps; ++i)
        edge << QPointF(along(60, kWidth - 60, i), depth(60));
    for (int i = 0; i <= steps; ++i)
        edge << QPointF(kWidth - depth(60), along(60, kHeight - 60, i));
    for (int i = steps; i >= 0; --i)
        edge << QPointF(along(60, kWidth - 60, i), kHeight - depth(60));
    for (int i = steps; i >= 0; --i)
        edge << QPointF(depth(60), along(60, kHeight - 60, i));
    hole.addPolygon(edge);
    alpha.setPen(Qt::NoPen);
    alpha.setBrush(Qt::black);
    alpha.drawPath(hole);
    alpha.setBrush(Qt::white);
    for (int i = 0; i < 900; ++i) {
        const int side = int(random.bounded(4));
        // Hides the lambda of the same name: here it is a fraction of the side's length, from 0 to
        // just under 1.
        const double along = random.bounded(1.0);
        // Cubing crowds the flecks towards the border: a draw of 0.5 gives 40 + 0.125 * 90 = 51.25
        // pixels, while the farthest come close to 130.
        const double in = 40 + std::pow(random.bounded(1.0), 3) * 90;
        QPointF at = side == 0 ? QPointF(along * kWidth, in)
                     : side == 1 ? QPointF(kWidth - in, along * kHeight)
                     : side == 2 ? QPointF(along * kWidth, kHeight - in)
                                 : QPointF(in, along * kHeight);
        const double radius = 0.5 + random.bounded(3.0);
        alpha.drawEllipse(at, radius, radius);
    }
    alpha.end();
    // Some grain in the frame's own colour.
    QPainter colour(&picture.colour);
    for (int i = 0; i < 20000; ++i) {
        const int grey = 10 + int(random.bounded(40));
        colour.setPen(QColor(grey + 6, grey + 3, grey));
        colour.drawPoint(int(random.bounded(kWidth)), int(random.bounded(kHeight)));
    }
    return picture;
}

// Pale specks and a few fine hair-line scratches on black, for the screen
// blend the default layer uses.
Picture dust()
{
    Picture picture = blankPicture(Qt::black);
    QRandomGenerator random(6);
    for (QImage* image : {&picture.colour, &picture.alpha}) {
        // Each pass works on a fresh copy and random itself never advances, so the specks and
        // scratches fall on the same places in the colour and the alpha image. Drawing from random
        // directly would set them apart.
        QRandomGenerator same = random;
        QPainter painter(image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 700; ++i) {
            const int grey = 140 + int(same.bounded(115));
            painter.setBrush(QColor(grey, grey, grey));
            // The fourth power keeps most specks tiny: a draw of 0.5 gives a radius of about 0.9,
            // and only draws near 1 approach 5.6.
            const double radius = 0.6 + std::pow(same.bounded(1.0), 4) * 5;
            painter.drawEllipse(QPointF(same.bounded(double(kWidth)), same.bounded(double(kHeight))), radius,
                                radius * (0.6 + same.bounded(0.8)));
        }
        painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < 14; ++i) {
            const int grey = 120 + int(same.bounded(100));
            painter.setPen(QPen(QColor(grey, grey, grey), 0.8 + same.bounded(1.2)));
            QPainterPath scratch(QPointF(same.bounded(double(kWidth)), same.bounded(double(kHeight))));
            const double angle = same.bounded(2 * M_PI);
            const double length = 80 + same.bounded(400.0);
            const QPointF direction(std::cos(angle), std::sin(angle));
            // Built from the direction turned by a quarter, with a separate random factor for each
            // component. The bow therefore varies in strength and slant but stays on the same side
            // of the line.
            const QPointF bend(-direction.y() * same.bounded(60.0), direction.x() * same.bounded(60.0));
            // Both points are computed from the scratch's start, since the arguments are evaluated
            // before quadTo moves the current position. The control point is the middle of the
            // line shifted by the bend.
            scratch.quadTo(scratch.currentPosition() + direction * length / 2 + bend,
                           scratch.currentPosition() + direction * length);
            painter.drawPath(scratch);
        }
    }
    return picture;
}

// A warm glow spilling from the upper right corner.
Picture cornerBlob()
{
    Picture picture = blankPicture(Qt::black);
    // At 1500 x 1000 this is the point (1380, 80), and the radius is 950. Beyond that distance the
    // gradients keep their last colour, so the far left is black and uncovered.
    const QPointF corner(kWidth * 0.92, kHeight * 0.08);
    const double radius = kHeight * 0.95;
    QRadialGradient warm(corner, radius);
    warm.setColorAt(0.0, QColor(255, 226, 160));
    warm.setColorAt(0.25, QColor(250, 150, 60));
    warm.setColorAt(0.6, QColor(170, 40, 20));
    warm.setColorAt(1.0, Qt::black);
    QPainter colour(&picture.colour);
    colour.fillRect(picture.colour.rect(), warm);
    colour.end();
    QRadialGradient cover(corner, radius);
    cover.setColorAt(0.0, Qt::white);
    // Coverage falls faster than the colour fades: at 0.6 of the radius, 570 pixels out, it is
    // down to 90 of 255 while the colour is still a clear red.
    cover.setColorAt(0.6, QColor(90, 90, 90));
    cover.setColorAt(1.0, Qt::black);
    QPainter alpha(&picture.alpha);
    alpha.fillRect(picture.alpha.rect(), cover);
    return picture;
}

Picture drawn(int index)
{
    switch (index) {
    case 0: return grungeFrame();
    case 1: return dust();
    // Takes every index from 2 up, so a table entry added without its own case would be drawn as
    // the corner blob.
    default: return cornerBlob();
    }
}

bool writeImage(const QImage& image, const QString& path, const char* format, QString* error)
{
    CheckedSaveFile file(path);
    QImageWriter writer(&file, format);
    if (qstrcmp(format, "jpg") == 0)
        writer.setQuality(92);
    // The short-circuit order matters: the file is committed only after the image has been written
    // completely, and a failed open skips both later steps.
    if (file.open(QIODevice::WriteOnly) && writer.write(image) && file.commit())
        return true;
    // UnknownError is the writer's initial value, so it means that the writer reported nothing and
    // the reason lies with the file, as when opening fails.
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, writer.error() != QImageWriter::UnknownError
                                                         ? writer.errorString()
                                                         : file.errorString());
    return false;
}

QImage withAlpha(const Picture& picture)
{
    QImage joined = picture.colour.convertToFormat(QImage::Format_ARGB32);
    const QImage grey = picture.alpha.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < joined.height(); ++y) {
        // ARGB32 is not premultiplied, so the colour channels are kept as they are and only the
        // alpha byte is replaced. Line pointers are fetched per row because rows may be padded.
        auto* line = reinterpret_cast<QRgb*>(joined.scanLine(y));
        const uchar* cover = grey.constScanLine(y);
        for (int x = 0; x < joined.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), cover[x]);
    }
    return joined;
}

}  // namespace

const FactoryTextureSet::Entry* FactoryTextureSet::entries(int* count)
{
    if (count)
        *count = int(std::size(kEntries));
    return kEntries;
}

QStringList FactoryTextureSet::fileNames(const Entry& entry)
{
    const QString base = QLatin1String(entry.baseName);
    // The order is relied on by write, which picks the names by index 0 to 3. For "dust6" they are
    // "dust6_rgb.jpg", "dust6_alpha.jpg", "dust6_thumb.png" and "dust6.r1o".
    return {base + QStringLiteral("_rgb.jpg"), base + QStringLiteral("_alpha.jpg"),
            base + QStringLiteral("_thumb.png"), base + QStringLiteral(".r1o")};
}

bool FactoryTextureSet::write(const QString& folder, QString* error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("%1: the folder could not be made").arg(folder);
        return false;
    }
    ParameterRegistry& registry = ParameterRegistry::instance();
    // One key stands for the whole parameter table, which has to be registered before the default
    // values are asked for below; the check avoids registering it again.
    if (!registry.contains(MediaParams::stringToKey(QStringLiteral("TBLy"))))
        registerEditParameters(registry);
    const QDir dir(folder);
    for (int i = 0; i < int(std::size(kEntries)); ++i) {
        const Entry& entry = kEntries[i];
        const QStringList files = fileNames(entry);
        const Picture picture = drawn(i);
        if (!writeImage(picture.colour, dir.filePath(files.at(0)), "jpg", error) ||
            !writeImage(picture.alpha.convertToFormat(QImage::Format_Grayscale8), dir.filePath(files.at(1)), "jpg",
                        error))
            return false;
        // Within 100 x 100, the sides rounded as the set preparation does.
        const double factor = std::min(100.0 / kWidth, 100.0 / kHeight);
        // The factor is min(0.0667, 0.1), giving 100 x 67 from 1500 x 1000. The size is already in
        // proportion, so the scaling takes it exactly as given.
        const QImage thumbnail = withAlpha(picture).scaled(qRound(kWidth * factor), qRound(kHeight * factor),
                                                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!writeImage(thumbnail, dir.filePath(files.at(2)), "png", error))
            return false;
        const int key = MediaParams::stringToKey(QLatin1String(entry.layerKey));
        const QString kind = TextureDef::kindNameForKey(key);
        MediaParams settings;
        settings.setValue(key, registry.defaultValue(key).toString());
        settings.setSettingInfo(QLatin1String(entry.name), QLatin1String(entry.category), QString());
        // Written last, so within a run an entry's settings file is made only after its three
        // images have been stored.
        CheckedSaveFile file(dir.filePath(files.at(3)));
        if (!file.open(QIODevice::WriteOnly) || file.write(settings.toXmlString(true, kind, false).toUtf8()) < 0 ||
            !file.commit()) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
    }
    return true;
}
