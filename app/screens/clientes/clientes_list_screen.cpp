#include "screens/clientes/clientes_list_screen.h"

#include "core/app_sections.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/auth_providers.h"
#include "providers/clientes_providers.h"
#include "screens/clientes/cliente_detail_screen.h"
#include "screens/clientes/cliente_form_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString ClienteListItem::subtitulo(const ClienteModel &c)
{
    QStringList partes {etiquetaCondicionIva(c.condicionIva)};
    if (c.zona)
        partes.append(*c.zona);
    if (c.porcentajeDescuento > 0)
        partes.append(QStringLiteral("%1% desc.").arg(c.porcentajeDescuento));
    return partes.join(QStringLiteral(" · "));
}

DatosTarjeta ClienteListItem::tarjeta(const ClienteModel &c)
{
    DatosTarjeta t {.titulo = c.nombre, .subtitulo = subtitulo(c), .chevron = true};
    if (!c.activo)
        t.chips.append(ChipTarjeta {.texto = QStringLiteral("Inactivo"), .tono = Tone::Error});
    return t;
}

ClientesListScreen::ClientesListScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Clientes"), new QWidget,
                  {.seccion = AppSection::clientes, .botonFlotante = [] {
                       auto *b = new QPushButton(QStringLiteral("Nuevo cliente"));
                       b->setObjectName(QStringLiteral("nuevoCliente"));
                       b->setProperty("class", QStringLiteral("primary"));
                       b->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), Qt::white, 20)));
                       return b;
                   }()},
                  parent),
      clientes_(new ModeloLista<ClienteModel>([](const ClienteModel &c) { return c.id; }, &ClienteListItem::tarjeta,
                                              this))
{
    setObjectName(QStringLiteral("ClientesListScreen"));
    nuevo_ = findChild<QPushButton *>(QStringLiteral("nuevoCliente"));
    state::Container *contenedor = state::Container::current();

    busqueda_ = new QLineEdit;
    busqueda_->setObjectName(QStringLiteral("busquedaClientes"));
    busqueda_->setPlaceholderText(QStringLiteral("Buscar por nombre o DNI/CUIT..."));
    busqueda_->setClearButtonEnabled(true);
    busqueda_->addAction(QIcon(iconoPixmap(QStringLiteral("search"), QColor::fromRgba(AppColors::muted), 20)),
                         QLineEdit::LeadingPosition);
    // The search in force outlives the page: the field shows it, so what is listed is what it says.
    if (contenedor)
        busqueda_->setText(contenedor->read(clienteFiltersProvider).search.value_or(QString()));
    connect(busqueda_, &QLineEdit::textChanged, this, [](const QString &texto) {
        if (state::Container *c = state::Container::current())
            c->set(clienteFiltersProvider, c->read(clienteFiltersProvider).copyWith(texto));
    });

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(clientes_);
    lista_ = new VistaLista(filas);
    lista_->setTextoVacio(QStringLiteral("No se encontraron clientes"));
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        AppNavigator *nav = AppNavigator::of(this);
        if (nav && fila >= 0 && fila < clientes_->filas().size())
            nav->push(new ClienteDetailScreen(clientes_->fila(fila).id));
    });
    connect(nuevo_, &QPushButton::clicked, this, [this]() {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(new ClienteFormScreen());
    });

    vista_ = new VistaAsincrona(lista_, QStringLiteral("No pudimos cargar los clientes."));
    vista_->mostrar(clientesListProvider,
                    [this](const PaginatedResponse<ClienteModel> &p) { clientes_->setFilas(p.data); });
    vista_->refrescarDesde(this);

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(16, 16, 16, 0);
    columna->setSpacing(12);
    columna->addWidget(busqueda_);
    columna->addWidget(vista_, 1);
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(new ColumnaCentrada(pagina, kAnchoMaximo));

    if (contenedor)
        usuario_ = state::watch(this, *contenedor, authControllerProvider,
                                [this](const AuthState &) { mostrarUsuario(); });
    mostrarUsuario();
}

ClientesListScreen::~ClientesListScreen() = default;

void ClientesListScreen::mostrarUsuario()
{
    state::Container *c = state::Container::current();
    const AuthState s = c ? c->read(authControllerProvider) : AuthState::loading();
    nuevo_->setVisible(s.hasValue() && s.value() && s.value()->hasPermission(QStringLiteral("modificar_clientes")));
}
