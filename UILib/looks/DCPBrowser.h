#pragma once

#include "ImageMediaItem.h"

#include <QDialog>
#include <QModelIndex>
#include <QPixmap>
#include <QUuid>

class BrowsePresetsModel;
class DCPGraphicsView;
class LookBrowserForm;
class PresetManager;
class QCheckBox;

// "Browse Camera Profiles": the camera-profile presets as a grid under
// their categories, narrowed by text and, unless switched off, to profiles
// made for the image's camera (every profile suits a DNG). Accepted after
// Apply, Rejected after Close or Import (importRequested tells which).
class DCPBrowser : public QDialog
{
    Q_OBJECT

public:
    DCPBrowser(const ImageMediaItem& image, PresetManager* presetManager, QWidget* parent = nullptr);
    ~DCPBrowser() override;

    QUuid currentPresetId() const;
    bool importRequested() const;
    // The unique camera model profiles are matched against.
    QString cameraModel() const { return cameraModel_; }
    bool isDng() const { return isDng_; }
    DCPGraphicsView* view() const { return view_; }

    // Whether a row of the presets model passes the camera filter: headers
    // pass, a profile when its camera is the image's (ignoring case) or the
    // image is a DNG.
    bool passesCameraFilter(BrowsePresetsModel* model, const QModelIndex& index) const;
    // The picture a tile shows in place of a render: the unsupported-camera
    // picture for a profile of another camera (unless the image is a DNG),
    // else none, and the tile is rendered.
    QPixmap tilePicture(const QModelIndex& index) const;

public slots:
    void setFilterByCamera(bool filterByCamera);

protected:
    void showEvent(QShowEvent* event) override;

private:
    ImageMediaItem image_;
    QPixmap unsupportedCamera_;
    QString cameraModel_;
    bool isDng_ = false;
    PresetManager* presetManager_;
    DCPGraphicsView* view_;
    LookBrowserForm* form_;
    QCheckBox* cameraFilterCheckBox_;
};
