/*
 * Sends every message of the shell through show(), which hands it to an installed handler or else
 * logs it and opens the box for its kind. The handler and the notice now open are kept in
 * function-local statics shared by the whole process. All kinds block until answered except the
 * notice, which is shown and left to close by itself. The boxes are widgets and belong on the GUI
 * thread.
 */
#include "ShellMessages.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ProductIdentity.h"

namespace amplon {

namespace {

// Built on first use, so a handler can be installed even from another static's initialisation.
ShellMessages::Handler& Installed()
{
    static ShellMessages::Handler handler;
    return handler;
}

// The notice open now, to which later ones are added.
QPointer<QMessageBox>& OpenNotice()
{
    // A QPointer turns null when the box deletes itself on closing, so a stale notice is never
    // written to.
    static QPointer<QMessageBox> box;
    return box;
}

void ShowNotice(QWidget* parent, QString const& title, QString const& text)
{
    QPointer<QMessageBox>& open = OpenNotice();
    // Text is added only to a box with the same parent. A notice for another window opens its own
    // box, which then becomes the one tracked.
    if (open && open->parentWidget() == parent)
    {
        // "A" followed by "B" reads as two paragraphs in one box; the title stays that of the
        // first.
        open->setText(open->text() + QStringLiteral("\n\n") + text);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    // Nothing waits for this box, so it has to free itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Shown without taking the keyboard: a field being typed in keeps
    // every key.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    box->setObjectName(QStringLiteral("noticeBox"));
    open = box;
    box->show();
}

} // namespace

void ShellMessages::setHandler(Handler handler)
{
    Installed() = std::move(handler);
}

bool ShellMessages::hasHandler()
{
    return bool(Installed());
}

// A handler receives only the kind and the text; parent and title are used for boxes alone.
bool ShellMessages::show(Kind kind, QWidget* parent, QString const& text, QString const& ownTitle)
{
    // A handler answers in the box's place and says the message itself
    // (a headless run writes it on standard error): the log would repeat it.
    if (Installed())
        return Installed()(kind, text);
    qInfo().noquote() << "Amplon message:" << text;
    QString const title = ownTitle.isEmpty() ? ProductIdentity::productFamilyName() : ownTitle;
    switch (kind)
    {
    case Warning:
        return QMessageBox::warning(parent, title, text, QMessageBox::Ok) == QMessageBox::Ok;
    case Critical:
        return QMessageBox::critical(parent, title, text, QMessageBox::Ok) == QMessageBox::Ok;
    case Report:
    {
        // Lives on the stack because exec() returns only once it is closed. Only the OK button
        // accepts it; leaving with Escape gives false.
        QDialog dialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
        dialog.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dialog);
        // The button first, right-aligned, the text under it.
        auto* ok = new QPushButton(QObject::tr("OK"), &dialog);
        ok->setObjectName(QStringLiteral("reportOk"));
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(ok, 0, Qt::AlignRight);
        auto* view = new QTextEdit(&dialog);
        view->setReadOnly(true);
        // Set as plain text, so markup characters in file names or messages appear as they are.
        view->setPlainText(text);
        view->setMinimumWidth(450);
        layout->addWidget(view);
        return dialog.exec() == QDialog::Accepted;
    }
    case Information:
        return QMessageBox::information(parent, title, text, QMessageBox::Ok) == QMessageBox::Ok;
    case Confirm:
        // Offers the same buttons as Question but with Yes as the default, so Enter agrees here
        // and declines there.
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) !=
               QMessageBox::No;
    case OkCancel:
        return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::NoButton) == QMessageBox::Ok;
    case OkFirst:
        return QMessageBox::information(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
               QMessageBox::Ok;
    case Notice:
        // True means only that the notice was shown, not that it was read.
        ShowNotice(parent, title, text);
        return true;
    case InformationYesNo:
        return QMessageBox::information(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                        QMessageBox::NoButton) == QMessageBox::Yes;
    case Question:
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    }
    // Reached only for a value outside the enumeration. With no default case, compilers can warn
    // when a new kind is not handled above.
    return false;
}

} // namespace amplon
