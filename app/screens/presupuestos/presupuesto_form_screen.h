#pragma once
// A new quote, or the edit of one that is still open: an optional customer, articles through the
// article search field, each line's quantity and (when wanted) a special unit price in a small
// dialog, the validity, a discount percentage and notes, with subtotal, discount and total kept up to
// date as they are typed. From 900 wide the lines and the options sit in two panes; narrower, one
// column with the options folded away. A saved quote closes the page with its id as the result; a
// refused save keeps everything typed.
//
// An edit keeps only the lines whose article still exists, and says above the lines how many go.
// While the discount field keeps the text it opened with, the figures and the request use the
// quote's exact percentage (the field shows it rounded to one decimal).
//
// Amounts never wrap round (core/importes.h): the line dialog refuses a quantity and price whose
// amount, or the quote's total with it, does not fit, and a total that does not fit shows "-" and is
// not saved. A discount above 100 % (or one that does not read) says so under its field, leaves the
// total at "-" and is not saved.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/modelo_lista.h"
#include "models/cliente_model.h"
#include "models/presupuesto_model.h"

#include <QCoro/QCoroTask>

#include <optional>

class AccionGuardar;
class ArticuloModel;
class ArticuloSearchField;
class CampoConError;
class CampoTexto;
class ClienteSelectorField;
class PrimaryButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class VistaLista;

class PresupuestoFormScreen : public AppScaffold
{
    Q_OBJECT
public:
    static constexpr int kAnchoDosPaneles = 900;

    explicit PresupuestoFormScreen(std::optional<PresupuestoModel> presupuesto = std::nullopt,
                                   QWidget *parent = nullptr);
    ~PresupuestoFormScreen() override;

    bool edicion() const { return presupuesto_.has_value(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TestPresupuestosPantallas;

    // One editable line. `precioLista` is what the line is compared with (the article's price for a
    // new line, the saved price for a line read from the quote); `precio` is what the quote uses.
    struct Linea
    {
        QString articuloId;
        QString descripcion;
        qint64 precioLista = 0;
        qint64 precio = 0;
        qint64 cantidad = 1;
        bool operator==(const Linea &) const = default;
    };

    // The quantity and unit price of one line. Its result is (quantity, cents). `otras` is the sum
    // of the quote's other lines, which the line's amount must fit beside.
    class LineaDialog : public MarcoDialogo
    {
    public:
        LineaDialog(const Linea &linea, bool nueva, QWidget *parent, qint64 otras = 0);
        std::optional<std::pair<qint64, qint64>> resultado() const { return resultado_; }
        CampoConError *cantidad() const { return cantidad_; }
        CampoConError *precio() const { return precio_; }
        QLabel *nota() const { return nota_; }
        void confirmar();

    private:
        CampoConError *cantidad_;
        CampoConError *precio_;
        QLabel *nota_;
        qint64 otras_;
        std::optional<std::pair<qint64, qint64>> resultado_;
    };

    // A typed price in cents, read as every typed amount is (leerMontoTecleado): "1.500,50",
    // "12.345.678", "1.50". None when empty, unreadable, negative or above a thousand million pesos.
    static std::optional<qint64> centavos(const QString &texto);
    // Cents as the price field shows them: "1500", "12,50", "0,05".
    static QString numero(qint64 centavos);
    // The discount field's opening text: empty for a new quote or without a discount; else the
    // quote's percentage, whole ("10") or with one decimal ("12.5", "33.3").
    static QString descuentoInicial(const std::optional<PresupuestoModel> &p);
    // The validity the drop-down opens with: 15 for a new quote; for an edit the whole days from the
    // local date of creation to the last valid day when one of 7, 15, 30, 60, else 15; 0 without
    // either date.
    static int diasIniciales(const std::optional<PresupuestoModel> &p);
    static DatosTarjeta tarjetaLinea(const Linea &linea);

    // The sum of the lines (but the one at `sin`), checked; none when it does not fit.
    std::optional<qint64> sumaDeLineas(qsizetype sin = -1) const;
    // sumaDeLineas(), or 0 when it does not fit (the form then shows "-" and does not save).
    qint64 subtotal() const;
    // What is wrong with the typed discount: none when it is empty or a percentage from 0 to 100.
    std::optional<QString> errorDescuento() const;
    // The discount percentage the figures use, within 0 and 100.
    double porcentaje() const;
    qint64 montoDescuento() const;
    qint64 total() const;

    void alCambiarCliente(const std::optional<ClienteModel> &cliente);
    void agregarArticulo(const ArticuloModel &articulo);
    QCoro::Task<bool> dialogoLinea(int fila, bool nueva);
    void editar(int fila);
    void quitar(int fila);
    void guardar();
    void mostrarLineas();
    void mostrarTotales();
    void aplicarAncho();
    QString textoSeccion() const;

    std::optional<PresupuestoModel> presupuesto_;
    QList<Linea> lineas_;
    std::optional<ClienteModel> cliente_;
    int dias_ = 15;
    QString descuentoInicial_;
    std::optional<double> porcentajeExacto_;
    bool dosPaneles_ = false;
    bool abierto_ = false; // a line dialog is open

    ClienteSelectorField *clienteCampo_;
    ArticuloSearchField *buscador_;
    ModeloLista<Linea> *modelo_;
    VistaLista *lista_;
    QLabel *perdidas_;
    QWidget *panelLineas_;
    QComboBox *validez_;
    CampoTexto *campoDescuento_;
    QLineEdit *descuento_;
    CampoTexto *observaciones_;
    QWidget *opciones_;
    QToolButton *plegable_;
    QWidget *totales_;
    QLabel *subtotalEtiqueta_;
    QLabel *subtotalValor_;
    QLabel *descuentoEtiqueta_;
    QLabel *descuentoValor_;
    QWidget *filasDescuento_;
    QLabel *totalValor_;
    PrimaryButton *boton_;
    AccionGuardar *guardar_;
    QWidget *ancho_;
    QWidget *angosto_;
    QVBoxLayout *panelIzquierdo_;
    QVBoxLayout *panelDerecho_;
    QVBoxLayout *columna_;
};
