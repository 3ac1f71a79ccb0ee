/*
 * Checks the table of application sections that buildAppSections returns for a user. One test
 * compares each entry's fixed data with a table written by hand. The other feeds users with
 * different roles and permissions and compares which entries come back visible. Users are made
 * from JSON replies, so the parsing of role and permission slugs is exercised along the way. Both
 * tests expect the full list in enumeration order, because hidden sections are marked, not
 * removed.
 */
#include "models/acceso_secciones.h"
#include "core/json/json_reader.h"
#include "models/user_model.h"
#include "registro_pruebas.h"

#include <QFile>
#include <QTest>

namespace {

using S = AppSection;

// The two arguments are spliced into the reply as raw JSON, so each must be the text of a valid
// array: "[]" or [{"slug": "..."}]. Going through fromJson means the rows depend on the same key
// names as a real reply.
UserModel usuario(const char *roles, const char *permissions)
{
    const std::string reply = std::string(R"({"id": "u", "name": "N", "email": "e", "roles": )") + roles
            + R"(, "permissions": )" + permissions + "}";
    return UserModel::fromJson(Json::parse(reply));
}

// Keeps the order of the entries, so comparing the result with an expected list checks the order
// as well as the members.
QList<S> visibles(const QList<AppSectionEntry> &entries)
{
    QList<S> out;
    for (const AppSectionEntry &e : entries)
        if (e.visible)
            out.append(e.section);
    return out;
}

// What a user without a single permission sees. The rows that use it compare lists position by
// position, so these must stay in enumeration order.
const QList<S> kSiempre = {S::residentes, S::camas,    S::personal, S::menus,
                           S::articulos,  S::clientes, S::caja,     S::proveedores};

} // namespace

class TestAppSections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entradasFijas();
    void visibilidad_data();
    void visibilidad();
};

// Every entry's label, icon, colour and screen, whoever the user is.
void TestAppSections::entradasFijas()
{
    // The colour is held as text because it is compared with QColor::name(), which gives lower
    // case "#rrggbb"; an upper case digit here would fail.
    struct Esperado
    {
        S section;
        QString label, icon, color, screen;
    };
    const QList<Esperado> tabla = {
            {S::residentes, "Residentes", "elderly_person", "#6b4e9b", "ResidentesScreen"},
            {S::medicacion, "Medicación", "medication", "#e8896b", "MedicacionScreen"},
            {S::turno, "Pase de turno", "assignment_clipboard", "#1fa6a6", "TurnoScreen"},
            {S::camas, "Habitaciones", "bed", "#8b5fe0", "CamasScreen"},
            {S::personal, "Personal", "badge_outlined", "#4f9d6e", "PersonalScreen"},
            {S::menus, "Menús", "restaurant_menu", "#e0913d", "MenusScreen"},
            {S::nuevaVenta, "Nueva Venta", "point_of_sale", "#6b4e9b", "PosScreen"},
            {S::articulos, "Artículos", "inventory_box", "#e0913d", "ArticulosListScreen"},
            {S::clientes, "Clientes", "people", "#8b5fe0", "ClientesListScreen"},
            {S::ventas, "Ventas", "long_receipt", "#1fa6a6", "VentasListScreen"},
            {S::caja, "Caja", "point_of_sale_outlined", "#e0637a", "CajaScreen"},
            {S::perfil, "Perfil", "person", "#6c7a94", "PerfilScreen"},
            {S::empleados, "Empleados", "badge", "#4f9d6e", "EmpleadosListScreen"},
            {S::proveedores, "Proveedores", "delivery_truck", "#3d7a9e", "ProveedoresListScreen"},
            {S::compras, "Compras", "shopping_cart", "#b5892c", "ComprasListScreen"},
            {S::reportes, "Reportes", "bar_chart", "#6e5aa8", "ReportesScreen"},
            {S::presupuestos, "Presupuestos", "quote_request", "#5c7ce0", "PresupuestosListScreen"},
            {S::remitos, "Remitos", "delivery_truck_outlined", "#3d9e7a", "RemitosListScreen"},
            {S::notasCredito, "Notas de crédito", "returned_assignment", "#cc5b5b", "NotasCreditoListScreen"},
    };
    const QList<AppSectionEntry> entries = buildAppSections(std::nullopt);
    // QCOMPARE leaves the test on a mismatch, so the loop below can index both lists with the same
    // i.
    QCOMPARE(entries.size(), tabla.size());
    for (qsizetype i = 0; i < tabla.size(); ++i) {
        const AppSectionEntry &e = entries.at(i);
        QCOMPARE(e.section, tabla.at(i).section);
        QCOMPARE(int(e.section), int(i)); // the enumeration's order
        QCOMPARE(e.label, tabla.at(i).label);
        QCOMPARE(e.icon, tabla.at(i).icon);
        QCOMPARE(e.color.name(), tabla.at(i).color);
        // name() drops the alpha channel, so opacity needs its own check.
        QCOMPARE(e.color.alpha(), 255);
        QCOMPARE(e.screen, tabla.at(i).screen);
        // The icon is looked up in the resources linked into the test, so an entry with a misspelt
        // or unregistered icon fails here, with the icon's name as the message.
        QVERIFY2(QFile::exists(QStringLiteral(":/assets/icons/%1.svg").arg(e.icon)), qPrintable(e.icon));
    }
}

void TestAppSections::visibilidad_data()
{
    QTest::addColumn<std::optional<UserModel>>("user");
    QTest::addColumn<QList<S>>("esperadas");

    QTest::newRow("sin usuario") << std::optional<UserModel>() << kSiempre;
    QTest::newRow("usuario sin permisos") << std::optional(usuario("[]", "[]")) << kSiempre;
    // Four sections join the eight permanent ones: ventas, presupuestos, remitos and notasCredito.
    // Reading sales does not bring nuevaVenta.
    QTest::newRow("solo consultar_ventas")
            << std::optional(usuario("[]", R"([{"slug": "consultar_ventas"}])"))
            << QList<S> {S::residentes,  S::camas,        S::personal, S::menus,
                         S::articulos,   S::clientes,     S::ventas,   S::caja,
                         S::proveedores, S::presupuestos, S::remitos,  S::notasCredito};
    // Gains nuevaVenta, compras and reportes over the permanent eight. ventas stays hidden, since
    // entering sales is not consulting them, and abrir_caja adds no section because caja is
    // visible without it.
    QTest::newRow("cajero con ventas, compras y reportes") << std::optional(
            usuario(R"([{"slug": "cajero", "name": "Cajero"}])",
                    R"([{"slug": "ingresar_ventas"}, {"slug": "ingresar_compras"}, {"slug": "ver_reportes"},
                           {"slug": "abrir_caja"}])")) << QList<S> {S::residentes,  S::camas,
                                                                    S::personal,    S::menus,
                                                                    S::nuevaVenta,  S::articulos,
                                                                    S::clientes,    S::caja,
                                                                    S::proveedores, S::compras,
                                                                    S::reportes};
    // This one permission opens both medicacion and turno.
    QTest::newRow("historia clínica")
            << std::optional(usuario("[]", R"([{"slug": "ver_historia_clinica"}])"))
            << QList<S> {S::residentes, S::medicacion, S::turno,    S::camas, S::personal,
                         S::menus,      S::articulos,  S::clientes, S::caja,  S::proveedores};
    QList<S> todas;
    // Relies on notasCredito being the last enumerator. A section added after it needs this bound,
    // the table of fixed entries and the count of 19 changed together.
    for (int i = 0; i <= int(S::notasCredito); ++i)
        todas.append(S(i));
    // The role alone opens everything, with an empty permission list; perfil and empleados are
    // expected only in the two administrator rows.
    QTest::newRow("administrador sin permisos")
            << std::optional(usuario(R"([{"slug": "admin_comercio", "name": "Administrador"}])", "[]"))
            << todas;
    // The administrator role comes second here, so looking only at the first role would fail this
    // row.
    QTest::newRow("administrador con permisos")
            << std::optional(usuario(R"([{"slug": "cajero", "name": "Cajero"},
                                         {"slug": "admin_comercio", "name": "Administrador"}])",
                                     R"([{"slug": "abrir_caja"}])"))
            << todas;
}

void TestAppSections::visibilidad()
{
    QFETCH(std::optional<UserModel>, user);
    QFETCH(QList<S>, esperadas);
    const QList<AppSectionEntry> entries = buildAppSections(user);
    // The count holds for each user, since hidden sections are still returned with visible set to
    // false.
    QCOMPARE(entries.size(), 19);
    for (qsizetype i = 0; i < entries.size(); ++i)
        QCOMPARE(int(entries.at(i).section), int(i));
    QCOMPARE(visibles(entries), esperadas);
}

QUELVARA_TEST_GUILESS_MAIN(TestAppSections)
#include "tst_app_sections.moc"
