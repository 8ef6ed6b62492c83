/*
 * Lays out two spin boxes, a description line and a pair of buttons, and later reads the answer
 * straight from those widgets, so there is no separate result to keep in step. The description
 * line's placeholder links the two halves: updatePlaceholderText rewrites it whenever a box's text
 * changes, and description() falls back on it while the line is empty. The constructor reads the
 * window geometry and the destructor writes it, both in a settings group named after the dialog
 * object.
 */
#include "AspectRatioDialog.h"

#include "LvPushButton.h"
#include "NativeSettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

AspectRatioDialog::AspectRatioDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    // The name has to be set before the settings are read below, because it is also the group's
    // name. Renaming the dialog later would make the destructor write to another group.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AspectRatioDialog"));
    resize(300, 149);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    holderLayout->setSpacing(8);
    outer->addWidget(holder);

    auto* settings = new QWidget(holder);
    settings->setObjectName(QStringLiteral("settingsHolder"));
    settings->setProperty("PanelContents", true);
    auto* grid = new QGridLayout(settings);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(8);
    grid->setContentsMargins(12, 12, 12, 12);
    auto* ratioLabel = new QLabel(tr("Aspect Ratio:"), settings);
    ratioLabel->setObjectName(QStringLiteral("label_2"));
    ratioLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(ratioLabel, 0, 0);
    auto* sides = new QWidget(settings);
    sides->setObjectName(QStringLiteral("widget_3"));
    auto* sidesLayout = new QHBoxLayout(sides);
    sidesLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    sidesLayout->setSpacing(0);
    sidesLayout->setContentsMargins(0, 0, 0, 0);
    width_ = new QSpinBox(sides);
    width_->setObjectName(QStringLiteral("widthSpinBox"));
    // The lower bound of 1 keeps a zero side out of the ratio. A new spin box holds 0, so this
    // call also moves it to 1 and the dialog opens as 1 x 1.
    width_->setRange(1, 9999);
    height_ = new QSpinBox(sides);
    height_->setObjectName(QStringLiteral("heightSpinBox"));
    height_->setRange(1, 9999);
    auto* times = new QLabel(QStringLiteral("x"), sides);
    times->setObjectName(QStringLiteral("label"));
    times->setAlignment(Qt::AlignCenter);
    sidesLayout->addWidget(width_);
    sidesLayout->addSpacerItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    sidesLayout->addWidget(times);
    sidesLayout->addSpacerItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    sidesLayout->addWidget(height_);
    sidesLayout->addStretch();
    grid->addWidget(sides, 0, 1);
    auto* descriptionLabel = new QLabel(tr("Description:"), settings);
    descriptionLabel->setObjectName(QStringLiteral("label_3"));
    descriptionLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(descriptionLabel, 1, 0);
    description_ = new QLineEdit(settings);
    description_->setObjectName(QStringLiteral("descriptionLineEdit"));
    grid->addWidget(description_, 1, 1);
    // The empty third row takes the spare height, so the two input rows stay together at the top.
    grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0, 1, 2);
    holderLayout->addWidget(settings);

    auto* buttons = new QWidget(holder);
    buttons->setObjectName(QStringLiteral("buttonHolder"));
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setObjectName(QStringLiteral("horizontalLayout_12"));
    buttonLayout->setSpacing(8);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addStretch();
    cancel_ = new LvPushButton(tr("Cancel"), buttons);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setFlat(true);
    // Push buttons in a dialog are auto-default unless told otherwise. Switched off here, Enter
    // still goes to OK when Cancel has the focus.
    cancel_->setAutoDefault(false);
    ok_ = new LvPushButton(tr("OK"), buttons);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setFlat(true);
    ok_->setDefault(true);
    buttonLayout->addWidget(cancel_);
    buttonLayout->addWidget(ok_);
    holderLayout->addWidget(buttons);
    // Each call links one pair, so the calls must follow the chain from first to last: width,
    // height, description, Cancel, OK.
    setTabOrder(width_, height_);
    setTabOrder(height_, description_);
    setTabOrder(description_, cancel_);
    setTabOrder(cancel_, ok_);
    setWindowTitle(tr("Aspect Ratio"));

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    QSettings stored;
    stored.beginGroup(objectName());
    // The test stops early when nothing is stored. A missing entry and one that restoreGeometry
    // refuses both end in the layout's own size, which then replaces the 300 x 149 set above.
    if (!stored.contains(QStringLiteral("geometry")) || !restoreGeometry(stored.value(QStringLiteral("geometry")).toByteArray()))
        resize(sizeHint());
    // With the number selected, the first digit typed replaces the 1 and is not added to it.
    width_->selectAll();
    width_->setFocus();
    // Called once by hand, since the boxes got their first values before the connections below
    // exist. Without it the placeholder would stay empty until the first edit, and so would
    // description().
    updatePlaceholderText();
    connect(width_, &QSpinBox::textChanged, this, &AspectRatioDialog::updatePlaceholderText);
    connect(height_, &QSpinBox::textChanged, this, &AspectRatioDialog::updatePlaceholderText);
}

AspectRatioDialog::~AspectRatioDialog()
{
    // Runs after Cancel as well as after OK, while the widget part of the dialog still exists and
    // can report its geometry.
    NativeSettings stored;
    stored.beginGroup(objectName());
    stored.setValue(QStringLiteral("geometry"), saveGeometry());
}

QSize AspectRatioDialog::aspectRatio() const
{
    // The sides are returned as entered and not reduced: 4 and 6 give 4 x 6, not 2 x 3.
    return QSize(width_->value(), height_->value());
}

QString AspectRatioDialog::description() const
{
    // With 16 and 9 in the boxes and no text this gives "16 x 9". A single blank already counts as
    // text and is returned.
    return description_->text().isEmpty() ? description_->placeholderText() : description_->text();
}

void AspectRatioDialog::updatePlaceholderText()
{
    description_->setPlaceholderText(QStringLiteral("%1 x %2").arg(width_->value()).arg(height_->value()));
}
