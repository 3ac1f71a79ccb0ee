#pragma once
// The home's day summary for the signed-in user: the greeting with the date, the residence panel,
// one main button (the medication round or a new sale, by permission), today's sales (with
// "consultar_ventas"), this device's cash register and the pending notices. Every figure comes from
// the state container and is drawn again when it changes; the summary only reads, counts and opens
// other pages (by name, through the page table).
//
// A read that failed is not shown as good news: the cash card says it could not read the register,
// and the notices halves show "—" until the notices have been read once.
//
// Everything that opens something takes the keyboard and is named by what it shows: the residents
// row, the chips, the main button, the cash card and both notices halves; Space or Enter opens it.

#include "core/state/state.h"
#include "models/caja_model.h"
#include "models/notificacion_model.h"
#include "models/user_model.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QProgressBar;
class Alerta;
class BotonNuevaVenta;
class Pulsable;
class Tarjeta;

// The residence panel on its dark violet ground: the residents, today's medication and three alert
// chips (late doses, prescriptions running out, open incidents).
class PanelResidencia : public QWidget
{
    Q_OBJECT
public:
    explicit PanelResidencia(QWidget *parent = nullptr);

    // "3 atrasadas", "1 atrasada", "2 por terminarse", "1 incidencia abierta", "0 incidencias abiertas".
    static QString textoAtrasadas(qint64 n);
    static QString textoPorTerminarse(qint64 n);
    static QString textoIncidencias(qint64 n);

Q_SIGNALS:
    // Its chips were made again: what Tab goes through changed.
    void armado();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ir(const QString &pantalla);

    Pulsable *fila_;
    QLabel *cantidad_;
    QLabel *residentes_;
    QLabel *medicacion_;
    QProgressBar *progreso_;
    QWidget *chips_;
    QList<Alerta *> chipsDe_; // late doses, running out, open incidents: made with the first figures
    state::Watch watch_;
};

class ResumenDelDia : public QWidget
{
    Q_OBJECT
public:
    explicit ResumenDelDia(bool ancho, QWidget *parent = nullptr);

    bool ancho() const { return ancho_; }
    void setAncho(bool ancho);

    QString textoSaludo() const;
    QString textoFecha() const;

    // "Buen día, Ana": the greeting, then ", " and the first word of the name when there is one.
    static QString saludoPara(const QDateTime &ahora, const std::optional<UserModel> &usuario);
    // The page the main button opens for the user: the medication round ("MedicacionScreen") with
    // "ver_historia_clinica", else the point of sale ("PosScreen") with "ingresar_ventas", else none.
    static QString pantallaPrincipal(const std::optional<UserModel> &usuario);

    // What the notices card shows, from the notices read (none: never read).
    struct Avisos
    {
        QString tituloStock;
        QString detalleStock;
        QColor colorStock;
        QString tituloAvisos;
        QString detalleAvisos;
        QColor colorAvisos;
        std::optional<QColor> borde;
    };
    static Avisos avisosDe(const std::optional<NotificacionesModel> &notificaciones);

    // What the cash card shows: its title and line, and whether the register counts as open.
    struct Caja
    {
        QString titulo;
        QString detalle;
        bool abierta = false;
    };
    static Caja cajaDe(const state::AsyncValue<std::optional<CajaModel>> &estado);

Q_SIGNALS:
    // A part that takes the keyboard was made again (the main button, a notices half, a chip): what
    // Tab goes through changed.
    void armado();

private:
    void mostrar(const std::optional<UserModel> &usuario);
    void ir(const QString &pantalla);
    void dibujarVentas();
    void dibujarCaja();
    void dibujarAvisos();
    void colocar();

    QPointer<state::Container> contenedor_;
    bool ancho_;
    std::optional<UserModel> usuario_;
    QLabel *saludo_;
    QLabel *fecha_;
    PanelResidencia *panel_;
    QWidget *botonPrincipal_ = nullptr;
    QBoxLayout *filaPrincipal_;
    QWidget *ventas_;
    QLabel *totalVentas_;
    QLabel *cantidadVentas_;
    QWidget *desglose_;
    QBoxLayout *filaTarjetas_;
    Tarjeta *tarjetaCaja_;
    QLabel *iconoCaja_;
    QLabel *tituloCaja_;
    QLabel *detalleCaja_;
    Tarjeta *tarjetaAvisos_;
    QWidget *contenidoAvisos_;
    // A half of the notices card: the button and what it shows.
    struct Bloque
    {
        Pulsable *mitad = nullptr;
        QLabel *icono = nullptr;
        QLabel *titulo = nullptr;
        QLabel *detalle = nullptr;
    };
    Bloque stock_;
    Bloque otros_;
    state::Watch sesion_;
    state::Watch estadisticas_;
    state::Watch caja_;
    state::Watch avisos_;
};
