#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

// A picture of a widget as the program's style draws it, saved as a PNG in
// the build folder (ui-grabs/ beside the test program, named after the test)
// for a look, and probed by the test: the colour at a point, a region of one
// colour, the bounds of what was drawn over a background.
class UiGrab
{
public:
    // name: told apart from the test's other grabs.
    static UiGrab of(QWidget& widget, const QString& name = QString())
    {
        QCoreApplication::processEvents();
        return ofImage(widget.grab().toImage(), name);
    }

    // A picture composed by the test (several widgets side by side, say).
    static UiGrab ofImage(const QImage& image, const QString& name = QString())
    {
        UiGrab grab;
        grab.image_ = image.convertToFormat(QImage::Format_ARGB32);
        grab.ratio_ = image.devicePixelRatio();
        // The probes count pixels, not device-independent units.
        grab.image_.setDevicePixelRatio(1.0);
        QString file = testName();
        if (!name.isEmpty())
            file += QLatin1Char('-') + name;
        grab.path_ = keptPath(file);
        EXPECT_TRUE(grab.image_.save(grab.path_)) << grab.path_.toStdString();
        return grab;
    }

    // Where a picture kept for a look goes: ui-grabs/<name>.png beside the
    // test program, so parallel runs and other users' runs never share it.
    static QString keptPath(const QString& name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/ui-grabs");
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + name + QStringLiteral(".png");
    }

    const QImage& image() const { return image_; }
    QString path() const { return path_; }
    QSize size() const { return image_.size(); }

    QColor colorAt(const QPoint& point) const { return QColor::fromRgba(image_.pixel(point)); }

    // Device pixels per widget pixel of the grab (2 on a screen of ratio 2).
    qreal ratio() const { return ratio_; }
    // The device pixel at the middle of a widget pixel, and the device
    // pixels a widget rectangle covers: probes written in widget pixels
    // hold at any ratio.
    QPoint device(const QPoint& logical) const
    {
        return QPoint(int((logical.x() + 0.5) * ratio_), int((logical.y() + 0.5) * ratio_));
    }
    QRect device(const QRect& logical) const
    {
        return QRect(QPoint(int(logical.left() * ratio_), int(logical.top() * ratio_)),
                     QPoint(int((logical.right() + 1) * ratio_) - 1, int((logical.bottom() + 1) * ratio_) - 1));
    }
    QColor colorAtLogical(const QPoint& logical) const { return colorAt(device(logical)); }

    static bool near(const QColor& a, const QColor& b, int tolerance)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }

    // Every pixel of the region within the tolerance of the colour.
    bool isUniform(const QRect& region, const QColor& color, int tolerance = 0) const
    {
        const QRect area = region.intersected(image_.rect());
        if (area.isEmpty())
            return false;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (!near(colorAt(QPoint(x, y)), color, tolerance))
                    return false;
        return true;
    }

    int count(const QColor& color, int tolerance = 0, const QRect& region = QRect()) const
    {
        const QRect area = region.isNull() ? image_.rect() : region.intersected(image_.rect());
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                found += near(colorAt(QPoint(x, y)), color, tolerance) ? 1 : 0;
        return found;
    }

    // The smallest rectangle holding every pixel that differs from the
    // background by more than the tolerance; null when none does.
    QRect drawnBounds(const QColor& background, int tolerance = 8, const QRect& region = QRect()) const
    {
        const QRect area = region.isNull() ? image_.rect() : region.intersected(image_.rect());
        QRect bounds;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (!near(colorAt(QPoint(x, y)), background, tolerance))
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }

private:
    static QString testName()
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        if (!info)
            return QStringLiteral("grab");
        QString name = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') +
                       QString::fromLatin1(info->name());
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        return name;
    }

    QImage image_;
    QString path_;
    qreal ratio_ = 1.0;
};
