#pragma once

#include "LUTResponder.h"
#include "ParameterControlPanel.h"

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

class BFRollUpControl;
class CubeLUT;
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
    // Asks, starting in folder, for the ".cube" files to import; empty when
    // cancelled.
    using FileChooser = std::function<QStringList(QWidget* parent, const QString& folder)>;
    // What describes one imported LUT's preset.
    struct LUTDetails
    {
        QString name;
        QString category;
        QString description;
        int colorSpace = 1003;
        int interpolationMethod = 1;
    };
    // Lets the user confirm or change the proposed details of one file;
    // false when cancelled.
    using DetailsEditor = std::function<bool(LUTDetails& details, LUTPresetManager* manager, QWidget* parent)>;
    // Several files, read and described together: one entry per file in
    // each list, in the order of the files.
    struct BatchImport
    {
        QString category;
        int interpolationMethod = 1;
        QList<std::shared_ptr<CubeLUT>> luts;
        QStringList names;
        QStringList descriptions;
        QList<int> readErrors;
        QList<int> colorSpaces;
        QList<int> dimensions;
        QList<int> sizes;
    };
    using BatchImporter = std::function<bool(const QStringList& categories, const QStringList& files,
                                             BatchImport& result, QWidget* parent)>;

    LUTPanel(EditWindowServices* window, MediaItemsModel* model, LUTPresetManager* manager,
             QWidget* parent = nullptr);
    ~LUTPanel() override;

    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    // The dialogs that describe imported files live above the panels, so the
    // window hands them in. Without them an import stops with a log line.
    void setImportDialogs(DetailsEditor editor, BatchImporter importer);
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
    // Asks, starting in folder, for the copy of a missing file; empty when
    // cancelled.
    using RestoreChooser = std::function<QString(QWidget* parent, const QString& folder)>;
    void setRestoreChooser(RestoreChooser chooser) { restoreChooser_ = std::move(chooser); }
    // Copies a read ".cube" file into the user LUT folder as "UUID.cube"
    // with its binary form beside it and makes its preset, selected when
    // an import from the menu asked for it. False, leaving no file behind,
    // when a copy fails or no preset came of it.
    bool storeImportedLUT(const QString& path, const CubeLUT& lut, const LUTDetails& details);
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
    // folder with its binary form, renders the images naming it again and
    // records the file's absence and return as two steps.
    bool restoreLUT();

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
    QString importFolder() const;
    void rememberImportFolder(const QString& file);
    void importOne(const QString& path, bool select);
    void importSeveral(QStringList paths);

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
    DetailsEditor detailsEditor_;
    BatchImporter batchImporter_;
};
