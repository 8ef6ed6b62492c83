/*
 * Asks for a collection name in a small modal dialog placed at the mouse pointer.
 * getCollectionName is the way in: it fills the fields, positions and runs the dialog, then writes
 * the results back through its arguments. One rule, isAcceptableName, governs both the OK button
 * while typing and the final return value, so the two cannot disagree.
 */
#include "CollectionNameDialog.h"

#include "LvPushButton.h"
#include "WindowUtils.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

CollectionNameDialog::CollectionNameDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("New Collection"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Collection Name:"), this));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("nameLineEdit"));
    layout->addWidget(name_);
    checkBoxHolder_ = new QWidget(this);
    checkBoxHolder_->setObjectName(QStringLiteral("checkBoxHolder"));
    auto* row = new QHBoxLayout(checkBoxHolder_);
    row->setContentsMargins(0, 0, 0, 0);
    includeSelected_ = new QCheckBox(tr("Add selected images to collection"), checkBoxHolder_);
    includeSelected_->setObjectName(QStringLiteral("includeSelectedCheckBox"));
    row->addWidget(includeSelected_);
    layout->addWidget(checkBoxHolder_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new LvPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    auto* ok = new LvPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setFlat(true);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok_ = ok;
    connect(name_, &QLineEdit::textChanged, this, &CollectionNameDialog::updateOkButton);
    // The field starts empty and textChanged has not fired yet, so without this call OK would be
    // enabled for an empty name.
    updateOkButton();
}

// Judges the name without its outer spaces, which getCollectionName also strips. " Trips " passes
// as "Trips", while "2019/Trips", ".." and a name of spaces fail.
bool CollectionNameDialog::isAcceptableName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        return false;
    for (QChar separator : { QLatin1Char('/'), QLatin1Char('|'), QLatin1Char(';'), QLatin1Char('>') }) {
        if (trimmed.contains(separator))
            return false;
    }
    return true;
}

void CollectionNameDialog::updateOkButton()
{
    ok_->setEnabled(isAcceptableName(name_->text()));
}

QPoint CollectionNameDialog::placement(const QPoint& pointer, const QSize& size, const QRect& available)
{
    // Centres the dialog above the pointer. For a pointer at (500, 400) and a size of 300 x 125
    // the wanted corner is (350, 275), so the bottom edge meets the pointer before the screen
    // limits are applied.
    const QRect wanted(pointer.x() - size.width() / 2, pointer.y() - size.height(), size.width(), size.height());
    return constrainToAvailableGeometry(wanted, available).topLeft();
}

// A null includeSelected means the question does not apply, and its row is hidden. Both arguments
// are overwritten even when the user cancels, so callers must go by the return value.
bool CollectionNameDialog::getCollectionName(QWidget* parent, QString& name, bool* includeSelected)
{
    CollectionNameDialog dialog(parent);
    dialog.name_->setText(name);
    dialog.name_->selectAll();
    if (includeSelected) {
        dialog.includeSelected_->setChecked(*includeSelected);
    } else {
        dialog.checkBoxHolder_->hide();
        dialog.setFixedHeight(125);
    }
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    // screenAt gives null when the pointer lies on no screen.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    dialog.move(placement(pointer, dialog.sizeHint(), screen ? screen->availableGeometry() : QRect()));
    const int result = dialog.exec();
    name = dialog.name_->text().trimmed();
    if (includeSelected)
        *includeSelected = dialog.includeSelected_->isChecked();
    return result == QDialog::Accepted && isAcceptableName(name);
}
