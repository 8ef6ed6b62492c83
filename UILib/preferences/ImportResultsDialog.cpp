/*
 * Shows an HTML report in a read-only text box above a right-aligned OK button, which closes the
 * dialog with the accepted result; the widgets belong to the dialog and are destroyed with it.
 */
#include "ImportResultsDialog.h"

#include "LvPushButton.h"

#include <QHBoxLayout>
#include <QTextEdit>
#include <QVBoxLayout>

ImportResultsDialog::ImportResultsDialog(const QString& results, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("resultsDialog"));
    setWindowTitle(QStringLiteral("Lumivane"));
    auto* layout = new QVBoxLayout(this);
    resultsText_ = new QTextEdit(this);
    resultsText_->setObjectName(QStringLiteral("resultsText"));
    resultsText_->setReadOnly(true);
    resultsText_->setMinimumWidth(450);
    // The string is parsed as HTML, so a caller must escape any literal "<" or "&" in it.
    resultsText_->setHtml(results);
    layout->addWidget(resultsText_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new LvPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}
