// A browser's filter and sort settings bring their presets and the "Reset
// Filter/Sort" command with them: nothing has to ask for the presets first.
// Its own program, since the shortcut manager of a process keeps the first
// registration of a command.
#include "FilterSortPresetManager.h"
#include "FilterSortSettings.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "TemporaryHome.h"

#include <QAction>
#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Translates the settings' own texts into French.
class FrenchTexts : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        if (QLatin1String(context) != QLatin1String("FilterSortSettings"))
            return QString();
        if (QLatin1String(source) == QLatin1String("Organizing"))
            return QStringLiteral("Organisation");
        if (QLatin1String(source) == QLatin1String("Reset Filter/Sort"))
            return QStringLiteral("Réinitialiser le filtre et le tri");
        return QString();
    }
};

} // namespace

TEST(FilterSortResetRegistration, TheSettingsRegisterTheTranslatedResetCommandAtConstruction)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    FrenchTexts french;
    QCoreApplication::installTranslator(&french);
    FilterSortSettings settings;
    QCoreApplication::removeTranslator(&french);

    auto* presets = settings.findChild<FilterSortPresetManager*>();
    ASSERT_NE(presets, nullptr);
    EXPECT_NE(presets->defaultPreset(), nullptr);
    EXPECT_FALSE(presets->factoryFolder().isEmpty());

    ShortcutManager* shortcuts = ShortcutManager::instance();
    QAction* reset = shortcuts->actionForIdentifier(QStringLiteral("resetFilterSort"));
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->property("category").toStringList(), QStringList{ QStringLiteral("Organisation") });
    EXPECT_EQ(reset->property("description").toString(), QStringLiteral("Réinitialiser le filtre et le tri"));
    EXPECT_EQ(shortcuts->defaultShortcuts(QStringLiteral("resetFilterSort")),
              QList<QKeySequence>{ QKeySequence(Qt::CTRL | Qt::Key_O) });

    settings.setSearchText(QStringLiteral("boats"));
    settings.setSortField(284);
    reset->trigger();
    EXPECT_EQ(settings.searchText(), QString());
    EXPECT_EQ(settings.sortField(), 260);
}
