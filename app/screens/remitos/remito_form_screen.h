#pragma once
// "Nuevo remito": the customer (or none), the article lines with their quantity (one line per
// article: choosing an article again opens its line), the lines' amounts at each article's current
// price (shown only: the service prices the note) and "Generar remito". Without lines nothing is
// asked nor sent; with lines the user confirms that the goods leave the stock at once. While the note
// is being sent nothing of it can be changed; a note the service took closes the page (also when its
// reply cannot be read, so that it is never sent twice) after invalidating the list; a failure keeps
// the lines and the customer.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "screens/comun/lineas_por_articulo.h"
#include "models/cliente_model.h"
#include "screens/comun/item_cantidad_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class AccionGuardar;
class ArticuloSearchField;
class ClienteSelectorField;
class PrimaryButton;
class QLabel;
class VistaLista;

class RemitoFormScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit RemitoFormScreen(QWidget *parent = nullptr);
    ~RemitoFormScreen() override;

    static const QString kTextoConfirmacion;

    // The sum of the lines at their articles' current price, in cents; none when it does not fit.
    static std::optional<qint64> total(const QList<ItemCantidadDraft> &lineas);
    // A line as its row shows it: the description, "3 x $125.00", the amount and the remove action.
    static DatosTarjeta tarjetaLinea(const ItemCantidadDraft &linea);

    const std::optional<ClienteModel> &cliente() const { return cliente_; }
    void setCliente(const std::optional<ClienteModel> &cliente);
    const QList<ItemCantidadDraft> &lineas() const { return lineas_.lineas(); }

    QCoro::Task<> agregarArticulo(ArticuloModel articulo);
    QCoro::Task<> editarItem(int fila);
    void quitar(int fila);
    void guardar();

    ClienteSelectorField *selector() const { return selector_; }
    ArticuloSearchField *buscador() const { return buscador_; }
    VistaLista *listaLineas() const { return listaLineas_; }
    QLabel *etiquetaTotal() const { return total_; }
    PrimaryButton *boton() const { return boton_; }
    bool guardando() const;

private:
    void mostrarLineas();

    std::optional<ClienteModel> cliente_;
    LineasPorArticulo<ItemCantidadDraft> lineas_;
    bool preguntando_ = false;
    ModeloLista<ItemCantidadDraft> *modelo_;
    ClienteSelectorField *selector_;
    ArticuloSearchField *buscador_;
    VistaLista *listaLineas_;
    QLabel *total_;
    PrimaryButton *boton_;
    AccionGuardar *accionGuardar_;
};
