/*
 * Loads a colour palette, a style sheet and named text styles from resource files and serves them
 * to the program. The palette is read first, because the other two contain colour names between
 * percent signs that are replaced by its values. Files are found through the "res" search path,
 * which tries a folder on disk before the built-in resources. One shared instance lives between
 * initStyleManager and destroyStyleManager; colorOr also works without it.
 */
#include "StyleManager.h"

#include "BuiltInResources.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace {

// Returned by reference so that the init and destroy functions at the end can assign the pointer.
StyleManager*& theInstance()
{
    static StyleManager* manager = nullptr;
    return manager;
}

const QString kPalette = QStringLiteral("res:palette.txt");
const QString kStyleSheet = QStringLiteral("res:style.css");
const QString kTextStyles = QStringLiteral("res:rtf_style.txt");

// Returns false and leaves data untouched when the file cannot be opened. Text mode turns CR LF
// line ends into LF, so no stray CR ends up in a value.
bool readAll(const QString& path, QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    data = file.readAll();
    return true;
}

} // namespace

void StyleManager::initResources()
{
    BuiltInResources::keepForLife();
}

StyleManager::StyleManager(const QString& baseFolder, QObject* parent)
    : QObject(parent)
    , resourceDir_(baseFolder.isEmpty() ? QString() : baseFolder + QStringLiteral("/resources"))
{
    setObjectName(QStringLiteral("StyleManager"));
    // The built-in resources and the search path must both be in place before loadStyle opens its
    // first "res:" file.
    BuiltInResources::acquire();
    initSearchPaths();
    loadStyle();
}

StyleManager::~StyleManager()
{
    BuiltInResources::release();
}

StyleManager* StyleManager::instance()
{
    return theInstance();
}

void StyleManager::initSearchPaths()
{
    // Qt takes the first folder that has the file, decided file by file: a resources folder
    // holding only style.css replaces that one, and the other two still come from ":/res". The
    // paths apply to the whole process.
    QStringList paths;
    if (!resourceDir_.isEmpty())
        paths << resourceDir_;
    paths << QStringLiteral(":/res");
    QDir::setSearchPaths(QStringLiteral("res"), paths);
}

// The fallback is used in three cases: no manager exists, the name is not in the palette, or its
// value is not a colour Qt can parse.
QColor StyleManager::colorOr(const QString& name, const QColor& fallback)
{
    const StyleManager* style = instance();
    const QColor styled = style ? style->color(name) : QColor();
    return styled.isValid() ? styled : fallback;
}

QColor StyleManager::color(const QString& name) const
{
    const auto entry = colors_.constFind(name);
    if (entry == colors_.cend())
        return QColor();
    QColor result;
    result.setNamedColor(*entry);
    return result;
}

QPalette StyleManager::palette() const
{
    // Starts from the default palette, so a role whose colour is missing or invalid keeps its
    // default.
    QPalette palette;
    const struct
    {
        QPalette::ColorRole role;
        const char* name;
    } roles[] = {
        {QPalette::Window, "COLOR5"},
        {QPalette::WindowText, "Text"},
        {QPalette::Base, "BackgroundUnselected"},
        {QPalette::AlternateBase, "COLOR8"},
        {QPalette::ToolTipBase, "Popups"},
        {QPalette::ToolTipText, "Text"},
        {QPalette::PlaceholderText, "TextDisabled"},
        {QPalette::Text, "Text"},
        {QPalette::Button, "ButtonBackground"},
        {QPalette::ButtonText, "Text"},
        {QPalette::BrightText, "TextActive"},
        {QPalette::Light, "COLOR11"},
        {QPalette::Midlight, "COLOR12"},
        {QPalette::Mid, "COLOR16"},
        {QPalette::Dark, "COLOR1"},
        {QPalette::Shadow, "COLOR1"},
        {QPalette::Highlight, "ActionActive"},
        {QPalette::HighlightedText, "TextActive"},
        {QPalette::Link, "Action"},
        {QPalette::LinkVisited, "Action"},
    };
    for (const auto& entry : roles) {
        const QColor colour = color(QLatin1String(entry.name));
        if (colour.isValid())
            palette.setColor(entry.role, colour);
    }
    // Has to be applied second: setColor without a group writes the active, inactive and disabled
    // groups alike, and would overwrite these.
    const struct
    {
        QPalette::ColorRole role;
        const char* name;
    } disabled[] = {
        {QPalette::WindowText, "TextDisabled"},
        {QPalette::Text, "TextDisabled"},
        {QPalette::ButtonText, "TextDisabled"},
        {QPalette::Button, "ButtonBackgroundDisabled"},
    };
    for (const auto& entry : disabled) {
        const QColor colour = color(QLatin1String(entry.name));
        if (colour.isValid())
            palette.setColor(QPalette::Disabled, entry.role, colour);
    }
    return palette;
}

QString StyleManager::textStyle(const QString& name) const
{
    return textStyles_.value(name);
}

void StyleManager::reloadStyle()
{
    loadStyle();
}

// A file that cannot be read ends the load: what came before stays, the rest
// stays empty, and nobody is told of a change.
void StyleManager::loadStyle()
{
    colors_.clear();
    styleSheet_.clear();
    textStyles_.clear();
    // The order matters: withColors, used by the last two, reads the colours that loadPalette
    // stores.
    if (!loadPalette() || !loadStyleSheet() || !loadTextStyles())
        return;
    // The first load runs inside the constructor, before anyone can have connected; only reloads
    // reach a listener.
    emit styleChanged();
}

bool StyleManager::loadPalette()
{
    QByteArray data;
    if (!readAll(kPalette, data))
        return false;
    QTextStream stream(&data, QIODevice::ReadOnly);
    stream.setCodec("UTF-8");
    QString line;
    while (stream.readLineInto(&line)) {
        const QStringList parts = line.split(QLatin1Char(':'));
        // A line counts only with exactly one colon: "Text:#102030" gives name and value, while
        // blank lines and lines with two colons are skipped. Nothing is trimmed, so "Text
        // :#102030" is stored under "Text " with the space.
        if (parts.size() != 2)
            continue;
        // The first entry for a name wins; later duplicates are ignored.
        if (!colors_.contains(parts[0]))
            colors_.insert(parts[0], parts[1]);
    }
    return true;
}

bool StyleManager::loadStyleSheet()
{
    QByteArray data;
    if (!readAll(kStyleSheet, data))
        return false;
    // Anything from the first zero byte on is dropped before decoding.
    const int nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    styleSheet_ = withColors(QString::fromUtf8(data));
    return true;
}

bool StyleManager::loadTextStyles()
{
    QByteArray data;
    if (!readAll(kTextStyles, data))
        return false;
    QTextStream stream(&data, QIODevice::ReadOnly);
    stream.setCodec("UTF-8");
    QString line;
    while (stream.readLineInto(&line)) {
        // Splits at the first colon only, as the value may hold more: "Title:color:%Text%" gives
        // the name "Title" and the style "color:%Text%", whose colour is then filled in. Here too
        // the first entry for a name wins.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = line.left(colon);
        if (!textStyles_.contains(name))
            textStyles_.insert(name, withColors(line.mid(colon + 1)));
    }
    return true;
}

QString StyleManager::withColors(QString text) const
{
    // The percent signs on both sides keep the name "Text" from matching inside "%TextDisabled%".
    // A name the palette lacks stays in the text as written.
    for (auto it = colors_.cbegin(); it != colors_.cend(); ++it)
        text.replace(QLatin1Char('%') + it.key() + QLatin1Char('%'), it.value(), Qt::CaseSensitive);
    return text;
}

void initStyleManager(const QString& baseFolder)
{
    // A second call does nothing, even with another folder. The pointer is assigned after the
    // constructor returns, so instance() is still null during the first load.
    if (!theInstance())
        theInstance() = new StyleManager(baseFolder);
}

void destroyStyleManager()
{
    delete theInstance();
    // Cleared so that colorOr goes back to its fallbacks and a later initStyleManager can create a
    // new manager.
    theInstance() = nullptr;
}
