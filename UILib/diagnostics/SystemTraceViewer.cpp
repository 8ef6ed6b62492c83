/*
 * Holds one JSON array of trace events and draws it into a graphics scene. onReload() takes the
 * array from SystemTrace and load() takes it from a file; both replace record_ and then call
 * sync(), which rebuilds the scene, while save() writes record_ out. The window is a top-level
 * widget without a parent, so the viewer tracks it through a QPointer and deletes it itself.
 * Loading and saving share the remembered "lastDir".
 */
#include "SystemTraceViewer.h"

#include "CheckedSaveFile.h"
#include "SystemTrace.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenuBar>
#include <QSettings>
#include <QVBoxLayout>
#include <QtDebug>

#include <limits>

namespace {

// A trace of a whole day's marks is a few megabytes; more is not a trace.
constexpr qint64 kLargestTraceFile = 16 * 1024 * 1024;

// Gives 0 for a time that is missing, no number, fractional or outside the range of int: 12 stays
// 12, while 12.5 and the string "12" both give 0.
int timeOf(const QJsonObject& event, const char* key)
{
    const QJsonValue value = event.value(QLatin1String(key));
    const double number = value.toDouble(std::numeric_limits<double>::quiet_NaN());
    // The test is negated so that NaN, which fails every comparison, is caught too. The range
    // comes first because casting a double too large for qint64 is undefined.
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) ||
        number != qint64(number))
        return 0;
    return int(number);
}

} // namespace

SystemTraceViewer* SystemTraceViewer::instance()
{
    // The first call also opens the window, as the constructor shows it. The static is a plain
    // pointer, so no destructor runs at exit, when the QApplication may be gone.
    static SystemTraceViewer* viewer = new SystemTraceViewer;
    return viewer;
}

SystemTraceViewer::SystemTraceViewer()
    : scene_(new QGraphicsScene(this))
{
    setObjectName(QStringLiteral("SystemTraceViewer"));
    window_ = new QMainWindow;
    window_->setObjectName(QStringLiteral("SystemTraceViewerWindow"));
    auto* central = new QWidget(window_);
    auto* column = new QVBoxLayout(central);
    auto* top = new QHBoxLayout;
    auto* bar = new QMenuBar(central);
    QMenu* data = bar->addMenu(tr("&Data"));
    data->addAction(tr("Refresh"), this, &SystemTraceViewer::onReload);
    data->addAction(tr("Load..."), this, &SystemTraceViewer::onLoad);
    data->addAction(tr("Save..."), this, &SystemTraceViewer::onSave);
    bar->addMenu(tr("&View"));
    top->addWidget(bar);
    top->addStretch();
    column->addLayout(top);
    view_ = new QGraphicsView(scene_, central);
    column->addWidget(view_);
    window_->setCentralWidget(central);
    window_->installEventFilter(this);
    view_->installEventFilter(this);
    window_->show();
}

SystemTraceViewer::~SystemTraceViewer()
{
    // The filters go first: a window in its destructor is no QMainWindow any more.
    if (window_) {
        // view_ is a raw pointer to a descendant of the window and is valid only as long as the
        // window lives, hence the shared check.
        window_->removeEventFilter(this);
        view_->removeEventFilter(this);
    }
    // Null when the window was already destroyed, which delete accepts. The scene is a child of
    // the viewer and goes after its view.
    delete window_;
}

void SystemTraceViewer::show()
{
    if (window_)
        window_->show();
}

void SystemTraceViewer::onReload()
{
    record_ = SystemTrace::events();
    sync();
}

void SystemTraceViewer::sync()
{
    QElapsedTimer clock;
    clock.start();
    scene_->clear();
    int largestEnd = 0;
    for (const QJsonValue& value : qAsConst(record_)) {
        const QJsonObject event = value.toObject();
        const int begins = timeOf(event, "begins");
        const int end = timeOf(event, "end");
        largestEnd = std::max(largestEnd, end);
        QGraphicsItem* figure = nullptr;
        // An event from 40 to 40 becomes a line at x 40, one from 40 to 100 a box 60 wide. An
        // event without usable times reads as 0 and 0 and lands as a line at the origin. Pens of
        // width 0 stay one pixel wide whatever the view's scale.
        if (begins == end) {
            auto* line = scene_->addLine(0, 0, 0, 1, QPen(Qt::white, 0));
            line->setPos(begins, 0);
            figure = line;
        } else {
            figure = scene_->addRect(QRectF(begins, 0, end - begins, 1), QPen(Qt::lightGray, 0), Qt::NoBrush);
        }
        figure->setToolTip(event.value(QStringLiteral("name")).toString());
    }
    // scale() multiplies the current transform, so without the reset a second refresh would
    // stretch the row by 225 instead of 15.
    view_->resetTransform();
    view_->scale(1, 15);
    // Leaves 1000 units free after the last end: 5000 gives a width of 6000. The constant is a
    // double, so the sum cannot overflow int.
    scene_->setSceneRect(0, 0, largestEnd + 1000.0, 30);
    qDebug() << QStringLiteral("SystemTraceViewer::onReload() took %1 ms").arg(clock.elapsed());
}

bool SystemTraceViewer::parseRecord(const QByteArray& bytes, QJsonArray* record)
{
    // On every false return *record is left untouched.
    if (bytes.size() > kLargestTraceFile)
        return false;
    // JSON holds no raw control character but its whitespace. Qt's reader
    // takes them, and keys holding a raw NUL then sort otherwise than when
    // read back from the escaped form a save writes.
    for (const char c : bytes) {
        // char may be signed; without the cast the bytes of non-ASCII UTF-8 text would be negative
        // and count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    *record = document.isArray() ? document.array() : QJsonArray();
    return true;
}

void SystemTraceViewer::onLoad()
{
    load();
}

void SystemTraceViewer::load(QString path)
{
    QSettings settings;
    settings.beginGroup(objectName());
    if (path.isEmpty()) {
        path = QFileDialog::getOpenFileName(view_, tr("Load System Trace"),
                                            settings.value(QStringLiteral("lastDir")).toString(),
                                            QStringLiteral("*.st"));
        if (path.isEmpty())
            return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Holds the full path of the file, not just its folder; the file dialog opens in that folder
    // with the file selected. It is set once the file opens, even if its content is then refused.
    settings.setValue(QStringLiteral("lastDir"), QFileInfo(path).absoluteFilePath());
    // Checked before reading, so an oversized file is not pulled into memory.
    if (file.size() > kLargestTraceFile)
        return;
    // Parsed into a local, so a bad file leaves the current record and drawing as they are.
    QJsonArray loaded;
    if (!parseRecord(file.readAll(), &loaded))
        return;
    record_ = loaded;
    sync();
}

void SystemTraceViewer::onSave()
{
    save();
}

void SystemTraceViewer::save(QString path)
{
    QSettings settings;
    settings.beginGroup(objectName());
    if (path.isEmpty()) {
        path = QFileDialog::getSaveFileName(view_, tr("Save System Trace"),
                                            settings.value(QStringLiteral("lastDir")).toString(),
                                            QStringLiteral("*.st"));
        if (path.isEmpty())
            return;
    }
    // Written whole or not at all: an earlier trace of the name survives a failure.
    CheckedSaveFile file(path);
    file.setChosenByUser();
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(record_).toJson(QJsonDocument::Indented));
    if (!file.commit())
        return;
    settings.setValue(QStringLiteral("lastDir"), QFileInfo(path).absoluteFilePath());
}

bool SystemTraceViewer::eventFilter(QObject* watched, QEvent* event)
{
    // Type first: comparing through the QPointer casts the watched object, which may be mid-destruction.
    if (event->type() == QEvent::Close && watched == window_)
        windowClosed_ = true;
    // The close event is only noted, not consumed, so the window still closes.
    return QObject::eventFilter(watched, event);
}
