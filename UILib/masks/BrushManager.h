#pragma once

#include "BrushPreset.h"
#include "BrushPresetManager.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

class PresetEditor;
class QAction;
class QMenu;

// The brush the mask tools paint with: the current size, feathering, flow
// and eraser flag, the values last used as a brush and as an eraser (so a
// switch of mode brings the other mode's values back), and the brush presets
// picked, cycled and saved through the brush menu.
class BrushManager : public QObject
{
    Q_OBJECT

public:
    BrushManager(PresetEditor* presetEditor, BrushPresetManager* presetManager, QObject* parent = nullptr);
    ~BrushManager() override;

    const BrushPreset& currentBrush() const { return current; }
    double width() const { return current.width(); }
    int feathering() const { return current.feather(); }
    int pressure() const { return current.flow(); }
    bool eraser() const { return current.erase(); }
    const BrushPreset& latestBrush() const { return latestBrushValues; }
    const BrushPreset& latestEraser() const { return latestEraserValues; }
    QUuid recentBrushId() const { return recentBrush; }
    QUuid recentEraserId() const { return recentEraser; }

    QMenu* menu() const { return brushMenu; }
    BrushPresetManager* presetManager() const { return presets; }
    // The presets the previous and next brush walk: the uncategorised
    // brushes, then the uncategorised erasers, in menu order.
    QList<BrushPreset*> cycleList() const;

    void setBrush(const BrushPreset& brush);

    // The brush preset an action stands for, or null.
    static BrushPreset* presetOf(QAction* action);
    // The presets of the given kind (brushes or erasers) from the actions of
    // a preset menu, up to its first separator; a category's sub-menu is
    // copied with its presets of that kind, or left out without any.
    // Gives the copies it made, children of the menu.
    static QList<QMenu*> addPresetsOfKind(QMenu& menu, const QList<QAction*>& actions, bool erasers);

signals:
    void widthChanged(double width);
    void featheringChanged(int feathering);
    void pressureChanged(int pressure);
    void eraserChanged(bool eraser);
    void brushSelected(const BrushPreset& brush);

public slots:
    void toggleEraser();
    void forceBrush();
    void forceEraser();
    void previousBrush();
    void nextBrush();
    void setWidth(double width);
    void setFeathering(int feathering);
    void setPressure(int pressure);
    void persist();
    void menuAboutToShow();
    // Nothing to do when the menu closes: the checked preset stays as chosen.
    void menuAboutToHide();
    void applyBrush(QAction* action);
    void saveExistingBrush();
    void saveNewPreset(const QString& identifier, const QString& name, const QString& category,
                       const QString& description);

private:
    void restore();
    void rememberCurrent();
    void stepBrush(int direction);
    bool isUsable(const BrushPreset* preset) const;
    void fillLatest(BrushPreset& latest, bool erase, const QUuid& recentId);

    QPointer<BrushPresetManager> presets;
    QMenu* brushMenu = nullptr;
    // The scratch menu and the category copies of the last opening: the
    // shown entries need them until the menu is built again.
    QList<QPointer<QMenu>> builtMenus;
    BrushPreset current;
    BrushPreset latestBrushValues;
    BrushPreset latestEraserValues;
    QUuid recentBrush;
    QUuid recentEraser;
};
