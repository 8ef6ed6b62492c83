#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPalette>
#include <QString>

// The application's look: a palette of named colours, a style sheet whose
// colours are written as %Name% placeholders, and a few rich-text styles.
// Every style file and image is looked up through the prefix "res": first in
// the folder "resources" of the base folder (so a user can replace any of
// them), then among the built-in resources. Main thread only.
class StyleManager : public QObject
{
    Q_OBJECT

public:
    explicit StyleManager(const QString& baseFolder, QObject* parent = nullptr);
    ~StyleManager() override;

    // The process's style manager; null before initStyleManager.
    static StyleManager* instance();

    // Keeps the built-in resources (":/res/...") registered for the rest of
    // the process. Idempotent; widgets that load built-in images directly
    // may call it before any manager exists. A manager holds them while it
    // lives.
    static void initResources();

    QString styleSheet() const { return styleSheet_; }
    // Invalid when the palette has no such name.
    QColor color(const QString& name) const;
    // The running style's colour of that name, or fallback where no style
    // manager runs (a benchmark, a tool) or the palette lacks the name.
    static QColor colorOr(const QString& name, const QColor& fallback);
    // Empty when there is no such style.
    QString textStyle(const QString& name) const;
    // The application palette in the style's colours: what a widget no rule
    // of the sheet reaches draws with (a scroll area's filled contents, a
    // frame's panel, a view's ground), so that it follows the dark style
    // instead of the platform's light colours.
    QPalette palette() const;
    QString resourceDir() const { return resourceDir_; }

public slots:
    void reloadStyle();

signals:
    // A load read all three style files.
    void styleChanged();

private:
    void initSearchPaths();
    void loadStyle();
    bool loadPalette();
    bool loadStyleSheet();
    bool loadTextStyles();
    QString withColors(QString text) const;

    QString resourceDir_;
    QHash<QString, QString> colors_;
    QString styleSheet_;
    QHash<QString, QString> textStyles_;
};

// Creates the process's style manager unless one exists.
void initStyleManager(const QString& baseFolder);
void destroyStyleManager();
