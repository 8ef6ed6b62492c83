// Command files handed to the window: each is read within its bound and
// checked before anything is written, and nothing is installed before the
// user agreed. A command whose component is not built yet says so and
// leaves the file where it is.
#include "FilterWindow.h"

#include "CameraProfileManager.h"
#include "CollectionManager.h"
#include "CommandFile.h"
#include "LensProfileManager.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "VirtualPath.h"

#include <QFileInfo>

// Comes down to one yes or no: a set m_questionAsker answers in place of the message box and no
// box opens. It is given the title and text only, so yesByDefault affects nothing but the box's
// preselected button.
bool FilterWindow::ask(const QString& title, const QString& text, bool yesByDefault)
{
    if (m_questionAsker)
        return m_questionAsker(title, text);
    // Only an explicit Yes counts as agreement; No, or dismissing the box, returns false, and the
    // callers below then leave without installing.
    return LvMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No,
                                  yesByDefault ? QMessageBox::Yes : QMessageBox::No)
           == QMessageBox::Yes;
}

// Counterpart of ask() for messages without an answer: a set m_informationShower replaces the box
// entirely.
void FilterWindow::inform(const QString& title, const QString& text)
{
    if (m_informationShower)
        m_informationShower(title, text);
    else
        LvMessageBox::information(this, title, text);
}

// Rejects an invalid command first, then hands the file to one handler by command type. The
// handlers rely on that check and do not repeat it; migration is passed on for Migrate alone.
void FilterWindow::runLumivaneCommand(const QString& file, const CommandFile& command,
                                      const MigrationCommand* migration)
{
    const QString name = QFileInfo(file).fileName();
    if (!command.isValid()) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: the command file %1 was not run: %2")
                         .arg(file, command.error()));
        // Said, not swallowed: the user handed the file over.
        showUIActionNotification(tr("%1 was not run: %2").arg(name, command.error()), 6000);
        return;
    }
    switch (command.command()) {
    case CommandFile::Migrate:
        runMigrateCommand(file, migration);
        return;
    case CommandFile::ImportLensProfile:
        runLensProfileCommand(file, command.object());
        return;
    case CommandFile::ImportCameraProfile:
        runCameraProfileCommand(file, command.object());
        return;
    case CommandFile::ImportSmartCollection:
        runSmartCollectionCommand(file, command.object());
        return;
    // A valid command of type None ends here without a log line or a notice.
    case CommandFile::None:
        return;
    }
}

void FilterWindow::runMigrateCommand(const QString& file, const MigrationCommand*)
{
    // The folders come into the folders panel; without it nothing is
    // migrated and the file stays for a version that can.
    passOver(QStringLiteral("migrate"), QStringLiteral("the folders panel"));
    showUIActionNotification(tr("%1 was not run: this version has no folders panel").arg(QFileInfo(file).fileName()),
                             6000);
}

void FilterWindow::runLensProfileCommand(const QString& file, const QJsonObject& object)
{
    // Only the last suffix is dropped: "Wide.24mm.json" is shown as "Wide.24mm", where baseName()
    // would give "Wide".
    const QString name = QFileInfo(file).completeBaseName();
    if (!ask(tr("Install Lens Profile"), tr("Install the lens profile \"%1\"?").arg(name)))
        return;
    QString error;
    // The installer receives the overwrite question as a callback, so it can ask only if it needs
    // to. This is a second consent, separate from the one above, and its message box preselects
    // Yes.
    const bool installed = LensProfileManager::installLensProfile(
        file, object,
        [this] {
            // Looked up in CameraProfileManager's translation context; with this class's own tr()
            // the translations stored there would not be found.
            return ask(CameraProfileManager::tr("Confirm Overwrite"),
                       CameraProfileManager::tr("This file already exists: overwrite?"), true);
        },
        QString(), &error);
    // Each failure is logged, but the user sees a warning only when the installer supplied a
    // reason.
    if (!installed) {
        LogToConsole(QStringLiteral("FilterWindow: the lens profile of %1 was not installed: %2").arg(file, error));
        if (!error.isEmpty())
            warn(tr("Import Failed"), tr("The lens profile \"%1\" was not installed: %2").arg(name, error));
        return;
    }
    // Reached only after a successful install; a refusal or failure has returned before this.
    onRestartRequired();
}

void FilterWindow::runCameraProfileCommand(const QString& file, const QJsonObject& object)
{
    // Fetched before the question, so the user is not asked to agree to an install that cannot be
    // carried out.
    CameraProfileManager* profiles = CameraProfileManager::applicationManager().get();
    if (!profiles) {
        passOver(QStringLiteral("importCameraProfile"), QStringLiteral("the camera profile manager"));
        showUIActionNotification(
            tr("%1 was not run: this version has no camera profile manager").arg(QFileInfo(file).fileName()), 6000);
        return;
    }
    const QString name = QFileInfo(file).completeBaseName();
    if (!ask(tr("Install Camera Profile"), tr("Install the camera profile \"%1\"?").arg(name)))
        return;
    QString error;
    // Same sequence as for lens profiles: consent, overwrite callback, logged failure, then the
    // restart notice on success.
    const bool installed = profiles->importCameraProfileCommand(
        file, object,
        [this] {
            return ask(CameraProfileManager::tr("Confirm Overwrite"),
                       CameraProfileManager::tr("This file already exists: overwrite?"), true);
        },
        &error);
    if (!installed) {
        LogToConsole(QStringLiteral("FilterWindow: the camera profile of %1 was not installed: %2").arg(file, error));
        if (!error.isEmpty())
            warn(tr("Import Failed"), tr("The camera profile \"%1\" was not installed: %2").arg(name, error));
        return;
    }
    onRestartRequired();
}

void FilterWindow::runSmartCollectionCommand(const QString& file, const QJsonObject& object)
{
    CollectionManager* collections = collectionManager();
    if (!collections) {
        passOver(QStringLiteral("importSmartCollection"), QStringLiteral("the collections"));
        showUIActionNotification(tr("%1 was not run: this launch has no collections").arg(QFileInfo(file).fileName()),
                                 6000);
        return;
    }
    // A missing key or a value that is not a string also gives an empty text, so both end in the
    // warning below.
    const QString text = object.value(QStringLiteral("smartCollection")).toString();
    const VirtualPath path = text.isEmpty() ? VirtualPath() : VirtualPath(text);
    // The path is checked before the question is put. The test for empty fragments also protects
    // the last() call below, which needs at least one element.
    if (text.isEmpty() || path.fragments().isEmpty() || !path.isValid() || !path.isDynamic()) {
        warn(tr("Import Failed"), tr("No Smart Collection found in file '%1'.").arg(file));
        return;
    }
    // The last fragment serves as the display name; the whole path is what gets added.
    const QString name = path.fragments().last();
    if (!ask(tr("Import Smart Collection"), tr("Import the smart collection \"%1\"?").arg(name)))
        return;
    collections->addCollection(path);
    inform(tr("Import Successful"), tr("Smart Collection '%1' successfully imported.").arg(name));
}
