#pragma once
// The residents section: a search field, the active/discharged switch and a grid of resident cards
// (no widget per card: a list view in icon mode with a painting delegate). A card opens the
// resident's record, the floating "Nuevo residente" the empty resident form; the list is read again
// whenever such a page closes.
//
// Also here: the card's pieces, shared by the record and the staff cards: the tags under the name
// (Etiqueta) and the initials avatar (AvatarResidente).

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "core/state/state.h"
#include "models/quelvara_model.h"

#include <QColor>
#include <QList>
#include <QListView>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QAbstractButton;
class QPainter;
class QLineEdit;
class TimerHandle;
class VistaAsincrona;
class VistaLista;

// One pill under a resident's name: an icon, a text and a colour.
struct Etiqueta
{
    QString icono;
    QString texto;
    QColor color;

    bool operator==(const Etiqueta &) const = default;
};

// The card of one resident.
class TarjetaResidente
{
public:
    static constexpr int kAlto = 108;

    // "84 años · DNI 12345678": age and identity number, those known; empty with neither.
    static QString linea(const ResidenteModel &r);
    // The bed (or "Sin cama") of an active resident, the discharge of a discharged one, then the
    // mobility when given.
    static QList<Etiqueta> etiquetas(const ResidenteModel &r);
    // "Alta", "Traslado", "Fallecimiento"; "Egreso" for any other or no reason.
    static QString motivoCorto(const std::optional<QString> &motivo);

    // Paints the card into `rect`.
    static void pintar(QPainter *painter, const QRect &rect, const ResidenteModel &r, bool resaltada);
};

// A circle with the initials of a name; grey when dimmed (a discharged resident).
class AvatarResidente : public QWidget
{
    Q_OBJECT
public:
    AvatarResidente(const QString &nombre, qreal radio, bool atenuado = false, QWidget *parent = nullptr);

    bool atenuado() const { return atenuado_; }
    QString texto() const;

    static void pintar(QPainter *painter, const QPointF &centro, const QString &nombre, qreal radio,
                       bool atenuado);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString nombre_;
    qreal radio_;
    bool atenuado_;
};

// The grid of cards: as many columns as 380 fit in its width (1 to 4), 12 apart, each tile 108 high.
class GrillaResidentes : public QListView
{
    Q_OBJECT
public:
    explicit GrillaResidentes(const ModeloLista<ResidenteModel> *modelo, QWidget *parent = nullptr);

    static int columnasPara(int ancho);
    int columnas() const { return columnas_; }
    // Room under the last row (for a floating button over the grid), so that no card stays under it.
    void setMargenInferior(int margen);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ajustar();
    int columnas_ = 1;
};

class ResidentesScreen : public AppScaffold
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPausa {300};

    explicit ResidentesScreen(QWidget *parent = nullptr);
    ~ResidentesScreen() override;

    QLineEdit *busqueda() const { return busqueda_; }
    QAbstractButton *activos() const { return activos_; }
    QAbstractButton *egresados() const { return egresados_; }
    QAbstractButton *nuevo() const { return nuevo_; }
    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    GrillaResidentes *grilla() const { return grilla_; }
    const ModeloLista<ResidenteModel> *residentes() const { return modelo_; }

private:
    void buscar(const QString &texto);
    void abrir(QWidget *pagina);
    void mostrarEleccion(bool egresados);
    void mostrarUsuario();

    QLineEdit *busqueda_;
    QAbstractButton *activos_;
    QAbstractButton *egresados_;
    QAbstractButton *nuevo_;
    ModeloLista<ResidenteModel> *modelo_;
    GrillaResidentes *grilla_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
    std::unique_ptr<TimerHandle> pausa_;
    state::Watch eleccion_;
    state::Watch usuario_;
};
