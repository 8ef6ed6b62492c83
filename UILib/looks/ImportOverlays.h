#pragma once

#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QStringList>

#include <memory>

class LvPushButton;
class PicklistWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class DoubleSliderControl;
class IntSliderControl;
class QTableWidget;
class QToolButton;
class TextureDef;

// One chosen file of the overlay import: its thumbnail (at most 100 x 100,
// 8-bit, alpha kept) and whether it has an opacity channel.
struct OverlayFileEntry
{
    QFileInfo file;
    QImage thumbnailImage;
    QPixmap thumbnail;
    bool hasOpacity = false;
};

// Brings the user's own images into the borders, light effects or textures
// (import mode), or changes one user overlay's name, category and settings
// (edit mode). Import writes, per file, the image again, a PNG thumbnail and
// its ".r1o" settings into the user's textures folder; every write is
// checked, a file whose writes fail leaves nothing behind and is named to the
// user. Decoding runs on the background pool. Every change of a setting
// tells texturePreview the overlay text to show meanwhile.
class ImportOverlays : public QDialog
{
    Q_OBJECT

public:
    // `kind` is the overlay layer's key ("TBLy", "TLLy", "TDLy"); `edited`
    // null for import mode. The edited overlay is changed in place on Save.
    ImportOverlays(int kind, const QStringList& categories, TextureDef* edited, QWidget* parent = nullptr);
    ~ImportOverlays() override;

    // The overlay of the selected row after Import, else the first; null
    // when nothing was imported. Owned by the dialog.
    TextureDef* importedOverlay() const;
    QList<TextureDef*> importedOverlays() const;

    // Lists the files as the file chooser would (tests call it directly);
    // loading ends with filesLoaded.
    void addFiles(const QStringList& paths);
    // Import mode opens the file chooser by itself once first shown; tests
    // that add their files directly turn that off.
    void setChoosesFilesOnShow(bool choose) { choosesFilesOnShow_ = choose; }
    bool isLoading() const { return loadId_ != -1; }
    bool isImporting() const { return importId_ != -1; }
    int fileCount() const { return entries_.size(); }
    QString chosenCategory() const;
    // The overlay text for an image file (empty: the kind's default file);
    // at offset 0, 0 unless keepOffset (Save keeps the stored one).
    QString overlayText(const QString& imageFile, bool forImport, bool hasOpacity, bool keepOffset = false) const;

    // Zoom slider positions: 80 % of the travel reaches the kind's pivot.
    double zoomValue() const;
    void setZoomValue(double zoom);
    // "jpg" for "jpeg", "tiff" for "tif", otherwise the lower-case suffix.
    static QString extensionFor(const QFileInfo& source);

protected:
    void showEvent(QShowEvent* event) override;

signals:
    void texturePreview(int key, const QString& params);
    void filesLoaded();

private slots:
    void onSelectFiles();
    void onRemoveSelected();
    void onSelectionChanged();
    void onImportClicked();
    void onSaveClicked();
    void updatePreview();
    void updateOpacityWarnings();

private:
    struct Kind
    {
        QString shownName;
        double zoomMaximum;
        double zoomPivot;
        int opacity;
        int blend;
        bool alignmentShown;
        bool moveFreely;
        bool autoRotate;
    };
    static Kind kindFor(int key);
    void buildForm();
    bool validateInput();
    void warn(const QString& title, const QString& text);
    QString startingText() const;

    int kind_;
    Kind kindInfo_;
    QStringList categories_;
    TextureDef* edited_;
    QList<std::shared_ptr<OverlayFileEntry>> entries_;
    QList<TextureDef*> imported_;
    int selectedRow_ = -1;
    bool hasOpacity_ = true;
    int loadId_ = -1;
    int importId_ = -1;
    bool choosesFilesOnShow_ = true;
    bool shownOnce_ = false;

    QTableWidget* tableWidget_ = nullptr;
    LvPushButton* selectFilesButton_ = nullptr;
    QToolButton* removeButton_ = nullptr;
    QLabel* renameInfoLabel_ = nullptr;
    QLineEdit* nameLineEdit_ = nullptr;
    PicklistWidget* categoryPicklist_ = nullptr;
    QLineEdit* categoryLineEdit_ = nullptr;
    DoubleSliderControl* zoomSlider_ = nullptr;
    IntSliderControl* opacitySlider_ = nullptr;
    PicklistWidget* blendModePicklist_ = nullptr;
    PicklistWidget* alignmentPicklist_ = nullptr;
    QWidget* alignmentHolder_ = nullptr;
    QCheckBox* autoRotateCheckBox_ = nullptr;
    QLabel* thumbnailLabel_ = nullptr;
    QWidget* opacityWarningHolder_ = nullptr;
    QLabel* anyOpacityWarningLabel_ = nullptr;
    LvPushButton* cancelButton_ = nullptr;
    LvPushButton* saveButton_ = nullptr;
    LvPushButton* importButton_ = nullptr;
};
