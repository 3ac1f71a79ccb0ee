#pragma once
// Payment methods: their labels and the picker of one method among given options. With four or more
// options the picker shows wrapping chips, unless the chip flag is off and the window is at least
// 700 wide; otherwise (and always with fewer options) one segmented row. Choosing calls the change
// callback, also for the value already chosen; the owner keeps the value and sets it back.

#include "models/venta_model.h" // etiquetaFormaPago

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QAbstractButton;


class FormaPagoSelector : public QWidget
{
    Q_OBJECT
public:
    FormaPagoSelector(QString seleccionado, std::function<void(const QString &)> alCambiar, QStringList opciones,
                      bool chips, QWidget *parent = nullptr);

    QString seleccionado() const { return seleccionado_; }
    void setSeleccionado(const QString &valor);
    // Whether it shows chips now (else segments).
    bool muestraChips() const { return enChips_; }
    QList<QAbstractButton *> botones() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool quiereChips() const;
    void construir();

    QString seleccionado_;
    std::function<void(const QString &)> alCambiar_;
    QStringList opciones_;
    bool chips_;
    bool enChips_ = false;
    bool construido_ = false;
    QWidget *contenido_ = nullptr;
    bool marcando_ = false; // the marks being set by setSeleccionado, not by the user
};
