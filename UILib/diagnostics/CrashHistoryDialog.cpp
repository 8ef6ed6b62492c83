/*
 * Lists the crash records of the CrashHandler singleton and lets the user delete them or switch
 * the upload option. The table is filled in showEvent and emptied in hideEvent, so each show reads
 * the history anew and the one dialog can be reused. A null handler is tolerated throughout: the
 * list is then empty and changes go nowhere. The window geometry is read in the constructor and
 * written in the destructor.
 */
#include "CrashHistoryDialog.h"

#include "CrashHandler.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "NativeSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shared by the constructor and the destructor, so that the geometry is read from where it was
// written.
const QString kGeometryGroup = QStringLiteral("CrashHistoryDialog");
const QString kGeometryKey = QStringLiteral("geometry");

// An invalid time gives an empty cell, as for a record that has no upload time.
QString writtenTime(const QLocale& locale, const QDateTime& time)
{
    return time.isValid() ? locale.toString(time, QLocale::ShortFormat) : QString();
}

} // namespace

CrashHistoryDialog::CrashHistoryDialog(QWidget* parent, bool standaloneLaunch)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_standalone(standaloneLaunch)
{
    setObjectName(QStringLiteral("CrashHistoryDialog"));
    setProperty("CrashHistoryDialog", true);
    setWindowTitle(tr("Crash History"));
    resize(400, 263);
    setMinimumSize(400, 250);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(12, 12, 12, 12);

    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_table->setHorizontalHeaderLabels({tr("Crash Time"), tr("Upload Time"), tr("Reference Number")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setMinimumSectionSize(120);
    m_table->horizontalHeader()->setDefaultSectionSize(120);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    layout->addWidget(m_table);
    layout->addSpacing(8);

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("widget"));
    auto* buttons = new QHBoxLayout(row);
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* statusLabel = new QLabel(row);
    statusLabel->setObjectName(QStringLiteral("mediaCacheStatusLabel"));
    buttons->addWidget(statusLabel);
    m_clearButton = new LvPushButton(tr("Clear"), row);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    // A push button in a dialog becomes the default when it gets the focus. Switching that off
    // keeps Return on Close, even while Clear has the focus.
    m_clearButton->setAutoDefault(false);
    buttons->addWidget(m_clearButton);
    buttons->addStretch(1);
    m_autoUpload = new QCheckBox(tr("Auto Upload"), row);
    m_autoUpload->setObjectName(QStringLiteral("autoUploadCheckBox"));
    // Nothing is sent from this computer; the box keeps the choice only.
    m_autoUpload->setToolTip(tr("Crash reports are kept on this computer; there is no service to send them to."));
    buttons->addWidget(m_autoUpload);
    auto* reportingLabel = new QLabel(row);
    reportingLabel->setObjectName(QStringLiteral("performanceReportingLabel"));
    buttons->addWidget(reportingLabel);
    m_closeButton = new LvPushButton(tr("Close"), row);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setDefault(true);
    buttons->addWidget(m_closeButton);
    layout->addWidget(row);

    connect(m_clearButton, &QPushButton::clicked, this, &CrashHistoryDialog::onClearClicked);
    // Connected to clicked, not toggled: setChecked() in showEvent does not emit clicked, so
    // showing the dialog neither writes the option back nor brings up the restart message.
    connect(m_autoUpload, &QCheckBox::clicked, this, &CrashHistoryDialog::onAutoUpdateClicked);
    // close() hides the dialog and does not delete it unless Qt::WA_DeleteOnClose is set, so it
    // can be shown again.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);

    QSettings settings;
    settings.beginGroup(kGeometryGroup);
    // On a first run there is no stored geometry and the size given to resize() above holds.
    if (settings.contains(kGeometryKey))
        restoreGeometry(settings.value(kGeometryKey).toByteArray());
}

CrashHistoryDialog::~CrashHistoryDialog()
{
    // Runs once, when the dialog is destroyed, and not at each hide; size changes reach the
    // settings only then.
    NativeSettings settings;
    settings.beginGroup(kGeometryGroup);
    settings.setValue(kGeometryKey, saveGeometry());
}

// Rebuilds the rows and both controls from the handler before the base class handles the event.
// Clear is enabled only if there is something to delete.
void CrashHistoryDialog::showEvent(QShowEvent* event)
{
    CrashHandler* handler = CrashHandler::instance();
    const QList<CrashRecord> history = handler ? handler->crashHistory() : QList<CrashRecord>();
    // The rows are inserted from index 0, so the table has to be empty first or older rows would
    // be pushed down and stay.
    removeRows();
    for (int i = 0; i < history.size(); ++i) {
        m_table->insertRow(i);
        m_table->setItem(i, 0, new QTableWidgetItem(writtenTime(m_locale, history[i].crashTime)));
        m_table->setItem(i, 1, new QTableWidgetItem(writtenTime(m_locale, history[i].uploadTime)));
        m_table->setItem(i, 2, new QTableWidgetItem(history[i].referenceNumber));
    }
    // The times are wider than the 120 pixels of a column in most locales.
    m_table->resizeColumnToContents(0);
    // The third column needs no such step: as the last section it stretches over the remaining
    // width.
    m_table->resizeColumnToContents(1);
    m_clearButton->setEnabled(!history.isEmpty());
    m_autoUpload->setChecked(handler && handler->uploadEnabled());
    QDialog::showEvent(event);
}

void CrashHistoryDialog::hideEvent(QHideEvent* event)
{
    removeRows();
    QDialog::hideEvent(event);
}

void CrashHistoryDialog::removeRows()
{
    // Counts down so that the indexes of the remaining rows stay valid.
    for (int i = m_table->rowCount() - 1; i >= 0; --i)
        m_table->removeRow(i);
}

void CrashHistoryDialog::onClearClicked()
{
    // The user pressed Clear: Return confirms it.
    if (LvMessageBox::question(this, tr("Confirm Deletion"), tr("Delete all crash history: are you sure?"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::No)
        return;
    if (CrashHandler* handler = CrashHandler::instance())
        handler->clearHistory();
    // The table is a copy made in showEvent and does not follow the handler, so it is emptied here
    // as well. Clear is then disabled, as after showing an empty history.
    removeRows();
    m_clearButton->setEnabled(false);
}

// Stores the choice first, so it is kept whatever the user answers next. Outside a standalone
// launch the user is only told of the restart; in a standalone launch a second box offers it.
void CrashHistoryDialog::onAutoUpdateClicked(bool checked)
{
    if (CrashHandler* handler = CrashHandler::instance())
        handler->setUploadEnabled(checked);
    const QString title = tr("Restart Required");
    const QString text = tr("You must restart for this change to take effect");
    if (!m_standalone) {
        LvMessageBox::information(this, title, text, QMessageBox::Ok);
        return;
    }
    // Created with no standard buttons, so it offers just the two added below.
    LvMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, this,
                     Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QPushButton* now = box.addButton(tr("Restart Now"), QMessageBox::YesRole);
    QPushButton* later = box.addButton(tr("Restart Later"), QMessageBox::NoRole);
    now->setMinimumWidth(175);
    later->setMinimumWidth(175);
    // Return picks the later restart, so a stray key press does not end the session.
    box.setDefaultButton(later);
    box.exec();
    // Only a click on the first button asks for the restart; closing the box in another way counts
    // as later.
    if (box.clickedButton() == now)
        emit restartRequested();
}
