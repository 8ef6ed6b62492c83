#pragma once

#include "ParameterControl.h"

class EditWindowServices;
class QLabel;
class TextureDef;
class TextureSwitchPopup;

// The chooser of one overlay kind's image: the current texture's thumbnail
// and name; a click opens the popup beside it. The textures load in the
// background; a choice is reported as the texture's ready-made overlay
// configuration text, and each opening of the popup is a hover preview of
// the edit that a dismissal takes back.
class TextureSwitchControl : public ParameterControl
{
    Q_OBJECT

public:
    TextureSwitchControl(int key, const QString& toolTip, const QString& kindName,
                         EditWindowServices* window = nullptr);
    ~TextureSwitchControl() override;

    QVector<int> GetParameterKeys() const override { return { key_ }; }
    void init();
    bool isLoaded() const { return loaded_; }
    // Shows the texture whose image has that file name; false (and "File
    // Missing") when none has, false and remembered while loading.
    bool setTexture(const QString& file, const QString& config);
    TextureDef* randomTexture();
    // Shows and chooses the texture, with an undo step.
    void selectTexture(TextureDef* texture);
    void reloadTextures();
    bool hasAlpha() const { return hasAlpha_; }
    TextureSwitchPopup* popup() const { return popup_; }
    QWidget* button() const { return button_; }
    QString shownName() const;
    // The texture's overlay text for this kind, its image named by its
    // plain file name (layers never carry paths).
    QString configTextOf(TextureDef* texture) const;
    // The layer's text that Update Current Settings writes into the user's
    // texture; an empty text leaves it.
    void setConfigText(const QString& config);
    QString configText() const { return configText_; }

signals:
    void AddUndoStep(QVariant description);
    void TextureSelected(int key, QString configStr, bool addUndo);
    void saveCurrentState(int key);
    void restoreConfig(int key);
    void categoriesUpdated(int key, QStringList categories);
    void texturePreview(int key, QString params);

public slots:
    void SetValueWithKey(int key, QVariant value) override;

protected slots:
    void OnChangeTextureClicked();
    void OnTextureSelected(TextureDef* texture, bool addUndo);
    void onPopupOpen();
    void onPopupClosed(bool accepted);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showTexture(TextureDef* texture, const QString& config);
    EditWindowServices* window() const;

    int key_;
    QString kindName_;
    EditWindowServices* window_;
    QWidget* button_ = nullptr;
    QLabel* iconLabel_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* handleLabel_ = nullptr;
    TextureSwitchPopup* popup_ = nullptr;
    bool hasAlpha_ = false;
    QString configText_;
    int computeId_ = -1;
    QString pendingFile_;
    QString pendingConfig_;
    bool pendingSelection_ = false;
    bool loaded_ = false;
    bool previewRunning_ = false;
};
