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
// white icon and white semi-bold text. A click anywhere, Space or Enter runs the action; with the
// keyboard focus it shows the focus ring.
class Alerta : public QAbstractButton
{
    Q_OBJECT
public:
    Alerta(const QString &icono, const QString &texto, bool urgente, std::function<void()> accion,
           QWidget *parent = nullptr);

    bool urgente() const { return urgente_; }
    QColor fondo() const;
    // A new count: its text and whether it is urgent.
    void setEstado(const QString &texto, bool urgente);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icono_;
    bool urgente_;
};

// The day summary's main action: a large coral button with a white icon, a bold label that takes the
// free width and a forward arrow. In the wide layout it is as tall as the row it stands in (the
// residence panel beside it); the focus ring with the keyboard focus.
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

// A part of the summary that opens something (the residents row, a half of the notices card, the
// cash card): a button holding the views laid out in it, which runs its action on a click anywhere on
// it, Space or Enter. It takes the keyboard focus (the focus ring follows its rounded corners) and is
// named by its owner for a screen reader (setAccessibleName) with what it shows.
class Pulsable : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Pulsable(std::function<void()> accion, qreal radio = 10, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal radio_;
};

// A white summary card around a content view, outlined in the accent at 45 % opacity or in a neutral
// lilac without one. With an action the whole card is a Pulsable (pulsable()) that runs it; without
// one the card itself does not react (its content may).
class Tarjeta : public QWidget
{
    Q_OBJECT
public:
    Tarjeta(QWidget *contenido, std::function<void()> accion = {}, std::optional<QColor> acento = {},
            QWidget *parent = nullptr);

    QColor contorno() const;
    void setAcento(std::optional<QColor> acento);
    // What takes the click and the keyboard on a card with an action; none without one.
    Pulsable *pulsable() const { return pulsable_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Pulsable *pulsable_ = nullptr;
    std::optional<QColor> acento_;
};
