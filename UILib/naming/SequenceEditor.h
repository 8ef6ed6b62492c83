#pragma once

#include <QDialog>

class PicklistWidget;
class QCheckBox;
class QLineEdit;
class SequenceGenerator;

// Picks the sequence a naming rule numbers from (the default one, a known
// one or a new one typed in), the number it continues at and whether it
// returns there after each run. Only "Reset All" changes the generator; the
// caller writes the results after OK.
class SequenceEditor : public QDialog
{
    Q_OBJECT

public:
    SequenceEditor(SequenceGenerator* generator, const QString& sequenceId, QWidget* parent = nullptr);

    // Read after the dialog was accepted. The empty id is the default sequence.
    QString sequenceId() const;
    int startingNumber() const;
    bool autoReset() const;

public slots:
    void onSequenceIdPicklistEdited(int currentIndex);
    void resetAll();

private:
    enum EntryData { DefaultEntry = -1, NewEntry = -2 };

    // The id the selected entry names; false for "New Sequence...".
    bool selectedId(QString& id) const;
    void showValues(const QString& id);

    SequenceGenerator* m_sequenceGenerator;
    PicklistWidget* m_sequenceIdPicklist;
    QLineEdit* m_sequenceIdLineEdit;
    QLineEdit* m_startingNumberLineEdit;
    QCheckBox* m_autoResetCheckBox;
};
