#include "LicensePage.h"

#include "SetupWizard.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const char kLicence[] =
    "Lumivane X7 and Amplon 3 licence\n\n"
    "You may install these programs on the computers you use and use them for your own work. "
    "You may not sell or hand on copies of them. The programs come as they are, without warranty "
    "of any kind; the makers are not liable for any damage their use may cause.";

} // namespace

LicensePage::LicensePage(SetupWizard* wizard) : SetupStepPage(wizard, tr("Please read the licence"), tr("Licence"))
{
    auto* text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("licenseText"));
    text->setPlainText(QString::fromUtf8(kLicence));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
}

bool LicensePage::canProceed(int direction)
{
    if (direction < 0 || agreed_)
        return true;
    agreed_ = setup()->ask(tr("Do you agree to the licence?"),
                           tr("To install %1 you must agree to the terms of its licence.").arg(tr("Lumivane X7")),
                           tr("Agree"), tr("Disagree"));
    return agreed_;
}
