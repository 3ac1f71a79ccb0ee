#pragma once
// What the shop's record pages share (a customer's, a supplier's): the page's column, its head,
// the edit action, the dividers and block headings, and the current account block: "Cuenta corriente" with
// "Registrar pago" for users who may register payments, the balance in its colour (and the limit, where the
// account has one), the movements, each read showing its own loading and failure.
//
// "Registrar pago" stays disabled from the dialog's opening until the payment has been answered and
// the account read again. A payment that got no reply may have been recorded: the account is read
// again and the user is told that the program cannot know, never sent again by itself.

#include "core/widgets/modelo_lista.h"
#include "models/movimiento_cuenta_model.h"
#include "screens/comun/pago_cta_cte_dialog.h"

#include <QColor>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AccionGuardar;
class ColumnaCentrada;
class QFrame;
class QVBoxLayout;
class QLabel;
class QPushButton;
class VistaAsincrona;
class VistaLista;

namespace tienda {

// A block's heading on a record page ("Historial de ventas").
QLabel *encabezado(const QString &texto);

// The head of a record page: the name (a title, wrapping; object name `nombreObjeto`) with the red
// "Inactivo" badge at its right (hidden), and a column under them for the record's own lines.
struct CabeceraRegistro
{
    QWidget *bloque;
    QVBoxLayout *columna;
    QLabel *nombre;
    QLabel *inactivo;
};
CabeceraRegistro cabeceraRegistro(const QString &nombreObjeto);

// The title row's actions of a record page: the edit button ("Editar cliente", object name
// `nombre`) when the user may edit, else none.
QList<QWidget *> accionesEditar(bool puede, const QString &texto, const QString &nombre);

// The scrolling column of a record page, 820 wide at most, its blocks 12 apart.
ColumnaCentrada *paginaRegistro();

} // namespace tienda

class BloqueCuentaCorriente : public QWidget
{
    Q_OBJECT
public:
    // `conPago`: with "Registrar pago"; `conLimite`: the balance is followed by its limit; `titular`:
    // whose account it is, which names its movements.
    BloqueCuentaCorriente(bool conPago, bool conLimite, TitularCuenta titular = TitularCuenta::cliente,
                          QWidget *parent = nullptr);
    ~BloqueCuentaCorriente() override;

    // The account as read: the balance ("Saldo: $300.00") in `color`, the limit when there is one,
    // the movements.
    void mostrar(qint64 saldo, const QColor &color, const std::optional<qint64> &limite,
                 const QList<CuentaCorrienteMovimientoModel> &movimientos);

    // The dialog over the page (the balance as loaded; none loaded is 0, so no amount passes), then
    // `enviar` with the payment and `releer` of the account, and the outcome as a transient message.
    // Does nothing while a payment runs or without "Registrar pago".
    using Enviar = std::function<QCoro::Task<std::optional<qint64>>(const PagoCtaCte &)>;
    void registrarPago(Enviar enviar, std::function<QCoro::Task<>()> releer);

    VistaAsincrona *vista() const { return vista_; }
    QPushButton *botonPago() const { return pago_; }
    QLabel *saldo() const { return saldo_; }
    QLabel *limite() const { return limite_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<CuentaCorrienteMovimientoModel> *movimientos() const { return movimientos_; }

private:
    void setPagando(bool pagando);

    ModeloLista<CuentaCorrienteMovimientoModel> *movimientos_;
    VistaAsincrona *vista_ = nullptr;
    QPushButton *pago_ = nullptr;
    QLabel *saldo_ = nullptr;
    QLabel *limite_ = nullptr;
    VistaLista *lista_ = nullptr;
    std::optional<qint64> saldoCargado_;
    AccionGuardar *accionPago_ = nullptr;
};
