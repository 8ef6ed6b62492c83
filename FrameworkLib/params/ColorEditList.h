#pragma once

#include "ColorEdit.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class ColorConstraintSet;

// The ordered colour edits of one layer, carried in the edit as the JSON text
// of "CHel". It sends no signals: its users re-read and re-write the
// parameter themselves. One thread at a time.
class ColorEditList : public QObject
{
    Q_OBJECT

public:
    explicit ColorEditList(QObject *parent = nullptr);
    ~ColorEditList() override;

    // A deep copy of the other list's edits; the parent stays.
    ColorEditList &operator=(const ColorEditList &other);

    bool operator==(const ColorEditList &other) const;
    bool operator!=(const ColorEditList &other) const { return !(*this == other); }

    int numEdits() const { return m_edits.size(); }
    void append(const ColorEdit &edit);
    // Out-of-range indexes leave `edit` unchanged.
    void colorEditAt(int index, ColorEdit &edit) const;
    void setColorEditAt(int index, const ColorEdit &edit);
    void removeAt(int index);
    void moveUp(int index);
    void moveDown(int index);
    void clear();

    bool isActive() const;

    void writeJson(QJsonObject &object) const;
    void readJson(const QJsonObject &object);
    QString toJson() const;
    // Text that does not parse leaves an empty list.
    void fromJson(const QString &text);

    // The edits as colour-range constraints for masks: the `from` ranges into
    // `from`, the `to` ranges into `to`, and each edit under the id its
    // `from` range got.
    void toColorConstraints(ColorConstraintSet &from, ColorConstraintSet &to,
                            QHash<int, ColorEdit> &edits) const;

private:
    bool isValidIndex(int index) const { return index >= 0 && index < m_edits.size(); }

    QList<ColorEdit *> m_edits; // owned
};
