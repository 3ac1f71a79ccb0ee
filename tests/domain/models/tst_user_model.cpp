/*
 * Checks how UserModel::fromJson turns a user reply into a model, and how that model then answers
 * hasRole, hasPermission and displayRole. A complete reply held as text is the baseline: one test
 * reads it as it stands, and two others change one place in a freshly parsed copy before reading
 * it. The remaining tests parse small replies of their own. Rows reach each test from the _data
 * slot of the same name through QFETCH, so column names and types must agree between the two.
 */
#include "core/json/json_reader.h"
#include "models/user_model.h"
#include "registro_pruebas.h"

#include <QTest>

class TestUserModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void leeTodosLosCampos();
    void sinListasNiNegocio_data();
    void sinListasNiNegocio();
    void rechazaTiposIncorrectos_data();
    void rechazaTiposIncorrectos();
    void hasPermission_data();
    void hasPermission();
    void displayRole_data();
    void displayRole();
};

namespace {

// A complete user reply; each failure row below breaks one key of it.
const char *const kCompleto = R"({
    "id": "u-1", "name": "Ana Pérez", "email": "ana@example.com", "avatar_url": "https://x/a.png",
    "roles": [{"slug": "cajero", "name": "Cajero"}, {"slug": "enfermero", "name": "Enfermero"}],
    "permissions": [{"slug": "abrir_caja"}, {"slug": "ingresar_ventas"}],
    "tenant": {"nombre_comercio": "Quelvara", "logo_url": "https://x/l.png",
               "impresora_fiscal_marca": "hasar", "impresora_fiscal_puerto": "COM3",
               "impresora_fiscal_baud_rate": 9600, "otra": true},
    "contrato_pendiente": "2025-03", "extra": [1, 2]
})";

// Parses the text again on each call and returns it by value, so a test can alter its copy without
// changing what the next row starts from.
Json completo()
{
    return Json::parse(kCompleto);
}

// For replies that a row writes out in full. Malformed text throws out of the parse, before
// fromJson is reached.
UserModel usuario(const char *text)
{
    return UserModel::fromJson(Json::parse(text));
}

} // namespace

void TestUserModel::leeTodosLosCampos()
{
    // The baseline also holds "extra" and, inside tenant, "otra". Neither is compared below, but
    // the read must get past them without throwing.
    const UserModel u = UserModel::fromJson(completo());
    QCOMPARE(u.id, "u-1");
    QCOMPARE(u.name, "Ana Pérez");
    QCOMPARE(u.email, "ana@example.com");
    QCOMPARE(u.avatarUrl, "https://x/a.png");
    // roles and roleNames run in parallel, in reply order: index 0 is cajero and Cajero, index 1
    // is enfermero and Enfermero.
    QCOMPARE(u.roles, QStringList({"cajero", "enfermero"}));
    QCOMPARE(u.roleNames, QStringList({"Cajero", "Enfermero"}));
    QCOMPARE(u.permissions, QStringList({"abrir_caja", "ingresar_ventas"}));
    QCOMPARE(u.nombreComercio, "Quelvara");
    QCOMPARE(u.logoUrl, "https://x/l.png");
    QCOMPARE(u.impresoraFiscalMarca, "hasar");
    QCOMPARE(u.impresoraFiscalPuerto, "COM3");
    QCOMPARE(u.impresoraFiscalBaudRate, 9600);
    QCOMPARE(u.contratoPendiente, "2025-03");
}

void TestUserModel::sinListasNiNegocio_data()
{
    // The three rows must give the same model. Each keeps id, name and email, because a reply
    // without a required key is rejected, as the failure rows below show.
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("claves ausentes") << QByteArray(R"({"id": "u", "name": "N", "email": "e"})");
    QTest::newRow("claves en null") << QByteArray(
            R"({"id": "u", "name": "N", "email": "e", "avatar_url": null,
        "roles": null, "permissions": null, "tenant": null, "contrato_pendiente": null})");
    QTest::newRow("listas vacías, negocio vacío") << QByteArray(
            R"({"id": "u", "name": "N", "email": "e", "roles": [], "permissions": [], "tenant": {}})");
}

void TestUserModel::sinListasNiNegocio()
{
    QFETCH(QByteArray, reply);
    const UserModel u = usuario(reply.constData());
    QVERIFY(u.roles.isEmpty());
    QVERIFY(u.roleNames.isEmpty());
    QVERIFY(u.permissions.isEmpty());
    // Asks whether a value is present, so a text field filled with an empty string instead of
    // being left unset would fail here.
    QVERIFY(!u.avatarUrl);
    QVERIFY(!u.nombreComercio);
    QVERIFY(!u.logoUrl);
    QVERIFY(!u.impresoraFiscalMarca);
    QVERIFY(!u.impresoraFiscalPuerto);
    QVERIFY(!u.impresoraFiscalBaudRate);
    QVERIFY(!u.contratoPendiente);
    QVERIFY(!u.hasRole(UserModel::kAdminRole));
    QVERIFY(!u.hasPermission("abrir_caja"));
    // A null slug must not be granted by a model that lists no permissions and has no admin role.
    QVERIFY(!u.hasPermission(QString()));
    QCOMPARE(u.displayRole(), QString());
}

void TestUserModel::rechazaTiposIncorrectos_data()
{
    QTest::addColumn<QString>("pointer"); // where in the complete reply the value goes
    QTest::addColumn<QByteArray>("value"); // JSON; "ausente" removes the key

    QTest::newRow("id numérico") << "/id" << QByteArray("7");
    QTest::newRow("sin id") << "/id" << QByteArray("ausente");
    QTest::newRow("name null") << "/name" << QByteArray("null");
    QTest::newRow("sin email") << "/email" << QByteArray("ausente");
    QTest::newRow("avatar_url numérico") << "/avatar_url" << QByteArray("1");
    QTest::newRow("roles objeto") << "/roles" << QByteArray(R"({"slug": "cajero", "name": "Cajero"})");
    // Replaces the whole first element and leaves the second valid: one bad entry is enough to
    // reject the reply.
    QTest::newRow("rol texto") << "/roles/0" << QByteArray(R"("cajero")");
    QTest::newRow("rol sin slug") << "/roles/0" << QByteArray(R"({"name": "Cajero"})");
    // Here the second element is the broken one, which a reader that checked just the first would
    // let through.
    QTest::newRow("rol sin name") << "/roles/1" << QByteArray(R"({"slug": "enfermero"})");
    QTest::newRow("rol con name numérico") << "/roles/1/name" << QByteArray("3");
    QTest::newRow("permissions texto") << "/permissions" << QByteArray(R"("abrir_caja")");
    QTest::newRow("permiso con slug null") << "/permissions/1/slug" << QByteArray("null");
    QTest::newRow("tenant texto") << "/tenant" << QByteArray(R"("Quelvara")");
    QTest::newRow("nombre_comercio numérico") << "/tenant/nombre_comercio" << QByteArray("5");
    QTest::newRow("baud rate como texto") << "/tenant/impresora_fiscal_baud_rate" << QByteArray(R"("9600")");
    // A JSON number, but not an integer. Cutting it down to 9600 would hide the error, so it has
    // to throw.
    QTest::newRow("baud rate decimal") << "/tenant/impresora_fiscal_baud_rate" << QByteArray("9600.5");
    QTest::newRow("contrato_pendiente lógico") << "/contrato_pendiente" << QByteArray("true");
    // The empty pointer means the whole document, so the reply itself becomes an array, even
    // though its element looks like a user.
    QTest::newRow("respuesta que no es objeto") << "" << QByteArray(R"([{"id": "u-1"}])");
}

void TestUserModel::rechazaTiposIncorrectos()
{
    QFETCH(QString, pointer);
    QFETCH(QByteArray, value);
    Json reply = completo();
    const Json::json_pointer at(pointer.toStdString());
    // Removal goes through the parent: for "/id" that is the root object, and back() is the key
    // "id". An empty pointer has no last token, so its row must carry a value. The marker is
    // compared before parsing because it is not JSON.
    if (value == "ausente")
        reply.at(at.parent_pointer()).erase(at.back());
    else
        reply[at] = Json::parse(value.toStdString());
    QVERIFY_THROWS_EXCEPTION(FormatError, UserModel::fromJson(reply));
}

void TestUserModel::hasPermission_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<bool>("esperado");

    // This reply has no permissions key, so a true result can come only from the role.
    const QByteArray admin = R"({"id": "u", "name": "N", "email": "e",
        "roles": [{"slug": "cajero", "name": "Cajero"}, {"slug": "admin_comercio", "name": "Administrador"}]})";
    QTest::newRow("admin, permiso no listado") << admin << "abrir_caja" << true;
    QTest::newRow("admin, permiso inexistente") << admin << "permiso_que_no_existe" << true;

    const QByteArray cajero = R"({"id": "u", "name": "N", "email": "e",
        "roles": [{"slug": "cajero", "name": "Cajero"}],
        "permissions": [{"slug": "abrir_caja"}, {"slug": "ingresar_ventas"}]})";
    QTest::newRow("cajero, abrir_caja") << cajero << "abrir_caja" << true;
    QTest::newRow("cajero, ingresar_ventas") << cajero << "ingresar_ventas" << true;
    QTest::newRow("cajero, consultar_ventas") << cajero << "consultar_ventas" << false;
    // Roles and permissions are separate lists: the user has the role cajero, yet it does not
    // count as a permission.
    QTest::newRow("cajero, slug de un rol") << cajero << "cajero" << false;
    QTest::newRow("cajero, vacío") << cajero << "" << false;
}

void TestUserModel::hasPermission()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, slug);
    QFETCH(bool, esperado);
    const UserModel u = usuario(reply.constData());
    QCOMPARE(u.hasPermission(slug), esperado);
    // Ties kAdminRole to the slug admin_comercio: both sides are true for the admin rows and false
    // for the cajero rows.
    QCOMPARE(u.hasRole(UserModel::kAdminRole), u.roles.contains("admin_comercio"));
    // Both replies include cajero, in the admin one beside a second role, so this holds for each
    // row.
    QVERIFY(u.hasRole("cajero"));
    QVERIFY(!u.hasRole("abrir_caja"));
}

void TestUserModel::displayRole_data()
{
    QTest::addColumn<QByteArray>("roles");
    QTest::addColumn<QString>("esperado");
    // The names are joined in reply order, not sorted: alphabetical order would put Administrador
    // first.
    QTest::newRow("dos roles en orden") << QByteArray(
            R"([{"slug": "cajero", "name": "Cajero"}, {"slug": "admin_comercio", "name": "Administrador"}])")
                                        << "Cajero, Administrador";
    QTest::newRow("un rol") << QByteArray(R"([{"slug": "x", "name": "Enfermera"}])") << "Enfermera";
    QTest::newRow("sin roles") << QByteArray("[]") << "";
}

void TestUserModel::displayRole()
{
    QFETCH(QByteArray, roles);
    QFETCH(QString, esperado);
    Json reply = completo();
    // Takes the place of the baseline's two roles, so nothing of "Cajero, Enfermero" can remain in
    // the result.
    reply["roles"] = Json::parse(roles.toStdString());
    QCOMPARE(UserModel::fromJson(reply).displayRole(), esperado);
}

QUELVARA_TEST_GUILESS_MAIN(TestUserModel)
#include "tst_user_model.moc"
