#include "RegisterPage.h"

#include "SetupWizard.h"

#include <QHBoxLayout>
#include <QLabel>

RegisterPage::RegisterPage(SetupWizard* wizard) : SetupStepPage(wizard, tr("Installation finished"), tr("Finish"))
{
    image_ = new QLabel(this);
    QFont big = image_->font();
    big.setPointSize(big.pointSize() * 3);
    image_->setFont(big);
    image_->setAlignment(Qt::AlignCenter);
    image_->setMinimumSize(QFontMetrics(big).height() + 8, QFontMetrics(big).height() + 8);
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    text_->setObjectName(QStringLiteral("outcome"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(image_, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
}

QString RegisterPage::text() const
{
    return text_->text();
}

void RegisterPage::didEnter(int)
{
    failure_ = !setup()->successfulInstall();
    image_->setText(failure_ ? QStringLiteral("\u2716") : QStringLiteral("\u2714"));
    image_->setStyleSheet(failure_ ? QStringLiteral("color: #c03030") : QStringLiteral("color: #2d9c3c"));
    QString text = failure_ ? tr("The installation failed: %1").arg(setup()->failure())
                            : tr("Lumivane X7 is installed. Start it from your desktop's menu.");
    const QStringList notes = setup()->notes();
    if (!notes.isEmpty())
        text += QStringLiteral("\n\n") + notes.join(QLatin1Char('\n'));
    text_->setText(text);
}
