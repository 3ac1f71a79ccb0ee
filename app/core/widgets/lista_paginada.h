#pragma once
// A list read page by page from the service, written once for every screen: the rows of the pages
// read so far in a VistaLista, and a last row that asks for the next page ("Cargar más"), says that
// one is on its way ("Cargando...") or asks again for the one that failed ("Reintentar"). With no
// rows, the list's place shows the spinner while a read runs, else the empty text, or the failure
// text with a "Reintentar" button (which reads page 1 again).
//
// Every read carries a number: the reply (or failure) of a read that a newer one superseded is
// dropped, so a slow page of an old input (a filter the user has left) never mixes into the new one.
// A read of page 1 again (the frame's refresh, F5) keeps the rows on screen until its reply comes,
// and keeps them when it fails. A new input (another filter) empties the list at once: leer().
//
//     cobros_ = new ListaPaginada<PointCobroModel>(&claveCobro, &tarjetaDe);
//     cobros_->setTextos(QStringLiteral("No hay cobros para mostrar."), QStringLiteral("No pudimos cargar los cobros."));
//     cobros_->alActivar([this](const PointCobroModel &c) { abrir(c); });
//     cobros_->refrescarDesde(this);
//     cobros_->leer([repo, estado](int pagina) { return repo->listarCobros(estado, pagina); });

#include "core/logging.h"
#include "core/network/paginated_response.h"
#include "core/widgets/modelo_lista.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <stdexcept>

class AppScaffold;
class ListaTarjetas;
class QLabel;
class QPushButton;
class QStackedLayout;
class VistaLista;

class ListaPaginadaBase : public QWidget
{
    Q_OBJECT
public:
    ~ListaPaginadaBase() override;

    VistaLista *lista() const { return lista_; }
    ListaTarjetas *tarjetas() const { return tarjetas_; }
    // The empty state's text and its "Reintentar".
    QLabel *textoVacio() const { return textoVacio_; }
    QPushButton *reintentar() const { return reintentar_; }

    // What an empty list says, and what it says when its read failed with nothing listed.
    void setTextos(const QString &vacio, const QString &error);
    // The title row of `marco` gets the refresh button and F5: they read page 1 again.
    void refrescarDesde(AppScaffold *marco);

    bool cargando() const { return cargando_; }
    bool fallo() const { return fallo_; }
    bool hayMas() const { return hayMas_; }
    // The last page read (0 before the first).
    int pagina() const { return pagina_; }
    // Loads page 1 (reiniciar) or the page after the last one read; ends when the reply is in.
    virtual QCoro::Task<> cargar(bool reiniciar = true) = 0;

Q_SIGNALS:
    // A read started or ended (its rows are in).
    void estadoCambiado();

protected:
    // `modelo` is the rows' model (of ListaPaginada<T>::Fila); the list takes it.
    ListaPaginadaBase(ModeloListaBase *modelo, QWidget *parent);

    ModeloListaBase *modeloBase() const { return modelo_; }
    // A read starts: its number.
    int empezar();
    // Whether the read `numero` is still the last one started.
    bool vigente(int numero) const { return numero == pedido_; }
    // The read ended: the page it brought and whether more follow, or none (it failed).
    void terminar(std::optional<int> pagina, bool hayMas);
    // cargar() started from a click, its failure logged.
    void lanzar(bool reiniciar);
    // The last row's card for the state now.
    DatosTarjeta pie() const;
    // The rows' model brings the rows (and the last row, while there are rows and more to read or
    // a failed read) in line with what was read.
    virtual void ponerFilas() = 0;
    // Whether `fila` is the last row, the one that asks for more.
    virtual bool esPie(int fila) const = 0;
    virtual void activarFila(int fila) = 0;

private:
    void dibujar();
    void ponerVacio();

    ModeloListaBase *modelo_;
    ListaTarjetas *tarjetas_;
    VistaLista *lista_;
    QStackedLayout *vacio_;
    QLabel *textoVacio_;
    QPushButton *reintentar_;
    QString textoSinFilas_;
    QString textoError_;
    int pagina_ = 0;
    int pedido_ = 0;
    bool hayMas_ = false;
    bool cargando_ = false;
    bool fallo_ = false;
};

template<typename T>
class ListaPaginada : public ListaPaginadaBase
{
public:
    // A row: one read value, or (without one) the last row that asks for more.
    struct Fila
    {
        std::optional<T> dato;
        bool operator==(const Fila &) const = default;
    };
    using Lector = std::function<QCoro::Task<PaginatedResponse<T>>(int pagina)>;

    ListaPaginada(typename ModeloLista<T>::Clave clave, typename ModeloLista<T>::Dibujo dibujo,
                  QWidget *parent = nullptr)
        : ListaPaginadaBase(new ModeloLista<Fila>(
                                    [clave](const Fila &f) -> QString {
                                        return f.dato ? clave(*f.dato) : QStringLiteral("\x1F" "pie");
                                    },
                                    [this, dibujo](const Fila &f) { return f.dato ? dibujo(*f.dato) : pie(); }),
                            parent)
    { }

    const ModeloLista<Fila> *modelo() const { return static_cast<const ModeloLista<Fila> *>(modeloBase()); }
    const QList<T> &datos() const { return datos_; }

    // A click or Enter on a value's row.
    void alActivar(std::function<void(const T &)> activar) { activar_ = std::move(activar); }

    // A new input: the list empties at once and page 1 of `lector` is read.
    void leer(Lector lector)
    {
        lector_ = std::move(lector);
        datos_.clear();
        lanzar(true);
    }

    QCoro::Task<> cargar(bool reiniciar = true) override
    {
        const int pagina = reiniciar ? 1 : this->pagina() + 1;
        const int numero = empezar();
        return recibir(QPointer<ListaPaginada>(this), numero, reiniciar, lector_, pagina);
    }

protected:
    void ponerFilas() override
    {
        const bool conPie = !datos_.isEmpty() && (hayMas() || fallo());
        QList<Fila> filas;
        filas.reserve(datos_.size() + 1);
        for (const T &d : std::as_const(datos_))
            filas.append(Fila {d});
        if (conPie)
            filas.append(Fila {});
        auto *m = static_cast<ModeloLista<Fila> *>(modeloBase());
        m->setFilas(filas);
        // The last row's text follows the state, not its key: draw it again.
        if (conPie) {
            const QModelIndex ultimo = m->index(int(filas.size()) - 1, 0);
            Q_EMIT m->dataChanged(ultimo, ultimo);
        }
    }
    bool esPie(int fila) const override { return !modelo()->fila(fila).dato.has_value(); }
    void activarFila(int fila) override
    {
        if (activar_)
            activar_(*modelo()->fila(fila).dato);
    }

private:
    static QCoro::Task<> recibir(QPointer<ListaPaginada> self, int numero, bool reiniciar, Lector lector, int pagina)
    {
        std::optional<PaginatedResponse<T>> respuesta;
        try {
            if (!lector)
                throw std::logic_error("la lista paginada no tiene de dónde leer");
            QCoro::Task<PaginatedResponse<T>> lectura = lector(pagina);
            respuesta = co_await std::move(lectura);
        } catch (const std::exception &e) {
            qCDebug(lcUi) << "No se pudo leer la página" << pagina << ":" << e.what();
        }
        // A closed list, or a newer read started meanwhile: this reply is dropped.
        if (!self || !self->vigente(numero))
            co_return;
        if (!respuesta) {
            self->terminar(std::nullopt, self->hayMas());
            co_return;
        }
        if (reiniciar)
            self->datos_.clear();
        self->datos_.append(respuesta->data);
        self->terminar(int(respuesta->currentPage), respuesta->currentPage < respuesta->lastPage);
    }

    QList<T> datos_;
    Lector lector_;
    std::function<void(const T &)> activar_;
};
