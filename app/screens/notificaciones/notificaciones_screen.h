#pragma once
// The notices screen: one card per notice of the business (or "Todo en orden" without any), and a
// button to the missing-stock report. A notice of a known kind leads to the screen where it is dealt
// with. When the notices have never been read successfully it says so and offers to try again.

#include "core/widgets/app_scaffold.h"
#include "models/notificacion_model.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

class QStackedWidget;
class QVBoxLayout;

// One notice: tinted red for an alert, amber otherwise, with a round badge whose icon tells the
// kind, the title in bold over the detail, and a chevron.
class Aviso : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Aviso(const NotificacionModel &notificacion, QWidget *parent = nullptr);

    const NotificacionModel &notificacion() const { return notificacion_; }
    QColor color() const;
    // The badge's icon: "remove_shopping_cart" or "inventory" for stock (alert or not),
    // "point_of_sale", "quote_request", or "notifications" for any other kind.
    QString icono() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NotificacionModel notificacion_;
};

class NotificacionesScreen : public AppScaffold
{
    Q_OBJECT
public:
    static constexpr int kAnchoMaximo = 820;

    explicit NotificacionesScreen(QWidget *parent = nullptr);

    // The screen a notice of this kind opens ("stock", "point", "presupuesto", compared exactly),
    // or an empty text when it leads nowhere.
    static QString pantallaPara(const QString &tipo);

    QList<Aviso *> avisos() const;

private:
    void mostrar(const state::AsyncValue<NotificacionesModel> &valor);
    void mostrarLista(const NotificacionesModel &modelo);
    void abrir(const NotificacionModel &notificacion);
    void abrirPantalla(const QString &nombre);

    QPointer<state::Container> contenedor_;
    QStackedWidget *estados_;
    QWidget *cargando_;
    QWidget *error_;
    QWidget *lista_;
    QVBoxLayout *listaLayout_;
    state::Watch watch_;
};
