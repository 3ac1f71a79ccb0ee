#pragma once
// The administrator's page of the business's users ("Empleados"): one row per user with role,
// commission and state, a menu per row (role, permissions, commission, suspend or reactivate; none
// on the signed-in user's own row, which reads "Vos"), "Comisiones" on the title row and a button to
// add a user. A change of someone's rights asks first; every change reloads the list; a failure says
// so in a transient message.

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/empleado_model.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BotonIcono;
class EmpleadosRepository;
class QMenu;
class QPushButton;
class VistaAsincrona;
class VistaLista;

// The row of one user: avatar by role, name, "email · Empleado · 10% comisión · Suspendido", and
// "Vos" or the actions' menu at the end.
namespace EmpleadoTile {
QString subtitulo(const EmpleadoModel &e);
DatosTarjeta tarjeta(const EmpleadoModel &e, bool propio);
} // namespace EmpleadoTile

class EmpleadosListScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit EmpleadosListScreen(QWidget *parent = nullptr);
    ~EmpleadosListScreen() override;

    // A typed commission: empty is none (the outer value set, the inner empty); a whole number from 0
    // to 100, blanks around it allowed; anything else the outer none.
    static std::optional<std::optional<qint64>> leerComision(const QString &texto);
    static const QString kComisionInvalida;

    // The menu of a user's row: (text, value) in the order shown.
    static QList<std::pair<QString, QString>> entradasMenu(const EmpleadoModel &e);

    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<EmpleadoModel> *empleados() const { return empleados_; }
    QPushButton *botonNuevo() const { return nuevo_; }
    BotonIcono *botonComisiones() const { return comisiones_; }
    // The menu of a row, as it would open (owned by the caller).
    QMenu *menuDe(int fila);

    // The question asked before a change of a user's rights (making them administrator or taking it
    // away, suspending them): what it will do, by name; none for the other entries.
    struct Pregunta
    {
        QString titulo;
        QString texto;
        QString si;
    };
    static std::optional<Pregunta> preguntaDe(const EmpleadoModel &e, const QString &valor);

    // Runs a menu entry's value on a user, after its question when it has one (nothing is sent
    // unless it is answered yes).
    void ejecutar(const EmpleadoModel &e, const QString &valor);

private:
    QString usuarioId() const;
    // Runs the entry at once.
    void aplicar(const EmpleadoModel &e, const QString &valor);
    // Sends one change; on success the list is read again, on failure `prefijo` + the error's text.
    void cambiar(std::function<QCoro::Task<EmpleadoModel>(std::shared_ptr<EmpleadosRepository>)> pedido,
                 const QString &prefijo);
    void editarComision(const EmpleadoModel &e);

    ModeloLista<EmpleadoModel> *empleados_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
    QPushButton *nuevo_;
    BotonIcono *comisiones_;
    state::Watch usuario_;
};
