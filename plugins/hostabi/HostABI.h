#ifndef LV_HOST_ABI_H
#define LV_HOST_ABI_H

/* The host image editor's filter interface as our plug-ins see it: a filter
 * record the host fills for each selector call, the procedures it offers and
 * the entry point it calls. Plain C, fixed-width fields; a host sets
 * abiVersion and recordSize so that a plug-in can refuse a record it does not
 * know. Rectangles are left, top, right, bottom with right and bottom
 * exclusive, in the layer's (filter's) pixel coordinates. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LV_HOST_ABI_VERSION 1

/* Filter selectors, in the order a host calls them for one filter call. The
 * host calls continue while the plug-in leaves an image request (inRect,
 * outRect or maskRect not empty); start ends with a one-pixel input request
 * and continue leaves none, so continue comes once after a started call. */
enum LvFilterSelector
{
    lvSelectorAbout = 0,
    lvSelectorParameters = 1,
    lvSelectorPrepare = 2,
    lvSelectorStart = 3,
    lvSelectorContinue = 4,
    lvSelectorFinish = 5
};

/* Results: 0 success, 1 cancelled or refused, -1 failure, -108 out of
 * memory; a host's own results are negative 16-bit values (-128 the user
 * cancelled a request). */
enum LvHostResult
{
    lvNoErr = 0,
    lvUserCanceled = -128,
    lvMemFullErr = -108,
    lvNoSuchKey = -1715 /* an action property the target does not have */
};

/* Image modes of the host document. */
enum LvImageMode
{
    lvModeGrayscale = 1,
    lvModeRGB = 3,
    lvModeCMYK = 4,
    lvModeLab = 9,
    /* One plane of ink values read as grey. */
    lvModeDuotone = 8
};

/* Filter cases: how the layer's transparency is editable, and whether the
 * user selected a part of it (2, 5 and 7). */
enum LvFilterCase
{
    lvCaseFlatImage = 1,
    lvCaseFlatImageWithSelection = 2,
    /* A floating selection of wholeSize at floatCoord (isFloating 1). */
    lvCaseFloatingSelection = 3,
    lvCaseEditableTransparency = 4,
    lvCaseEditableTransparencyWithSelection = 5,
    lvCaseProtectedTransparency = 6,
    lvCaseProtectedTransparencyWithSelection = 7
};

typedef struct LvRect32
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} LvRect32;

/* An opaque stored block of bytes the host keeps with the document and the
 * filter (the parameter handle). */
typedef struct LvHandleProcs
{
    /* Replaces the stored bytes; 0 on success. */
    int16_t (*store)(void* host, const void* bytes, size_t size);
    /* The stored bytes (NULL when none) and their size. The pointer stays
     * valid until the next store. */
    const void* (*load)(void* host, size_t* size);
} LvHandleProcs;

/* The host's colour conversion of one colour (values 0..255 per component
 * for RGB and grey, 0..255 ink for CMYK; Lab L 0..255, a/b 0..255 with 128
 * neutral). 0 on success, else the host cannot convert. */
typedef int16_t (*LvConvertColorProc)(void* host, int32_t sourceSpace, const int16_t source[4], int32_t targetSpace,
                                      int16_t target[4]);

/* The colour spaces of LvConvertColorProc and the channel's colour messages. */
enum LvColorSpace
{
    lvSpaceRGB = 0,
    lvSpaceHSB = 1,
    lvSpaceCMYK = 2,
    lvSpaceLab = 3,
    lvSpaceGray = 4,
    lvSpaceHSL = 5,
    lvSpaceXYZ = 6
};

/* A request of the host's colour services: selector lvColorChoose lets the
 * user pick a colour, starting at colorComponents in sourceSpace; the host
 * leaves the picked colour there and its space in resultSpace (a request
 * passes -1). lvColorConvert converts colorComponents from sourceSpace to
 * resultSpace in place. Components are 0..255 as for LvConvertColorProc. */
enum LvColorServicesSelector
{
    lvColorChoose = 0,
    lvColorConvert = 1
};

typedef struct LvColorServicesInfo
{
    int32_t infoSize; /* sizeof(LvColorServicesInfo) */
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    int16_t colorComponents[4];
    const char* prompt; /* the picker's prompt; NULL for none */
} LvColorServicesInfo;

/* 0 on success; lvUserCanceled when the user closed the picker. */
typedef int16_t (*LvColorServicesProc)(void* host, LvColorServicesInfo* info);

/* The host's colour-space conversion of count colours of four bytes each,
 * in place: RGB as (0, R, G, B), grey as (0, 0, 0, grey), CMYK as (C, M, Y,
 * K) ink. Spaces are LvColorSpace numbers. 0 on success. */
typedef int16_t (*LvConvertColors8Proc)(void* host, int32_t sourceSpace, int32_t targetSpace, uint8_t* colors,
                                        int32_t count);

/* An 8-bit interleaved picture for displayPixels: rows of rowBytes from
 * top to bottom, colBytes from one pixel to the next. */
typedef struct LvPixelMap
{
    int32_t imageMode; /* LvImageMode; 8 duotone */
    LvRect32 bounds;
    int32_t rowBytes;
    int32_t colBytes;
    const void* baseAddr;
} LvPixelMap;

/* Draws source as the host's screen shows it (its display colour
 * correction) into bitmap: width x height pixels of four bytes A, R, G, B
 * (alpha first, premultiplied), rows of bitmapRowBytes from top to bottom.
 * 0 on success. */
typedef int16_t (*LvDisplayPixelsProc)(void* host, const LvPixelMap* source, uint8_t* bitmap, int32_t bitmapRowBytes);

/* Movable blocks of the host's memory. newHandle gives a handle of size
 * bytes or NULL; lockHandle a pointer to its bytes or NULL (moveHigh is a
 * hint the host may ignore); getSize its size; setSize resizes it, 0 on
 * success. */
typedef struct LvHandle LvHandle;
typedef struct LvHandleProcs2
{
    LvHandle* (*newHandle)(void* host, int32_t size);
    void (*disposeHandle)(void* host, LvHandle* handle);
    int32_t (*getSize)(void* host, LvHandle* handle);
    int16_t (*setSize)(void* host, LvHandle* handle, int32_t size);
    void* (*lockHandle)(void* host, LvHandle* handle, int32_t moveHigh);
    void (*unlockHandle)(void* host, LvHandle* handle);
} LvHandleProcs2;

/* Blocks of the host's memory by id: allocate gives 0 and the id, lock a
 * pointer, release gives the block back. */
typedef struct LvBufferProcs
{
    int16_t (*allocate)(void* host, int32_t size, intptr_t* id);
    void* (*lock)(void* host, intptr_t id, int32_t moveHigh);
    void (*unlock)(void* host, intptr_t id);
    void (*release)(void* host, intptr_t id);
} LvBufferProcs;

typedef struct LvRect16
{
    int16_t left, top, right, bottom;
} LvRect16;

typedef struct LvPoint32
{
    int32_t h, v;
} LvPoint32;

typedef struct LvPoint16
{
    int16_t h, v;
} LvPoint16;

typedef struct LvDescriptor LvDescriptor;
struct LvActionProcs;

typedef struct LvFilterRecord
{
    uint32_t abiVersion; /* LV_HOST_ABI_VERSION */
    uint32_t recordSize; /* sizeof(LvFilterRecord) */
    void* host;          /* passed back to every procedure */

    /* The document. */
    int32_t imageMode;     /* LvImageMode */
    int32_t depth;         /* bits per channel: 8, 16 or 32 (float) */
    int32_t planes;        /* layer planes: colour planes plus transparency */
    int32_t hasTransparency; /* the last plane is the layer's transparency */
    int32_t outPlanes;     /* planes the output takes (normally planes) */
    int32_t filterCase;    /* LvFilterCase */
    int32_t imageHRes;     /* horizontal resolution, 16.16 fixed, pixels per inch */
    LvRect32 filterRect;   /* the layer area the filter changes */
    LvRect32 documentRect; /* the whole document */
    int32_t haveMask;      /* a selection mask is offered */
    int32_t autoMask;      /* the host masks the output itself (plug-ins clear it) */
    int64_t maxSpace;      /* bytes a plug-in may ask of the host at once */
    uint8_t foreColor[4];  /* RGB and 255 */
    uint8_t backColor[4];
    const uint16_t* documentName; /* UTF-16, zero-terminated; may be NULL */
    const void* iccProfile;       /* the document's profile; may be NULL */
    size_t iccProfileSize;

    /* How the call was made: 1 when the host asks for the filter's dialog,
     * 0 when it plays the filter back (an action step). */
    int32_t showDialog;
    /* 1 when the host replays the call for an output on a new layer. */
    int32_t newLayerReplay;
    /* 1 when the host can take the output on a new layer. */
    int32_t newLayerAvailable;

    /* Requests, set by the plug-in before advanceState (in the 16-bit
     * copies below while the 32-bit areas are not in force). The planes are
     * loPlane .. hiPlane inclusive; inputRate is 16.16 (65536 = 1:1). An
     * empty rectangle asks for nothing. */
    LvRect32 inRect;
    int32_t inLoPlane, inHiPlane;
    int32_t inputRate;
    LvRect32 outRect;
    int32_t outLoPlane, outHiPlane;
    LvRect32 maskRect;
    int32_t maskRate;

    /* Answers, set by the host in advanceState: interleaved samples of the
     * requested planes, row after row. Output written into outData is taken
     * by the host at the next advanceState or when the call ends. */
    const void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    /* One plane: 8 bits a sample in a record long enough for handleProcs,
     * at the document's depth in an older one. */
    const void* maskData;
    int32_t maskRowBytes;

    /* Procedures. advanceState, abortProc, progressProc and parameters are
     * required, and so are colorServices and displayPixels in a record long
     * enough to hold them; a plug-in refuses a call without them. */
    int16_t (*advanceState)(void* host);
    int32_t (*abortProc)(void* host); /* non-zero: the user cancelled */
    void (*progressProc)(void* host, int32_t done, int32_t total);
    /* A modal message to the user; may be NULL (the plug-in writes it to
     * standard error then). */
    void (*alertProc)(void* host, const char* title, const char* message);
    /* Lets the host handle its own events while the plug-in waits; may be NULL. */
    void (*processEvents)(void* host);
    LvConvertColorProc convertColor; /* may be NULL */
    LvHandleProcs parameters;        /* the filter's stored parameters */

    /* The parameters an action plays the filter with, as the host's
     * descriptor, and the procedures that read it; both NULL outside an
     * action. A record whose recordSize ends before these has neither. A
     * host recording an action offers the procedures with no parameters. */
    const struct LvActionProcs* descriptorProcs;
    const LvDescriptor* descriptorParameters;

    /* The host keeps a copy of d as this filter step's parameters: what an
     * action records and plays the filter with next time. The plug-in makes
     * and fills d with descriptorProcs and frees it afterwards; 0 when kept.
     * May be NULL (the host records nothing); a record whose recordSize ends
     * before it has none. */
    int32_t (*recordDescriptor)(void* host, const LvDescriptor* d);

    /* The host's colour machinery (colorServices and displayPixels are
     * required, convertColors8 may be NULL); a record whose recordSize ends
     * before hostVersion has none of them. hostVersion is the host's major
     * version (0 when it does not say). */
    LvColorServicesProc colorServices;
    LvConvertColors8Proc convertColors8;
    LvDisplayPixelsProc displayPixels;
    int32_t hostVersion;

    /* A simple property of the host (signature '8BIM', index 0): 'plip' the
     * filter runs from a recorded action, 'liss' the layer is a smart
     * layer; 0 and a non-zero *value mean yes. May be NULL; a record whose
     * recordSize ends before it has none. */
    int16_t (*getSimpleProperty)(void* host, uint32_t signature, uint32_t key, int32_t index, intptr_t* value);

    /* The document's channels as lists of LvChannelDesc (each may be NULL):
     * the target layer's colour channels and transparency, and the merged
     * picture's. readChannelPort reads rect of a channel's port at rate
     * (16.16) into destination, rows of rowBytes at the channel's depth, and
     * reports the rectangle it wrote (in rate's pixels, from the
     * destination's top left); 0 on success. A record whose recordSize ends
     * before readChannelPort has none of these. */
    const struct LvChannelDesc* targetCompositeChannels;
    const struct LvChannelDesc* targetTransparency;
    const struct LvChannelDesc* mergedCompositeChannels;
    const struct LvChannelDesc* mergedTransparency;
    int16_t (*readChannelPort)(void* host, intptr_t port, const LvRect32* rect, int32_t rate, void* destination,
                               int32_t rowBytes, LvRect32* written);

    /* 1 when the host is its Elements edition, which cannot take a 16-bit
     * result on a new layer from the Lumivane X7 plug-in. setSimpleProperty
     * sets a simple property (signature '8BIM', index 0): 'wtch' 1 takes the
     * host's busy cursor off while the plug-in shows its own window, 0 puts
     * it back; the plug-in ignores the answer. May be NULL; a record whose
     * recordSize ends before setSimpleProperty has neither. */
    int32_t hostIsElements;
    int16_t (*setSimpleProperty)(void* host, uint32_t signature, uint32_t key, int32_t index, intptr_t value);

    /* A notice in the host's own window while the plug-in's application
     * has the user in its dialog: showNotice puts message up (no buttons;
     * the host's events go on), hideNotice takes it down. Each may be NULL;
     * a record whose recordSize ends before showNotice has neither. */
    void (*showNotice)(void* host, const char* message);
    void (*hideNotice)(void* host);

    /* 1 when the user made the host's window with the notice the active
     * one again since the last ask, else 0; the plug-in then brings its
     * application's window to the front. May be NULL; a record whose
     * recordSize ends before it has none. */
    int32_t (*noticeWindowActivated)(void* host);

    /* ---- A record whose recordSize ends before handleProcs has none of
     * what follows; the plug-ins then use the fields above alone. */

    LvHandleProcs2 handleProcs;
    /* The filter's stored parameters as a handle the plug-in may replace
     * (disposing the one it replaces); NULL when none. A host that offers
     * handleProcs keeps this one and the parameters procedures alike. */
    LvHandle* parameterHandle;
    LvBufferProcs bufferProcs;
    /* The host's procedure sets by name and version (LV_SUITE_...): 0 and
     * *suite set when the host has that version, else non-zero and
     * *suite NULL. Each acquired suite is released once. */
    int32_t (*acquireSuite)(void* host, const char* name, int32_t version, const void** suite);
    int32_t (*releaseSuite)(void* host, const char* name, int32_t version);
    /* A complex property of the host (signature '8BIM', index 0) as a new
     * handle the plug-in disposes: 'unnm' the document's name as UTF-16
     * code units. 0 on success. May be NULL. */
    int16_t (*getComplexProperty)(void* host, uint32_t signature, uint32_t key, int32_t index,
                                  LvHandle** value);
    /* The document's profile as a handle (NULL for none); iccProfile above
     * holds the same bytes for plug-ins of older records. */
    LvHandle* iccProfileHandle;

    /* The areas at 16 bits as older hosts give them (each edge the low 16
     * bits of the 32-bit one) and their sizes. The 32-bit fields above are
     * in force once the plug-in sets using32BitCoordinates, which it may
     * only when bigDocument is 1; otherwise the plug-in reads and writes
     * the 16-bit ones. */
    int32_t bigDocument;
    int32_t using32BitCoordinates;
    LvRect16 filterRect16, inRect16, outRect16, maskRect16;
    LvPoint32 imageSize, wholeSize, floatCoord; /* wholeSize and floatCoord: of a floating selection */
    LvPoint16 imageSize16, wholeSize16, floatCoord16;
    /* 1 when the filter works on a floating selection of wholeSize placed
     * at floatCoord. */
    int32_t isFloating;
    /* The planes by kind, in this order in the interleaved samples: the
     * layer's colour planes, its transparency (0 or 1), its layer masks and
     * inverted layer masks, and planes outside any layer (a flat image's).
     * All 0: planes alone says. */
    int32_t inLayerPlanes, inTransparencyMask, inLayerMasks, inInvertedLayerMasks, inNonLayerPlanes;
    int32_t outLayerPlanes, outTransparencyMask, outLayerMasks, outInvertedLayerMasks, outNonLayerPlanes;
    /* The target layer's mask channels (may be NULL), as the channel lists
     * above. */
    const struct LvChannelDesc* targetLayerMasks;
} LvFilterRecord;

/* The host's procedure sets a plug-in acquires by name at each selector
 * call and releases when the call returns, with their versions. */
#define LV_SUITE_CHANNEL_PORTS "Vudivoder ChannelPorts Suite for Plug-ins"
#define LV_SUITE_CHANNEL_PORTS_VERSION 3
#define LV_SUITE_DESCRIPTOR_REGISTRY "61e608b0-40fd-11d1-8da3-00c04fd5f7ee"
#define LV_SUITE_DESCRIPTOR_REGISTRY_VERSION 1
#define LV_SUITE_ACTION_DESCRIPTOR "df135115-c769-11d0-8079-00c04fd7ec47"
#define LV_SUITE_ACTION_DESCRIPTOR_VERSION 2
#define LV_SUITE_ZSTRING "AS ZString Suite"
#define LV_SUITE_ZSTRING_VERSION 1
#define LV_SUITE_HANDLE "Vudivoder Handle Suite for Plug-ins"
#define LV_SUITE_HANDLE_VERSION 2
#define LV_SUITE_COLOR_SPACE "Vudivoder ColorSpace Suite for Plug-ins"
#define LV_SUITE_COLOR_SPACE_VERSION 1

/* The channel-ports suite: readPixels as the record's readChannelPort. */
typedef struct LvChannelPortsSuite
{
    int16_t (*readPixels)(void* host, intptr_t port, const LvRect32* rect, int32_t rate, void* destination,
                          int32_t rowBytes, LvRect32* written);
} LvChannelPortsSuite;

/* The descriptor registry: the descriptor kept under key (a new copy the
 * caller frees with the action descriptor suite), 0 and NULL when none. */
typedef struct LvDescriptorRegistrySuite
{
    int32_t (*get)(void* host, const char* key, LvDescriptor** descriptor);
} LvDescriptorRegistrySuite;

/* The text suite: a text's UTF-16 code units, zeros cut, from UTF-8 and
 * back; each answers the units or bytes it needs, writing at most size. */
typedef struct LvZStringSuite
{
    uint32_t (*toUtf16)(void* host, const char* utf8, uint16_t* units, uint32_t size);
    uint32_t (*toUtf8)(void* host, const uint16_t* units, uint32_t count, char* utf8, uint32_t size);
} LvZStringSuite;

/* The colour-space suite: LvConvertColors8Proc. */
typedef struct LvColorSpaceSuite
{
    LvConvertColors8Proc convert8;
} LvColorSpaceSuite;
/* The action descriptor suite is LvActionProcs; the handle suite
 * LvHandleProcs2. */

/* One channel of the document: its depth in bits (8, 16 or 32), its area,
 * the port to read it through and the next channel of its list. */
typedef struct LvChannelDesc
{
    int32_t depth;
    LvRect32 bounds;
    intptr_t port;
    const char* name;
    const struct LvChannelDesc* next;
} LvChannelDesc;

/* The plug-in's entry point, exported under its own name
 * (LumivaneEntryPoint, AmplonEntryPoint). data is the host's slot for the
 * plug-in; ours keep their state elsewhere. */
typedef void (*LvFilterEntryPoint)(int16_t selector, LvFilterRecord* record, intptr_t* data, int16_t* result);

/* ---- Automation: the host's action system as an automation plug-in uses it.
 * Events and keys are four-character codes read big-endian ('CnvS' is
 * 0x436E7653). A descriptor is the host's typed key map; the plug-in makes,
 * fills and frees its own and reads the host's answers. Every procedure
 * answers 0 or a host error (a negative 16-bit code). */

/* What an event acts on: a class and the way its item is found. form
 * 'Idnx' by index (a layer's as for getProperty, a channel's from 1);
 * 'Enmr' enumerated by type and value ('Chnl' 'Msk ' the current layer's
 * mask, 'Chnl' and 'RGB ', 'CMYK', 'Gry ' or 'Lab ' the colour channels
 * together); 'Ordn' ordinal by value ('Trgt' the target layer or document,
 * 'Frst' the first, 'Prvs' and 'Nxt ' the history state before and after
 * the current one); 'Prpr' a property of the class, value its key ('Chnl'
 * 'fsel' the selection). */
typedef struct LvReference
{
    uint32_t desiredClass;
    uint32_t form;
    uint32_t type;
    uint32_t value;
    int32_t index;
} LvReference;

typedef struct LvActionProcs
{
    LvDescriptor* (*makeDescriptor)(void* host);
    void (*freeDescriptor)(void* host, LvDescriptor* descriptor);
    int32_t (*putInteger)(void* host, LvDescriptor* d, uint32_t key, int32_t value);
    int32_t (*putFloat)(void* host, LvDescriptor* d, uint32_t key, double value);
    /* A length or resolution with its unit ('#Pxl' pixels, '#Rlt' points,
     * '#Prc' percent, '#Rsl' pixels per inch). */
    int32_t (*putUnitFloat)(void* host, LvDescriptor* d, uint32_t key, uint32_t unit, double value);
    int32_t (*putBoolean)(void* host, LvDescriptor* d, uint32_t key, int32_t value);
    int32_t (*putEnumerated)(void* host, LvDescriptor* d, uint32_t key, uint32_t type, uint32_t value);
    int32_t (*putString)(void* host, LvDescriptor* d, uint32_t key, const char* utf8);
    int32_t (*hasKey)(void* host, const LvDescriptor* d, uint32_t key, int32_t* has);
    int32_t (*getInteger)(void* host, const LvDescriptor* d, uint32_t key, int32_t* value);
    int32_t (*getFloat)(void* host, const LvDescriptor* d, uint32_t key, double* value);
    int32_t (*getUnitFloat)(void* host, const LvDescriptor* d, uint32_t key, uint32_t* unit, double* value);
    int32_t (*getBoolean)(void* host, const LvDescriptor* d, uint32_t key, int32_t* value);
    int32_t (*getEnumerated)(void* host, const LvDescriptor* d, uint32_t key, uint32_t* value);

    /* Plays event with the descriptor (may be NULL). dialog: 0 no dialog
     * (the event plays with the values given), 1 show the event's dialog,
     * 2 silent (no dialog and no message of the host's own). *result, when
     * not NULL, receives a descriptor the caller frees (may be NULL). */
    int32_t (*play)(void* host, uint32_t event, const LvDescriptor* descriptor, int32_t dialog, LvDescriptor** result);
    /* A property of the target document (targetClass 'Dcmn', index 0), of a
     * layer ('Lyr ', index 1 .. count from the bottom, the background 0 when
     * there is one) or of a channel ('Chnl', index 1 .. count of the extra
     * channels); the answer holds the key. The caller frees it. The
     * document's 'NmbL' is its count of layers besides the background,
     * 'NmbO' its count of channels (colour and extra), 'ItmI' its current
     * layer's item index (counted from 1, the background first when there
     * is one), its boolean 'fsel' whether it has a selection,
     * its boolean under the id of "hasBackgroundLayer" whether it has a
     * background, 'NmbP' its count of paths (the saved ones, the work path
     * and the current layer's own); a path ('Path', index 1 .. count of
     * the saved paths) answers its 'Path', the work path ('Path', index 0)
     * its 'WrPt', each only where there is one; the current history
     * state ('HstS', index 0) answers its 'ItmI', its place in the
     * document's history (counted from 1, the oldest state first), where
     * the host tells it;
     * 'setd' with 'null' (a reference to the property 'fsel' of 'Chnl')
     * and 'T   ' (enumerated 'Ordn' 'None') deselects. A layer's
     * visibility is the boolean 'Vsbl', its transparency lock the boolean
     * 'PrsT'; its locks are an object of the class "layerLocking" under the
     * id of "layerLocking", holding the booleans "protectAll" (all locked),
     * "protectComposite" (its pixels locked) and "protectTransparency"
     * (names here stand for their ids). Under the id
     * of "layerSection" a layer answers the enumerated id of
     * "layerSectionStart" or "layerSectionEnd" for a group's two markers,
     * of "layerSectionContent" otherwise; a text layer has 'Txt ' and a
     * smart object the id of "smartObject", other layers answer
     * lvNoSuchKey for them. 'null', a reference (LvReference), names what
     * an event acts on. 'slct' makes it current: a layer by index (with
     * 'MkVs' false it stays hidden), a channel by index, the current layer's
     * mask or the colour channels together, or the history state before.
     * 'Shw ' and 'Hd  ' show and hide the layers of a list of references;
     * 'setd' with a layer by index and 'T   ' an object of class 'Lyr '
     * holding a "layerLocking" object sets the locks that object holds;
     * 'move' with the target layer moves it by 'T   ', an object of class
     * 'Ofst' holding 'Hrzn' and 'Vrtc' ('#Pxl'); 'Trnf' with the target
     * layer scales it by 'Wdth' and 'Hght' ('#Prc') about the point 'Pstn',
     * an object of class 'Pnt ' holding 'Hrzn' and 'Vrtc' ('#Pxl', from the
     * canvas's top left), when 'FTcs' is enumerated 'QCSt' 'Qcsa', about its
     * own top left otherwise. 'FltI' (no descriptor) flattens the document.
     * 'CnvS' takes 'Wdth' and 'Hght' ('#Pxl'), the anchor 'Hrzn'/'Vrtc'
     * and, under the id of "canvasExtensionColorType", the fill of the
     * added area ('Wht '); 'ImgS' takes 'Wdth' and 'Hght' ('#Pxl'), 'Rslt'
     * ('#Rsl') and the resampling 'Intr' (enumerated 'Intp' 'Bcbc'). 'Dplc'
     * with the first document duplicates the target document, and the
     * copy becomes the target. */
    int32_t (*getProperty)(void* host, uint32_t targetClass, int32_t index, uint32_t key, LvDescriptor** result);
    /* The id of a name the host knows a key, type or event by: a plug-in
     * filter's event, "hasBackgroundLayer", "layerSection", ... */
    uint32_t (*stringIdToTypeId)(void* host, const char* name);
    /* Runs callback(data) and gathers every event it plays into one history
     * state named name; answers the callback's result. */
    int32_t (*suspendHistory)(void* host, const char* name, int32_t (*callback)(void* data), void* data);

    /* Walking a descriptor's keys (hosts of version 1 may leave these NULL):
     * its key count, the key at index (0 .. count - 1), a key's type ('bool',
     * 'long', 'doub', 'TEXT', 'UntF', 'enum', ...) and a text as UTF-8:
     * up to size - 1 bytes and a zero into buffer, *length the text's whole
     * length without the zero. */
    int32_t (*getCount)(void* host, const LvDescriptor* d, uint32_t* count);
    int32_t (*getKey)(void* host, const LvDescriptor* d, uint32_t index, uint32_t* key);
    int32_t (*getType)(void* host, const LvDescriptor* d, uint32_t key, uint32_t* type);
    int32_t (*getString)(void* host, const LvDescriptor* d, uint32_t key, char* buffer, uint32_t size, uint32_t* length);

    /* Objects (hosts of version 1 may leave these NULL): a descriptor of a
     * class under a key, type 'Objc'. putObject keeps a copy of object;
     * getObject answers the object's class and a copy the caller frees. */
    int32_t (*putObject)(void* host, LvDescriptor* d, uint32_t key, uint32_t objectClass, const LvDescriptor* object);
    int32_t (*getObject)(void* host, const LvDescriptor* d, uint32_t key, uint32_t* objectClass, LvDescriptor** object);
    /* References (hosts of version 1 may leave these NULL): one under a
     * key, type 'obj ', or a list of count of them, type 'VlLs'. The host
     * keeps copies. */
    int32_t (*putReference)(void* host, LvDescriptor* d, uint32_t key, const LvReference* reference);
    int32_t (*putReferenceList)(void* host, LvDescriptor* d, uint32_t key, const LvReference* references,
                                uint32_t count);
    /* A text as count UTF-16 code units, zeros included (type 'TEXT'); may
     * be NULL (hosts of version 1 and 2). */
    int32_t (*putUnicodeString)(void* host, LvDescriptor* d, uint32_t key, const uint16_t* units, uint32_t count);
} LvActionProcs;

/* The "Do It" message of an automation plug-in. playOption 1: the host asks
 * for the dialog. descriptor: the action's recorded parameters, which the
 * plug-in reads and replaces (may be NULL). When it was NULL, a successful
 * run leaves a descriptor made with makeDescriptor here, which the host
 * keeps as the action's parameters and frees with freeDescriptor. */
typedef struct LvActionsMessage
{
    uint32_t abiVersion;
    void* host;
    const LvActionProcs* procs;
    int32_t playOption;
    LvDescriptor* descriptor;
    void (*alertProc)(void* host, const char* title, const char* message);
    /* The plug-in's pauses between canvas steps, in milliseconds (the host's
     * own timing); a negative value keeps the plug-in's defaults. */
    int32_t settleMs;
} LvActionsMessage;

/* Every message of an automation plug-in: caller and selector name it
 * ("SP Interface" "Startup", "SP Access" "Unload", "PS Vudivoder" "Do It",
 * ...); globals is the host's slot for the plug-in's object. actions is set
 * for "Do It". */
typedef struct LvAutomationMessage
{
    uint32_t abiVersion;
    void** globals;
    LvActionsMessage* actions;
} LvAutomationMessage;

typedef int32_t (*LvAutomationEntryPoint)(const char* caller, const char* selector, void* message);

#ifdef __cplusplus
}
#endif

#endif
