#pragma once

#include "Preset.h"
#include "WatermarkItemSettings.h"

#include <QList>
#include <QPair>
#include <QStringList>

// A named list of watermark items, drawn in list order over exported and
// printed images. Image items keep the image's file name below the image
// folder of the preset's manager.
class WatermarkPreset : public Preset
{
    Q_OBJECT

public:
    explicit WatermarkPreset(const QString &imageFolder, QObject *parent = nullptr);

    const QList<WatermarkItemSettings> &items() const { return m_items; }
    // Replaces the list: removed signals from the last index down, added
    // signals from 0 up, then one dataChanged.
    void setItems(const QList<WatermarkItemSettings> &items);
    QString imageFolder() const { return m_imageFolder; }
    // Re-bases every image item onto the folder; emits nothing.
    void setImageFolder(const QString &folder);
    QString imageFileName(int index) const;

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

    static QString defaultText();
    static QString defaultFontFamily();
    static QStringList fontFamilies();
    static QStringList fontStyles(const QString &family);
    // Format string and label pairs, from the first construction on.
    static QList<QPair<QString, QString>> dateTimeFormats();
    // The item that prependWatermarkItem inserts.
    static WatermarkItemSettings newItem();
    // The anchor with one horizontal and one vertical bit at most (33 when
    // it has neither).
    static WatermarkAnchor normalizedAnchor(int stored);

public slots:
    void prependWatermarkItem();
    void removeWatermarkItem(int index);
    void swapWatermarkItems(int a, int b);
    void setType(int index, int type);
    void setText(int index, const QString &text);
    void setFont(int index, const QString &font);
    void setItalics(int index, bool italics);
    void setBold(int index, bool bold);
    void setColor(int index, const QColor &color);
    void setSizeMode(int index, int sizeMode);
    void setSize(int index, int size);
    void setOpacity(int index, int opacity);
    // Takes a file name; the item's image is the image folder + "/" + name.
    void setImage(int index, const QString &image);
    void setAnchor(int index, int anchor, int offsetX, int offsetY);
    void setAngle(int index, float angle);
    void setShadowEnable(int index, bool shadowEnable);
    void setShadowOffsetX(int index, int shadowOffsetX);
    void setShadowOffsetY(int index, int shadowOffsetY);
    void setShadowOpacity(int index, int shadowOpacity);
    void setShadowBlur(int index, int shadowBlur);
    void setMetadataType(int index, int metadataType);
    void setDateTimeFormat(int index, const QString &dateTimeFormat);
    void setCustomDateTimeFormat(int index, const QString &customDateTimeFormat);

signals:
    void watermarkItemAdded(int index);
    void watermarkItemRemoved(int index);
    void watermarkItemsSwapped(int a, int b);
    void typeChanged(int index, int type);
    void textChanged(int index, const QString &text);
    void fontChanged(int index, const QString &text);
    void italicsChanged(int index, bool italics);
    void boldChanged(int index, bool bold);
    void colorChanged(int index, const QColor &color);
    void sizeModeChanged(int index, int sizeMode);
    void sizeChanged(int index, int size);
    void opacityChanged(int index, int opacity);
    void imageChanged(int index, const QString &image);
    void anchorChanged(int index, int anchor, int offsetX, int offsetY);
    void angleChanged(int index, float angle);
    void shadowEnableChanged(int index, bool shadowEnable);
    void shadowOffsetXChanged(int index, int shadowOffsetX);
    void shadowOffsetYChanged(int index, int shadowOffsetY);
    void shadowOpacityChanged(int index, int shadowOpacity);
    void shadowBlurChanged(int index, int shadowBlur);
    void metadataTypeChanged(int index, int metadataType);
    void dateTimeFormatChanged(int index, const QString &dateTimeFormat);
    void customDateTimeFormatChanged(int index, const QString &customDateTimeFormat);

private:
    static void initSharedTables();
    bool isValidIndex(int index) const { return index >= 0 && index < m_items.size(); }
    // Stores a differing value, emits the signal and then dataChanged.
    template <typename T, typename Signal> void change(int index, T WatermarkItemSettings::*field,
                                                       const T &value, Signal signal);
    template <typename T, typename Signal> void changeStyle(int index, T WatermarkTextStyle::*field,
                                                            const T &value, Signal signal);

    QString m_imageFolder;
    QList<WatermarkItemSettings> m_items;
};
