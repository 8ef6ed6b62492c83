/*
 * Builds the dialog's check boxes in code, fills them from the settings and turns them into
 * ShutdownCleaningOptions on request. The constructor creates the boxes and ends with
 * restoreState(); the destructor runs saveState(), so the choices are stored however the dialog
 * was closed, Cancel included. Boxes with a fixed meaning are found by object name, while the
 * folder and version boxes sit in two lists and carry their value in a dynamic property.
 */
#include "ShutdownCleaner.h"

#include "LvPushButton.h"
#include "NativeSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString kGroup = QStringLiteral("ShutdownCleaner");
// Each name is both the object name of a box and its settings key, so renaming one loses the
// stored choice. "debugSettingsCheckBox" is absent on purpose of the loops below: it is neither
// saved nor restored and starts unchecked.
const char* const kStoredBoxes[] = {"databaseCheckBox", "diskCacheCheckBox", "bookmarksCheckBox", "restartCheckBox"};

QCheckBox* addBox(QWidget* parent, QLayout* layout, const QString& text, const char* name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    layout->addWidget(box);
    return box;
}

} // namespace

ShutdownCleaner::ShutdownCleaner(QWidget* parent) : QDialog(parent)
{
    setObjectName(kGroup);
    setProperty("ShutdownCleaner", true);
    setWindowTitle(QStringLiteral("Shutdown Cleaner"));
    resize(400, 300);
    setMinimumSize(400, 300);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* panel = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setSpacing(8);
    outer->addWidget(panel);

    auto* scroll = new QScrollArea(panel);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget(scroll);
    auto* list = new QVBoxLayout(contents);
    list->setSpacing(8);
    list->setContentsMargins(20, 0, 20, 0);
    addBox(contents, list, QStringLiteral("Clear Debug Settings"), "debugSettingsCheckBox");
    addBox(contents, list, QStringLiteral("Delete Database"), "databaseCheckBox");
    addBox(contents, list, QStringLiteral("Delete Disk Cache"), "diskCacheCheckBox");
    addBox(contents, list, QStringLiteral("Delete Bookmarks"), "bookmarksCheckBox");
    list->addWidget(new QLabel(QStringLiteral("Delete Sidecars From:"), contents));
    auto* roots = new QVBoxLayout;
    roots->setObjectName(QStringLiteral("sidecarLayout"));
    roots->setContentsMargins(20, 0, 0, 0);
    roots->setSpacing(0);
    m_rootFolders = QSettings().value(QStringLiteral("VolumeManager/RootFolders")).toStringList();
    for (const QString& folder : m_rootFolders) {
        auto* box = new QCheckBox(folder, contents);
        // Saving, restoring and readOptions() take the path from this property, not from the
        // label.
        box->setProperty("rootFolder", folder);
        roots->addWidget(box);
        m_rootFolderBoxes.append(box);
    }
    list->addLayout(roots);
    list->addWidget(new QLabel(QStringLiteral("Sidecar Versions:"), contents));
    auto* versions = new QVBoxLayout;
    versions->setObjectName(QStringLiteral("sidecarVersionLayout"));
    versions->setContentsMargins(20, 0, 0, 0);
    versions->setSpacing(0);
    // Version 3 is labelled "X3", stored in the settings as "3" and handed to the options as the
    // integer 3.
    for (int version = 1; version <= 7; ++version) {
        auto* box = new QCheckBox(QStringLiteral("X%1").arg(version), contents);
        box->setProperty("version", version);
        versions->addWidget(box);
        m_versionBoxes.append(box);
    }
    list->addLayout(versions);
    list->addStretch(1);
    // The contents must have their layout by now: QScrollArea does not show a widget properly
    // whose layout is added after setWidget().
    scroll->setWidget(contents);
    panelLayout->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    addBox(panel, buttons, QStringLiteral("Restart"), "restartCheckBox");
    buttons->addStretch(1);
    auto* cancel = new LvPushButton(QStringLiteral("Cancel"), panel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Push buttons in a dialog are auto-default, so a focused Cancel would otherwise take the
    // Enter key from OK.
    cancel->setAutoDefault(false);
    auto* ok = new LvPushButton(QStringLiteral("OK"), panel);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    panelLayout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come last: it looks up boxes by name, walks both lists and may ask the finished
    // layout for its size hint.
    restoreState();
}

ShutdownCleaner::~ShutdownCleaner()
{
    // The child widgets are deleted later, by the base class destructor, so the boxes can still be
    // read here.
    saveState();
}

QCheckBox* ShutdownCleaner::box(const char* name) const
{
    // The search is recursive, which it must be as the boxes lie inside nested panels. An unknown
    // name gives null, and the callers use the result unchecked, so a name has to match one passed
    // to addBox().
    return findChild<QCheckBox*>(QLatin1String(name));
}

void ShutdownCleaner::restoreState()
{
    QSettings settings;
    settings.beginGroup(kGroup);
    // Without a stored geometry the layout decides, but never below the minimum: a hint of 250 by
    // 480 becomes 400 by 480.
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    else
        resize(sizeHint().expandedTo(minimumSize()));
    for (const char* name : kStoredBoxes)
        box(name)->setChecked(settings.value(QLatin1String(name), false).toBool());
    // Only folders that are still root folders have a box, so a stored path without one is ignored
    // here and dropped at the next save.
    const QStringList roots = settings.value(QStringLiteral("sidecarCheckBoxes")).toStringList();
    for (QCheckBox* rootBox : m_rootFolderBoxes)
        rootBox->setChecked(roots.contains(rootBox->property("rootFolder").toString(), Qt::CaseSensitive));
    const QStringList versions = settings.value(QStringLiteral("sidecarVersionCheckBoxes")).toStringList();
    for (QCheckBox* versionBox : m_versionBoxes)
        versionBox->setChecked(versions.contains(QString::number(versionBox->property("version").toInt())));
}

void ShutdownCleaner::saveState() const
{
    NativeSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    for (const char* name : kStoredBoxes)
        settings.setValue(QLatin1String(name), box(name)->isChecked());
    QStringList roots;
    for (QCheckBox* rootBox : m_rootFolderBoxes)
        if (rootBox->isChecked())
            roots << rootBox->property("rootFolder").toString();
    // Written even when empty, so that unchecking the last folder replaces the earlier list.
    settings.setValue(QStringLiteral("sidecarCheckBoxes"), roots);
    QStringList versions;
    for (QCheckBox* versionBox : m_versionBoxes)
        if (versionBox->isChecked())
            versions << QString::number(versionBox->property("version").toInt());
    settings.setValue(QStringLiteral("sidecarVersionCheckBoxes"), versions);
}

bool ShutdownCleaner::readOptions(ShutdownCleaningOptions& options) const
{
    // The boxes are read as they stand, whether the dialog was accepted or rejected; the caller
    // learns that from the dialog's result.
    options.deleteDatabase = box("databaseCheckBox")->isChecked();
    options.deleteDiskCache = box("diskCacheCheckBox")->isChecked();
    options.deleteBookmarks = box("bookmarksCheckBox")->isChecked();
    options.clearDebugSettings = box("debugSettingsCheckBox")->isChecked();
    options.restart = box("restartCheckBox")->isChecked();
    // Both lists are emptied first, so options that were filled before do not keep old entries or
    // gain duplicates.
    options.sidecarRootFolders.clear();
    for (QCheckBox* rootBox : m_rootFolderBoxes)
        if (rootBox->isChecked())
            options.sidecarRootFolders << rootBox->property("rootFolder").toString();
    options.sidecarVersions.clear();
    for (QCheckBox* versionBox : m_versionBoxes)
        if (versionBox->isChecked())
            options.sidecarVersions << versionBox->property("version").toInt();
    return options.restart;
}
