#pragma once
// The customer of the document being prepared. The field shows the chosen customer's name, or
// "Consumidor final" without one; "Quitar cliente" sets none, and a click elsewhere opens the search
// dialog ("Elegir cliente", on the search-picker piece of core/widgets/caja_busqueda.h), which calls the
// change callback itself: with a hit, with none ("Consumidor final") or with a customer made on the
// spot ("+ Nuevo cliente", which works offline too). The field keeps no choice of its own: the owner
// stores it and calls setCliente.

#include "core/widgets/caja_busqueda.h"
#include "models/cliente_model.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class CampoConError;
class QLabel;
class VistaLista;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Spinner;
namespace state {
class Container;
}

using AlCambiarCliente = std::function<void(const std::optional<ClienteModel> &)>;

class ClienteSelectorField : public CampoElegir
{
    Q_OBJECT
public:
    ClienteSelectorField(std::optional<ClienteModel> cliente, AlCambiarCliente onChanged,
                         state::Container *container = nullptr, QWidget *parent = nullptr);

    void setCliente(std::optional<ClienteModel> cliente);
    QToolButton *quitar() const { return quitar_; }

    // Opens the search dialog (a click on the field).
    void abrirBusqueda();

private:
    std::optional<ClienteModel> cliente_;
    AlCambiarCliente onChanged_;
    QPointer<state::Container> container_;
    QToolButton *quitar_;
};

// "Elegir cliente": searches through ClientesRepository.listar as the search-picker piece does.
class ClienteBuscadorDialog : public QDialog
{
    Q_OBJECT
public:
    ClienteBuscadorDialog(AlCambiarCliente onChanged, state::Container *container, QWidget *parent = nullptr);
    ~ClienteBuscadorDialog() override;

    // Shown window-modal over `parent`'s window; completes when it closes.
    static QCoro::Task<> abrir(QWidget *parent, AlCambiarCliente onChanged,
                               state::Container *container = nullptr);

    QLineEdit *campo() const { return busqueda_->campo(); }
    const QList<ClienteModel> &resultados() const { return busqueda_->resultados(); }
    QLabel *vacio() const { return vacio_; }
    VistaLista *area() const { return area_; }
    QPushButton *nuevo() const { return nuevo_; }
    QPushButton *consumidorFinal() const { return consumidorFinal_; }
    bool cargando() const { return busqueda_->cargando(); }

private:
    void elegir(const std::optional<ClienteModel> &cliente);
    void crearNuevo();

    AlCambiarCliente onChanged_;
    QPointer<state::Container> container_;
    CajaBusqueda<ClienteModel> *busqueda_;
    VistaLista *area_;
    QLabel *vacio_;
    QPushButton *nuevo_;
    QPushButton *consumidorFinal_;
    bool cerrado_ = false;
};

// "Nuevo cliente": a name (required) and an optional telephone; "Guardar" creates the customer
// through ClientesRepository.crear and returns it.
class NuevoClienteDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NuevoClienteDialog(state::Container *container, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<ClienteModel>> pedir(QWidget *parent,
                                                          state::Container *container = nullptr);

    CampoConError *campoNombre() const { return nombre_; }
    CampoConError *campoTelefono() const { return telefono_; }
    QPushButton *guardar() const { return guardar_; }
    bool guardando() const { return guardando_; }
    std::optional<ClienteModel> resultado() const { return resultado_; }

    // The body of a new customer: "nombre", "condicion_iva" and "telefono" only when not blank.
    static Json cuerpo(const QString &nombre, const QString &telefono);

    void guardarCliente();

private:
    void setGuardando(bool guardando);

    QPointer<state::Container> container_;
    CampoConError *nombre_;
    CampoConError *telefono_;
    QPushButton *cancelar_;
    QPushButton *guardar_;
    Spinner *spinner_;
    std::optional<ClienteModel> resultado_;
    bool guardando_ = false;
    bool cerrado_ = false;
};
