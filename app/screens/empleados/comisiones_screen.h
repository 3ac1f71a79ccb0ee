#pragma once
// "Comisiones": a month's commissions, one row per user (percentage, sales, amount sold and the
// commission due). The month moves with the arrows, without limit; the page reopens on the month
// last chosen and its report.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/empleado_model.h"
#include "screens/comun/textos_reportes.h"

class CabeceraPeriodo;
class VistaAsincrona;
class VistaLista;

namespace ComisionTile {
// "10% · 3 ventas · $1500.00 vendidos", or "Sin comisión configurada".
QString subtitulo(const ComisionEmpleadoModel &c);
DatosTarjeta tarjeta(const ComisionEmpleadoModel &c);
} // namespace ComisionTile

class ComisionesScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ComisionesScreen(QWidget *parent = nullptr);
    ~ComisionesScreen() override;

    CabeceraPeriodo *cabecera() const { return cabecera_; }
    VistaAsincrona *vista() const { return vista_; }
    const ModeloLista<ComisionEmpleadoModel> *filas() const { return filas_; }

private:
    ModeloLista<ComisionEmpleadoModel> *filas_;
    CabeceraPeriodo *cabecera_;
    VistaAsincrona *vista_;
};
