/*
 * Stores the latest image under each name and shows it in a subwindow of one main window.
 * showImage stores a record under lock_ and emits updateWindow, which startOnMainThread connects
 * to onUpdateWindow; before that connection, images are only stored. onUpdateWindow builds the
 * main window on first use, makes a widget for a new name and hands it the record. Widgets report
 * pan, zoom and cursor changes back, and while Linked is checked the viewer passes them to the
 * views on screen. Closing a view drops its widget but keeps its record.
 */
#include "DebugImageViewer.h"

#include "DebugImageWidget.h"
#include "NativeSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMutexLocker>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QVBoxLayout>

#include <vector>

namespace {

const char kGroup[] = "DebugImageViewer";

// Maps label values to ARGB colours. Entries not set here stay 0, which is fully transparent, so a
// label without a colour of its own lets the background show through.
QVector<QRgb> labelTable(int mode)
{
    QVector<QRgb> table(256, 0);
    if (mode == 1) {
        table[1] = 0xFF800000;
        table[3] = 0xFF008000;
        table[4] = 0xFF808000;
    } else {
        table[0] = 0xFFC0C0C0;
        table[1] = 0xFF800000;
        table[2] = 0xFF808080;
    }
    return table;
}

// A one-channel 8-bit buffer of labels and the indexed image over it.
template <typename T, typename Label>
void buildLabels(const BFImageBuffer& image, int mode, Label label, DebugImageRecord& record)
{
    PixelOrganization grey(ColorModelGray, 1, false);
    // The label buffer takes the image's own area, so the same x and y address a pixel in both
    // buffers even when the area does not start at 0,0.
    auto labels = std::make_shared<BFImageBuffer>(grey, image.area, 1);
    const IntRect& a = image.area;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            *TypedSample<uint8_t>(*labels, x, y, 0) = label(*TypedSample<T>(image, x, y, 0));
    // This QImage constructor wraps the given rows instead of copying them, so the record holds
    // the buffer in display alongside the image.
    QImage shown(static_cast<const uchar*>(labels->data), a.Width(), a.Height(), int(labels->rowStride),
                 QImage::Format_Indexed8);
    shown.setColorTable(labelTable(mode));
    record.display = labels;
    record.image = shown;
}

} // namespace

DebugImageViewer* DebugImageViewer::instance()
{
    // The initialiser of a function static runs once even if several threads arrive together.
    // moveToThread has to be called from the thread the object currently belongs to, so the move
    // happens here, right after construction.
    static DebugImageViewer* viewer = [] {
        auto* made = new DebugImageViewer;
        // Windows are made on the GUI thread, whichever thread shows first.
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return viewer;
}

// The unique connection makes a repeated call harmless: without it, each image would be handled
// once per call.
void DebugImageViewer::startOnMainThread()
{
    DebugImageViewer* viewer = instance();
    // Automatic: an image of another thread is shown on this one.
    connect(viewer, &DebugImageViewer::updateWindow, viewer, &DebugImageViewer::onUpdateWindow,
            Qt::UniqueConnection);
}

DebugImageViewer::DebugImageViewer()
{
    // A queued connection can only carry argument types known to the meta-type system.
    qRegisterMetaType<PosAndScale>();
}

DebugImageViewer::~DebugImageViewer()
{
    if (linkedBox_)
        NativeSettings().setValue(QStringLiteral("DebugImageViewer/linked"), linkedBox_->isChecked());
    delete window_;
}

void DebugImageViewer::showImage(const QString& name, BFImageBufferPtr image, int mode, const QString& info)
{
    if (image)
        instance()->setWindowImage(name, *image, mode, info);
}

void DebugImageViewer::showImage(const QString& name, const BFImageBuffer& image, int mode, const QString& info)
{
    instance()->setWindowImage(name, image, mode, info);
}

void DebugImageViewer::showImage(const QString& name, const QImage& image, int mode, const QString& info)
{
    instance()->setWindowImage(name, image, mode, info);
}

// Works on a deep copy for source, from which the widget's title reads the original sample values,
// while image holds only what is drawn. If the mode does not fit the buffer, for example mode 1
// with 32-bit samples, image stays null but the record is still stored and announced.
void DebugImageViewer::setWindowImage(const QString& name, const BFImageBuffer& image, int mode, const QString& info)
{
    QMutexLocker locker(&lock_);
    DebugImageRecord record;
    record.name = name;
    record.source = std::make_shared<BFImageBuffer>(image.organization, image.area, image.bytesPerSample);
    record.source->CopyFrom(image.area, image);
    const bool oneChannel = image.organization.totalChannels == 1;
    if (mode == 1 && oneChannel && image.bytesPerSample == 2) {
        // Only the low byte becomes the colour index: 0x0103 gives 3.
        buildLabels<uint16_t>(image, 1, [](uint16_t v) { return uint8_t(v & 0xFF); }, record);
    } else if (mode == 2) {
        // -1 and -2 get indices 1 and 2 explicitly. Their low bytes would be 255 and 254, which
        // have no colour in the table.
        if (oneChannel && image.bytesPerSample == 4)
            buildLabels<int32_t>(image, 2,
                                 [](int32_t v) { return v == -2 ? uint8_t(2) : v == -1 ? uint8_t(1) : uint8_t(v & 0xFF); },
                                 record);
    } else if (mode != 1) {
        // The conversion runs on a header whose area starts at 0,0. The result is then moved back
        // to the image's position: an area from 100,50 of size 64 by 32 becomes 0,0,64,32 for the
        // conversion and 100,50,164,82 afterwards.
        BFImageBuffer header(image);
        header.area = IntRect(0, 0, image.area.Width(), image.area.Height());
        BFImageBufferPtr bytes = BFImageBuffer::toByteImage(header);
        if (bytes) {
            bytes->area = IntRect(image.area.left, image.area.top, image.area.left + bytes->area.Width(),
                                  image.area.top + bytes->area.Height());
            // More channels in total than colour channels means there is alpha, so pixels are read
            // as four bytes instead of three.
            const bool alpha = bytes->organization.totalChannels > bytes->organization.colorChannels;
            record.display = bytes;
            record.image = QImage(static_cast<const uchar*>(bytes->data), bytes->area.Width(), bytes->area.Height(),
                                  int(bytes->rowStride), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        }
    }
    record.info = info;
    record.mode = mode;
    images_.insert(name, record);
    // The signal is emitted with lock_ held. On the viewer's own thread the slot runs inside this
    // call and locks again, so the mutex has to be recursive.
    emit updateWindow(name);
}

// source and display stay null here, which makes the widget take its title values from the QImage
// itself.
void DebugImageViewer::setWindowImage(const QString& name, const QImage& image, int mode, const QString& info)
{
    QMutexLocker locker(&lock_);
    DebugImageRecord record;
    record.name = name;
    record.image = image;
    record.info = info;
    record.mode = mode;
    images_.insert(name, record);
    emit updateWindow(name);
}

// Returns a copy, so the caller can use it after the lock is released. An unknown name gives a
// default record with a null image.
DebugImageRecord DebugImageViewer::record(const QString& name) const
{
    QMutexLocker locker(&lock_);
    return images_.value(name);
}

DebugImageWidget* DebugImageViewer::widget(const QString& name) const
{
    QMutexLocker locker(&lock_);
    return widgets_.value(name);
}

void DebugImageViewer::buildWindow()
{
    window_ = new QMainWindow;
    window_->setObjectName(QStringLiteral("DebugImageViewerWindow"));
    auto* central = new QWidget(window_);
    auto* column = new QVBoxLayout(central);
    auto* top = new QHBoxLayout;
    auto* bar = new QMenuBar(window_);
    area_ = new QMdiArea(central);
    QMenu* windows = bar->addMenu(tr("&Window"));
    windows->addAction(tr("Tile"), area_, &QMdiArea::tileSubWindows);
    windows->addAction(tr("MinimizeAll"), this, &DebugImageViewer::minimizeAllWindows);
    windows->addAction(tr("Hide All"), this, &DebugImageViewer::hideAllWindows);
    windows->addAction(tr("Show All"), this, &DebugImageViewer::showAllWindows);
    windows->addAction(tr("Cascade"), area_, &QMdiArea::cascadeSubWindows);
    windows->addSeparator();
    windows->addAction(tr("Close All"), this, &DebugImageViewer::closeAllWindows);
    windowList_ = bar->addMenu(tr("All Windows"));
    top->addWidget(bar);
    top->addSpacing(40);
    top->addWidget(new QLabel(tr("Show Only:"), central));
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    filter_ = new QLineEdit(central);
    filter_->setMaximumWidth(100);
    // The saved text is set before textChanged is connected, so restoring it does not run
    // filterWindows.
    filter_->setText(settings.value(QStringLiteral("filter")).toString());
    connect(filter_, &QLineEdit::textChanged, this, &DebugImageViewer::filterWindows);
    top->addWidget(filter_);
    top->addSpacing(40);
    linkedBox_ = new QCheckBox(tr("Linked"), central);
    linkedBox_->setChecked(settings.value(QStringLiteral("linked"), true).toBool());
    // The viewer outlives the application object, so its destructor never
    // runs while settings can be written: keep each change as it is made.
    connect(linkedBox_, &QCheckBox::toggled, this,
            [](bool on) { NativeSettings().setValue(QStringLiteral("DebugImageViewer/linked"), on); });
    top->addWidget(linkedBox_);
    top->addSpacing(40);
    auto* fitButton = new QPushButton(tr("Fit"), central);
    connect(fitButton, &QPushButton::clicked, this, &DebugImageViewer::onFitPressed);
    top->addWidget(fitButton);
    top->addStretch();
    column->addLayout(top);
    column->addWidget(area_);
    window_->setCentralWidget(central);
    window_->show();
}

// Several updates of one name may be queued. Each reads the record stored at the time it runs, so
// a late one shows the newest image and not the one that caused it.
void DebugImageViewer::onUpdateWindow(QString name)
{
    QMutexLocker locker(&lock_);
    if (!window_)
        buildWindow();
    if (!images_.contains(name))
        return;
    DebugImageWidget* shown = widgets_.value(name);
    if (!shown) {
        shown = new DebugImageWidget;
        widgets_.insert(name, shown);
        QMdiSubWindow* sub = area_->addSubWindow(shown);
        sub->setWindowTitle(name);
        sub->show();
        QAction* listed = windowList_->addAction(name);
        connect(listed, &QAction::triggered, sub, &QMdiSubWindow::showMaximized);
        connect(shown, &DebugImageWidget::positionAndScaleChanged, this, &DebugImageViewer::scaleChangedOnView);
        connect(shown, &DebugImageWidget::virtualCursorChanged, this, &DebugImageViewer::virtualCursorChangedOnView);
        connect(shown, &DebugImageWidget::windowClosing, this, &DebugImageViewer::onWindowClosing);
        // A new view that the filter excludes is hidden but still gets its record, so Show All or
        // a changed filter can bring it up with its image.
        if (name.contains(filter_->text(), Qt::CaseInsensitive)) {
            sub->showMaximized();
            area_->tileSubWindows();
        } else {
            sub->hide();
        }
    }
    shown->setImageRecord(images_.value(name));
}

// Hiding comes before tiling because tileSubWindows arranges only the visible subwindows. Focus
// then returns to the filter box so that typing can go on, and the text is saved under the key
// buildWindow reads.
void DebugImageViewer::filterWindows(QString text)
{
    if (area_) {
        for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
            if (sub->windowTitle().contains(text, Qt::CaseInsensitive))
                sub->showMaximized();
            else
                sub->hide();
        }
        area_->tileSubWindows();
    }
    if (filter_)
        filter_->setFocus(Qt::OtherFocusReason);
    QSettings().setValue(QStringLiteral("DebugImageViewer/filter"), text);
}

void DebugImageViewer::minimizeAllWindows()
{
    if (area_)
        for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder))
            sub->showMinimized();
}

void DebugImageViewer::hideAllWindows()
{
    if (area_)
        for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder))
            sub->hide();
}

void DebugImageViewer::showAllWindows()
{
    if (!area_)
        return;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
        sub->show();
        sub->showMaximized();
    }
    area_->tileSubWindows();
}

void DebugImageViewer::closeAllWindows()
{
    // Closing a subwindow closes its widget too, which reaches onWindowClosing and clears the
    // entry in widgets_. The loop runs over a list returned by value, so closing does not disturb
    // it.
    if (area_)
        for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
            sub->close();
            sub->deleteLater();
        }
}

void DebugImageViewer::onFitPressed()
{
    if (area_)
        for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder))
            if (auto* shown = qobject_cast<DebugImageWidget*>(sub->widget()))
                shown->onFitPressed();
}

// False until buildWindow has made the box. The linking slots rely on this: when it is true, area_
// exists as well.
bool DebugImageViewer::linked() const
{
    return linkedBox_ && linkedBox_->isChecked();
}

// The view that sent the change is in the loop too and gets its own values back. The calls made
// here must not emit positionAndScaleChanged in turn, or the slot would be entered again without
// end. Hidden and minimised views are skipped and keep their old position.
void DebugImageViewer::scaleChangedOnView(QString, PosAndScale posScale)
{
    if (!linked())
        return;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder))
        if (auto* shown = qobject_cast<DebugImageWidget*>(sub->widget()); shown && sub->isVisible() &&
                                                                            !sub->isMinimized())
            shown->setPosAndScale(posScale);
}

// The position counts pixels from the image's top left, not from the origin of its area, so linked
// views mark the same offset even when their areas differ.
void DebugImageViewer::virtualCursorChangedOnView(QString, QPointF position)
{
    if (!linked())
        return;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder))
        if (auto* shown = qobject_cast<DebugImageWidget*>(sub->widget()); shown && sub->isVisible() &&
                                                                            !sub->isMinimized())
            shown->setVirtualCursorPos(position);
}

void DebugImageViewer::onWindowClosing(QString name)
{
    QMutexLocker locker(&lock_);
    // The entry is taken out before close(), so a second windowClosing for the same name finds
    // nothing and returns. The record stays in images_, and the next image of that name opens a
    // new view.
    DebugImageWidget* shown = widgets_.take(name);
    if (!shown)
        return;
    shown->close();
    // Deletion is deferred because the signal comes from the widget's own closeEvent, which is
    // still running.
    shown->deleteLater();
}
