#pragma once

#include "LUTResponder.h"
#include "ParameterControlPanel.h"

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QUuid>

#include <functional>

class BFRollUpControl;
class HoverMenu;
class ImageMediaItem;
class LUTPreset;
class IntSliderControl;
class LUTPresetManager;
class MediaItemsModel;
class ParameterControlSignaller;
class Picklist;
class PicklistParameterControl;
class QAction;
class QActionGroup;
class QLabel;
class QToolButton;

// "LUT": a menu of the LUT presets where hovering an entry previews it on
// the selected images and choosing keeps it (Escape or no choice puts them
// back), the five most recently chosen on top, the intensity, the colour
// space the LUT expects and its table size. Imports ".cube" files into the
// user LUT folder as presets. The LUT preset manager calls back through
// LUTResponder while the panel is expanded.
class LUTPanel : public ParameterControlPanel, public LUTResponder
{
    Q_OBJECT

public:
    // Asks for the ".cube" files to import; empty when cancelled.
    using FileChooser = std::function<QStringList(QWidget* parent)>;

    LUTPanel(EditWindowServices* window, MediaItemsModel* model, LUTPresetManager* manager,
             QWidget* parent = nullptr);
    ~LUTPanel() override;

    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    // The LUT browser over the current image; it lives above the panels, so
    // the window hands it in. Without one the Browse button stays hidden.
    struct BrowseOutcome
    {
        bool accepted = false;
        QUuid currentPresetId;
        bool importRequested = false;
    };
    using Browser = std::function<BrowseOutcome(const ImageMediaItem& image, LUTPresetManager* manager,
                                                QWidget* parent)>;
    void setBrowser(Browser browser);
    QToolButton* browseButton() const { return browse_; }
    // Asks, for a restore, for the copy of the missing file; empty when the
    // user declines or cancels.
    using RestoreChooser = std::function<QString(QWidget* parent)>;
    void setRestoreChooser(RestoreChooser chooser) { restoreChooser_ = std::move(chooser); }
    // Copies a ".cube" file into the user LUT folder as "UUID.cube" with its
    // binary form beside it and makes its preset. False, leaving no file
    // behind, when the file is no LUT or no preset came of it; error says why.
    bool storeImportedLUT(const QString& path, const QString& name, bool select, QString* error = nullptr);
    // A bare file name: no folder parts, no "..", no NUL.
    static bool isBareFileName(const QString& name);

    QString currentLutFilename() override;
    int currentColorSpace() override;
    int currentInterpolationMethod() override;
    int currentDimensions() override;
    int currentSize() override;
    void onPresetSaved(LUTPreset* preset) override;
    void applyLutPreset(LUTPreset* preset) override;

    BFRollUpControl* rollUp() const { return rollUp_; }
    Picklist* lutPicklist() const { return lutPicklist_; }
    HoverMenu* lutMenu() const { return menu_; }
    IntSliderControl* intensitySlider() const { return intensity_; }
    PicklistParameterControl* colorSpacePicklist() const { return colorSpace_; }
    QToolButton* missingFileButton() const { return missingFile_; }
    QLabel* infoLabel() const { return info_; }
    QAction* importAction() const { return import_; }
    QList<QUuid> recentLUTs() const { return recents_; }
    QUuid noneActionId() const { return noneId_; }

public slots:
    void importLUT();
    // Several files are imported without selecting any; one file from the
    // menu is selected and applied.
    void importLUTs(bool singleSelect);
    // Opens the LUT browser on the current image and takes over its choice,
    // or the changes and deletions made in it.
    void browse();
    // Puts a copy of the selected preset's missing file back in the user LUT
    // folder with its binary form and redraws the images naming it. The
    // edits stay as they are: no value is written and no step recorded.
    bool restoreLUT(QString* error = nullptr);

private slots:
    void onAboutToShow();
    void onActionHovered(QAction* action);
    void onHoveringChanged(bool hovering);
    void onLutValueSignalled(int key, const QVariant& value);
    void updateState();

private:
    void addRecent(const QUuid& id);
    void loadRecents();
    void saveRecents() const;
    void beginPreview();
    // Emits the preset's colour space and interpolation where they differ
    // from the panel's, with one step "LUT Changed".
    void takeOverChanges(LUTPreset* preset);
    void updateBrowseButton();

    struct PendingLUT
    {
        QString filename;
        int colorSpace = 1003;
        int interpolationMethod = 1;
        int dimensions = 0;
        int size = 0;
    };

    QPointer<MediaItemsModel> model_;
    QPointer<LUTPresetManager> manager_;
    BFRollUpControl* rollUp_;
    Picklist* lutPicklist_;
    HoverMenu* menu_;
    ParameterControlSignaller* signaller_;
    IntSliderControl* intensity_;
    QToolButton* missingFile_;
    QToolButton* browse_ = nullptr;
    Browser browser_;
    PicklistParameterControl* colorSpace_;
    PicklistParameterControl* interpolation_;
    QLabel* info_;
    QActionGroup* menuActions_;
    QAction* import_;
    QPointer<QAction> triggered_;
    QUuid noneId_;
    QList<QUuid> recents_;
    PendingLUT pending_;
    bool selectAfterImport_ = false;
    LUTPreset* storedPreset_ = nullptr;
    bool previewing_ = false;
    FileChooser chooser_;
    RestoreChooser restoreChooser_;
};
