#pragma once

#include <QPoint>
#include <QPointF>

#include "BFColor.h"
#include "MediaParams.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DCPPresetManager;
class ImageMediaItem;
class ParameterControl;
class PixelPickHandler;
class QUuid;
class QWidget;

// What the parameter controls and their panels need of the editing window:
// registering a control for its keys, the hover preview of a choice, the
// current image's parameters and a short notice. The editing window
// implements it and installs itself; the controls never see the window.
class EditWindowServices
{
public:
    virtual ~EditWindowServices() = default;

    // Records the control under its keys, pushes their values into it from
    // now on and applies its changes and undo steps to the edit. shared: a
    // value is also shown on the other controls holding the key.
    virtual void registerParameterControl(ParameterControl* control, bool shared) = 0;
    // A hover preview: begin saves the selected items' parameters, end puts
    // them back, accept keeps what was previewed.
    virtual void beginParameterPreview() = 0;
    virtual void endParameterPreview() = 0;
    virtual void acceptParameterPreview() = 0;
    // A copy of the current image's parameters.
    virtual MediaParams currentParameters() const = 0;
    // Marks the current edit as changed by hand or as still the preset it
    // was given (a closed hover preview puts the flag back so).
    virtual void setSettingModified(bool modified);
    // A short notice (identifier "UIAction") that replaces the previous one.
    virtual void showUIActionNotification(const QString& text, int milliseconds) = 0;
    // The window's camera-profile presets; null while it has none (the
    // profile row then offers only the standard profile).
    virtual DCPPresetManager* dcpPresetManager() const { return nullptr; }
    // The widest label of the texts plus 3 px, so that a panel's slider
    // labels share one width.
    virtual int sliderLabelWidth(const QStringList& texts) const { return measuredSliderLabelWidth(texts); }
    static int measuredSliderLabelWidth(const QStringList& texts);
    // The host's foreground and background colours; black and white where
    // there is no host.
    virtual BFColor foregroundColor() const { return BFColor(BFColor::RGB, 0, 0, 0); }
    virtual BFColor backgroundColor() const { return BFColor(BFColor::RGB, 255, 255, 255); }
    // The preview's eyedropper, shared by every panel; null while the
    // window has no preview to pick from.
    virtual PixelPickHandler* pixelPickHandler() const { return nullptr; }
    // The camera-profile browser, modal over the image: QDialog::Accepted or
    // Rejected, with the profile chosen in it and whether its Import button
    // closed it; -1 where the window has no browser (logged). The profile
    // row offers "Browse" only where the window offers the browser.
    virtual bool offersCameraProfileBrowser() const { return false; }
    virtual int browseCameraProfiles(const ImageMediaItem& image, QWidget* parent, QUuid& chosen,
                                     bool& importRequested);
    // The review of several camera-profile files before they are imported:
    // the category chosen and, per file in order, its name, description,
    // camera model and whether it could be read. False when cancelled or
    // where the window has no review (logged); the import then takes one
    // file at a time.
    struct ProfileImportReview
    {
        QString category;
        QStringList names;
        QStringList descriptions;
        QStringList cameraModels;
        QList<bool> readable;
    };
    virtual bool offersProfileImportReview() const { return false; }
    virtual bool reviewProfileImports(const QStringList& categories, const QStringList& paths, QWidget* parent,
                                      ProfileImportReview& review);

    // The clipping thresholds on the 0..255 scale the preview and the
    // histogram mark; setting one is the window's to store and announce.
    virtual float clipBlackThreshold() const { return 0.5f; }
    virtual float clipWhiteThreshold() const { return 254.5f; }
    virtual void setClipBlackThreshold(float threshold);
    virtual void setClipWhiteThreshold(float threshold);
    // Renders the current image's thumbnail again (new thresholds, say).
    virtual void refreshCurrentThumbnail();
    // Turns the preview's clipping overlays on or off; false where the
    // preview cannot show them (then nothing changes, and it is logged).
    virtual bool setClipOverlays(bool black, bool white);
    // Where a global point falls in the image shown under it, 0..1 across;
    // (-1, -1) where no image is shown there.
    virtual QPointF imagePositionAt(const QPoint&) const { return QPointF(-1, -1); }
        // Whether the user wants the usage tool tips.
    virtual bool showToolTips() const { return true; }
    // True while the window replays an undo or a redo: preset group boxes
    // then keep their preset's kind as it is.
    virtual bool undoRedoInProgress() const { return false; }

    // The window's services; null while no editing window exists.
    static EditWindowServices* installed();
    static void install(std::function<EditWindowServices*()> accessor);
};
