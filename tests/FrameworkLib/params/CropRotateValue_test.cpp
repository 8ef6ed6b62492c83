#include "CropRotateValue.h"

#include <gtest/gtest.h>

TEST(CropRotateValue, ReadsTheTextForm)
{
    CropRotateValue const v(QStringLiteral("{ 3.5, 0.1, 0.2, 0.9, 0.8 }"), true);
    EXPECT_TRUE(v.isSet);
    EXPECT_DOUBLE_EQ(v.angle, 3.5);
    EXPECT_DOUBLE_EQ(v.left, 0.1);
    EXPECT_DOUBLE_EQ(v.bottom, 0.8);
    CropAndRotationParameters const p = v.parameters();
    EXPECT_FLOAT_EQ(p.angle, 3.5f);
    EXPECT_FLOAT_EQ(p.topLeft.y, 0.2f);
    EXPECT_FLOAT_EQ(p.bottomRight.x, 0.9f);
}

TEST(CropRotateValue, SanitizingClampsAndRefuses)
{
    CropRotateValue const clamped(QStringLiteral("{60,-0.5,0,1.5,1}"), true);
    EXPECT_TRUE(clamped.isSet);
    EXPECT_DOUBLE_EQ(clamped.angle, 45.0);
    EXPECT_DOUBLE_EQ(clamped.left, 0.0);
    EXPECT_DOUBLE_EQ(clamped.right, 1.0);

    for (const char *text : {"None", "", "{1,2,3}", "{0,0.6,0,0.4,1}", "{a,0,0,1,1}", "0,0,0,1,1"}) {
        CropRotateValue const v(QString::fromLatin1(text), true);
        EXPECT_FALSE(v.isSet) << text;
        EXPECT_DOUBLE_EQ(v.angle, 0.0) << text;
        EXPECT_DOUBLE_EQ(v.right, 1.0) << text;
    }
}
