#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MediaItemsModel;
class PartialPreset;
class PresetManager;
class QAction;
class QMenu;
class QModelIndex;
class QToolButton;

// A panel's gear button with the menu of its partial presets: apply one to
// the selected images, save the current image's values of the panel's
// group as a new preset or into the selected one, and the manager's own
// commands. While the panel is expanded every change of image clears the
// preset check mark.
class PanelPresetMenu : public QObject
{
    Q_OBJECT

public:
    PanelPresetMenu(const QString& buttonName, const QString& menuName, QWidget* parent);

    QToolButton* gearButton() const { return button_; }
    QMenu* menu() const { return menu_; }
    // Once; a null argument or a second call changes nothing (false). The
    // editor's saveNewRequested(QString, QString, QString, QString) asks for
    // new presets; it is connected by name, since the editor lives above the
    // panels.
    bool setModels(MediaItemsModel* model, QObject* presetEditor, PresetManager* manager);
    bool isModelConnected() const { return modelConnected_; }
    // Asked before a preset is applied; false refuses it (the check says
    // why to the user) and unchecks it.
    void setApplyCheck(std::function<bool(PartialPreset*)> check) { applyCheck_ = std::move(check); }

public slots:
    void onExpandedChanged(bool expanded);
    void applyPreset(QAction* action);
    void saveExistingPreset();
    void saveNewPreset(const QString& identifier, const QString& name, const QString& category,
                       const QString& description);

private slots:
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onModelReset();
    void menuAboutToShow();
    void menuAboutToHide();

private:
    void connectModel();
    void disconnectModel();
    bool hasCurrent() const;
    void captureCurrentInto(PartialPreset* preset) const;

    QToolButton* button_;
    QMenu* menu_;
    QPointer<MediaItemsModel> model_;
    QPointer<PresetManager> manager_;
    bool modelConnected_ = false;
    QList<QMetaObject::Connection> modelConnections_;
    QList<QMetaObject::Connection> menuConnections_;
    std::function<bool(PartialPreset*)> applyCheck_;
};
