/*
 * Runs automatic analysis on the selected images and writes the answers back into the model. A
 * start sends one render request per eligible index and records its render id in m_pending, which
 * ties the later success or failure signal to its row. An id leaves that table when its answer
 * arrives, its row is deselected, the model is about to be reset or everything is cancelled;
 * answers with an unknown id are ignored. The user's choices are loaded in the constructor and
 * saved in the destructor, and each request carries its own copy of them.
 */
#include "AutoManager.h"

#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "MediaItemsCountTracker.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "RenderManager.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeySequence>

namespace {
// These names are part of the stored settings; renaming one makes loadSettings miss the saved
// value and keep the default.
const QString kChecked = QStringLiteral("checked");
const QString kStrength = QStringLiteral("strength");
const QString kBias = QStringLiteral("bias");
} // namespace

AutoManager::AutoManager(MediaItemsModel *model, RenderManager *renderManager, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_renderManager(renderManager)
    , m_autoTypes{WhiteBalance, Exposure, Tone, DynamicContrast, HazeLevel}
{
    // The object name doubles as the settings group in loadSettings and saveSettings, so it must
    // be set before loading and stay the same until destruction.
    setObjectName(QString::fromLatin1(metaObject()->className()));
    // The change signals carry the category; queued receivers need its type.
    qRegisterMetaType<AutoManager::AutoType>("AutoManager::AutoType");

    // Pending work has to be cancelled before the reset, because the reset invalidates the
    // persistent indexes that identify its rows.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &AutoManager::onModelAboutToBeReset);
    if (QItemSelectionModel *selection = m_model->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                &AutoManager::onSelectionChanged);
    connect(renderManager, &RenderManager::renderSucceeded, this, &AutoManager::onRenderSucceeded);
    connect(renderManager, &RenderManager::renderFailed, this, &AutoManager::onRenderFailed);

    loadSettings();

    m_autoEnhanceAction = registerAction(QStringLiteral("autoEhance"), tr("Auto Enhance"),
                                         Qt::CTRL | Qt::Key_J);
    if (m_autoEnhanceAction)
        connect(m_autoEnhanceAction, &QAction::triggered, this, &AutoManager::startAutoEnhance);
    m_autoEnhanceAllAction = registerAction(QStringLiteral("autoEhanceAll"),
                                            tr("Apply All Auto Enhancements"),
                                            Qt::CTRL | Qt::SHIFT | Qt::Key_J);
    if (m_autoEnhanceAllAction)
        connect(m_autoEnhanceAllAction, &QAction::triggered, this,
                &AutoManager::startAutoEnhanceAll);

    if (auto *tracker = m_model->countTracker()) {
        connect(tracker, &MediaItemsCountTracker::countChanged, this,
                [this](int numSelected, int, int, bool) {
                    // The actions follow the selection count only when it changes; nothing here
                    // sets their state at startup.
                    const bool enabled = numSelected > 0;
                    if (m_autoEnhanceAction)
                        m_autoEnhanceAction->setEnabled(enabled);
                    if (m_autoEnhanceAllAction)
                        m_autoEnhanceAllAction->setEnabled(enabled);
                });
    }
}

AutoManager::~AutoManager()
{
    // Analyses in flight run on; their results find no receiver.
    saveSettings();
}

QAction *AutoManager::registerAction(const QString &identifier, const QString &text, int key)
{
    ShortcutManager *shortcuts = ShortcutManager::instance();
    // Each window's manager its own action; the keys act in the active
    // window. Null when another owner holds the identifier.
    QAction *action = shortcuts->addWindowAction(identifier, text, {QKeySequence(key)}, new QAction(text, this));
    if (!action)
        return nullptr;
    shortcuts->setDefaultCategory(identifier, {tr("Creative Editing"), tr("Basic Panel")});
    shortcuts->setToolTip(identifier, QString());
    return action;
}

QString AutoManager::autoTypeName(AutoType autoType)
{
    switch (autoType) {
    case WhiteBalance:
        return tr("White Balance");
    case Exposure:
        return tr("Exposure");
    case Tone:
        return tr("Tone");
    case DynamicContrast:
        return tr("Dynamic Contrast");
    case HazeLevel:
        return tr("Haze Level");
    }
    return QString();
}

AutoTypeSettings *AutoManager::typeSettings(AutoType autoType)
{
    // Casting away const is valid because this overload is called on a non-const object; it keeps
    // the mapping from category to settings in a single switch.
    return const_cast<AutoTypeSettings *>(static_cast<const AutoManager *>(this)->typeSettings(autoType));
}

const AutoTypeSettings *AutoManager::typeSettings(AutoType autoType) const
{
    switch (autoType) {
    case WhiteBalance:
        return &m_settings.whiteBalance;
    case Exposure:
        return &m_settings.exposure;
    case Tone:
        return &m_settings.tone;
    case DynamicContrast:
        return &m_settings.dynamicContrast;
    case HazeLevel:
        return &m_settings.hazeLevel;
    }
    // Reached only by a value outside the enum; the getters and setters that call this test for
    // the null.
    return nullptr;
}

bool AutoManager::isChecked(AutoType autoType) const
{
    const AutoTypeSettings *settings = typeSettings(autoType);
    return settings && settings->checked;
}

void AutoManager::setChecked(AutoType autoType, bool checked)
{
    AutoTypeSettings *settings = typeSettings(autoType);
    if (!settings)
        return;
    settings->checked = checked;
    // Emitted even when the value is unchanged, so a directly connected slot that calls setChecked
    // again without a comparison would never end.
    emit checkedChanged(autoType, checked);
}

int AutoManager::strength(AutoType autoType) const
{
    const AutoTypeSettings *settings = typeSettings(autoType);
    return settings ? settings->strength : 0;
}

void AutoManager::setStrength(AutoType autoType, int strength)
{
    AutoTypeSettings *settings = typeSettings(autoType);
    if (!settings)
        return;
    settings->strength = strength;
    emit strengthChanged(autoType, strength);
}

float AutoManager::bias(AutoType autoType) const
{
    // The other categories report 0, and setBias ignores them without a signal.
    return autoType == Exposure ? m_settings.exposureBias : 0.0f;
}

void AutoManager::setBias(AutoType autoType, float bias)
{
    if (autoType != Exposure)
        return;
    m_settings.exposureBias = bias;
    emit biasChanged(Exposure, bias);
}

void AutoManager::loadSettings()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    for (AutoType autoType : qAsConst(m_autoTypes)) {
        AutoTypeSettings *type = typeSettings(autoType);
        // The group name is the enum's number, for example 4 for HazeLevel, so renumbering
        // AutoType would attach saved choices to the wrong category.
        settings.beginGroup(QString::number(int(autoType)));
        // The current member value is the fallback, so on a first run the defaults from
        // AutoSettings survive.
        type->checked = settings.value(kChecked, type->checked).toBool();
        type->strength = settings.value(kStrength, type->strength).toInt();
        if (autoType == Exposure)
            m_settings.exposureBias = settings.value(kBias, m_settings.exposureBias).toFloat();
        settings.endGroup();
        // The signals are emitted for each category whether or not a stored value was found.
        emit checkedChanged(autoType, type->checked);
        emit strengthChanged(autoType, type->strength);
        if (autoType == Exposure)
            emit biasChanged(autoType, m_settings.exposureBias);
    }
    settings.endGroup();
}

void AutoManager::saveSettings() const
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    // Writes the same layout that loadSettings reads, one numbered group per category with the
    // bias only under Exposure; the two must change together.
    for (AutoType autoType : m_autoTypes) {
        const AutoTypeSettings *type = typeSettings(autoType);
        settings.beginGroup(QString::number(int(autoType)));
        settings.setValue(kChecked, type->checked);
        settings.setValue(kStrength, type->strength);
        if (autoType == Exposure)
            settings.setValue(kBias, m_settings.exposureBias);
        settings.endGroup();
    }
    settings.endGroup();
}

void AutoManager::startAutoEnhance()
{
    start(m_settings);
}

void AutoManager::startAutoEnhanceAll()
{
    // Works on a copy, so strengths and bias still come from the user's choice while the stored
    // check marks stay untouched and no checkedChanged is emitted.
    AutoSettings all = m_settings;
    all.whiteBalance.checked = true;
    all.exposure.checked = true;
    all.hazeLevel.checked = true;
    all.tone.checked = true;
    all.dynamicContrast.checked = true;
    start(all);
}

void AutoManager::start(const AutoSettings &settings)
{
    QItemSelectionModel *selection = m_model->selectionModel();
    if (!selection || !m_renderManager)
        return;
    // Comparing the count before and after gives one signal for the whole batch, and none when
    // every index was skipped.
    const int before = m_pending.size();
    const QModelIndexList indexes = selection->selectedIndexes();
    for (const QModelIndex &index : indexes)
        requestAnalysis(index, settings);
    if (m_pending.size() != before)
        emit inProgressChanged(m_pending.size());
}

bool AutoManager::isPending(const QModelIndex &index) const
{
    return findPending(index) != m_pending.constEnd();
}

QHash<int, QPersistentModelIndex>::const_iterator AutoManager::findPending(const QModelIndex &index) const
{
    // The table is keyed by render id, so finding a row means a linear search; the end iterator
    // means it has no analysis running.
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        if (it.value() == index)
            return it;
    }
    return m_pending.constEnd();
}

void AutoManager::requestAnalysis(const QModelIndex &index, const AutoSettings &settings)
{
    // A row that is already being analysed is skipped, so starting twice does not merge two
    // proposals into the same edit.
    if (isPending(index))
        return;
    const MediaItemPtr item = m_model->data(index, MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    const ImageMediaItemPtr image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    // Only items whose file and sidecar are both valid and whose size is known.
    if (!image || image->itemType() != MediaItem::ImageItem || image->overallValidity() != 0
        || image->pixelWidth() < 0 || image->pixelHeight() < 0)
        return;

    // The same rectangle serves as target size, target area and source area, so the three must be
    // changed together.
    const IntRect area = MediaCache::analysisRect(image->pixelWidth(), image->pixelHeight());
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::AutoAnalyze;
    request.applyCurrentEdit = true;
    request.wholeImage = true;
    request.targetSize = QSize(area.Width(), area.Height());
    request.targetArea = area;
    request.sourceArea = area;
    request.maxChannelValue = 255;
    request.countsAsPrecache = false;
    // The settings are copied into the request, so changing a strength afterwards does not affect
    // an analysis already asked for.
    request.autoSettings = settings;

    const DisplayParams display = m_renderManager->displayParams(image);
    const int renderId = m_renderManager->requestRender(image, request, display, -1);
    // The id returned by requestRender is the only link to the answer. The persistent index
    // follows its row when others are inserted or removed above it.
    m_pending.insert(renderId, QPersistentModelIndex(index));
}

void AutoManager::onRenderSucceeded(int renderId, const QVariant &result)
{
    // The render manager's signal covers other renders too, so an id not in the table is simply
    // not ours, or was cancelled.
    auto it = m_pending.find(renderId);
    if (it == m_pending.end())
        return;
    // The media cache answers an analysis that failed with an invalid value:
    // that is a failure, not an empty proposal.
    if (!result.isValid() || !result.canConvert<MediaParams>()) {
        fail(renderId);
        return;
    }
    // The index is copied out before the erase, which destroys the stored one; erasing first also
    // means that slots triggered by the model changes below already see this analysis as finished.
    const QModelIndex index = it.value();
    m_pending.erase(it);

    // If the row was removed while the analysis ran, the proposal is discarded, but the progress
    // count is still updated.
    if (index.isValid()) {
        // The edit is read now rather than when the request was made, so changes the user made in
        // the meantime are the base of the merge.
        MediaParams edit = m_model->data(index, MediaItemsModel::MediaParamsRole).value<MediaParams>();
        QSet<int> changed;
        edit.merge(result.value<MediaParams>(), true, changed);
        edit.setValue(EditKey::SettingModified, true);
        m_model->setData(index, QVariant::fromValue(edit), MediaItemsModel::ReplaceParamsRole);
        m_model->setRenderParamsAt({index}, tr("Auto Enhance"), false);
    }
    emit inProgressChanged(m_pending.size());
}

void AutoManager::onRenderFailed(int renderId)
{
    if (m_pending.contains(renderId))
        fail(renderId);
}

void AutoManager::fail(int renderId)
{
    // take both removes the id and returns its index. If the row is gone the index is invalid, the
    // cast yields null and the log line has an empty file name.
    const QModelIndex index = m_pending.take(renderId);
    QString fileName;
    const MediaItemPtr item = m_model->data(index, MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    if (const ImageMediaItemPtr image = std::dynamic_pointer_cast<ImageMediaItem>(item))
        fileName = image->fileName();
    LogToConsole(QStringLiteral("AutoManager::onRenderFailed %1 %2").arg(renderId).arg(fileName));
    emit inProgressChanged(m_pending.size());
}

void AutoManager::onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    Q_UNUSED(selected);
    // Only deselected rows matter here: leaving the selection is what cancels an analysis.
    if (m_pending.isEmpty() || deselected.isEmpty())
        return;
    const int before = m_pending.size();
    const QModelIndexList indexes = deselected.indexes();
    for (const QModelIndex &index : indexes) {
        const auto it = findPending(index);
        if (it == m_pending.constEnd())
            continue;
        // The id is copied because the iterator is no longer usable after the remove below.
        const int renderId = it.key();
        if (m_renderManager)
            m_renderManager->cancelRender(renderId);
        // Removed even when the render manager is already gone; an answer that still arrives for
        // this id is then ignored.
        m_pending.remove(renderId);
    }
    if (m_pending.size() != before)
        emit inProgressChanged(m_pending.size());
}

void AutoManager::onModelAboutToBeReset()
{
    QItemSelectionModel *selection = m_model->selectionModel();
    if (!selection)
        return;
    // Treats the whole current selection as deselected, which cancels its analyses through the
    // same path while the indexes are still valid.
    onSelectionChanged(QItemSelection(), selection->selection());
}

void AutoManager::cancel()
{
    if (m_pending.isEmpty())
        return;
    if (m_renderManager) {
        for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it)
            m_renderManager->cancelRender(it.key());
    }
    // The table is cleared after the loop that reads its ids, and a single signal then reports
    // zero for all of them.
    m_pending.clear();
    emit inProgressChanged(0);
}
