#pragma once
// "Nueva compra": the supplier, the supplier's invoice number (optional), the article lines with
// quantity and unit cost (one line per article: choosing an article again opens its line), the
// payment method ("efectivo", "tarjeta", "cuenta_corriente"), whether the articles' costs follow, and
// "Registrar compra". Without a supplier or without lines nothing is sent ("Elegí un proveedor",
// "Agregá al menos un artículo"). While the purchase is being sent nothing of it can be changed; a
// purchase the service took closes the page (also when its reply cannot be read, so that it is never
// sent twice) after invalidating the purchase list only; a failure keeps everything as typed.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "screens/comun/lineas_por_articulo.h"
#include "models/proveedor_model.h"

#include <QCoro/QCoroTask>

#include <optional>

class AccionGuardar;
class ArticuloSearchField;
class CampoTexto;
class FormaPagoSelector;
class PrimaryButton;
class ProveedorSelectorField;
class QCheckBox;
class QLabel;
class VistaLista;

class CompraFormScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit CompraFormScreen(QWidget *parent = nullptr);
    ~CompraFormScreen() override;

    // The sum of the lines' amounts, in cents; none when it does not fit.
    static std::optional<qint64> total(const QList<CompraItemDraft> &lineas);
    // A line as its row shows it: the description, "3 x $150.00", the amount and the remove action.
    static DatosTarjeta tarjetaLinea(const CompraItemDraft &linea);

    const std::optional<ProveedorModel> &proveedor() const { return proveedor_; }
    void setProveedor(const ProveedorModel &proveedor);
    const QList<CompraItemDraft> &lineas() const { return lineas_.lineas(); }
    QString formaPago() const { return formaPago_; }

    QCoro::Task<> agregarArticulo(ArticuloModel articulo);
    QCoro::Task<> editarItem(int fila);
    void quitar(int fila);
    void guardar();

    ProveedorSelectorField *selector() const { return selector_; }
    CampoTexto *factura() const { return factura_; }
    ArticuloSearchField *buscador() const { return buscador_; }
    VistaLista *listaLineas() const { return listaLineas_; }
    QLabel *etiquetaTotal() const { return total_; }
    FormaPagoSelector *selectorFormaPago() const { return formaPagoSelector_; }
    QCheckBox *actualizaCosto() const { return actualizaCosto_; }
    PrimaryButton *boton() const { return boton_; }
    bool guardando() const;

private:
    void mostrarLineas();

    std::optional<ProveedorModel> proveedor_;
    LineasPorArticulo<CompraItemDraft> lineas_;
    QString formaPago_ = QStringLiteral("efectivo");
    ModeloLista<CompraItemDraft> *modelo_;
    ProveedorSelectorField *selector_;
    CampoTexto *factura_;
    ArticuloSearchField *buscador_;
    VistaLista *listaLineas_;
    QLabel *total_;
    FormaPagoSelector *formaPagoSelector_;
    QCheckBox *actualizaCosto_;
    PrimaryButton *boton_;
    AccionGuardar *accionGuardar_;
};
