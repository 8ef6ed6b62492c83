/*
 * Shows camera profiles as tiles for one image and limits them to the image's camera. The
 * constructor prepares the form and asks for the camera's profile name, which may arrive later;
 * the first showEvent() binds the form to the image and presets and applies the filter. Both the
 * filter predicate and the tile pictures compare against cameraModel_, so a change of that name
 * has to be followed by setFilterByCamera().
 */
#include "DCPBrowser.h"

#include "BrowseGraphicsWidget.h"
#include "BrowsePresetsModel.h"
#include "BrowsePresetsProxyModel.h"
#include "CameraProfile.h"
#include "CameraProfileManager.h"
#include "DCPGraphicsView.h"
#include "DCPPreset.h"
#include "DngCameraProfile.h"
#include "FileTypes.h"
#include "HiDpiPixmap.h"
#include "LookBrowserForm.h"
#include "MediaItemPropertyID.h"

#include <QCheckBox>
#include <QHBoxLayout>

DCPBrowser::DCPBrowser(const ImageMediaItem& image, PresetManager* presetManager, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , image_(image)
    , presetManager_(presetManager)
    , view_(new DCPGraphicsView(this))
    , form_(new LookBrowserForm(this, QStringLiteral("DCPBrowser"), tr("Browse Camera Profiles"),
                                tr("Search for DCPs that match the given text"), view_,
                                QStringLiteral("dcpGraphicsView")))
{
    const QString make = image_.property(MPR_CameraMake).toString();
    cameraModel_ = image_.property(MPR_CameraModel).toString();
    // Named as the profiles name it once they tell, without waiting for them.
    if (const auto profiles = CameraProfileManager::applicationManager())
        profiles->whenProfileFor(make, cameraModel_, this, [this](const CameraProfilePtr& profile) {
            // Without a usable unique name, the model from the image's metadata stays in force.
            if (!profile || !profile->dngProfile() || profile->dngProfile()->uniqueCameraModel.empty())
                return;
            cameraModel_ = QString::fromStdString(profile->dngProfile()->uniqueCameraModel);
            // Before binding, the new name is just stored, and showEvent() applies the filter with
            // it later. Once bound, the filter is set again so that rows are judged by the new
            // name.
            if (form_->isBound())
                setFilterByCamera(cameraFilterCheckBox_->isChecked());
        });
    isDng_ = fileTypeForPath(image_.fileName()) == 7;
    // Missing, it is null, and every tile is rendered.
    unsupportedCamera_ = loadHiDpiPixmap(QStringLiteral("res:unsupported-camera.png"));

    cameraFilterCheckBox_ = new QCheckBox(tr("Filter by Camera Model"), this);
    cameraFilterCheckBox_->setObjectName(QStringLiteral("cameraFilterCheckBox"));
    cameraFilterCheckBox_->setChecked(true);
    // For a DNG every camera profile passes the filter, so the switch would change nothing.
    cameraFilterCheckBox_->setVisible(!isDng_);
    cameraFilterCheckBox_->setFocusPolicy(Qt::NoFocus);
    cameraFilterCheckBox_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    form_->topBar()->insertWidget(1, cameraFilterCheckBox_);
    connect(cameraFilterCheckBox_, &QCheckBox::clicked, this, &DCPBrowser::setFilterByCamera);
}

DCPBrowser::~DCPBrowser()
{
    // Both steps need the child widgets, which QWidget's destructor deletes only after this body.
    // The grid is cut off first so that its signals during that teardown do not reach a
    // half-destroyed dialog.
    form_->saveSettings();
    disconnect(view_->grid(), nullptr, this, nullptr);
}

QUuid DCPBrowser::currentPresetId() const
{
    return form_->currentPresetId();
}

bool DCPBrowser::importRequested() const
{
    return form_->importRequested();
}

bool DCPBrowser::passesCameraFilter(BrowsePresetsModel* model, const QModelIndex& index) const
{
    auto* preset = model->data(index, BrowsePresetsModel::PresetRole).value<Preset*>();
    if (!preset)
        return true;
    const auto* dcp = dynamic_cast<const DCPPreset*>(preset);
    // A preset of another type fails even for a DNG, as this test comes before the DNG one.
    if (!dcp)
        return false;
    // Case is ignored: "Model X1" and "MODEL X1" match, while "Model X1" and "Model X10" do not.
    return isDng_ || dcp->cameraModel().toLower() == cameraModel_.toLower();
}

// A null pixmap means "render this tile". The camera test mirrors passesCameraFilter(), so change
// the two together; the substitute picture matters mainly with the filter off, when profiles of
// other cameras are listed.
QPixmap DCPBrowser::tilePicture(const QModelIndex& index) const
{
    auto* preset = index.data(BrowsePresetsModel::PresetRole).value<Preset*>();
    if (!preset)
        return QPixmap();
    const auto* dcp = dynamic_cast<const DCPPreset*>(preset);
    if (!dcp)
        return unsupportedCamera_;
    if (isDng_ || dcp->cameraModel().toLower() == cameraModel_.toLower())
        return QPixmap();
    return unsupportedCamera_;
}

void DCPBrowser::setFilterByCamera(bool filterByCamera)
{
    BrowsePresetsProxyModel* proxy = view_->grid()->proxyModel();
    if (!proxy)
        return;
    if (filterByCamera)
        proxy->setFilterPredicate(
            [this](BrowsePresetsModel* model, const QModelIndex& index) { return passesCameraFilter(model, index); });
    else
        proxy->clearFilterPredicate();
    view_->grid()->updateRevealedItems();
}

void DCPBrowser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Binding happens at the first showing only; later ones keep the grid as it is.
    if (form_->isBound())
        return;
    // Styled, the check box's text is not cut off: the top bar's width is the least.
    layout()->invalidate();
    // With a least width of 640, a dialog 600 wide grows to 640, while one 700 wide keeps its size
    // and only gets the higher minimum.
    const int least = layout()->minimumSize().width();
    if (least > minimumWidth()) {
        setMinimumWidth(least);
        if (width() < least)
            resize(least, height());
    }
    // Set before bind(), so the provider is in place when the form receives the presets.
    view_->grid()->setThumbnailProvider(
        [this](BrowsePresetsProxyModel*, const QModelIndex& index) { return tilePicture(index); });
    form_->bind(std::make_shared<ImageMediaItem>(image_), presetManager_);
    // Has to follow bind(): without a proxy model setFilterByCamera() returns without doing
    // anything.
    setFilterByCamera(cameraFilterCheckBox_->isChecked());
}
