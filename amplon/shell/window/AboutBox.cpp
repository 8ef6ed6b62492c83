/*
 * Lays out a painted logo, the version lines, the credits and a legal notice in a dialog of fixed
 * size, and closes it on a left click. Clicks come by two ways: the labels' clicked signals are
 * tied to accept() in the constructor, and a press and release on the dialog itself go through the
 * mouse handlers. The names come from ProductIdentity, and a file may replace the credits.
 */
#include "AboutBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "AboutBoxLabel.h"
#include "ProductIdentity.h"

namespace amplon {

namespace {

// The product's name set as a logo, drawn at the screen's ratio.
QPixmap ProductLogo(qreal ratio)
{
    // At a ratio of 2 the pixmap has 640 x 144 pixels; the ratio set on it maps them back to 320 x
    // 72, so the drawing below uses the same coordinates on every screen.
    QPixmap logo(QSize(320, 72) * ratio);
    logo.setDevicePixelRatio(ratio);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(38, 92, 160));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, 320, 72), 10, 10);
    QFont font = painter.font();
    font.setPointSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 320, 72), Qt::AlignCenter, ProductIdentity::productDisplayName());
    return logo;
}

} // namespace

// Only a failed open leads to the built-in text: a file that opens but is empty gives empty
// credits.
QString AboutBox::creditsText()
{
    QFile file(ProductIdentity::applicationDataFolder() + QStringLiteral("/AboutBox/Credits.txt"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        QByteArray bytes = file.readAll();
        // indexOf gives -1 without a zero byte, and then the whole file is the text.
        int const end = bytes.indexOf('\0');
        if (end >= 0)
            bytes.truncate(end);
        return QString::fromLatin1(bytes);
    }
    return QDialog::tr("Enlargement by %1.<br>Built with Qt, libjpeg-turbo, libtiff, Exiv2 and Little CMS.")
        .arg(ProductIdentity::companyName());
}

QString AboutBox::legalNoticeText()
{
    return QDialog::tr("Copyright %1. All rights reserved.").arg(ProductIdentity::companyName());
}

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setStyleSheet(QStringLiteral("QLabel { padding: 0 0 0 0; } QWidget { font-size:11pt; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    productLogo = new AboutBoxLabel(this);
    productLogo->setPixmap(ProductLogo(devicePixelRatioF()));
    productLogo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(productLogo, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    // The bold tag opens inside the first translated piece and closes in the last, so a
    // translation has to keep it.
    versionLabel = new AboutBoxLabel(QDialog::tr("Product Version: <b>") + QCoreApplication::applicationVersion() +
                                         QDialog::tr(" x64") + QDialog::tr(" Release") + QStringLiteral("</b>"),
                                     this);
    layout->addWidget(versionLabel);
    // The Qt the program runs with, not the one it was built against.
    qtVersionLabel = new AboutBoxLabel(QDialog::tr("Qt Version: <b>%1</b>").arg(QString::fromLatin1(qVersion())), this);
    layout->addWidget(qtVersionLabel);
    creditsLabel = new AboutBoxLabel(creditsText(), this);
    layout->addWidget(creditsLabel, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    auto* companyLogo = new AboutBoxLabel(this);
    companyLogo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    legalNotice = new AboutBoxLabel(legalNoticeText(), this);
    legalNotice->setWordWrap(true);
    legalNotice->setMargin(20);
    row->addWidget(companyLogo);
    row->addWidget(legalNotice, 0, Qt::AlignBottom);
    layout->addLayout(row);
    // The dialog takes the size its content asks for, so longer credits make it larger.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setSizeGripEnabled(false);
    // Runs after the last label is made, since findChildren sees only what exists; it also reaches
    // the company logo, which no member keeps.
    for (AboutBoxLabel* label : findChildren<AboutBoxLabel*>())
        connect(label, &AboutBoxLabel::clicked, this, &QDialog::accept);
}

void AboutBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed = true;
}

void AboutBox::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a left press that reached the dialog.
    if (event->button() == Qt::LeftButton && pressed)
    {
        pressed = false;
        accept();
    }
}

} // namespace amplon
