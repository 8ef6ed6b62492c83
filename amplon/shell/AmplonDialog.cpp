#include "AmplonDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "ShellMessages.h"

namespace amplon {

namespace {

IHostAdapter* Adapter()
{
    GeneralFilter* general = GeneralFilter::instance();
    return general ? general->adapter : nullptr;
}

} // namespace

AmplonDialog::AmplonDialog(QWidget* parent) : FilterWindow(parent)
{
    setObjectName(QStringLiteral("AmplonDialog"));
    // A finished pyramid does not reload the images here.
    if (IHostAdapter* adapter = Adapter())
    {
        disconnect(adapter, &IHostAdapter::ImagePyramidDone, this, &FilterWindow::ForceReloadOfImages);
        // OK is off while the host's render runs.
        connect(adapter, &IHostAdapter::renderRunningChanged, this, [this](bool running) {
            renderRunning = running;
            okButton->setEnabled(!running && imageList->count() > 0);
        });
    }
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("FilterDialog"));
        settings.beginGroup(general->filter->FilterName());
        settings.setValue(QStringLiteral("Use Progressive Preview"), false);
    }

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    imageList = new QListWidget(central);
    imageList->setObjectName(QStringLiteral("imageList"));
    layout->addWidget(new QLabel(tr("Images"), central));
    layout->addWidget(imageList, 1);

    auto* sizeGroup = new QGroupBox(tr("Output size"), central);
    auto* sizeForm = new QFormLayout(sizeGroup);
    unitBox = new QComboBox(sizeGroup);
    unitBox->setObjectName(QStringLiteral("unitBox"));
    unitBox->addItem(tr("Percent"), int(SizeChoice::Percent));
    unitBox->addItem(tr("Pixels"), int(SizeChoice::Pixels));
    widthBox = new QDoubleSpinBox(sizeGroup);
    widthBox->setObjectName(QStringLiteral("widthBox"));
    heightBox = new QDoubleSpinBox(sizeGroup);
    heightBox->setObjectName(QStringLiteral("heightBox"));
    for (QDoubleSpinBox* box : {widthBox, heightBox})
    {
        box->setRange(1.0, 300000.0);
        box->setDecimals(1);
        box->setValue(200.0);
        box->setKeyboardTracking(false);
    }
    linkBox = new QCheckBox(tr("Keep the proportions"), sizeGroup);
    linkBox->setObjectName(QStringLiteral("linkBox"));
    linkBox->setChecked(true);
    resultLabel = new QLabel(sizeGroup);
    resultLabel->setObjectName(QStringLiteral("resultLabel"));
    sizeForm->addRow(tr("Unit:"), unitBox);
    sizeForm->addRow(tr("Width:"), widthBox);
    sizeForm->addRow(tr("Height:"), heightBox);
    sizeForm->addRow(QString(), linkBox);
    sizeForm->addRow(tr("Result:"), resultLabel);
    layout->addWidget(sizeGroup);

    auto* saveGroup = new QGroupBox(tr("Saving"), central);
    auto* saveForm = new QFormLayout(saveGroup);
    suffixButton = new QRadioButton(tr("Beside the original, with the name ending"), saveGroup);
    suffixButton->setObjectName(QStringLiteral("suffixButton"));
    suffixButton->setChecked(true);
    suffixEdit = new QLineEdit(SaveOptions().nameSuffix, saveGroup);
    suffixEdit->setObjectName(QStringLiteral("suffixEdit"));
    replaceButton = new QRadioButton(tr("Replace the original"), saveGroup);
    replaceButton->setObjectName(QStringLiteral("replaceButton"));
    qualityBox = new QSpinBox(saveGroup);
    qualityBox->setObjectName(QStringLiteral("qualityBox"));
    qualityBox->setRange(1, 100);
    qualityBox->setValue(SaveOptions().jpegQuality);
    saveForm->addRow(suffixButton, suffixEdit);
    saveForm->addRow(replaceButton);
    saveForm->addRow(tr("JPEG quality:"), qualityBox);
    layout->addWidget(saveGroup);

    auto* buttons = new QDialogButtonBox(central);
    okButton = buttons->addButton(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    okButton->setText(tr("&OK"));
    cancelButton->setText(tr("&Cancel"));
    okButton->setDefault(true);
    layout->addWidget(buttons);
    setCentralWidget(central);
    resize(460, 560);

    connect(okButton, &QPushButton::clicked, this, &AmplonDialog::onOK);
    connect(cancelButton, &QPushButton::clicked, this, &FilterWindow::onCancel);
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &FilterWindow::onCancel);
    connect(imageList, &QListWidget::currentRowChanged, this, &AmplonDialog::makeCurrent);
    connect(unitBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AmplonDialog::unitChanged);
    connect(widthBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &AmplonDialog::widthEdited);
    connect(heightBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &AmplonDialog::heightEdited);
    connect(linkBox, &QCheckBox::toggled, this, &AmplonDialog::showResult);
    connect(suffixButton, &QRadioButton::toggled, suffixEdit, &QLineEdit::setEnabled);
    showUnit();
    showResult();
}

SizeChoice AmplonDialog::sizeChoice() const
{
    SizeChoice choice;
    choice.unit = SizeChoice::Unit(unitBox->currentData().toInt());
    choice.width = widthBox->value();
    choice.height = heightBox->value();
    choice.linked = linkBox->isChecked();
    choice.widthLeads = widthLeads;
    return choice;
}

SaveOptions AmplonDialog::saveOptions() const
{
    SaveOptions options;
    options.replaceOriginal = replaceButton->isChecked();
    options.nameSuffix = suffixEdit->text();
    options.jpegQuality = qualityBox->value();
    return options;
}

void AmplonDialog::onOK()
{
    SaveOptions const options = saveOptions();
    if (!options.replaceOriginal && options.nameSuffix.isEmpty())
    {
        ShellMessages::warning(this, tr("Give the name ending of the enlarged files, or choose to replace the originals."));
        return;
    }
    if (options.replaceOriginal &&
        !ShellMessages::question(this, tr("The enlarged images will replace the original files, which cannot be "
                                          "restored afterwards. Replace them?")))
        return;
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        general->sizeChoice = sizeChoice();
        general->saveOptions = options;
        general->parameters = general->sizeChoice.Applied(general->parameters, currentSize());
    }
    FilterWindow::onOK();
}

void AmplonDialog::filesAdded(QList<int>)
{
    updateImagesFromHost();
}

void AmplonDialog::updateImagesFromHost()
{
    IHostAdapter* adapter = Adapter();
    if (!adapter)
        return;
    updating = true;
    imageList->clear();
    for (int id : adapter->imageIDs())
    {
        QString const name = adapter->imageName(id);
        auto* item = new QListWidgetItem(name.isEmpty() ? adapter->currentImageName() : QFileInfo(name).fileName());
        item->setData(Qt::UserRole, id);
        item->setToolTip(name);
        imageList->addItem(item);
    }
    updating = false;
    if (imageList->count() > 0 && imageList->currentRow() < 0)
        imageList->setCurrentRow(0);
    okButton->setEnabled(!renderRunning && imageList->count() > 0);
    showResult();
}

void AmplonDialog::makeCurrent(int row)
{
    IHostAdapter* adapter = Adapter();
    if (updating || !adapter || row < 0 || row >= imageList->count())
        return;
    int const id = imageList->item(row)->data(Qt::UserRole).toInt();
    if (adapter->isStandalone() && adapter->currentImageID() != id && !adapter->setCurrentImage(id, true))
    {
        updateImagesFromHost();
        return;
    }
    showResult();
}

Vector2<int> AmplonDialog::currentSize() const
{
    IHostAdapter* adapter = Adapter();
    IntRect const area = adapter ? adapter->layerArea() : IntRect();
    return area.IsEmpty() ? Vector2<int>(0, 0) : area.Size();
}

void AmplonDialog::unitChanged()
{
    // The same size in the other unit, for the current image.
    SizeChoice before = sizeChoice();
    before.unit = shownUnit;
    Vector2<int> const image = currentSize();
    shownUnit = SizeChoice::Unit(unitBox->currentData().toInt());
    showUnit();
    if (image.x > 0 && image.y > 0)
    {
        Vector2<int> const out = before.For(image);
        updating = true;
        widthBox->setValue(shownUnit == SizeChoice::Pixels ? out.x : 100.0 * out.x / image.x);
        heightBox->setValue(shownUnit == SizeChoice::Pixels ? out.y : 100.0 * out.y / image.y);
        updating = false;
    }
    showResult();
}

void AmplonDialog::showUnit()
{
    QString const suffix = shownUnit == SizeChoice::Percent ? QStringLiteral(" %") : tr(" px");
    widthBox->setSuffix(suffix);
    heightBox->setSuffix(suffix);
}

void AmplonDialog::widthEdited()
{
    sideEdited(true);
}

void AmplonDialog::heightEdited()
{
    sideEdited(false);
}

void AmplonDialog::sideEdited(bool width)
{
    if (updating)
        return;
    widthLeads = width;
    if (linkBox->isChecked())
    {
        // The other side follows: the same percentage, or the image's
        // proportions in pixels.
        QDoubleSpinBox* typed = width ? widthBox : heightBox;
        QDoubleSpinBox* other = width ? heightBox : widthBox;
        Vector2<int> const image = currentSize();
        double const along = width ? image.x : image.y, across = width ? image.y : image.x;
        updating = true;
        if (shownUnit == SizeChoice::Percent)
            other->setValue(typed->value());
        else if (along > 0)
            other->setValue(std::round(typed->value() * across / along));
        updating = false;
    }
    showResult();
}

void AmplonDialog::showResult()
{
    Vector2<int> const image = currentSize();
    if (image.x <= 0)
    {
        resultLabel->setText(tr("No image"));
        return;
    }
    Vector2<int> const out = sizeChoice().For(image);
    resultLabel->setText(tr("%1 x %2 pixels (from %3 x %4)").arg(out.x).arg(out.y).arg(image.x).arg(image.y));
}

} // namespace amplon
