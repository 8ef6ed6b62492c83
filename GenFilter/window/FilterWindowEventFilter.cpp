// The window filters every event of the application: touches on native
// windows, the keystroke log, arrow keys that step through the images (one
// step per 150 ms while a key is held) or go to the widget that claimed
// them, Space and Backslash showing the original while held, Tab for the
// docks' latches, the wheel over buttons, a close of the application and
// tooltips while they are off. Every rule tests the event type first: the
// common path allocates nothing.
#include "FilterWindow.h"

#include "HueSlider.h"

#include "MediaItemsSelectionModel.h"
#include "ThumbnailGroupView.h"
#include "WindowConfiguration.h"

#include "BFDebugUtil.h"
#include "BaseGraphicsApplication.h"
#include "ContextGrabber.h"
#include "DebugConsole.h"
#include "FileGraphicsView.h"
#include "FileSingleGraphicsView.h"
#include "FolderView.h"
#include "KeySequencePopover.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "OwnFile.h"
#include "MetadataEditBar.h"
#include "BrowseGraphicsView.h"
#include "CurveCanvas.h"
#include "SliderControl.h"
#include "SliderEditBox.h"
#include "TransformPreviewControl.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QGraphicsProxyWidget>
#include <QLocale>
#include <QShortcutEvent>
#include <QTextStream>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

bool isTextInput(const QWidget* focus)
{
    return focus
        && (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus)
            || qobject_cast<const QAbstractSpinBox*>(focus) || qobject_cast<const SliderEditBox*>(focus));
}

bool focusItemTakesText(const QWidget* focus)
{
    const auto* view = qobject_cast<const QGraphicsView*>(focus);
    if (!view || !view->scene())
        return false;
    QGraphicsItem* item = view->scene()->focusItem();
    return item && (item->type() == QGraphicsTextItem::Type || item->isWidget());
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// The slider control the widget belongs to, if any.
SliderControl* sliderOf(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto* slider = qobject_cast<SliderControl*>(widget))
            return slider;
    return nullptr;
}

// Whether the focused control uses the arrow key itself: a slider steps its
// value, a list or tree moves its current row, a closed choice box or a
// preset box steps its choices, radio buttons move their check, a tone
// curve moves its point, a preset grid its current preset. Such a key is
// the control's: it never steps the images nor goes to an in-preview tool,
// or the next key would edit an image the user is not looking at.
bool focusTakesArrow(QWidget* focus, int key)
{
    if (!focus || !isArrow(key))
        return false;
    if (sliderOf(focus) || qobject_cast<QAbstractSlider*>(focus) || qobject_cast<QAbstractItemView*>(focus)
        || qobject_cast<CurveCanvas*>(focus) || qobject_cast<BrowseGraphicsView*>(focus))
        return true;
    // A closed choice box moves through its choices; Left and Right must not
    // step the images behind it either.
    if (qobject_cast<QComboBox*>(focus))
        return true;
    if (const auto* button = qobject_cast<QAbstractButton*>(focus))
        return button->isCheckable() && (button->autoExclusive() || button->group());
    return false;
}

bool isShowOriginalKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Backslash;
}

// The crop overlay under the keyboard takes Space for panning.
bool spacePansTheCrop(int key, const QWidget* focus)
{
    const auto* view = qobject_cast<const QGraphicsView*>(focus);
    if (key != Qt::Key_Space || !view || !view->scene())
        return false;
    const auto* overlay = dynamic_cast<const TransformPreviewControl*>(view->scene()->focusItem());
    return overlay && overlay->pansWithSpace();
}

// Where typed characters go: Space and Backslash are theirs, and a
// shortcut being recorded takes every key. The card-copy views and a
// transform overlay being dragged keep their keys too.
bool takesText(const QWidget* focus, bool transformDrag)
{
    if (transformDrag)
        return true;
    if (focus
        && (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus)
            || qobject_cast<const FileGraphicsView*>(focus) || qobject_cast<const FileSingleGraphicsView*>(focus)))
        return true;
    if (qobject_cast<const KeySequencePopover*>(QApplication::activePopupWidget()))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(focus))
        return combo->isEditable();
    const auto* view = qobject_cast<const QGraphicsView*>(focus);
    if (!view || !view->scene())
        return false;
    QGraphicsItem* item = view->scene()->focusItem();
    return item && (item->type() == QGraphicsTextItem::Type || item->isWidget());
}

// A password typed into a field is never written down.
bool isSecretField(const QWidget* focus)
{
    const auto* field = qobject_cast<const QLineEdit*>(focus);
    return field && field->echoMode() != QLineEdit::Normal;
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt
        || key == Qt::Key_AltGr;
}

void setShowOriginal(bool on)
{
    if (auto* app = BaseGraphicsApplication::app())
        app->setShowOriginalActivated(on);
}

bool showOriginalActive()
{
    auto* app = BaseGraphicsApplication::app();
    return app && app->isShowOriginalActivated();
}

} // namespace

bool FilterWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return watched->isWindowType();
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
    case QEvent::TabletMove:
        event->ignore();
        return false;
    case QEvent::KeyPress:
        if (m_logKeystrokes)
            logKeystroke(watched, event);
        return offerToSlider(static_cast<QKeyEvent*>(event)) || filterKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        if (m_logKeystrokes)
            logKeystroke(watched, event);
        return offerToSlider(static_cast<QKeyEvent*>(event)) || filterKeyRelease(static_cast<QKeyEvent*>(event));
    case QEvent::Shortcut:
        if (m_logKeystrokes)
            logKeystroke(watched, event);
        return false;
    case QEvent::ApplicationDeactivate:
        // Letting go of Space in another window must not leave the original up.
        if (!isInPreviewToolBusy() && showOriginalActive())
            setShowOriginal(false);
        return false;
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focus = QApplication::focusWidget();
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // A text field keeps Alt keys for its characters.
        if (modifiers == Qt::AltModifier && (isTextInput(focus) || focusItemTakesText(focus)))
            key->accept();
        return false;
    }
    case QEvent::Wheel:
        if (qobject_cast<QComboBox*>(watched) || qobject_cast<QCheckBox*>(watched)
            || qobject_cast<QToolButton*>(watched) || qobject_cast<QPushButton*>(watched)) {
            // The enclosing area scrolls; the control keeps its value.
            event->ignore();
            return true;
        }
        return false;
    case QEvent::Close:
        if (watched == qApp) {
            event->ignore();
            QTimer::singleShot(0, this, &FilterWindow::OnCancel);
            return true;
        }
        return false;
    case QEvent::ToolTip:
        return !m_tooltipsEnabled;
    case QEvent::Leave:
        // The mouse went from the window into a menu it opened.
        if (watched == this)
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                trackMonitoredMenu(menu);
        return false;
    default:
        return false;
    }
}

bool FilterWindow::offerToSlider(QKeyEvent* key)
{
    // Up and Down adjust the slider in focus or under the mouse, outside the
    // grid, where they move through the images.
    if ((key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) || centralPage() == GridPage)
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (isTextInput(focus) || focusItemTakesText(focus))
        return false;
    SliderControl* slider = sliderOf(focus);
    // Another control with the focus keeps the key from the slider under the mouse.
    if (!slider && focusTakesArrow(focus, key->key()))
        return false;
    if (!slider)
        slider = sliderOf(QApplication::widgetAt(QCursor::pos()));
    if (slider && slider->isEnabled() && slider->handleArrowKey(key))
        return true;
    // Then the hue strip of a colour control under the pointer.
    HueSlider* hue = HueSlider::hoveredSlider();
    return hue && hue->isEnabled() && hue->isVisible() && hue->handleArrowKey(key);
}

bool FilterWindow::filterKeyPress(QKeyEvent* key)
{
    // The window's Escape shortcut does not reach the console, and the
    // dialog's own Escape would close it whatever its "Break" says.
    if (key->key() == Qt::Key_Escape && activeDebugConsole()) {
        backOut();
        return true;
    }
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus))
        m_typingTimer->start();
    // The folder tree types to find a folder: its held keys are its own.
    const bool textFocus = isTextInput(focus) || focusItemTakesText(focus) || qobject_cast<QMenu*>(focus)
                           || qobject_cast<FolderView*>(focus);
    const bool dialogUp = QApplication::activeModalWidget() || QApplication::activePopupWidget();
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (focusTakesArrow(focus, key->key()))
        return false;
    // A widget that claimed the arrows (a list being edited) gets them.
    if (!textFocus && !dialogUp && isArrow(key->key()) && QApplication::activeWindow() == this) {
        auto* app = BaseGraphicsApplication::app();
        if (ContextGrabber* grabber = app ? app->contextGrabber(QStringLiteral("Arrows")) : nullptr) {
            emit grabber->actionRequested(key->key(), modifiers);
            return true;
        }
    }
    if (!textFocus && !dialogUp && modifiers == Qt::NoModifier) {
        if (key->isAutoRepeat() && m_keyThrottle->isActive())
            return true;
        m_keyThrottle->start();
        if (isArrow(key->key()) && QApplication::activeWindow() == this) {
            const bool forward = key->key() == Qt::Key_Right || key->key() == Qt::Key_Down;
            stepCurrent(key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ? Qt::Horizontal : Qt::Vertical,
                        forward);
            return true;
        }
    }
    if (isShowOriginalKey(key->key()) && !spacePansTheCrop(key->key(), focus)) {
        const bool text = takesText(focus, isTransformDragRunning());
        const bool typed = text && !qobject_cast<SliderEditBox*>(focus);
        if (key->isAutoRepeat())
            return !text;
        if (!typed) {
            if (!isInPreviewToolBusy()) {
                // A video shown plays or pauses instead.
                MetadataEditBar* bar = previewEditBar();
                if (bar && bar->isVideoControlsVisible())
                    bar->clickPlayButton();
                else
                    setShowOriginal(true);
            }
            return true;
        }
    }
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (modifiers & ~Qt::ShiftModifier) == 0
        && !dialogUp && !qobject_cast<SliderEditBox*>(focus) && !qobject_cast<QAbstractSpinBox*>(focus)
        && !qobject_cast<QMenu*>(focus)) {
        emit toggleLatches();
        return true;
    }
    return false;
}

DebugConsole* FilterWindow::activeDebugConsole()
{
    DebugConsole* console = DebugConsole::instance();
    return console && console->isVisible() && QApplication::activeWindow() == console ? console : nullptr;
}

bool FilterWindow::filterKeyRelease(QKeyEvent* key)
{
    if (!isShowOriginalKey(key->key()))
        return false;
    QWidget* focus = QApplication::focusWidget();
    const bool text = takesText(focus, isTransformDragRunning());
    if (key->isAutoRepeat())
        return !text;
    if ((text && !qobject_cast<SliderEditBox*>(focus)) || spacePansTheCrop(key->key(), focus))
        return false;
    if (!isInPreviewToolBusy() && showOriginalActive())
        setShowOriginal(false);
    return true;
}

void FilterWindow::setKeystrokeLog(bool on, const QString& path)
{
    m_logKeystrokes = on;
    if (path != m_keystrokeLogPath) {
        m_keystrokeLogStream.reset();
        m_keystrokeLogFile.close();
        m_keystrokeLogPath = path;
        m_keystrokeLogFile.setFileName(path);
        m_keystrokeLogFailed = false;
    }
}

QString FilterWindow::defaultKeystrokeLogPath()
{
    QString path = QString::fromStdString(ConsoleLogFilePath());
    if (path.endsWith(QLatin1String(".log")))
        path.chop(4);
    return path.isEmpty() ? QString() : path + QStringLiteral("_key.log");
}

void FilterWindow::logKeystroke(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    // Each key reaches the native window first; shortcuts their action.
    if (key ? !watched->isWindowType() : !qobject_cast<QAction*>(watched))
        return;
    if (key && isSecretField(QApplication::focusWidget()))
        return;
    if (!m_keystrokeLogStream) {
        if (m_keystrokeLogFailed || m_keystrokeLogPath.isEmpty())
            return;
        // A log of the user's own, as the console log beside it: a link or
        // another user's file in its place is set aside, never written through.
        QString why;
        if (!OwnFile::openOrSetAside(m_keystrokeLogFile, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text,
                                     &why)) {
            m_keystrokeLogFailed = true;
            LogToConsole(QStringLiteral("[Warning] - FilterWindow: the keystroke log %1 cannot be written: %2")
                             .arg(m_keystrokeLogPath, why));
            return;
        }
        m_keystrokeLogStream = std::make_unique<QTextStream>(&m_keystrokeLogFile);
        *m_keystrokeLogStream << QLocale::system().toString(QDateTime::currentDateTime(), QLocale::LongFormat)
                              << '\n';
    }
    QTextStream& out = *m_keystrokeLogStream;
    if (key) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int modifiers = int(press->modifiers() & ~Qt::KeypadModifier);
        const char* kind = event->type() == QEvent::KeyRelease ? "[released] "
                           : press->isAutoRepeat()              ? "[repeated] "
                                                                : "[pressed ] ";
        QString sequence;
        if (isModifierKey(press->key())) {
            // The modifiers alone, in the order Qt writes them ("Ctrl+Shift").
            sequence = QKeySequence(modifiers | Qt::Key_A).toString(QKeySequence::PortableText);
            sequence.chop(2);
        } else {
            sequence = QKeySequence(modifiers | press->key()).toString(QKeySequence::PortableText);
        }
        out << kind << sequence << '\n';
    } else {
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        out << "[shortcut] " << shortcut->key().toString(QKeySequence::PortableText) << " \""
            << qobject_cast<QAction*>(watched)->text() << "\"\n";
    }
    out.flush();
}

void FilterWindow::stepCurrent(Qt::Orientation orientation, bool forward)
{
    // The page's own grid steps: through its rows and columns, and within a
    // selection of several without losing it.
    const int page = centralPage();
    if (page == GetStartedPage)
        return;
    ThumbnailGroupView* view = page == GridPage ? m_gridView : filmstripView();
    if (view) {
        view->moveCurrent(orientation, forward, false);
        // The secondary display's filmstrip follows the library's step.
        const WindowConfiguration* configuration = secondaryDisplayConfiguration();
        if (page == GridPage && isSecondaryDisplayOn() && configuration->bottomDockAction()->isChecked())
            if (ThumbnailGroupView* strip = filmstripView())
                strip->ensureCurrentVisible();
        return;
    }
    stepThroughItems(forward);
}

// A window without a grid for its page steps through the flat list of items.
void FilterWindow::stepThroughItems(bool forward)
{
    if (!m_model || !m_model->selectionModel())
        return;
    QItemSelectionModel* selection = m_model->selectionModel();
    const int count = m_model->mediaItemCount();
    if (count == 0)
        return;
    const QModelIndex current = selection->currentIndex();
    int position = current.isValid() ? m_model->positionOf(current) : (forward ? -1 : count);
    position = qBound(0, position + (forward ? 1 : -1), count - 1);
    const QModelIndex next = m_model->indexForFlatRow(position);
    if (!next.isValid() || next == current)
        return;
    // The step is the user's: an undo after an edit of the new item must
    // not take the selection back to the old one.
    if (auto* items = qobject_cast<MediaItemsSelectionModel*>(selection))
        items->userSetCurrentIndex(next, QItemSelectionModel::ClearAndSelect, true);
    else
        selection->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
}

void FilterWindow::trackMonitoredMenu(QMenu* menu)
{
    if (menu == m_monitoredMenu)
        return;
    if (m_monitoredMenu) {
        disconnect(m_monitoredMenu, &QMenu::aboutToHide, this, &FilterWindow::onMonitoredMenuAboutToHide);
        disconnect(m_monitoredMenu, &QObject::destroyed, this, &FilterWindow::onMonitoredMenuDestroyed);
        m_monitoredMenu = nullptr;
        emit menuHidden();
    }
    m_monitoredMenu = menu;
    if (!menu)
        return;
    connect(menu, &QMenu::aboutToHide, this, &FilterWindow::onMonitoredMenuAboutToHide);
    connect(menu, &QObject::destroyed, this, &FilterWindow::onMonitoredMenuDestroyed);
    emit menuShown();
}

void FilterWindow::onMonitoredMenuAboutToHide()
{
    trackMonitoredMenu(nullptr);
}

void FilterWindow::onMonitoredMenuDestroyed()
{
    // A widget says it is destroyed before its guarded pointers clear, and
    // what is left is no menu any more: forget it without looking at it.
    m_monitoredMenu.clear();
    emit menuHidden();
}
