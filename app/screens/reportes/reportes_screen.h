#pragma once
// "Reportes": a month's sales grouped by category, brand, customer zone or seller, one row per group
// (its sales, the profit when the service knows it, and the amount sold). The kind and the month are
// chosen above the rows and kept for the run; coming back shows them again without a new request.

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/reporte_model.h"

#include <QList>

class CabeceraPeriodo;
class QAbstractButton;
class VistaAsincrona;

namespace ReporteTile {
// "4 ventas · Ganancia: $1250.00", or the count alone without a profit.
QString subtitulo(const ReporteFilaModel &f);
DatosTarjeta tarjeta(const ReporteFilaModel &f);
} // namespace ReporteTile

class ReportesScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ReportesScreen(QWidget *parent = nullptr);
    ~ReportesScreen() override;

    // The kinds' buttons, in the order of tiposReporte().
    const QList<QAbstractButton *> &tipos() const { return tipos_; }
    CabeceraPeriodo *cabecera() const { return cabecera_; }
    VistaAsincrona *vista() const { return vista_; }
    const ModeloLista<ReporteFilaModel> *filas() const { return filas_; }

private:
    ModeloLista<ReporteFilaModel> *filas_;
    QList<QAbstractButton *> tipos_;
    CabeceraPeriodo *cabecera_;
    VistaAsincrona *vista_;
    state::Watch tipo_;
};
