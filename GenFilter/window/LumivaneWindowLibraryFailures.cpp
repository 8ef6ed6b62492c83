// Failures of the library's own files (collections, keyword sets, presets)
// that happen without a dialog of their own: each is shown over the window
// with its cause, as the log has it too.
#include "LumivaneWindow.h"

#include "CollectionManager.h"
#include "KeywordManager.h"
#include "LogToConsole.h"
#include "NotificationManager.h"
#include "PresetManager.h"
#include "ThumbnailControlMaster.h"
#include "WindowPresets.h"

#include <QFileInfo>

namespace {

// Long enough to be read; the log keeps it.
constexpr int kFailureNoticeMs = 20000;

} // namespace

void LumivaneWindow::followLibraryFailures()
{
    const auto notify = [this](const QString& kind, const QString& text) {
        if (m_notificationManager)
            m_notificationManager->showNotification(kind, text, kFailureNoticeMs);
        else
            LogToConsole(QStringLiteral("FilterWindow: no notifications for: %1").arg(text));
    };
    if (m_collections)
        connect(m_collections, &CollectionManager::collectionsFileDamaged, this, [notify](const QString& keptAs) {
            const QFileInfo kept(keptAs);
            notify(QStringLiteral("collectionsDamaged"),
                   tr("The collections file could not be read; the collections start empty.\n"
                      "It was kept as \u201c%1\u201d in %2.")
                       .arg(kept.fileName(), kept.absolutePath()));
        });
    if (m_collections)
        connect(m_collections, &CollectionManager::collectionsFileNotWritten, this,
                [notify](const QString& path, const QString& why) {
                    notify(QStringLiteral("collectionsNotWritten"),
                           tr("The collections file %1 could not be written: %2.\nIt is written as soon as it can "
                              "be; until then, collections made or changed are lost if the program ends.")
                               .arg(path, why));
                });
    if (m_keywords)
        connect(m_keywords, &KeywordManager::keywordOperationFailed, this,
                [notify](const QString& message) { notify(QStringLiteral("keywordFailure"), message); });
    if (m_presets)
        for (PresetManager* manager : m_presets->managers())
            connect(manager, &PresetManager::saveFailed, this,
                    [notify](const QString& message) { notify(QStringLiteral("presetSaveFailure"), message); });
    followSidecarTroubles();
    // The master tells the user itself; the log names the editor.
    if (m_thumbnailControlMaster)
        connect(m_thumbnailControlMaster, &ThumbnailControlMaster::editorLaunchFailed, this, [](const QString& editor) {
            LogToConsole(QStringLiteral("FilterWindow: the external editor %1 could not be started").arg(editor));
        });
}
