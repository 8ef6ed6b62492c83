/*
 * Gives each new definition a name template: the original name, then custom text.
 */
#include "ExternalEditorDefinition.h"

ExternalEditorDefinition::ExternalEditorDefinition()
{
    naming.appendComponent(FileNamingSettings::originalNameComponent());
    naming.appendComponent(FileNamingSettings::customTextComponent(QStringLiteral("-Lumivane"), false));
}
