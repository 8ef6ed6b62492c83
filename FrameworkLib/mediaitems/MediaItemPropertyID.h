#pragma once

// Ids of the properties an item answers by id: four-character codes read
// big-endian. The image properties all start with "exi".
enum MediaItemPropertyID : int {
    MPR_CaptureTime = 0x6578696C,        // 'exil'
    MPR_WhiteXY = 0x6578696D,            // 'exim'
    MPR_EditedCaptureTime = 0x6578696E,  // 'exin'
    MPR_UncroppedSize = 0x6578696F,      // 'exio'
    MPR_Dimensions = 0x65786970,         // 'exip', the cropped size; read-only
    MPR_Orientation = 0x65786981,
    MPR_CameraMake = 0x65786989,
    MPR_CameraModel = 0x6578698A,
    MPR_LensName = 0x6578698B,
    MPR_35mmFocalLength = 0x6578698C,
    MPR_FocalLength = 0x6578698D,
    MPR_ExposureTime = 0x6578698E,
    MPR_ISO = 0x6578698F,
    MPR_FStop = 0x65786990,
    MPR_CameraSerial = 0x65786991,
    MPR_AuxiliaryText = 0x65786992,
    MPR_Flash = 0x65786993,
    MPR_FocusDistance = 0x6578699C,
    MPR_Brightness = 0x6578699D,
    MPR_CamNeutral = 0x6578699E,
};
