/*
 * Builds a frameless, application-modal window from the given facts and bundled resources: a
 * banner, credits in two columns, version rows, a notice and two links. With no title bar to close
 * it, clicks do the job: the banner, logo, notice and credit names are each connected to accept(),
 * and the dialog's own mouse handlers cover the background. The links act without closing. The
 * product version label is kept as a member because the clipboard report reads its text back.
 */
#include "AboutBox.h"

#include "AboutBoxLabel.h"
#include "ClickableWidget.h"
#include "GPUManager.h"
#include "LvMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

// Outside any namespace: the macro declares the resource's own function.
static void initialiseDiagnosticsResources()
{
    // Resources linked in from a static library are not registered by themselves, since the linker
    // can drop their start-up code. The argument has to match the base name of the .qrc file, and
    // a repeated call does no harm.
    Q_INIT_RESOURCE(diagnostics);
}

namespace {

// Through the style's image folder first, then the built-in one; only the
// built-in one before the style manager has set its folders up.
QString styleResource(const QString& name)
{
    // A "res:" name resolves through the folders registered for that prefix, so with none
    // registered it would find no file.
    return QDir::searchPaths(QStringLiteral("res")).isEmpty() ? QStringLiteral(":/res/") + name
                                                              : QStringLiteral("res:") + name;
}

QLabel* valueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setProperty("AboutBoxLabel", true);
    label->setProperty("Bold", true);
    // Lets the version be selected and copied by hand, besides the link that copies the whole
    // report.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

AboutBoxLabel* linkLabel(const QString& text, QWidget* parent)
{
    auto* label = new AboutBoxLabel(text, parent);
    label->setProperty("Hyperlink", true);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

AboutBox::AboutBox(const AboutBoxFacts& facts, QWidget* parent) : QDialog(parent)
{
    // Must run before the first ":/res/" path is used; the banner, the credits and the logo all
    // load from there or may fall back to it.
    initialiseDiagnosticsResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    resize(600, 404);
    setStyleSheet(QStringLiteral("QLabel { padding: 0px; }"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Raises the window's minimum size to what the contents need, so a long notice or credit list
    // can make it larger than the 600 x 404 above.
    outer->setSizeConstraint(QLayout::SetMinimumSize);

    auto* strip = new QWidget(this);
    strip->setMinimumSize(600, 160);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->addStretch(1);
    auto* banner = new AboutBoxLabel(strip);
    banner->setObjectName(QStringLiteral("banner"));
    const QIcon bannerIcon(styleResource(QStringLiteral("about_banner.png")));
    const QList<QSize> sizes = bannerIcon.availableSizes();
    // An image that cannot be loaded has no sizes. The label then stays empty, and the strip keeps
    // its 600 x 160 minimum, so the layout below does not move up.
    if (!sizes.isEmpty())
        banner->setPixmap(bannerIcon.pixmap(sizes.first()));
    stripLayout->addWidget(banner, 0, Qt::AlignCenter);
    stripLayout->addStretch(1);
    outer->addWidget(strip);

    outer->addSpacing(2);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(2);
    line->setStyleSheet(QStringLiteral("border-top: 1px solid #101010; border-bottom: 1px solid #3a3a3a;"));
    outer->addWidget(line);

    auto* body = new QHBoxLayout;
    body->setSpacing(20);
    body->setContentsMargins(20, 20, 20, 20);
    auto* creditsPanel = new QWidget(this);
    creditsPanel->setMinimumHeight(200);
    auto* credits = new QGridLayout(creditsPanel);
    credits->setObjectName(QStringLiteral("creditsGrid"));
    credits->setSpacing(0);
    // The names are created as children of the dialog, and the grid moves them to creditsPanel
    // when it takes them in, as the layout is already installed there.
    addCredits(credits);
    body->addWidget(creditsPanel, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    auto* info = new ClickableWidget(this);
    info->setObjectName(QStringLiteral("infoHolder"));
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(4, 4, 4, 4);
    infoLayout->setSpacing(0);
    // The value label comes from the caller, which can name it or keep a pointer to it first.
    // Caption and value get the same style, so their padding matches. The captures are by
    // reference, which holds because the lambda is used within this constructor alone.
    auto addRow = [&](const QString& caption, QLabel* value, const QString& style) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* header = new AboutBoxLabel(caption, info);
        header->setStyleSheet(style);
        value->setStyleSheet(style);
        row->addWidget(header);
        row->addWidget(value);
        row->addStretch(1);
        infoLayout->addLayout(row);
    };
    m_versionValue = valueLabel(info);
    m_versionValue->setObjectName(QStringLiteral("productVersion"));
    m_versionValue->setText(facts.productVersion);
    addRow(tr("Product Version:"), m_versionValue, QString());
    QLabel* qtValue = valueLabel(info);
    qtValue->setObjectName(QStringLiteral("qtVersion"));
    // The Qt the program runs on, not the one it was built against.
    qtValue->setText(QString::fromLatin1(qVersion()));
    addRow(tr("Qt Version:"), qtValue, QStringLiteral("padding-top: 0; padding-bottom: 0;"));
    AboutBoxLabel* copy = linkLabel(tr("Copy to Clipboard"), info);
    copy->setObjectName(QStringLiteral("copyLink"));
    infoLayout->addWidget(copy, 0, Qt::AlignRight);
    right->addWidget(info);
    right->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    auto* notes = new QVBoxLayout;
    auto* notice = new AboutBoxLabel(facts.copyrightNotice, this);
    notice->setObjectName(QStringLiteral("copyright"));
    notice->setMinimumWidth(450);
    notice->setWordWrap(true);
    notes->addWidget(notice);
    AboutBoxLabel* acknowledgements = linkLabel(tr("Third Party License Acknowledgements"), this);
    acknowledgements->setObjectName(QStringLiteral("thirdPartyLink"));
    notes->addWidget(acknowledgements);
    notes->addStretch(1);
    bottom->addLayout(notes, 1);
    auto* logo = new AboutBoxLabel(this);
    logo->setObjectName(QStringLiteral("company_logo"));
    logo->setPixmap(QPixmap(QStringLiteral(":/res/about_company_logo.png")));
    bottom->addWidget(logo, 0, Qt::AlignBottom);
    right->addLayout(bottom);
    body->addLayout(right, 1);
    outer->addLayout(body);

    // The two links are left out of this list, since a click on them has to leave the window open.
    for (AboutBoxLabel* closing : {notice, logo, banner})
        connect(closing, &AboutBoxLabel::clicked, this, &QDialog::accept);
    connect(copy, &AboutBoxLabel::clicked, this, &AboutBox::copyInfoToClipboard);
    // The lambda below needs its own copy of the path: facts is a reference and may be gone by the
    // time of a click.
    const QString file = facts.acknowledgementsFile;
    // Checked once, while the window is built. An empty path, a missing file or a folder hides the
    // link, so no dead link is shown.
    if (!file.isEmpty() && QFileInfo(file).isFile())
        connect(acknowledgements, &AboutBoxLabel::clicked, this, [file] {
            // fromLocalFile turns a relative path into a relative URL, so the path is made
            // absolute first.
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        });
    else
        acknowledgements->hide();
}

AboutBox::~AboutBox() = default;

void AboutBox::addCredits(QGridLayout* grid)
{
    QStringList lines;
    QFile file(styleResource(QStringLiteral("credits.txt")));
    // If the file cannot be opened the list stays empty and the loops add no names; the rest of
    // the window is unaffected.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd())
            lines << in.readLine();
    }
    const int rows = creditRows(lines.size());
    for (int i = 0; i < rows; ++i) {
        for (int column = 0; column < 2; ++column) {
            // Fills the left column from top to bottom and then the right one. With 5 lines in 3
            // rows the left holds 0, 1, 2 and the right 3, 4; the last cell would be index 5 and
            // is skipped.
            const int index = i + column * rows;
            if (index >= lines.size())
                continue;
            auto* name = new AboutBoxLabel(lines[index], this);
            name->setObjectName(QStringLiteral("credit%1").arg(index));
            // A name covers part of the background, so it gets its own connection to close the
            // window like the area around it.
            connect(name, &AboutBoxLabel::clicked, this, &QDialog::accept);
            grid->addWidget(name, i, column, column == 0 ? Qt::AlignLeft : Qt::AlignRight);
        }
    }
    // The names stay together at the top of their panel.
    grid->setRowStretch(rows, 1);
    grid->setHorizontalSpacing(16);
}

void AboutBox::copyInfoToClipboard()
{
    // The version is read from the label, so the report carries exactly the text on show, on a
    // line of its own after the diagnostics.
    const QString report = GPUManager::systemDiagnostics() + QStringLiteral("\nProduct Version: ") +
                           m_versionValue->text() + QStringLiteral("\n");
    QApplication::clipboard()->setText(report);
    LvMessageBox::information(this, tr("Info Copied"), tr("Information copied to the clipboard"), QMessageBox::Ok,
                              QMessageBox::NoButton);
}

void AboutBox::mousePressEvent(QMouseEvent* event)
{
    // Remembers that the press began on the dialog itself. A release whose press happened
    // elsewhere, such as the end of the click that opened the window, then does not close it.
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void AboutBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // Cleared before accept(), so that a dialog shown a second time does not start with an old
    // press.
    m_pressed = false;
    accept();
}
