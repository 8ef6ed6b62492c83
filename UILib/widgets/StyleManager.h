#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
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

    // Registers the built-in resources (":/res/..."). Idempotent; widgets
    // that load built-in images directly may call it before any manager
    // exists.
    static void initResources();

    QString styleSheet() const { return styleSheet_; }
    // Invalid when the palette has no such name.
    QColor color(const QString& name) const;
    // Empty when there is no such style.
    QString textStyle(const QString& name) const;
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
