/*
 * Moves filter and sort values between the live settings and the stored presets, in both
 * directions. Triggering a preset's action leads to applyPreset, which writes the preset into the
 * settings, while both ways of saving use copySettingsInto for the opposite direction. Loading
 * reads the store first and then, if the user had none, converts the older XML file in the user
 * folder.
 */
#include "FilterSortPresetManager.h"

#include "FilterSortPreset.h"
#include "FilterSortSettings.h"
#include "OwnFile.h"
#include "ProductFolders.h"
#include "SettingsManager.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamReader>

namespace {
// Grouping, the recursive flag and the path filter are not part of a preset and stay behind. Going
// through the setters means that values already equal signal nothing.
void copySettingsInto(const FilterSortSettings &settings, FilterSortPreset &preset)
{
    preset.setSortField(settings.sortField());
    preset.setSortOrder(settings.sortOrder());
    preset.setFlagFilter(settings.flagFilter());
    preset.setRatingComparison(settings.ratingComparison());
    preset.setRating(settings.rating());
    preset.setColorLabelFilter(settings.colorLabelFilter());
    preset.setKeywords(settings.keywords());
    preset.setSearchText(settings.searchText());
}
} // namespace

FilterSortPresetManager::FilterSortPresetManager(FilterSortSettings *settings, QObject *parent)
    : PresetManager(QStringLiteral("FilterSortPreset"), 1, [settings] { return new FilterSortPreset(settings); },
                    parent),
      m_settings(settings)
{
    connect(actionGroup(), &QActionGroup::triggered, this, &FilterSortPresetManager::applyPreset);
    connect(this, &PresetManager::saveExistingRequested, this, &FilterSortPresetManager::saveExisting);
}

void FilterSortPresetManager::loadFromProductFolders()
{
    // The factory filter and sort presets do not suit Japanese systems.
    const QString factory = QLocale().language() == QLocale::Japanese
                                ? QString()
                                : QFileInfo(SettingsManager::defaultFactorySettingsFolder()).path();
    // Load has to run first, since the conversion asks for the user folder and whether a store was
    // found there. The factory argument is the parent of the default folder: for a/b/Factory it is
    // a/b.
    load(true, userProductFolder(), factory);
    convertXmlPresets();
}

void FilterSortPresetManager::applyDefaults()
{
    if (Preset *preset = defaultPreset())
        preset->action()->trigger();
}

void FilterSortPresetManager::applyPreset(QAction *action)
{
    // An action without a preset, or with one of another type, gives null here and leaves the
    // settings alone.
    auto *preset = qobject_cast<FilterSortPreset *>(action ? action->data().value<Preset *>() : nullptr);
    if (!preset || !m_settings)
        return;
    // Each setter that sees a new value emits its own signal at once, so until the last line a
    // listener can meet a mix of old and new values.
    m_settings->setSortField(preset->sortField());
    m_settings->setSortOrder(Qt::SortOrder(preset->sortOrder()));
    m_settings->setFlagFilter(preset->flagFilter());
    m_settings->setRatingComparison(preset->ratingComparison());
    m_settings->setRating(preset->rating());
    m_settings->setColorLabelFilter(preset->colorLabelFilter());
    m_settings->setKeywords(preset->keywords());
    m_settings->setSearchText(preset->searchText());
}

void FilterSortPresetManager::saveExisting()
{
    auto *preset = qobject_cast<FilterSortPreset *>(selectedPreset());
    if (!preset || !m_settings)
        return;
    beginUpdate();
    copySettingsInto(*m_settings, *preset);
    endUpdate();
}

void FilterSortPresetManager::saveNew(const QString &identifier, const QString &name, const QString &category,
                                      const QString &description)
{
    // The identifier says which store is meant, and a request for another one is ignored. The
    // parameter hides the method of the same name, hence this->.
    if (identifier != this->name() || !m_settings)
        return;
    beginUpdate();
    // The cast relies on the function passed to the base class in the constructor, which makes
    // nothing but FilterSortPreset objects.
    auto *preset = static_cast<FilterSortPreset *>(createPreset(true));
    preset->setPresetName(name);
    preset->setPresetCategory(category);
    preset->setPresetDescription(description);
    copySettingsInto(*m_settings, *preset);
    save();
    endUpdate();
    // Applying the new preset writes back the values just copied from the settings, so their
    // setters find no difference and stay silent.
    preset->action()->trigger();
}

void FilterSortPresetManager::convertXmlPresets()
{
    // Loading writes a store where there was none, so ask what load found.
    if (userFolder().isEmpty() || hadUserStore())
        return;
    QFile file(QDir(userFolder()).filePath(QStringLiteral("FilterSortPresets.xml")));
    if (!OwnFile::openOrSetAside(file, QIODevice::ReadOnly))
        return;
    readXmlPresets(&file);
}

int FilterSortPresetManager::readXmlPresets(QIODevice *device)
{
    // These were built into the older file and are not user presets.
    const QStringList builtIn = {tr("Hide Rejects"), tr("Rated"), tr("Unrated")};
    beginUpdate();
    QXmlStreamReader reader(device);
    FilterSortPreset *preset = nullptr;
    // Kept apart from the pointer: inside a built-in preset this is true while the pointer is
    // null, so its child elements are read past without making anything.
    bool inPreset = false;
    QSet<int> flags;
    QSet<int> labels;
    int made = 0;
    // Hands over the numbers collected from the child elements, then validates, because the XML
    // values were taken unchecked. For a built-in preset, or with none open, it only resets the
    // state, so the extra call after the loop does no harm.
    auto finish = [&] {
        if (preset) {
            preset->setFlagFilter(flags);
            preset->setColorLabelFilter(labels);
            preset->validate();
        }
        preset = nullptr;
        inPreset = false;
        flags.clear();
        labels.clear();
    };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && !inPreset && reader.name() == QLatin1String("FilterSortPreset")) {
            inPreset = true;
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString name = attributes.value(QLatin1String("Name")).toString();
            if (builtIn.contains(name))
                continue;
            preset = static_cast<FilterSortPreset *>(createPreset(true));
            ++made;
            preset->setPresetName(name);
            if (attributes.hasAttribute(QLatin1String("SortField")))
                preset->setSortField(attributes.value(QLatin1String("SortField")).toInt());
            // Only the exact text "true" gives 0, ascending; any other text gives 1. Without the
            // attribute the preset keeps its default.
            if (attributes.hasAttribute(QLatin1String("SortOrderIsAscending")))
                preset->setSortOrder(attributes.value(QLatin1String("SortOrderIsAscending")) == QLatin1String("true")
                                         ? 0
                                         : 1);
            if (attributes.hasAttribute(QLatin1String("RatingComparison")))
                preset->setRatingComparison(attributes.value(QLatin1String("RatingComparison")).toInt());
            if (attributes.hasAttribute(QLatin1String("Rating")))
                preset->setRating(attributes.value(QLatin1String("Rating")).toInt());
        } else if (reader.isStartElement() && inPreset) {
            const bool flag = reader.name() == QLatin1String("FlagFilter");
            const bool label = reader.name() == QLatin1String("ColorLabelFilter");
            if (!flag && !label)
                continue;
            // Steps from the start tag to its text, so an element holding 2 adds 2 to its set. In
            // an empty element this is already the end tag, and nothing is added.
            reader.readNext();
            if (reader.isCharacters())
                (flag ? flags : labels).insert(reader.text().toInt());
        } else if (reader.isEndElement() && inPreset && reader.name() == QLatin1String("FilterSortPreset")) {
            finish();
        }
    }
    // A preset cut short by an error keeps what was read of it.
    finish();
    // A file holding nothing but built-in presets causes no write.
    if (made > 0)
        save();
    endUpdate();
    return made;
}
