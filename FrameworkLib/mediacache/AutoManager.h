#pragma once

#include "AutoSettings.h"

#include <QHash>
#include <QItemSelection>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QVariant>

class MediaItemsModel;
class QAction;
class RenderManager;

// "Auto Enhance": asks the render manager for an automatic analysis of each
// selected image and merges the proposed values into the image's edit, one
// "Auto Enhance" undo step per changed image. Keeps the user's choice of
// categories, strengths and exposure bias in the shared settings. One per
// main window, on the main thread.
class AutoManager : public QObject
{
    Q_OBJECT

public:
    enum AutoType { WhiteBalance = 0, Exposure = 1, Tone = 2, DynamicContrast = 3, HazeLevel = 4 };
    Q_ENUM(AutoType)

    AutoManager(MediaItemsModel *model, RenderManager *renderManager, QObject *parent = nullptr);
    ~AutoManager() override;

    // In display order.
    const QList<AutoType> &autoTypes() const { return m_autoTypes; }
    static QString autoTypeName(AutoType autoType);

    bool isChecked(AutoType autoType) const;
    void setChecked(AutoType autoType, bool checked);
    int strength(AutoType autoType) const;
    void setStrength(AutoType autoType, int strength);
    // Only the exposure has a bias.
    float bias(AutoType autoType) const;
    void setBias(AutoType autoType, float bias);

    AutoSettings settings() const { return m_settings; }
    // The "Auto Enhance" shortcut action; the basic panel's Auto button runs it.
    QAction *autoEnhanceAction() const { return m_autoEnhanceAction; }
    QAction *autoEnhanceAllAction() const { return m_autoEnhanceAllAction; }
    int inProgress() const { return m_pending.size(); }

public slots:
    void startAutoEnhance();
    // With every category, leaving the stored choice as it is.
    void startAutoEnhanceAll();
    void cancel();

signals:
    void inProgressChanged(int inProgress);
    void checkedChanged(AutoManager::AutoType autoType, bool checked);
    void strengthChanged(AutoManager::AutoType autoType, int strength);
    void biasChanged(AutoManager::AutoType autoType, float bias);

private slots:
    void onModelAboutToBeReset();
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void onRenderSucceeded(int renderId, const QVariant &result);
    void onRenderFailed(int renderId);

private:
    AutoTypeSettings *typeSettings(AutoType autoType);
    const AutoTypeSettings *typeSettings(AutoType autoType) const;
    QAction *registerAction(const QString &identifier, const QString &text, int key);
    void loadSettings();
    void saveSettings() const;
    void start(const AutoSettings &settings);
    void requestAnalysis(const QModelIndex &index, const AutoSettings &settings);
    bool isPending(const QModelIndex &index) const;
    QHash<int, QPersistentModelIndex>::const_iterator findPending(const QModelIndex &index) const;
    void fail(int renderId);

    MediaItemsModel *m_model;
    QPointer<RenderManager> m_renderManager;
    QAction *m_autoEnhanceAction = nullptr;
    QAction *m_autoEnhanceAllAction = nullptr;
    QList<AutoType> m_autoTypes;
    AutoSettings m_settings;
    QHash<int, QPersistentModelIndex> m_pending; // render id -> item row
};
