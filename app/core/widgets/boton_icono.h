#pragma once
// A flat round button showing one line icon in one colour, with a tooltip.

#include <QColor>
#include <QToolButton>

class BotonIcono : public QToolButton
{
    Q_OBJECT
public:
    BotonIcono(const QString &icono, const QColor &color, const QString &ayuda, int lado = 22,
               QWidget *parent = nullptr);

    const QString &icono() const { return icono_; }
    void setColor(const QColor &color);

protected:
    void changeEvent(QEvent *event) override;

private:
    void pintar();

    QString icono_;
    QColor color_;
    int lado_;
};
