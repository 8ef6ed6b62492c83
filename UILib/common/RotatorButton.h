#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

class QAction;
class QActionGroup;
class QWidget;

// Steps through a fixed list of states on each click and offers them all
// in a menu; its holder (a tool button, a label, a graphics widget) shows
// the icon it hands out and forwards clicks and menu requests. Once an item
// is added there is always a current one.
class RotatorButton : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit RotatorButton(QObject* parent = nullptr);
    ~RotatorButton() override;

    void addItem(const QString& text, const QIcon& icon, const QIcon& smallIcon, int value,
                 qreal devicePixelRatio = 1.0);
    void setActiveIcon(int value, const QString& fileName);
    int value() const;
    int count() const { return items_.size(); }
    QList<QAction*> actions() const;

    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }
    void setUseSmallIcons(bool useSmall);
    bool usesSmallIcons() const { return useSmallIcons_; }
    // Choosing the state already shown is reported again.
    void setNotifyUnchanged(bool notify) { notifyUnchanged_ = notify; }
    void showMenu(QWidget* parent, const QPoint& globalPos);

public slots:
    void click();
    void setValue(int value);

signals:
    void valueChanged(int value);
    void changeIcon(QIcon icon, qreal devicePixelRatio);
    // The user stepped to or chose an item; never sent by setValue.
    void clicked(int value);

private slots:
    void actionTriggered();

private:
    struct Item
    {
        QString text;
        QAction* action;
        qreal devicePixelRatio;
        QIcon smallIcon;
        int value;
    };

    void setCurrentIndex(int index);
    QIcon currentIcon() const;

    QActionGroup* group_;
    QList<Item> items_;
    int current_ = -1;
    bool readOnly_ = false;
    bool useSmallIcons_ = false;
    bool notifyUnchanged_ = false;
};
