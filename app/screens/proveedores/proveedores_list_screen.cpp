#include "screens/proveedores/proveedores_list_screen.h"

#include "core/app_sections.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/auth_providers.h"
#include "providers/proveedores_providers.h"
#include "screens/camas/widgets/comunes.h"
#include "screens/proveedores/proveedor_detail_screen.h"
#include "screens/proveedores/proveedor_form_screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString ProveedorListItem::subtitulo(const ProveedorModel &p)
{
    QStringList partes;
    if (p.cuit)
        partes.append(*p.cuit);
    if (p.telefono)
        partes.append(*p.telefono);
    return partes.join(QStringLiteral(" · "));
}

DatosTarjeta ProveedorListItem::tarjeta(const ProveedorModel &p)
{
    DatosTarjeta t {.titulo = p.nombre, .subtitulo = subtitulo(p), .chevron = true};
    if (!p.activo)
        t.chips.append(ChipTarjeta {.texto = QStringLiteral("Inactivo"), .tono = Tone::Error});
    return t;
}

ProveedoresListScreen::ProveedoresListScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Proveedores"), new QWidget,
                  {.seccion = AppSection::proveedores, .botonFlotante = [] {
                       auto *b = new QPushButton(QStringLiteral("Nuevo proveedor"));
                       b->setObjectName(QStringLiteral("nuevoProveedor"));
                       b->setProperty("class", QStringLiteral("primary"));
                       b->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), Qt::white, 20)));
                       return b;
                   }()},
                  parent),
      proveedores_(new ModeloLista<ProveedorModel>([](const ProveedorModel &p) { return p.id; },
                                                   &ProveedorListItem::tarjeta, this))
{
    setObjectName(QStringLiteral("ProveedoresListScreen"));
    nuevo_ = findChild<QPushButton *>(QStringLiteral("nuevoProveedor"));
    state::Container *contenedor = state::Container::current();

    busqueda_ = new QLineEdit;
    busqueda_->setObjectName(QStringLiteral("busquedaProveedores"));
    busqueda_->setPlaceholderText(QStringLiteral("Buscar por nombre..."));
    busqueda_->addAction(QIcon(iconoPixmap(QStringLiteral("search"), QColor::fromRgba(AppColors::muted), 20)),
                         QLineEdit::LeadingPosition);
    // The search in force outlives the page: the field shows it, so what is listed is what it says.
    if (contenedor)
        busqueda_->setText(contenedor->read(proveedorFiltrosProvider).search.value_or(QString()));
    connect(busqueda_, &QLineEdit::textChanged, this, [](const QString &texto) {
        if (state::Container *c = state::Container::current())
            c->set(proveedorFiltrosProvider, c->read(proveedorFiltrosProvider).copyWith(texto));
    });

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(proveedores_);
    lista_ = new VistaLista(filas);
    lista_->setTextoVacio(QStringLiteral("No se encontraron proveedores"));
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        AppNavigator *nav = AppNavigator::of(this);
        if (nav && fila >= 0 && fila < proveedores_->filas().size())
            nav->push(new ProveedorDetailScreen(proveedores_->fila(fila).id));
    });
    connect(nuevo_, &QPushButton::clicked, this, [this]() {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(new ProveedorFormScreen());
    });

    vista_ = new VistaAsincrona(lista_, QStringLiteral("No pudimos cargar los proveedores."));
    vista_->mostrar(proveedoresListProvider,
                    [this](const PaginatedResponse<ProveedorModel> &p) { proveedores_->setFilas(p.data); });
    vista_->refrescarDesde(this);

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(16, 16, 16, 0);
    columna->setSpacing(12);
    columna->addWidget(busqueda_);
    columna->addWidget(vista_, 1);
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(new ColumnaCentrada(pagina, 900));

    if (contenedor)
        usuario_ = state::watch(this, *contenedor, authControllerProvider,
                                [this](const AuthState &) { mostrarUsuario(); });
    mostrarUsuario();
}

ProveedoresListScreen::~ProveedoresListScreen() = default;

void ProveedoresListScreen::mostrarUsuario()
{
    nuevo_->setVisible(operaciones::puede(QStringLiteral("modificar_proveedores")));
}
