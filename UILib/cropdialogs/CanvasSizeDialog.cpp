/*
 * Edits the canvas size and ratio held in the public parameters copy, with the spin boxes as a
 * view of it. A preset or the transpose button writes a new size to the copy and then calls
 * showCanvas to fill both boxes; a typed side goes through storeDerived, which stores the pair and
 * moves just the other box. Setting a box in code fires the same signal as typing, so updating_ is
 * raised around such calls and the two change handlers return early while it is set. The
 * orientation given at construction goes with each read and write of the copy.
 */
#include "CanvasSizeDialog.h"

#include "AspectRatioPreset.h"
#include "AspectRatioPresetManager.h"
#include "LvPushButton.h"
#include "NativeSettings.h"
#include "Picklist.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The lower limit serves both the boxes' ranges and the derived side; the upper one bounds the
// derived side alone, as a box ends at the image's own side.
constexpr int MinimumSide = 100;
constexpr int MaximumSide = 20000;

// Halves away from zero, in double so that no area product overflows.
int rounded(double value)
{
    return int(std::round(value));
}

bool sameRatio(const QSize& a, const QSize& b)
{
    // Compares the sides and not their quotient: 4 x 6 matches 6 x 4 but not 2 x 3.
    return a == b || a == b.transposed();
}

QWidget* timesSign(const char* name, QWidget* parent)
{
    // The name goes to the inner label while the wrapper is returned, so a caller that needs a
    // named wrapper sets that name itself.
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto* label = new QLabel(QStringLiteral("x"), widget);
    label->setObjectName(QLatin1String(name));
    layout->addWidget(label);
    layout->addStretch();
    return widget;
}

QLabel* rowLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

CanvasSizeDialog::CanvasSizeDialog(AspectRatioPresetManager* presets, const TransformParameters& given,
                                   int orientation, const QSize& imageSize, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , presets_(presets)
    , orientation_(orientation)
    , imageSize_(imageSize)
{
    setObjectName(QStringLiteral("CanvasSizeDialog"));
    setWindowTitle(tr("Canvas Size"));
    resize(261, 188);
    // The caller's object is read here and not touched again; from now on changes go to the copy.
    parameters.copyFrom(given);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    outer->addWidget(holder);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    holderLayout->setSpacing(8);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto* settings = new QWidget(holder);
    settings->setObjectName(QStringLiteral("settingsHolder"));
    settings->setProperty("PanelContents", true);
    holderLayout->addWidget(settings);
    auto* grid = new QGridLayout(settings);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(8);
    grid->setContentsMargins(12, 12, 12, 12);

    grid->addWidget(rowLabel(tr("Aspect Ratio:"), "label_3", settings), 0, 0);
    auto* ratioRow = new QWidget(settings);
    ratioRow->setObjectName(QStringLiteral("widget"));
    auto* ratioLayout = new QHBoxLayout(ratioRow);
    ratioLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ratioLayout->setContentsMargins(0, 0, 0, 0);
    picklist_ = new Picklist(ratioRow);
    picklist_->setObjectName(QStringLiteral("aspectRatioPicklist"));
    // The closing stretch of this row has factor 0, so the spare width goes to the picklist as far
    // as its own size limits allow.
    ratioLayout->addWidget(picklist_, 10000);
    transpose_ = new QToolButton(ratioRow);
    transpose_->setObjectName(QStringLiteral("transposeButton"));
    transpose_->setFixedSize(22, 22);
    transpose_->setAutoRaise(true);
    transpose_->setIconSize(QSize(18, 18));
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/orientation-normal.png"), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/res/orientation-disabled.png"), QSize(), QIcon::Disabled);
    icon.addFile(QStringLiteral(":/res/orientation-active.png"), QSize(), QIcon::Active);
    transpose_->setIcon(icon);
    transpose_->setToolTip(tr("Switch crop region orientation between portrait and landscape"));
    ratioLayout->addWidget(transpose_);
    ratioLayout->addStretch();
    grid->addWidget(ratioRow, 0, 1, 1, 3);

    grid->addWidget(rowLabel(tr("Canvas Size:"), "label_2", settings), 1, 0);
    width_ = new QSpinBox(settings);
    width_->setObjectName(QStringLiteral("widthSpinBox"));
    grid->addWidget(width_, 1, 1);
    grid->addWidget(timesSign("label", settings), 1, 2);
    settings->findChild<QLabel*>(QStringLiteral("label"))->parentWidget()->setObjectName(QStringLiteral("widget_3"));
    height_ = new QSpinBox(settings);
    height_->setObjectName(QStringLiteral("heightSpinBox"));
    grid->addWidget(height_, 1, 3);

    grid->addWidget(rowLabel(tr("Original Size:"), "label_4", settings), 2, 0);
    auto* widthLabel = new QLabel(QString::number(imageSize.width()), settings);
    widthLabel->setObjectName(QStringLiteral("widthLabel"));
    widthLabel->setIndent(7);
    grid->addWidget(widthLabel, 2, 1);
    QWidget* secondTimes = timesSign("label_5", settings);
    secondTimes->setObjectName(QStringLiteral("widget_4"));
    grid->addWidget(secondTimes, 2, 2);
    auto* heightLabel = new QLabel(QString::number(imageSize.height()), settings);
    heightLabel->setObjectName(QStringLiteral("heightLabel"));
    heightLabel->setIndent(7);
    grid->addWidget(heightLabel, 2, 3);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(4, 1);

    auto* buttons = new QWidget(holder);
    buttons->setObjectName(QStringLiteral("buttonHolder"));
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setObjectName(QStringLiteral("horizontalLayout_12"));
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addStretch();
    auto* cancel = new LvPushButton(tr("Cancel"), buttons);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    auto* ok = new LvPushButton(tr("OK"), buttons);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setFlat(true);
    ok->setDefault(true);
    buttonLayout->addWidget(cancel);
    buttonLayout->addWidget(ok);
    holderLayout->addWidget(buttons);
    setTabOrder(cancel, ok);

    const QSize ratio = parameters.aspectRatio(orientation_);
    auto* menu = new QMenu(picklist_);
    menu->setObjectName(QStringLiteral("aspectRatioMenu"));
    menu->setToolTipsVisible(true);
    picklist_->setMenu(menu);
    picklist_->setFlexibleWidth(true);
    QString caption = tr("Original");
    // The sign is tested before zero. (-1, -1) reads "Free", (3, 2) reads "3 x 2", and a ratio
    // with a zero side and no negative one keeps "Original".
    if (ratio.width() < 0 || ratio.height() < 0)
        caption = tr("Free");
    else if (ratio.width() != 0 && ratio.height() != 0)
        caption = QStringLiteral("%1 x %2").arg(ratio.width()).arg(ratio.height());
    bool named = false;
    if (presets_) {
        for (Preset* preset : presets_->presets()) {
            auto* aspect = qobject_cast<AspectRatioPreset*>(preset);
            if (!aspect || !preset->action())
                continue;
            // The menu does not take ownership of an action added this way; it shows the preset's
            // own action, so the check mark set below is a state of that shared action.
            menu->addAction(preset->action());
            // Both sides must be positive, so a free or original ratio ticks no preset here.
            const bool matches = ratio.width() > 0 && ratio.height() > 0 && sameRatio(aspect->aspectRatio(), ratio);
            // setChecked sends toggled and not triggered, so marking the current preset does not
            // apply it.
            preset->action()->setChecked(matches);
            // Several presets can match, as 2 x 3 and 3 x 2 count as the same ratio; the caption
            // keeps the name of the first.
            if (matches && !named) {
                caption = preset->presetName();
                named = true;
            }
        }
        // The group belongs to the presets and may outlive the dialog; with this as the receiver
        // the connection ends when the dialog is destroyed.
        connect(presets_->actionGroup(), &QActionGroup::triggered, this, &CanvasSizeDialog::applyAspectRatio);
    }
    picklist_->setFixedText(caption);
    connect(transpose_, &QToolButton::clicked, this, &CanvasSizeDialog::onTranspose);
    connect(width_, QOverload<int>::of(&QSpinBox::valueChanged), this, &CanvasSizeDialog::onWidthSpinBoxChanged);
    connect(height_, QOverload<int>::of(&QSpinBox::valueChanged), this, &CanvasSizeDialog::onHeightSpinBoxChanged);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // An image under 100 px keeps a range that holds its own side. A new
    // range moves the boxes' values, which is no user's typing.
    updating_ = true;
    // An image 4000 wide gives 100 to 4000. One 60 wide gives 60 to 60, which leaves the box a
    // single value. The max keeps the upper end at 1 or more for an empty size.
    width_->setRange(std::min(MinimumSide, imageSize.width()), std::max(1, imageSize.width()));
    height_->setRange(std::min(MinimumSide, imageSize.height()), std::max(1, imageSize.height()));
    updating_ = false;
    // Must follow the ranges: a new spin box stops at 99 and would clip a width of 4000 to that.
    showCanvas();

    QSettings store;
    store.beginGroup(objectName());
    if (store.contains(QStringLiteral("geometry")))
        restoreGeometry(store.value(QStringLiteral("geometry")).toByteArray());
    else
        resize(sizeHint());
    width_->selectAll();
    width_->setFocus();
}

CanvasSizeDialog::~CanvasSizeDialog()
{
    // The geometry is kept after Cancel too, unlike the edited copy, which the caller may simply
    // drop.
    NativeSettings store;
    store.beginGroup(objectName());
    store.setValue(QStringLiteral("geometry"), saveGeometry());
}

QSize CanvasSizeDialog::canvas() const
{
    // Worked out from the copy at each call and not cached, so it reflects the last
    // setAdjustedSize or setAspectRatio.
    return parameters.adjustedSizeWithin(orientation_, imageSize_);
}

void CanvasSizeDialog::showCanvas()
{
    // The size is taken before a box moves. Without the flag the first setValue would run the
    // width handler with the new width beside the old height, and store a canvas derived from that
    // mix.
    const QSize size = canvas();
    updating_ = true;
    width_->setValue(size.width());
    height_->setValue(size.height());
    updating_ = false;
}

QSize CanvasSizeDialog::sizeForRatio(const QSize& current, QSize& ratio, const QSize& image)
{
    // The ratio is turned in the caller's variable, so the caller can store it the way it was
    // used. It stays as given if either shape is 0. Both sides must be positive, since each is a
    // divisor below; applyAspectRatio sorts the other ratios out first.
    const int currentShape = TransformParameters::aspectOrientation(current);
    const int ratioShape = TransformParameters::aspectOrientation(ratio);
    if (currentShape != 0 && ratioShape != 0 && currentShape != ratioShape)
        ratio.transpose();
    // The area of a 20000 x 20000 canvas is beyond 32 bits.
    const double area = double(current.width()) * double(current.height());
    // A 4000 x 3000 canvas with 16 x 9 has an area of 12000000, so the width is the root of
    // 21333333, rounded to 4619.
    const int width = rounded(std::sqrt(area * ratio.width() / ratio.height()));
    // Derived from the rounded width and not from the area, so that the pair follows the ratio as
    // closely as whole pixels allow: 4619 * 9 / 16 gives 2598.
    const int height = rounded(double(width) * ratio.height() / ratio.width());
    QSize size(width, height);
    // Shrinks and never enlarges. In a 4000 x 3000 image, 4619 x 2598 is too wide and becomes 4000
    // x 2249, as scaled() drops the fraction.
    if (size.width() > image.width() || size.height() > image.height())
        size = size.scaled(image, Qt::KeepAspectRatio);
    return size;
}

QSize CanvasSizeDialog::transposedSize(const QSize& current, const QSize& image)
{
    // Turning twice need not give the first size back. In a 3000 x 2000 image, 3000 x 2000 turns
    // to 2000 x 3000 and shrinks to 1333 x 2000; the next turn gives 2000 x 1333, which fits and
    // stays.
    QSize size = current.transposed();
    if (size.width() > image.width() || size.height() > image.height())
        size = size.scaled(image, Qt::KeepAspectRatio);
    // A whole square image is such a case: 2000 x 2000 turned equals the image, so the unset size
    // is returned in place of fixed numbers.
    return size == image ? QSize(-1, -1) : size;
}

void CanvasSizeDialog::applyAspectRatio(QAction* action)
{
    // The action carries its preset as data. The cast gives null for another kind of preset, and
    // the dialog then stays as it was.
    auto* preset = action ? qobject_cast<AspectRatioPreset*>(action->data().value<Preset*>()) : nullptr;
    if (!preset)
        return;
    QSize ratio = preset->aspectRatio();
    // A free ratio leaves the canvas size alone; just the ratio stored at the end changes.
    if (ratio.width() < 0 || ratio.height() < 0) {
        picklist_->setFixedText(tr("Free"));
    } else if (ratio.width() != 0 && ratio.height() != 0) {
        parameters.setAdjustedSize(orientation_, sizeForRatio(canvas(), ratio, imageSize_));
        picklist_->setFixedText(preset->presetName());
    } else {
        parameters.setAdjustedSize(orientation_, QSize(-1, -1));
        picklist_->setFixedText(tr("Original"));
    }
    // Has to come after sizeForRatio, which may have turned ratio. On a 2000 x 3000 canvas a 3 x 2
    // preset is stored as 2 x 3; the preset keeps its own order, because ratio is a local copy.
    parameters.setAspectRatio(orientation_, ratio);
    showCanvas();
}

void CanvasSizeDialog::storeDerived(QSize size, QSpinBox* derived)
{
    // Only the stored range bounds the derived side: the stored canvas keeps
    // the chosen ratio even where the image is smaller, and only the box
    // clips what it shows.
    const bool heightDerived = derived == height_;
    // If the derived height comes to 3200 in an image 3000 high, 3200 is stored and the box shows
    // 3000.
    const int side = std::clamp(heightDerived ? size.height() : size.width(), MinimumSide, MaximumSide);
    if (heightDerived)
        size.setHeight(side);
    else
        size.setWidth(side);
    parameters.setAdjustedSize(orientation_, size);
    // Without the flag this setValue would start the other box's handler, which would derive the
    // typed side back from the rounded one and overwrite what the user is typing.
    updating_ = true;
    derived->setValue(side);
    updating_ = false;
}

void CanvasSizeDialog::onWidthSpinBoxChanged()
{
    if (updating_)
        return;
    // The width is the new one and the height still the old one; the result supplies the height
    // that belongs to the new width.
    storeDerived(parameters.heightForWidth(QSize(width_->value(), height_->value()), orientation_, imageSize_),
                 height_);
}

void CanvasSizeDialog::onHeightSpinBoxChanged()
{
    if (updating_)
        return;
    storeDerived(parameters.widthForHeight(QSize(width_->value(), height_->value()), orientation_, imageSize_),
                 width_);
}

void CanvasSizeDialog::onTranspose()
{
    // The size comes from the copy and not from the boxes, so a side that a box has clipped is
    // still turned at its stored value.
    parameters.setAdjustedSize(orientation_, transposedSize(canvas(), imageSize_));
    showCanvas();
}
