/*
 * Supplies the default for pages with nothing to check: validate() agrees to leaving.
 */
#include "PreferencesPane.h"

PreferencesPane::PreferencesPane(QWidget* parent) : QWidget(parent) {}

bool PreferencesPane::validate()
{
    return true;
}
