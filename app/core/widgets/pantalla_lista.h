#pragma once
// A section's list page: the frame (AppScaffold, with the refresh button and F5), optionally a search
// field over the list whose text follows the section's filter, the read's view (VistaAsincrona) of a
// list model (ModeloLista<T>) in a list of rows (VistaLista), a row's page on a click or Enter, and
// the floating "Nuevo ..." button, shown only while the signed-in user may use it (asked again
// whenever the session changes, so a sign-out or another user hides it).
//
//     class ClientesListScreen : public PantallaLista<ClienteModel>
//     ClientesListScreen::ClientesListScreen(QWidget *parent)
//         : PantallaLista({.titulo = "Clientes", .seccion = AppSection::clientes, .nombre = "ClientesListScreen",
//                          .textoNuevo = "Nuevo cliente", .nombreNuevo = "nuevoCliente",
//                          .busqueda = {{.nombre = "busquedaClientes", .texto = "Buscar por nombre..."}},
//                          .textoVacio = "No se encontraron clientes", .textoError = "No pudimos cargar los clientes."},
//                         [](const ClienteModel &c) { return c.id; }, &ClienteListItem::tarjeta, parent)
//     {
//         buscarEn(clienteFiltersProvider);                        // the field follows the filter
//         mostrar(clientesListProvider);                           // a list of rows or a page (.data)
//         abrirCon([](const ClienteModel &c) { return new ClienteDetailScreen(c.id); });
//         nuevoAbre([] { return new ClienteFormScreen; });
//         nuevoSegun(authControllerProvider, [] { return puede("modificar_clientes"); });
//     }
//
// The kit knows no provider: the screen names the filter, the read and the session entry.
//
// The title row may end with the page's own controls (`acciones`) and with a "Más acciones" menu
// (⋮, `menu`) whose entries the screen adds; the menu shows and hides with "Nuevo" when it holds
// what only a user who may create may do:
//
//         : PantallaLista({..., .menu = {{.nombre = "menuArticulos"}}}, ...)
//     agregarAlMenu(QStringLiteral("Exportar a CSV"), [this] { exportar(); });

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/vista_asincrona.h"

#include <concepts>
#include <type_traits>
#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QPushButton;
class QToolButton;
class VistaLista;

struct OpcionesPantallaLista
{
    // The search field over the list.
    struct Busqueda
    {
        QString nombre; // the field's object name
        QString texto; // its placeholder
        bool limpiar = false; // a clear button in the field
    };

    QString titulo;
    std::optional<AppSection> seccion;
    QString nombre; // the page's object name
    // The floating button ("Nuevo cliente") and its object name; none without a text.
    QString textoNuevo;
    QString nombreNuevo;
    std::optional<Busqueda> busqueda;
    QString textoVacio; // what an empty list says
    QString textoError; // what a failed read says
    int anchoMaximo = 900; // the column's width at most
    // "Nuevo" as a round icon button, with `textoNuevo` as its tooltip and accessible name.
    bool nuevoRedondo = false;
    QString nombreLista; // the list's object name
    // The title row's "Más acciones" menu (⋮) and its object name; `conNuevo`: shown only while
    // "Nuevo" is.
    struct Menu
    {
        QString nombre;
        bool conNuevo = true;
    };
    std::optional<Menu> menu;
    // Controls of the page's own at the end of the title row (before the menu).
    QList<QWidget *> acciones;
};

class PantallaListaBase : public AppScaffold
{
    Q_OBJECT
public:
    using Opciones = OpcionesPantallaLista;

    ~PantallaListaBase() override;

    QLineEdit *busqueda() const { return busqueda_; }
    QPushButton *botonNuevo() const { return nuevo_; }
    QToolButton *menu() const { return menu_; }
    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }

    // An entry at the end of the title row's menu; `hacer` runs when it is chosen.
    QAction *agregarAlMenu(const QString &texto, std::function<void()> hacer);
    // "Nuevo" pushes the page `pagina` makes.
    void nuevoAbre(std::function<QWidget *()> pagina);
    // "Nuevo" (and the menu that goes with it) shows while `puede` is true: asked now and whenever
    // `sesion` (the signed-in user's entry) changes.
    template<typename E>
    void nuevoSegun(const E &sesion, std::function<bool()> puede)
    {
        puedeNuevo_ = std::move(puede);
        if (state::Container *c = state::Container::current())
            sesion_ = state::watch(this, *c, sesion, [this](const auto &) { mostrarNuevo(); });
        mostrarNuevo();
    }

protected:
    // `modelo` is the list's model; the page takes it.
    PantallaListaBase(Opciones opciones, ModeloListaBase *modelo, QWidget *parent);

    // The search field shows `texto` (the search in force, which outlives the page) and calls
    // `cambiar` with every edit.
    void vincularBusqueda(const QString &texto, std::function<void(const QString &)> cambiar);
    // A click or Enter on the row `fila` (in range).
    virtual void activar(int fila) = 0;
    // Pushes the page `hacer` makes (made only when the page is in a navigator).
    void abrirPagina(const std::function<QWidget *()> &hacer);
    ModeloListaBase *modeloBase() const { return modeloBase_; }

private:
    void mostrarNuevo();

    ModeloListaBase *modeloBase_;

    QLineEdit *busqueda_ = nullptr;
    QPushButton *nuevo_ = nullptr;
    QToolButton *menu_ = nullptr;
    bool menuConNuevo_ = false;
    VistaLista *lista_ = nullptr;
    VistaAsincrona *vista_ = nullptr;
    std::function<bool()> puedeNuevo_;
    state::Watch sesion_;
};

template<typename T>
class PantallaLista : public PantallaListaBase
{
public:
    const ModeloLista<T> *modelo() const { return modelo_; }

    // Shows the read of `entrada`: a list of rows, or a page of them (its `data`).
    template<typename E>
    void mostrar(const E &entrada)
    {
        vista()->mostrar(entrada, [m = modelo_](const auto &valor) {
            if constexpr (std::same_as<std::remove_cvref_t<decltype(valor)>, QList<T>>)
                m->setFilas(valor);
            else
                m->setFilas(valor.data);
        });
        vista()->refrescarDesde(this);
    }

    // The search field follows `filtros`, a holder whose value has `search` (the text, optional)
    // and `copyWith(texto)`: the field shows the search in force, and every edit replaces it.
    template<typename H>
    void buscarEn(const H &filtros)
    {
        state::Container *c = state::Container::current();
        vincularBusqueda(c ? c->read(filtros).search.value_or(QString()) : QString(), [filtros](const QString &texto) {
            if (state::Container *actual = state::Container::current())
                actual->set(filtros, actual->read(filtros).copyWith(texto));
        });
    }

    // A click or Enter on a row pushes the page `pagina` makes for it.
    void abrirCon(std::function<QWidget *(const T &)> pagina) { abrir_ = std::move(pagina); }

protected:
    PantallaLista(Opciones opciones, typename ModeloLista<T>::Clave clave, typename ModeloLista<T>::Dibujo dibujo,
                  QWidget *parent)
        : PantallaListaBase(std::move(opciones), new ModeloLista<T>(std::move(clave), std::move(dibujo)), parent),
          modelo_(static_cast<ModeloLista<T> *>(modeloBase()))
    { }

    void activar(int fila) override
    {
        if (abrir_ && fila < modelo_->filas().size())
            abrirPagina([this, fila]() { return abrir_(modelo_->fila(fila)); });
    }

private:
    ModeloLista<T> *modelo_ = nullptr;
    std::function<QWidget *(const T &)> abrir_;
};
