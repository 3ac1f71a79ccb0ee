#pragma once
// One article: its picture, prices, promotion and stock, and the history of its stock movements.
// With "modificar_articulos" the pencil opens its form and "Ajustar stock" records a manual
// movement (the button is off while one is being recorded); after it the article, its history and
// the list read again.

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/articulo_model.h"

#include <QPointer>

class AccionGuardar;
class BotonIcono;
class QLabel;
class QNetworkReply;
class QPushButton;
class QVBoxLayout;
class VistaAsincrona;
class VistaLista;

class ArticuloDetailScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ArticuloDetailScreen(QString articuloId, QWidget *parent = nullptr);
    ~ArticuloDetailScreen() override;

    const QString &articuloId() const { return articuloId_; }
    // The lines under the heading, in order (stock, prices, promotion, brand, category, barcode).
    QStringList lineas() const;
    // The promotion's line and whether it is the one in force (bold green) or only scheduled (grey);
    // empty without a promotional price.
    static QString lineaPromocion(const ArticuloModel &articulo);

    void editar();
    void ajustarStock();

    VistaAsincrona *vista() const { return vista_; }
    VistaAsincrona *vistaMovimientos() const { return vistaMovimientos_; }
    VistaLista *listaMovimientos() const { return listaMovimientos_; }
    const ModeloLista<MovimientoStockModel> *movimientos() const { return movimientos_; }
    BotonIcono *botonEditar() const { return editar_; }
    QPushButton *botonAjustar() const { return ajustar_; }
    QLabel *imagen() const { return imagen_; }

private:
    void dibujar(const ArticuloModel &articulo);
    void mostrarPermisos();

    QString articuloId_;
    std::optional<ArticuloModel> articulo_;
    QString imagenUrl_;
    QPointer<QNetworkReply> cargaImagen_;
    ModeloLista<MovimientoStockModel> *movimientos_;
    VistaAsincrona *vista_;
    VistaAsincrona *vistaMovimientos_;
    VistaLista *listaMovimientos_;
    BotonIcono *editar_;
    QPushButton *ajustar_;
    AccionGuardar *accionAjuste_;
    QLabel *imagen_;
    QLabel *titulo_;
    QVBoxLayout *datos_;
    QList<QLabel *> lineas_;
    state::Watch sesion_;
};
