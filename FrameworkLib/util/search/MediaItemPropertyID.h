#pragma once

// Ids of the properties an item answers by id: four-character codes read
// big-endian. The image properties all start with "exi".
enum MediaItemPropertyID : int {
    MPR_FileName = 0x65786966,           // 'exif'
    MPR_FilePath = 0x65786967,
    MPR_Path = 0x65786968,               // the folder
    MPR_FileExtension = 0x65786969,
    MPR_FileModificationTime = 0x6578696A,
    MPR_CaptureTime = 0x6578696C,        // 'exil'
    MPR_WhiteXY = 0x6578696D,            // 'exim'
    MPR_WhitePoint = MPR_WhiteXY,
    MPR_EditedCaptureTime = 0x6578696E,  // 'exin'
    MPR_UncroppedSize = 0x6578696F,      // 'exio'
    MPR_Dimensions = 0x65786970,         // 'exip', the cropped size; read-only
    MPR_EditTime = 0x65786971,
    MPR_OverallValidity = 0x65786972,
    MPR_FileType = 0x65786973,
    MPR_Uuid = 0x65786974,               // 'exit', the item's id
    MPR_FileHash = 0x65786975,           // only in lists of changed file fields
    MPR_EditHistory = 0x65786976,
    MPR_RenderParams = 0x65786977,       // only in notices: the current edit changed
    MPR_FileSize = 0x65786978,
    MPR_VirtualPaths = 0x65786979,       // 'exiy'
    MPR_Keywords = 0x6578697A,
    MPR_Collections = 0x6578697B,
    MPR_Query = 0x6578697C,
    // Catalog attribute a (1 to 22) is the property base + a.
    MPR_DatabaseAttributesBase = 0x6578697D,
    MPR_Name = 0x6578697E,
    MPR_Title = 0x6578697F,
    MPR_Description = 0x65786980,
    MPR_Orientation = 0x65786981,        // the orientation at capture
    MPR_OriginalOrientation = MPR_Orientation,
    MPR_StarRating = 0x65786982,
    MPR_ColorLabel = 0x65786983,
    MPR_PickFlag = 0x65786984,
    MPR_CopyrightString = 0x65786985,
    MPR_ContactName = 0x65786986,
    MPR_ContactAddress = 0x65786987,
    MPR_ContactEMail = 0x65786988,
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
    MPR_CameraProfileVersion = MPR_AuxiliaryText,
    MPR_Flash = 0x65786993,
    MPR_DatabaseAttributesLast = 0x65786994,
    MPR_IsVirtualCopy = 0x65786996,      // only among the searchable values
    MPR_HasEdits = 0x65786997,           // only among the searchable values
    MPR_IsCropped = 0x65786998,          // only in search criteria
    MPR_FullText = 0x6578699A,           // the item's search words, a text per search table column
    MPR_FocusDistance = 0x6578699C,
    MPR_Brightness = 0x6578699D,
    MPR_CamNeutral = 0x6578699E,
    MPR_FileValidity = 0x6578699F,
    MPR_SidecarValidity = 0x657869A0,
    MPR_CaptureOffset = 0x657869A1,      // seconds east of UTC of the capture's clock; invalid when unrecorded
};
