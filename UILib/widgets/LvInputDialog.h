#pragma once

#include "DialogAnswerer.h"

#include <QInputDialog>

// The program's input dialog: a QInputDialog whose push buttons are all
// flat, centred on its parent, raised and activated when shown. Callers pass the flags Qt::Window | Qt::FramelessWindowHint, set the
// label and the first value with QInputDialog's setters, and read the value
// when exec returns Accepted. Main thread only.
class LvInputDialog : public QInputDialog
{
    Q_OBJECT

public:
    // Answers a dialog in place of the user (see DialogAnswerer): called by
    // exec, it sets a value and calls accept() or reject(); exec then
    // returns the dialog's result.
    using Answerer = DialogAnswerer<LvInputDialog>::Answer;

    explicit LvInputDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Returns the previous answerer; an empty one lets the user answer.
    static Answerer setAnswerer(Answerer answerer) { return DialogAnswerer<LvInputDialog>::set(std::move(answerer)); }

    // Shown with its bottom edge at a point of the screen, centred across
    // it and kept on that screen, instead of over the middle of its parent.
    void placeAbove(const QPoint& global) { m_anchor = global; m_anchored = true; }
    // Where it goes when shown.
    QRect placedGeometry() const;

public slots:
    // Flattens every push button inside the dialog, then runs it. -1 when
    // the dialog was destroyed meanwhile.
    int exec() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPoint m_anchor;
    bool m_anchored = false;
};
