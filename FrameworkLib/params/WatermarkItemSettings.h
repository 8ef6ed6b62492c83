#pragma once

#include "WatermarkTextStyle.h"

// Plain integer enumerations of the watermark items.
enum WatermarkType { WatermarkText = 0, WatermarkImage = 1, WatermarkMetadata = 2 };
enum WatermarkSizeMode { WatermarkProportional = 0, WatermarkFit = 1, WatermarkFill = 2 };
// A bit set: one horizontal bit (1 left, 2 centre, 4 right) and one vertical
// bit (8 top, 16 middle, 32 bottom).
using WatermarkAnchor = int;
// 0 Copyright ... 17 Exported Filename; 8 is the capture time.
using WatermarkMetadataType = int;

// One watermark item: a text, an image or a metadata value with its size,
// opacity, placement, rotation and drop shadow. A text item uses textStyle,
// any other item metadataStyle.
struct WatermarkItemSettings
{
    int type = WatermarkText;
    int sizeMode = WatermarkProportional;
    int size = 0;
    int opacity = 100;
    WatermarkAnchor anchor = 33;
    int offsetX = 0;
    int offsetY = 0;
    float angle = 0;
    bool shadowEnable = false;
    int shadowOffsetX = 0;
    int shadowOffsetY = 0;
    int shadowOpacity = 100;
    int shadowBlur = 0;
    WatermarkTextStyle textStyle;
    QString text;
    QString image; // the image folder, "/" and the file name; or empty
    WatermarkTextStyle metadataStyle;
    WatermarkMetadataType metadataType = 0;
    QString dateTimeFormat = QStringLiteral("yyyyMMdd");
    QString customDateTimeFormat;

    WatermarkTextStyle &styleInUse() { return type == WatermarkText ? textStyle : metadataStyle; }
    const WatermarkTextStyle &styleInUse() const { return type == WatermarkText ? textStyle : metadataStyle; }
};
