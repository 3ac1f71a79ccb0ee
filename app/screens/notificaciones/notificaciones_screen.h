#pragma once
// The notices screen: one card per notice of the business (or "Todo en orden" without any), and a
// button to the missing-stock report. A notice of a known kind leads to the screen where it is dealt
// with. When the notices have never been read successfully it says so and offers to try again.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/notificacion_model.h"

class VistaAsincrona;
class VistaLista;

class NotificacionesScreen : public AppScaffold
{
    Q_OBJECT
public:
    static constexpr int kAnchoMaximo = 820;

    explicit NotificacionesScreen(QWidget *parent = nullptr);

    // The screen a notice of this kind opens ("stock", "point", "presupuesto", compared exactly),
    // or an empty text when it leads nowhere.
    static QString pantallaPara(const QString &tipo);
    // A notice's card: tinted red for an alert and amber otherwise, a round badge whose icon tells
    // the kind ("remove_shopping_cart" or "inventory" for stock, alert or not, "point_of_sale",
    // "quote_request", "notifications" for any other kind), the title over the detail, a chevron.
    static DatosTarjeta tarjetaDe(const NotificacionModel &notificacion);

    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<NotificacionModel> *avisos() const { return avisos_; }

private:
    void abrir(const QString &pantalla);

    ModeloLista<NotificacionModel> *avisos_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
};
