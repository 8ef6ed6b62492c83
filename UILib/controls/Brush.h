#pragma once

#include <QObject>
#include <QString>

class QAction;

// A brush setting of its own, without presets: width, feathering and
// pressure, kept in the settings under the brush's object name
// ("Brush-<identifier>"), and an eraser flag that is not kept.
class Brush : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int feathering READ feathering WRITE setFeathering NOTIFY featheringChanged)
    Q_PROPERTY(int pressure READ pressure WRITE setPressure NOTIFY pressureChanged)
    Q_PROPERTY(bool eraser READ eraser WRITE setEraser NOTIFY eraserChanged)

public:
    Brush(const QString& identifier, const QString& name, const QString& toolTip, double width, int feathering,
          int pressure, bool eraser, QObject* parent = nullptr);
    ~Brush() override;

    const QString& identifier() const { return identifier_; }
    const QString& name() const { return name_; }
    QAction* action() const { return action_; }

    double width() const { return width_; }
    int feathering() const { return feathering_; }
    int pressure() const { return pressure_; }
    bool eraser() const { return eraser_; }
    double defaultWidth() const { return defaultWidth_; }
    int defaultFeathering() const { return defaultFeathering_; }
    int defaultPressure() const { return defaultPressure_; }

    // Writes width, feathering and pressure to the settings.
    void persist() const;

public slots:
    void setWidth(double width);
    void setFeathering(int feathering);
    void setPressure(int pressure);
    void setEraser(bool eraser);

signals:
    void widthChanged(double width);
    void featheringChanged(int feathering);
    void pressureChanged(int pressure);
    void eraserChanged(bool eraser);

private:
    void restore();

    QString identifier_;
    QString name_;
    double width_;
    double defaultWidth_;
    int feathering_;
    int defaultFeathering_;
    int pressure_;
    int defaultPressure_;
    bool eraser_;
    QAction* action_ = nullptr;
};
