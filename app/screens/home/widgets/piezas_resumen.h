#pragma once
// The small views of the home's day summary: the residence panel's alert pills, the large main-action
// button and the white summary cards. Each only paints what its owner gives it and runs the owner's
// action on a click; none keeps state or makes requests.

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

// An alert pill for the panel's dark ground: coral when urgent, translucent white otherwise, with a
// white icon and white semi-bold text. A click anywhere runs the action.
class Alerta : public QAbstractButton
{
    Q_OBJECT
public:
    Alerta(const QString &icono, const QString &texto, bool urgente, std::function<void()> accion,
           QWidget *parent = nullptr);

    bool urgente() const { return urgente_; }
    QColor fondo() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icono_;
    bool urgente_;
};

// The day summary's main action: a large coral button with a white icon, a bold label that takes the
// free width and a forward arrow. Taller in the wide layout.
class BotonNuevaVenta : public QAbstractButton
{
    Q_OBJECT
public:
    BotonNuevaVenta(bool ancho, const QString &icono, const QString &etiqueta, std::function<void()> accion,
                    QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int margenVertical() const;

    QString icono_;
    bool ancho_;
};

// A white summary card around a content view, outlined in the accent at 45 % opacity or in a neutral
// lilac without one. With an action a click anywhere on the card runs it; without one the card itself
// does not react (its content may).
class Tarjeta : public QWidget
{
    Q_OBJECT
public:
    Tarjeta(QWidget *contenido, std::function<void()> accion = {}, std::optional<QColor> acento = {},
            QWidget *parent = nullptr);

    QColor contorno() const;
    void setAcento(std::optional<QColor> acento);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> accion_;
    std::optional<QColor> acento_;
};
