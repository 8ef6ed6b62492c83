// While another application is in front, the standalone program's floating
// tool dialogs (stay-on-top, not modal) are hidden, so they do not cover it,
// and pending sidecars are written; they come back with the application.
#include "FilterWindow.h"

#include "SidecarUpdater.h"

#include <QApplication>
#include <QDialog>

void FilterWindow::onApplicationStateChanged(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationSuspended:
        if (m_sidecarUpdater)
            m_sidecarUpdater->flushAndWait();
        break;
    case Qt::ApplicationInactive:
        // A record left from an earlier inactivation is dropped: those
        // dialogs stay hidden.
        m_hiddenDialogs.clear();
        if (m_initialised) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(widget);
                if (!dialog || !dialog->isVisible() || dialog->windowModality() != Qt::NonModal
                    || !(dialog->windowFlags() & Qt::WindowStaysOnTopHint))
                    continue;
                const QByteArray geometry = dialog->saveGeometry();
                dialog->hide();
                connect(dialog, &QObject::destroyed, this, &FilterWindow::onHiddenDialogDestroyed,
                        Qt::UniqueConnection);
                m_hiddenDialogs.insert(dialog, geometry);
            }
        }
        if (m_sidecarUpdater && m_sidecarUpdater->isRunning())
            m_sidecarUpdater->flush();
        break;
    case Qt::ApplicationActive:
        showHiddenDialogs();
        break;
    case Qt::ApplicationHidden:
        break;
    }
}

void FilterWindow::showHiddenDialogs()
{
    if (m_hiddenDialogs.isEmpty())
        return;
    const QHash<QDialog*, QByteArray> hidden = m_hiddenDialogs;
    m_hiddenDialogs.clear();
    for (auto it = hidden.begin(); it != hidden.end(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, &FilterWindow::onHiddenDialogDestroyed);
    for (auto it = hidden.begin(); it != hidden.end(); ++it) {
        it.key()->show();
        it.key()->restoreGeometry(it.value());
    }
}

void FilterWindow::onHiddenDialogDestroyed(QObject* object)
{
    // Compared as objects only: the dialog part is already gone.
    for (auto it = m_hiddenDialogs.begin(); it != m_hiddenDialogs.end(); ++it) {
        if (static_cast<QObject*>(it.key()) == object) {
            m_hiddenDialogs.erase(it);
            return;
        }
    }
}
