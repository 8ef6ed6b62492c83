/*
 * Checks how a shape name and the slider values become the settings of a blur kernel. The name,
 * curvature and older flag pick the kind of descriptor, and the other numbers set softness, ring,
 * aspect, rotation and radius. The descriptor is reached through a base pointer, so its type field
 * tells which class to cast to.
 */
#include "ApertureFactory.h"

#include "BokehKernelSettings.h"
#include "KernelShapeDescriptorUsingPolygon.h"
#include "KernelShapeDescriptorUsingQuadraticBezierCurve.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>

TEST(ApertureFactory, ShapeNamesPickTheirDescriptors)
{
    struct Case
    {
        const char* name;
        float curvature;
        bool older;
        uint32_t type;
        // Polygons have two points per blade and repeat the first at the end: 6 blades give 13
        // points, 11 give 23. For an ellipse the number isn't looked at.
        size_t outlineSize;  // curve segments or polygon points
    };
    const Case cases[] = {
        {"Internal&Circle", 0, false, EllipseShape, 0},    {"Internal&Circle", 0, true, CurveShape, 10},
        {"Internal&Heart", 0, false, CurveShape, 8},       {"Internal&6 Blades", 10, false, PolygonShape, 13},
        {"Internal&6 Blades", 50, false, CurveShape, 6},   {"Internal&3 Blades", 0, true, CurveShape, 3},
        {"Internal&11 Blades", -40, false, PolygonShape, 23}, {"Internal&12 Blades", 0, false, EllipseShape, 0},
        {"Custom&Star", 0, false, EllipseShape, 0},        {"", 0, true, CurveShape, 10},
    };
    for (const Case& c : cases) {
        BokehKernelSettings settings;
        makeBokehKernel(QString::fromLatin1(c.name), c.curvature, 0.0f, 10.0f, 0.0f, c.older, 12.0f, settings);
        ASSERT_TRUE(settings.shape) << c.name;
        EXPECT_EQ(settings.shape->type, c.type) << c.name;
        if (c.type == CurveShape) {
            EXPECT_EQ(static_cast<KernelShapeDescriptorUsingQuadraticBezierCurve&>(*settings.shape)
                          .templateOutline.CurveCount(),
                      c.outlineSize)
                << c.name;
        }
        if (c.type == PolygonShape) {
            EXPECT_EQ(static_cast<KernelShapeDescriptorUsingPolygon&>(*settings.shape).templatePolygon.Points().size(),
                      c.outlineSize)
                << c.name;
        }
    }
}

TEST(ApertureFactory, CreamyZoomAndRotationBecomeTheSettings)
{
    BokehKernelSettings settings;
    // A level left from earlier use, to show that the call clears the list and doesn't add to it.
    settings.levels.push_back(BlurLevel{1.0f, 0.5f});
    makeBokehKernel(QStringLiteral("Internal&Circle"), 0.0f, 0.0f, 30.0f, 25.0f, false, 12.0f, settings);
    EXPECT_TRUE(settings.levels.empty());
    EXPECT_FLOAT_EQ(settings.softness, 0.3f);
    EXPECT_EQ(settings.ringPosition, 0.0f);
    EXPECT_EQ(settings.hollowness, 0.0f);
    EXPECT_FLOAT_EQ(settings.aspect, 2.0f);
    EXPECT_EQ(settings.radius, 12.0f);
    // The same settings are used again, so the softness of 0.3 must be taken back to 0. A negative
    // value goes to the ring instead: -40 gives 0.4.
    makeBokehKernel(QStringLiteral("Internal&Circle"), 0.0f, 0.0f, -40.0f, 0.0f, false, 12.0f, settings);
    EXPECT_EQ(settings.softness, 0.0f);
    EXPECT_FLOAT_EQ(settings.ringPosition, 0.4f);
    EXPECT_FLOAT_EQ(settings.hollowness, 0.4f);

    // The first vertex lies at the rotation, held to 0..2 pi.
    for (auto [degrees, expected] : {std::pair<float, double>{90.0f, M_PI / 2}, {720.0f, 2 * M_PI}, {-30.0f, 0.0}}) {
        makeBokehKernel(QStringLiteral("Internal&5 Blades"), 0.0f, degrees, 0.0f, 0.0f, false, 12.0f, settings);
        const auto& first = static_cast<KernelShapeDescriptorUsingPolygon&>(*settings.shape).templatePolygon.Points()[0];
        EXPECT_NEAR(first.x, std::cos(expected), 1e-5) << degrees;
        EXPECT_NEAR(first.y, std::sin(expected), 1e-5) << degrees;
    }
}
