#pragma once
// The business's devices with their state: an administrator deactivates or reactivates one, or closes
// the open register of a device that is no longer available (after a question and the counted cash).
// A row whose request runs shows no button until the request ends, so a double click sends one. The
// title row's refresh and F5 read the list again, also from the empty and failed views.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/dispositivo_model.h"

#include <QSet>

#include <exception>
#include <optional>

class VistaAsincrona;
class VistaLista;

class DispositivosListScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit DispositivosListScreen(QWidget *parent = nullptr);

    // A device's row: its state badge, the name ("Sin nombre"), "Activo"/"Desactivado", "Caja
    // abierta", "Última vez: dd/MM/yyyy", and its one action ("Cerrar caja", "Desactivar" or
    // "Reactivar"); none while `ocupado`.
    static DatosTarjeta tarjeta(const DispositivoModel &d, bool ocupado = false);
    // The question before a remote close.
    static QString textoConfirmacion(const QString &nombre, const std::optional<QDateTime> &desde);
    // "Caja de X cerrada: sin diferencia." / "faltan $1.25" / "sobran $3.00".
    static QString textoCierre(const QString &nombre, std::optional<qint64> diferencia);

    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<DispositivoModel> *dispositivos() const { return dispositivos_; }
    bool ocupado(const QString &id) const { return ocupados_.contains(id); }

private:
    void accion(int fila);
    void cambiarEstado(const DispositivoModel &d);
    void cerrarCaja(const DispositivoModel &d);
    void mostrarError();
    void ponerOcupado(const QString &id, bool ocupado);

    ModeloLista<DispositivoModel> *dispositivos_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
    QSet<QString> ocupados_;
};
