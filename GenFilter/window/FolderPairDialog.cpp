/*
 * Reads two folder paths from the settings into line edits, lets the user type or pick
 * replacements, and writes both back only when the dialog is accepted. choose() drives this: it
 * runs exec(), then stores what folder() returns for each row. Each Select button goes through
 * chooseFolder(), which asks the installed chooser or, without one, Qt's directory dialog.
 */
#include "FolderPairDialog.h"

#include "LvPushButton.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>

namespace {

// One slot shared by every dialog, since chooseFolder() is static; an empty function in it selects
// Qt's dialog.
FolderPairDialog::Chooser& installedChooser()
{
    static FolderPairDialog::Chooser chooser;
    return chooser;
}

} // namespace

FolderPairDialog::FolderPairDialog(const QString& title, const Row& first, const Row& second)
    : QDialog(nullptr)
    , m_rows{ first, second }
{
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(800);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(4);
    QSettings settings;
    settings.beginGroup(QStringLiteral("Debug"));
    for (int row = 0; row < 2; ++row) {
        grid->addWidget(new QLabel(m_rows[row].label, this), row, 0);
        // A key never stored yields an empty edit.
        m_edits[row] = new QLineEdit(settings.value(m_rows[row].key).toString(), this);
        grid->addWidget(m_edits[row], row, 1);
        m_selects[row] = new LvPushButton(QStringLiteral("Select"), this);
        grid->addWidget(m_selects[row], row, 2);
        // The row is captured by value because the click comes after the loop has ended.
        connect(m_selects[row], &QPushButton::clicked, this, [this, row] {
            const QString home = QStandardPaths::standardLocations(QStandardPaths::HomeLocation).value(0);
            const QString chosen = chooseFolder(m_rows[row].caption, home);
            // A cancelled choice keeps what the row holds.
            if (!chosen.isEmpty())
                m_edits[row]->setText(chosen);
        });
    }
    grid->setColumnStretch(1, 2);
    m_ok = new LvPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    grid->addWidget(m_ok, 2, 2);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString FolderPairDialog::folder(int row) const
{
    return m_edits[row]->text();
}

bool FolderPairDialog::choose()
{
    if (exec() != QDialog::Accepted)
        return false;
    QSettings settings;
    settings.beginGroup(QStringLiteral("Debug"));
    // Typed text is stored as it stands; only picked folders pass through cleanPath.
    for (int row = 0; row < 2; ++row)
        settings.setValue(m_rows[row].key, folder(row));
    return true;
}

int FolderPairDialog::exec()
{
    // The answer stands in for the dialog's result, so choose() stores the paths only if it equals
    // QDialog::Accepted.
    if (DialogAnswerer<FolderPairDialog>::isSet())
        return DialogAnswerer<FolderPairDialog>::answer(*this);
    return QDialog::exec();
}

FolderPairDialog::Chooser FolderPairDialog::setFolderChooser(Chooser chooser)
{
    Chooser previous = std::move(installedChooser());
    installedChooser() = std::move(chooser);
    return previous;
}

QString FolderPairDialog::chooseFolder(const QString& caption, const QString& start)
{
    const QString chosen = installedChooser()
        ? installedChooser()(caption, start)
        : QFileDialog::getExistingDirectory(nullptr, caption, start, QFileDialog::ShowDirsOnly);
    // For example, "/a/b/../c/" comes back as "/a/c".
    return chosen.isEmpty() ? QString() : QDir::cleanPath(chosen);
}
