#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsWidget>
#include <QLocale>

class ClickableGraphicsWidget;

// The left side of a group header: what the group's items have in common.
// This form shows the value as text, formatted by its type and by the
// grouping field; the subclasses show paths, ratings, colours and flags.
class ThumbnailHeaderPresentation : public QGraphicsWidget
{
    Q_OBJECT

public:
    explicit ThumbnailHeaderPresentation(QGraphicsItem* parent = nullptr);

    virtual void createContents();
    virtual void setValue(int role, int groupBy, const QVariant& value);

    // The header text of a value, in the presentation's locale.
    static QString formatValue(int role, int groupBy, const QVariant& value, const QLocale& locale = QLocale());
    QString text() const;

protected:
    ClickableGraphicsWidget* makeLabel(bool clickable);
    // The contents of the icon presentations: one clickable icon, then room.
    ClickableGraphicsWidget* createIconContents(const QString& pixmapName);
    QColor textColor() const { return m_textColor; }
    QFont presentationFont() const { return m_font; }

private:
    QColor m_textColor;
    QLocale m_locale;
    QFont m_font;
    ClickableGraphicsWidget* m_label = nullptr;
};
