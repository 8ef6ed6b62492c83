/*
 * Lets the user choose what to install for on two stacked screens, the list of hosts at index 0
 * and the custom folder at index 1. The page stays disabled until hostsFound fills the list from
 * the wizard's HostsModel. The selection lives in the host objects there, and the list items only
 * point to them. custom_ is set from the first visit to the custom screen until leaveCustomScreen
 * removes the entry, so it outlasts a plain return to the list through didEnter or didProceed.
 */
#include "TargetPage.h"

#include "PlugInFolderFilter.h"
#include "SetupWizard.h"
#include "UnknownHostModel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// QSettings cannot be copied, so returning it by value relies on C++17 building it directly in the
// caller.
QSettings installerSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Lumivane Software"),
                     QStringLiteral("Lumivane X7 Installer"));
}

} // namespace

TargetPage::TargetPage(SetupWizard* wizard) : SetupStepPage(wizard, tr("Where to install"), tr("Install folder"))
{
    screens_ = new QStackedWidget(this);

    auto* list = new QWidget;
    auto* prefix = new QLabel(tr("The programs go into %1 (bin, lib and share), for you alone.").arg(wizard->prefix()));
    prefix->setWordWrap(true);
    hosts_ = new QListWidget;
    hosts_->setObjectName(QStringLiteral("hosts"));
    editors_ = new QCheckBox(tr("Set up external editors for Lumivane X7"));
    editors_->setObjectName(QStringLiteral("configureEditors"));
    editors_->setChecked(true);
    auto* custom = new QPushButton(tr("Custom Install..."));
    custom->setObjectName(QStringLiteral("customInstall"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->addWidget(prefix);
    found_ = new QLabel;
    found_->setWordWrap(true);
    listLayout->addWidget(found_);
    listLayout->addWidget(hosts_);
    listLayout->addWidget(editors_);
    listLayout->addWidget(custom, 0, Qt::AlignLeft);

    auto* customScreen = new QWidget;
    folder_ = new QLineEdit;
    folder_->setObjectName(QStringLiteral("customFolder"));
    folder_->setReadOnly(true);
    auto* browse = new QPushButton(tr("Browse..."));
    browse->setObjectName(QStringLiteral("browse"));
    plugin_ = new QCheckBox(tr("Install the filter plug-ins into this folder"));
    plugin_->setObjectName(QStringLiteral("installPlugin"));
    plugin_->setChecked(true);
    scripts_ = new QCheckBox(tr("Install scripts and panels"));
    scripts_->setObjectName(QStringLiteral("installScripts"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(tr("Folder:")));
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    auto* customLayout = new QVBoxLayout(customScreen);
    customLayout->addLayout(folderRow);
    customLayout->addWidget(plugin_);
    customLayout->addWidget(scripts_);
    customLayout->addStretch();

    // The order of these two calls fixes the indices that onCustomScreen and setCurrentIndex use:
    // 0 for the list, 1 for the custom screen.
    screens_->addWidget(list);
    screens_->addWidget(customScreen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(screens_);

    connect(custom, &QPushButton::clicked, this, &TargetPage::goToCustomScreen);
    // The signal reports only later changes, so the starting state is set by hand.
    custom->setEnabled(wizard->isCustomInstallAllowed());
    connect(wizard, &SetupWizard::customInstallAllowedChanged, custom, &QPushButton::setEnabled);
    connect(hosts_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // fillList changes items too, and each change arrives here. Without this guard, the refill
        // in goToCustomScreen would count as a tick by hand and end the custom install just
        // chosen.
        if (filling_)
            return;
        // The cast must name the same type that fillList stored, because a void pointer carries no
        // type of its own.
        auto* host = static_cast<InstallerHostModel*>(item->data(Qt::UserRole).value<void*>());
        host->setHostIsSelected(item->checkState() == Qt::Checked);
        // A host ticked by hand while the custom install was chosen leaves
        // it, and takes its offer away until the menu gives it back.
        if (setup()->isCustomInstallChosen()) {
            setup()->setIsCustomInstallChosen(false);
            setup()->setIsCustomInstallAllowed(false);
        }
        emit buttonsChanged();
    });
    found_->setText(tr("Looking for host image editors..."));
    screens_->setEnabled(false);
    connect(plugin_, &QCheckBox::toggled, this, &SetupStepPage::buttonsChanged);
    connect(scripts_, &QCheckBox::toggled, this, &SetupStepPage::buttonsChanged);
    connect(browse, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, tr("Choose a plug-in folder"),
                           folder_->text().isEmpty() ? QDir::homePath() : folder_->text());
        dialog.setFileMode(QFileDialog::Directory);
        // Our own dialog: the system's would not take the filter.
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        dialog.setProxyModel(new PlugInFolderFilter(&dialog));
        dialog.setLabelText(QFileDialog::Accept, tr("Choose"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        // A typed-in path is held to the same rule.
        const QString chosen = dialog.selectedFiles().first();
        if (PlugInFolderFilter::shows(chosen))
            setCustomFolder(chosen);
    });
}

bool TargetPage::onCustomScreen() const
{
    return screens_->currentIndex() == 1;
}

bool TargetPage::configureExternalEditors() const
{
    return editors_->isChecked();
}

QString TargetPage::customPath() const
{
    // The condition groups as (custom_ && checked), so with the box off the result is empty even
    // while the folder field still shows a path.
    return custom_ && plugin_->isChecked() ? custom_->plugInPath() : QString();
}

void TargetPage::fillList()
{
    filling_ = true;
    hosts_->clear();
    const QList<InstallerHostModel*> found = setup()->hosts().foundHosts();
    for (InstallerHostModel* host : found) {
        QString text = host->hostName();
        // The custom entry is listed by name alone; other hosts also show their folder, or the
        // presets wording when they have none.
        if (host != custom_)
            text += QStringLiteral(" \u2014 ")
                    + (host->plugInPath().isEmpty() ? tr("external-editor presets") : host->plugInPath());
        auto* item = new QListWidgetItem(text, hosts_);
        item->setData(Qt::UserRole, QVariant::fromValue<void*>(host));
        item->setCheckState(host->hostIsSelected() ? Qt::Checked : Qt::Unchecked);
    }
    // The custom entry does not count as a found editor: with custom_ set, one host in the list
    // still reads as none found, and two mean one real editor.
    found_->setText(found.size() > (custom_ ? 1 : 0)
                        ? tr("Host image editors found; the ticked ones are installed for:")
                        : tr("No host image editor was found. A plug-in folder of your own can be added:"));
    filling_ = false;
}

void TargetPage::hostsFound()
{
    fillList();
    screens_->setEnabled(true);
}

void TargetPage::selectAllFound(bool selected)
{
    // Changes the hosts only. The ticks on screen follow at the next fillList, which both callers
    // run afterwards.
    for (InstallerHostModel* host : setup()->hosts().foundHosts())
        if (host != custom_)
            host->setHostIsSelected(selected);
}

bool TargetPage::enableForward() const
{
    if (!setup()->hostsReady())
        return false;
    // The list screen lets the user go on even with nothing ticked.
    if (!onCustomScreen())
        return true;
    // A folder is needed only for the plug-ins: scripts alone pass with an empty folder, while
    // both boxes off do not.
    if (plugin_->isChecked() && folder_->text().isEmpty())
        return false;
    return plugin_->isChecked() || scripts_->isChecked();
}

void TargetPage::didEnter(int)
{
    screens_->setCurrentIndex(0);
    emit buttonsChanged();
}

void TargetPage::goToCustomScreen()
{
    // This method is public, so it checks for itself and does not rely on the button being
    // disabled.
    if (!setup()->hostsReady() || !setup()->isCustomInstallAllowed())
        return;
    setup()->setIsCustomInstallChosen(true);
    // Only the first visit clears the other hosts and loads the stored folder. While custom_ is
    // set, a later visit keeps the ticks and folder as they are.
    if (!custom_) {
        const QString stored = installerSettings().value(QStringLiteral("customPath")).toString();
        selectAllFound(false);
        // The unique_ptr hands the entry over to the model, and custom_ is a borrowed pointer to
        // it.
        custom_ = static_cast<UnknownHostModel*>(
            setup()->hosts().addHostAtRuntime(std::make_unique<UnknownHostModel>(stored)));
        custom_->setHostIsSelected(true);
        folder_->setText(stored);
        // Runs after custom_ is set, since the row texts and the heading depend on it.
        fillList();
    }
    screens_->setCurrentIndex(1);
    emit buttonsChanged();
}

void TargetPage::setCustomFolder(const QString& folder)
{
    folder_->setText(folder);
    if (custom_)
        custom_->setPlugInPath(folder);
    emit buttonsChanged();
}

void TargetPage::leaveCustomScreen()
{
    setup()->setIsCustomInstallChosen(false);
    setup()->hosts().removeHostAtRuntime(custom_);
    // Cleared before the next two calls, which compare hosts with custom_. The old row still
    // points to the removed entry until fillList clears the list.
    custom_ = nullptr;
    selectAllFound(true);
    fillList();
    screens_->setCurrentIndex(0);
    emit buttonsChanged();
}

bool TargetPage::overrideBackButton()
{
    // On the list screen this answers false and changes nothing.
    if (!onCustomScreen())
        return false;
    leaveCustomScreen();
    return true;
}

void TargetPage::didProceed(int)
{
    // A deselected entry or an empty folder leaves the previously stored path in place.
    if (custom_ && custom_->hostIsSelected() && !custom_->plugInPath().isEmpty())
        installerSettings().setValue(QStringLiteral("customPath"), custom_->plugInPath());
    screens_->setCurrentIndex(0);
}
