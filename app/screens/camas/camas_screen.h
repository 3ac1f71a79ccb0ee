#pragma once
// The "Habitaciones" section: how full the residence is (a ring and the figures), one card per room
// with its beds as tiles, and, for users who keep the map ("modificar_clientes"), the room menu,
// "Nueva habitación" and the actions of a free bed. A taken bed opens its resident's record for
// everyone. Every write goes through accion: on success the whole map is read again, on a refusal
// the service's message shows and the map stays as it was.

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/modelo_lista.h"
#include "models/quelvara_model.h"

#include <QDialog>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class CampoTexto;
class QLabel;
class QPushButton;
class QVBoxLayout;
class VistaAsincrona;
class VistaLista;

// The dialog of a new room (name, floor, 1 to 12 beds starting at 2) or of an existing one (name and
// floor only).
class HabitacionDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    struct Datos
    {
        QString nombre; // trimmed; empty when left blank
        std::optional<QString> piso; // trimmed; none when empty
        int camas = 2;
    };

    explicit HabitacionDialog(const std::optional<HabitacionModel> &habitacion, QWidget *parent = nullptr);

    CampoTexto *nombre() const { return nombre_; }
    CampoTexto *piso() const { return piso_; }
    int camas() const { return camas_; }
    QPushButton *menos() const { return menos_; }
    QPushButton *mas() const { return mas_; }
    // What "Guardar" gives.
    Datos datos() const;

    // None when cancelled or dismissed.
    static QCoro::Task<std::optional<Datos>> pedir(QWidget *parent, std::optional<HabitacionModel> habitacion);

private:
    void cambiar(int paso);

    CampoTexto *nombre_;
    CampoTexto *piso_;
    int camas_ = 2;
    QLabel *cuenta_ = nullptr;
    QPushButton *menos_ = nullptr;
    QPushButton *mas_ = nullptr;
};

// "¿Quién va a <room> · <bed>?": a list of the residents without a bed (a person icon and the
// name); choosing one (a click, Enter) closes the dialog with that resident's id.
class AsignarDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    AsignarDialog(const QString &titulo, const QList<ResidenteSinCama> &residentes, QWidget *parent = nullptr);

    // None when every resident has a bed (the dialog then only says so).
    VistaLista *lista() const { return lista_; }
    const ModeloLista<ResidenteSinCama> *opciones() const { return opciones_; }
    std::optional<QString> elegido() const { return elegido_; }

    static QCoro::Task<std::optional<QString>> pedir(QWidget *parent, QString titulo, QList<ResidenteSinCama> residentes);

private:
    ModeloLista<ResidenteSinCama> *opciones_ = nullptr;
    VistaLista *lista_ = nullptr;
    std::optional<QString> elegido_;
};

// The ring of the summary card: the taken share of the beds.
class Anillo : public QWidget
{
    Q_OBJECT
public:
    Anillo(double fraccion, const QString &texto, QWidget *parent = nullptr);
    double fraccion() const { return fraccion_; }
    QString texto() const { return texto_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double fraccion_;
    QString texto_;
};

class CamasScreen : public AppScaffold
{
    Q_OBJECT
public:
    // The figures of the summary card.
    struct Resumen
    {
        double fraccion = 0; // taken / beds; 0 with no beds
        QString porcentaje; // "33%"
        QString ocupadas; // "1 de 3 camas ocupadas"
        QString libres; // "2 libres · 2 residente(s) sin cama"
        bool aviso = false; // some resident has no bed
    };
    static Resumen resumen(const MapaCamasModel &mapa);
    // The tile of one bed: the bed icon (filled when taken), the bed's name and, in bold, the
    // occupant or "Libre", in the brand's tone when taken and the success tone when free. A free bed
    // of a user who keeps the map has "Borrar cama" as its held action.
    static DatosTarjeta tarjetaCama(const CamaModel &cama, bool edita);
    // The tile's tooltip: "Ver ficha", "Tocá para asignar · mantené para borrar" or "Libre".
    static QString ayudaCama(const CamaModel &cama, bool edita);
    // "Cama " and the room's bed count plus one.
    static QString nombreCamaNueva(const HabitacionModel &habitacion);

    explicit CamasScreen(QWidget *parent = nullptr);
    ~CamasScreen() override;

    VistaAsincrona *vista() const { return vista_; }
    QPushButton *nueva() const { return nueva_; }

    // The writes of the screen; public so that the room menu's entries can be driven.
    void accion(std::function<QCoro::Task<>()> pasos);
    // Asks `titulo` first; runs the delete through accion() only when confirmed.
    void borrar(const QString &titulo, std::function<QCoro::Task<>()> pasos);
    void nuevaHabitacion(std::optional<HabitacionModel> habitacion);
    void asignar(const HabitacionModel &habitacion, const CamaModel &cama, const MapaCamasModel &mapa);
    // The room menu's entry by value: "cama", "editar" or "borrar".
    void accionHabitacion(const HabitacionModel &habitacion, const QString &valor);

private:
    void dibujar(const MapaCamasModel &mapa);
    // The room's beds as tiles of a grid, with their tap and held actions.
    QWidget *camasDe(const HabitacionModel &habitacion, bool edita, QWidget *tarjeta);
    bool editable() const;
    void abrirResidente(const QString &id);

    VistaAsincrona *vista_;
    QWidget *contenido_;
    QVBoxLayout *columna_;
    QPushButton *nueva_;
    std::optional<MapaCamasModel> mapa_;
    state::Watch usuario_;
};
