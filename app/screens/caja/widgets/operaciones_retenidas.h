#pragma once
// The cash operations the sync held back because the service refused the opening of their register
// (a register opened without connection while the service had another one open): one card per
// register, saying what the service answered and what was recorded on it, with the user's two ways
// out: "Reintentar" (the next sync sends them again, in their order) and "Descartar" (asked first:
// they never reach the service and leave this device). Hidden while there are none.

#include "core/offline/app_database.h"
#include "core/state/state.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/tarjeta.h"
#include "services/caja_repository.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class VistaLista;

class OperacionesRetenidasPanel : public QWidget
{
    Q_OBJECT
public:
    // Follows the held-back operations of the current container's cash repository.
    explicit OperacionesRetenidasPanel(QWidget *parent = nullptr);

    // The card of one register's held-back operations.
    static DatosTarjeta tarjeta(const CajaRetenida &caja);

    VistaLista *lista() const { return lista_; }
    ModeloLista<CajaRetenida> *modelo() const { return modelo_; }

private:
    void mostrar(const QList<CajaRetenida> &cajas);
    void decidir(int fila, bool reintentar);

    ModeloLista<CajaRetenida> *modelo_;
    VistaLista *lista_;
    QPointer<state::Container> contenedor_;
    std::shared_ptr<CajaRepository> repositorio_;
    db::WatchHandle watch_;
    bool ocupado_ = false;
};
