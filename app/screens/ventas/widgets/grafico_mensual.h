#pragma once
// The sales of the last months as a painted bar chart: one column of equal width per month, in the
// service's order. A bar is the month's total over the largest total of the list, between 2 % and
// all of the 110 px bar area, never under 3 px; above it "$" and the total in whole pesos (nothing
// for 0), under the baseline the month's abbreviation. The current month (by year and month) is
// full teal with bold labels, the others teal at 40 %. An empty list draws nothing.

#include "models/ventas_estadisticas_model.h"

#include <QDate>
#include <QList>
#include <QRectF>
#include <QWidget>

class GraficoMensual : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kAltoBarras = 110;
    static constexpr qreal kMinimaFraccion = 0.02;
    static constexpr qreal kMinimoAlto = 3;

    struct Columna
    {
        QRectF barra;
        QString monto; // "$1235", empty for 0
        QString mes; // "Ene" ... "Dic"
        bool actual = false;
    };

    explicit GraficoMensual(QWidget *parent = nullptr);

    // `hoy` picks the current month.
    void setMeses(const QList<EstadisticaMensualModel> &meses, QDate hoy);
    const QList<EstadisticaMensualModel> &meses() const { return meses_; }

    // The columns as they are painted at the widget's present size.
    QList<Columna> columnas() const;

    // A bar's height for `total` when the largest total is `maximo`.
    static qreal altoBarra(qint64 total, qint64 maximo);
    // "$" and the amount in whole pesos; empty for 0.
    static QString montoEntero(qint64 centavos);
    // "Ene" for 1 ... "Dic" for 12; empty outside.
    static QString abreviatura(qint64 mes);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<EstadisticaMensualModel> meses_;
    QDate hoy_;
};
