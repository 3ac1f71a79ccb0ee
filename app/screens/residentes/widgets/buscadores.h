#pragma once
// The catalogue searches of the residence forms: BuscadorCie10 (a diagnosis of the ICD-10) and
// BuscadorMedicamento (a medicine of the vademécum), both on one generic dialog, Buscador.
//
// The dialog searches 300 ms after the typing rests (on appClock()), shows the matches in the order
// received, and also offers the typed text itself ("Usar "…"") for an entry that is not listed.
// A reply for a text that has changed since it was asked for is dropped; a failed search leaves the
// matches as they were and shows nothing. The part below the field is redrawn only when a pause
// ends and when a search starts or ends, from the field's text at that moment.
//
//     const std::optional<Cie10Model> d = co_await BuscadorCie10::pedir(self);
//     if (!self || !d) co_return;

#include "core/state/state.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/modelo_lista.h"
#include "models/quelvara_model.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class BotonTarjeta;
class QLabel;
class QLineEdit;
class QProgressBar;
class TimerHandle;
class VistaLista;

// The generic search dialog; its entries travel as std::any (see elegirConBuscador for the typed
// form).
class Buscador : public MarcoDialogo
{
    Q_OBJECT
public:
    struct Config
    {
        QString titulo;
        QString pista; // shown in the empty field
        int minimo = 1; // the fewest characters of trimmed text that start a search
        // Given the container and the trimmed text, the matching entries.
        std::function<QCoro::Task<QList<std::any>>(state::Container &, QString)> buscar;
        // What an entry's row shows.
        std::function<DatosTarjeta(const std::any &)> fila;
        // The entry made of the trimmed text, for "Usar".
        std::function<std::any(const QString &)> libre;
    };

    Buscador(Config config, state::Container &container, QWidget *parent = nullptr);
    ~Buscador() override;

    // Shows the dialog window-modal over `parent`'s window and gives the chosen entry, none when it
    // is closed. The container is the current one unless given.
    static QCoro::Task<std::optional<std::any>> pedir(QWidget *parent, Config config,
                                                      state::Container *container = nullptr);

    // Runs on every change of the field: (re)starts the pause for this text.
    void alEscribir(const QString &texto);

    bool ocupado() const { return ocupado_; }
    int cantidadResultados() const { return int(resultados_.size()); }
    // The rows shown under the field, and the list that shows them.
    const ModeloLista<std::any> *resultados() const { return modelo_; }
    VistaLista *lista() const { return lista_; }

private:
    void alTerminarPausa(const QString &texto);
    void reconstruir();
    void elegir(std::any entrada);

    Config config_;
    QPointer<state::Container> container_;
    QLineEdit *campo_;
    QProgressBar *indicador_;
    BotonTarjeta *usar_;
    QLabel *mensaje_;
    ModeloLista<std::any> *modelo_;
    VistaLista *lista_;
    std::unique_ptr<TimerHandle> pausa_;
    QList<std::any> resultados_;
    QString textoUsar_;
    bool ocupado_ = false;
    bool cerrado_ = false;
    std::optional<std::any> elegido_;
};

template<typename T>
struct OpcionesBuscador
{
    QString titulo;
    QString pista;
    int minimo = 1;
    std::function<QCoro::Task<QList<T>>(state::Container &, QString)> buscar;
    std::function<DatosTarjeta(const T &)> fila;
    std::function<T(const QString &)> libre;
};

namespace detail {
template<typename T>
QCoro::Task<QList<std::any>> comoAny(QCoro::Task<QList<T>> tarea)
{
    const QList<T> lista = co_await std::move(tarea);
    QList<std::any> entradas;
    entradas.reserve(lista.size());
    for (const T &e : lista)
        entradas.append(std::any(e));
    co_return entradas;
}
} // namespace detail

// The search dialog over entries of type T: the chosen entry, or none.
template<typename T>
QCoro::Task<std::optional<T>> elegirConBuscador(QWidget *parent, OpcionesBuscador<T> opciones,
                                                state::Container *container = nullptr)
{
    Buscador::Config config;
    config.titulo = opciones.titulo;
    config.pista = opciones.pista;
    config.minimo = opciones.minimo;
    auto buscar = [buscar = std::move(opciones.buscar)](state::Container &c, QString texto) {
        return detail::comoAny<T>(buscar(c, std::move(texto)));
    };
    auto fila = [fila = std::move(opciones.fila)](const std::any &e) {
        return fila(std::any_cast<const T &>(e));
    };
    auto libre = [libre = std::move(opciones.libre)](const QString &texto) {
        return std::any(libre(texto));
    };
    config.buscar = std::move(buscar);
    config.fila = std::move(fila);
    config.libre = std::move(libre);
    const std::optional<std::any> elegido = co_await Buscador::pedir(parent, std::move(config), container);
    if (!elegido)
        co_return std::nullopt;
    co_return std::any_cast<T>(*elegido);
}

// "Agregar diagnóstico": a diagnosis of the ICD-10 catalogue, or the typed text with an empty code.
class BuscadorCie10
{
public:
    static OpcionesBuscador<Cie10Model> opciones();
    static QCoro::Task<std::optional<Cie10Model>> pedir(QWidget *parent,
                                                        state::Container *container = nullptr);
};

// "Buscar en el vademécum": a medicine of the catalogue, or the typed name with id 0.
class BuscadorMedicamento
{
public:
    static OpcionesBuscador<MedicamentoCatalogoModel> opciones();
    static QCoro::Task<std::optional<MedicamentoCatalogoModel>> pedir(QWidget *parent,
                                                                      state::Container *container = nullptr);
};
