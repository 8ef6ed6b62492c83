#pragma once

#include "ParameterControl.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class EditWindowServices;
class ImageMediaItem;
class IntSliderControl;
class LensProfileManager;
class QTimer;
class MediaItemsModel;
class Picklist;
class PicklistWidget;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;

// The lens profile of the current image by maker, model and crop factor
// ("LCsp"), and how distortion ("LCep"), vignetting ("LCev") and chromatic
// aberration ("LCec") are corrected: off, by the profile scaled by a
// strength slider, or by hand. "Auto" stays in the edit and is shown as
// the file type resolves it. While inactive (panel collapsed) values are
// only stored; becoming active matches the current image once.
class LensProfileParameterControl : public ParameterControl
{
    Q_OBJECT

public:
    enum Mode { Auto = 0, Profile = 1, Off = 2, Manual = 3 };

    // manager may be null: then only the manual corrections are offered.
    LensProfileParameterControl(EditWindowServices* window, LensProfileManager* manager, QWidget* parent = nullptr);

    QVector<int> GetParameterKeys() const override { return keys_; }
    // The model whose current item the control matches; once.
    void setModel(MediaItemsModel* model);
    void setActive(bool active);
    bool isActive() const { return active_; }

    // Whether the profile library has finished loading; by default the
    // manager's own state. Until it has, the control asks it nothing and
    // looks again every 100 ms: the interface thread never waits for it.
    void setLibraryReadyCheck(std::function<bool()> ready) { ready_ = std::move(ready); }
    bool isWaitingForLibrary() const;

    static QString correctionModeName(int mode);
    // The models of a maker as the model menu lists them: flat and sorted
    // under 21, else grouped by mount and name prefix into sub-menus
    // (groups of one dissolved). mountsOf gives a model's mounts, false
    // when it has no profile (then it is left out of a grouped menu).
    struct MenuEntry
    {
        QString text;
        QStringList members; // empty: a plain model
    };
    static QList<MenuEntry> groupModels(const QStringList& models,
                                        const std::function<bool(const QString&, QStringList&)>& mountsOf);

    PicklistWidget* makerPicklist() const { return maker_; }
    Picklist* modelPicklist() const { return model_; }
    QMenu* modelMenu() const { return modelMenu_; }
    PicklistWidget* cropFactorPicklist() const { return cropFactor_; }
    QLabel* cropFactorLabel() const { return cropFactorLabel_; }
    PicklistWidget* modePicklist(int section) const { return modes_[section]; }
    IntSliderControl* strengthSlider(int section) const { return strength_[section]; }
    QList<IntSliderControl*> manualSliders(int section) const { return manual_[section]; }
    QAction* profileAction(int section) const { return profileActions_[section]; }
    QString shownMaker() const { return shownMaker_; }
    QString shownModel() const { return shownModel_; }
    QString shownCropFactor() const { return shownCropFactor_; }

signals:
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;

protected slots:
    void onMakerEdited(int index);
    void onModelTriggered(QAction* action);
    void onCropFactorEdited(int index);
    void onModeEdited(int section);

private:
    std::shared_ptr<ImageMediaItem> usableCurrentImage() const;
    void refreshFromCurrentImage();
    void showProfile(const QString& maker, const QString& model, const QString& cropFactor);
    void populateMakers();
    void populateModels(const QString& maker);
    void populateCropFactors(const QString& maker, const QString& model);
    void updateCorrectionPicklists();
    void updateSliders(int section);
    void commitProfileSelection();
    QAction* addModelAction(QMenu* menu, const QString& model);

    QVector<int> keys_;
    EditWindowServices* window_;
    LensProfileManager* manager_;
    QPointer<MediaItemsModel> itemModel_;
    PicklistWidget* maker_;
    Picklist* model_;
    QMenu* modelMenu_;
    QActionGroup* modelGroup_;
    QLabel* cropFactorLabel_;
    PicklistWidget* cropFactor_;
    PicklistWidget* modes_[3];
    IntSliderControl* strength_[3];
    QList<IntSliderControl*> manual_[3];
    QAction* profileActions_[3];
    bool active_ = false;
    QString selectedProfile_;
    int storedModes_[3] = { 0, 0, 0 };
    QString shownMaker_;
    QString shownModel_;
    QString shownCropFactor_;
    bool multipleCropFactors_ = false;
    std::function<bool()> ready_;
    QTimer* readyTimer_ = nullptr;
};
