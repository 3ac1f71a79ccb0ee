#pragma once
// "Nueva Venta", the point of sale: the article search, the cart, the customer (whose discount
// applies at once), the electronic-invoice switch, the payment method and "Cobrar". Above 900 wide
// the cart fills the left and a 400 wide panel holds the total and the choices (F2 searches, F12
// charges); at 900 or less everything stacks over a bottom bar with the total and "Cobrar". With a
// customer's discount the total is told: the subtotal, "Descuento (10 %)" with what it takes off,
// and the total. The total's figures get smaller until they fit the width they have.
//
// Charging: cash goes through the change calculator; a card, with the Mercado Pago account linked,
// through a Point terminal first. The cart keeps the attempt's id and the Point charge, so leaving
// the screen or a refused sale never charges the card twice: a retry sends the same id and the same
// payment intent. A Point charge belongs to one amount paid by card: with another method or total
// "Cobrar" only says so.
//
// A registered sale empties the cart through the sale controller, also when this screen is not
// shown; the screen shows the sale's result dialog (with the invoice's print choices) as soon as it
// is on display.

#include "core/state/watch.h"
#include "core/widgets/app_scaffold.h"
#include "models/arca_model.h"
#include "models/cart_item.h"
#include "models/cliente_model.h"
#include "models/venta_model.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>

#include <optional>

class ArticuloSearchField;
class CartList;
class ClienteSelectorField;
class FormaPagoSelector;
class MarcoDialogo;
class QAbstractButton;
class QCheckBox;
class QFrame;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class Spinner;

namespace state {
class Container;
}

// A figure that keeps to its width: drawn in the font its style gives when it fits, else in the
// largest smaller size that fits (never below kMinimo pixels). It asks the layout for its full width
// but makes do with less, so a long total never pushes its panel wider or gets cut.
class CifraAjustada : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kMinimo = 12;

    explicit CifraAjustada(QWidget *parent = nullptr);

    // The font the figure is drawn in at its present width.
    QFont fuenteAjustada() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class PosScreen : public AppScaffold
{
    Q_OBJECT
public:
    static const QStringList kFormasPago;

    explicit PosScreen(state::Container *container = nullptr, QWidget *parent = nullptr);
    ~PosScreen() override;

    // The state of the screen, for its owner and its tests.
    QString formaPago() const { return formaPago_; }
    void setFormaPago(const QString &valor);
    const std::optional<ClienteModel> &cliente() const { return cliente_; }
    void setCliente(std::optional<ClienteModel> cliente);
    bool facturaElectronica() const { return factura_; }
    bool cuentaVinculada() const { return cuentaVinculada_; }
    // The cart total after the customer's discount, in cents.
    qint64 totalMostrado() const;
    bool escritorio() const { return escritorio_; }

    ArticuloSearchField *buscador() const;
    CartList *carrito() const { return carrito_; }
    CifraAjustada *total() const { return total_; }
    // The lines over the total with a customer's discount (hidden without one): "Subtotal" and its
    // amount, "Descuento (10 %)" and what it takes off.
    QLabel *subtotal() const { return subtotal_; }
    QLabel *etiquetaDescuento() const { return etiquetaDescuento_; }
    QLabel *descuento() const { return descuento_; }
    QPushButton *cobrar() const { return cobrar_; }
    QCheckBox *interruptorFactura() const { return interruptor_; }
    QLabel *subtituloFactura() const { return subtituloFactura_; }
    FormaPagoSelector *selectorFormaPago() const { return selector_; }
    ClienteSelectorField *selectorCliente() const { return clienteField_; }
    QAbstractButton *botonEmparejar() const { return emparejar_; }
    QScrollArea *desplazable() const { return scroll_; }
    QWidget *atajos() const { return atajos_; }
    QFrame *barraInferior() const { return barra_; }
    // The result dialog on screen, if any.
    MarcoDialogo *dialogoResultado() const { return resultado_; }

    // The charge flow ("Cobrar" and F12).
    QCoro::Task<> cobrarVenta();

    // The texts of the result dialog of a sale: title, text, and the invoice line with its tone
    // ("exito", "error", "aviso"; empty without a line).
    struct TextosResultado
    {
        QString titulo;
        QString texto;
        QString lineaFactura;
        QString tono;
    };
    static TextosResultado textosResultado(const VentaModel &venta, bool facturaPedida, bool arcaActivo);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    state::Container &contenedor() const;
    void construir();
    void colocar(bool escritorio);
    void alCambiarCarrito(const QList<CartItem> &lineas);
    void alCambiarVenta();
    void mostrarArca();
    void dibujarTotal();
    void actualizarCobrar();
    void mostrarResultadoPendiente();
    void abrirResultado(const VentaModel &venta);
    void imprimirFactura(const VentaModel &venta, bool ticket);
    void imprimirTicketFiscal(const VentaModel &venta);
    void leerCuentaVinculada();
    bool cargando() const;
    bool arcaActivo() const;
    void avisar(const QString &mensaje);

    QPointer<state::Container> container_;
    QString formaPago_ = QStringLiteral("efectivo");
    std::optional<ClienteModel> cliente_;
    bool cuentaVinculada_ = false;
    bool factura_ = true;
    bool escritorio_ = true;
    bool colocado_ = false;
    qsizetype lineasAntes_ = 0;
    std::optional<ArcaEstado> arca_;
    bool ventaFallidaVista_ = false;

    QWidget *cuerpo_ = nullptr;
    QStackedLayout *pila_ = nullptr;
    QWidget *paginaEscritorio_ = nullptr;
    QWidget *paginaCompacta_ = nullptr;
    QVBoxLayout *carritoEscritorio_ = nullptr;
    QVBoxLayout *panelArriba_ = nullptr;
    QVBoxLayout *opcionesEscritorio_ = nullptr;
    QVBoxLayout *panelAbajo_ = nullptr;
    QVBoxLayout *opcionesCompactas_ = nullptr;
    QVBoxLayout *barraLayout_ = nullptr;
    ArticuloSearchField *buscadorEscritorio_ = nullptr;
    ArticuloSearchField *buscadorCompacto_ = nullptr;
    QWidget *atajos_ = nullptr;
    CartList *carrito_ = nullptr;
    QWidget *filaTotal_ = nullptr;
    QWidget *filasDescuento_ = nullptr;
    QLabel *subtotal_ = nullptr;
    QLabel *etiquetaDescuento_ = nullptr;
    QLabel *descuento_ = nullptr;
    CifraAjustada *total_ = nullptr;
    ClienteSelectorField *clienteField_ = nullptr;
    QWidget *bloqueFactura_ = nullptr;
    QCheckBox *interruptor_ = nullptr;
    QLabel *subtituloFactura_ = nullptr;
    FormaPagoSelector *selector_ = nullptr;
    QWidget *lugarCobrar_ = nullptr;
    QPushButton *cobrar_ = nullptr;
    Spinner *spinnerCobrar_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QFrame *barra_ = nullptr;
    QAbstractButton *emparejar_ = nullptr;
    QPointer<MarcoDialogo> resultado_;

    state::Watch carritoWatch_;
    state::Watch totalWatch_;
    state::Watch ventaWatch_;
    state::Watch porMostrarWatch_;
    state::Watch arcaWatch_;
    state::Watch usuarioWatch_;
};
