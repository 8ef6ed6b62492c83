/*
 * Wraps one ColorEdit as a preset: JSON goes straight to and from the edit, and setting an equal
 * edit signals nothing.
 */
#include "ColorEditPreset.h"

ColorEditPreset::ColorEditPreset(QObject *parent) : Preset(parent) {}

void ColorEditPreset::setColorEdit(const ColorEdit &edit)
{
    if (edit == m_colorEdit)
        return;
    m_colorEdit = edit;
    emit dataChanged();
}

void ColorEditPreset::readData(const QJsonObject &data)
{
    m_colorEdit.readJson(data);
}

void ColorEditPreset::writeData(QJsonObject &data) const
{
    m_colorEdit.writeJson(data);
}
