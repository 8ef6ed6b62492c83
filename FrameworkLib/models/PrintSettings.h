#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPageSize>
#include <QUuid>

// The print dialog's settings in one JSON object of 24 keys: printer and
// paper, page size and orientation, margins, the grid of image cells, how
// images fill them, resolution, watermark and output sharpening. Loading
// drops every invalid or unknown member and restores its default; setters
// store without range checks (lengths rounded to two decimals) and emit
// dataChanged on a real change.
class PrintSettings : public QObject
{
    Q_OBJECT

public:
    explicit PrintSettings(QObject *parent = nullptr);
    PrintSettings(const PrintSettings &other);
    // Copies the object and emits dataChanged (also for equal contents).
    PrintSettings &operator=(const PrintSettings &other);
    bool operator==(const PrintSettings &other) const { return m_data == other.m_data; }
    bool operator!=(const PrintSettings &other) const { return m_data != other.m_data; }

    void fromJson(const QJsonObject &object);
    void toJson(QJsonObject &object) const { object = m_data; }

    QString printerName() const;
    void setPrinterName(const QString &name);
    int paperSource() const;
    void setPaperSource(int source);
    int unit() const;
    void setUnit(int unit);
    QPageSize pageSize() const;
    void setPageSize(const QPageSize &size);
    int orientation() const;
    void setOrientation(int orientation);
    double marginLeft() const;
    void setMarginLeft(double margin);
    double marginRight() const;
    void setMarginRight(double margin);
    double marginTop() const;
    void setMarginTop(double margin);
    double marginBottom() const;
    void setMarginBottom(double margin);
    int rows() const;
    void setRows(int rows);
    int columns() const;
    void setColumns(int columns);
    double spacingRows() const;
    void setSpacingRows(double spacing);
    double spacingColumns() const;
    void setSpacingColumns(double spacing);
    int zoom() const;
    void setZoom(int zoom);
    double fillAdjust() const;
    void setFillAdjust(double adjust);
    bool matchOrientation() const;
    void setMatchOrientation(bool match);
    bool repeatPerPage() const;
    void setRepeatPerPage(bool repeat);
    bool keepSquare() const;
    void setKeepSquare(bool keep);
    int dpi() const;
    void setDpi(int dpi);
    QUuid watermarkPreset() const;
    void setWatermarkPreset(const QUuid &uuid);
    bool sharpeningEnable() const;
    void setSharpeningEnable(bool enable);
    int sharpeningAmount() const;
    void setSharpeningAmount(int amount);
    int sharpeningMediaType() const;
    void setSharpeningMediaType(int mediaType);
    double sharpeningRadius() const;
    void setSharpeningRadius(double radius);

    // {"pageSizeId": id}, with "width", "height" and "unit" for a custom size.
    static QJsonObject pageSizeToJson(const QPageSize &size);
    // A custom size without a positive width and height or with an unknown
    // unit gives Letter.
    static QPageSize pageSizeFromJson(const QJsonObject &object);

signals:
    void dataChanged();

private:
    void sanitize();
    int intValue(const char *key) const;
    double doubleValue(const char *key) const;
    bool boolValue(const char *key) const;
    void setInt(const char *key, int value);
    void setDouble(const char *key, double value);
    void setBool(const char *key, bool value);

    QJsonObject m_data;
};
