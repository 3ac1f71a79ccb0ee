// The staff models' readers on the replies' edge cases, the small helpers (seniority text, colour
// texts, Monday of a week, month text) and the stand-in's demo files. Run also under TZ set to zones
// that change their clocks.

#include "core/json/json_reader.h"
#include "models/personal_model.h"
#include "registro_pruebas.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <functional>
#include <map>

namespace {

// Each o() overload writes an absent optional as "-". An optional that holds an empty string gives
// "" instead, so an expected text can tell the two apart.
QString o(const std::optional<QString> &v)
{
    return v.value_or(QStringLiteral("-"));
}

// Two fixed decimals make whole and fractional JSON numbers compare alike: 450 gives "450.00" and
// 250.75 gives "250.75".
QString o(const std::optional<double> &v)
{
    return v ? QString::number(*v, 'f', 2) : QStringLiteral("-");
}

// An optional holding an invalid QDate would print as an empty string, not "-". The rows with
// unreadable dates therefore also check that the reader left the field unset.
QString o(const std::optional<QDate> &v)
{
    return v ? v->toString(Qt::ISODate) : QStringLiteral("-");
}

QString o(const std::optional<Antiguedad> &v)
{
    return v ? QStringLiteral("%1a%2m").arg(v->anios).arg(v->meses) : QStringLiteral("-");
}

// Converts to local time before formatting, so expected texts hold the wall clock of whatever zone
// the test runs in.
QString o(const std::optional<QDateTime> &v)
{
    return v ? v->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("-");
}

// "-" means there is no shift at all, while a shift with nobody on it keeps its name and empty
// brackets, as in "Tarde[]".
QString turno(const std::optional<TurnoAhoraModel> &t)
{
    if (!t)
        return QStringLiteral("-");
    QStringList gente;
    for (const PersonaDeTurno &p : t->personal)
        gente << p.nombre + QLatin1Char('/') + p.puesto + QLatin1Char('/') + o(p.telefono);
    return t->franja.nombre + QLatin1Char('[') + gente.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString pago(const PagoModel &p)
{
    // All five texts go through a single arg() call, so a percent sign inside a concept or a
    // detail is not taken for a placeholder.
    return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(p.concepto, QString::number(p.monto, 'f', 2), o(p.pagadoAt), o(p.medio), o(p.detalle));
}

// What a reading gives, as a short text: the fields the edge cases are about.
const std::map<QString, std::function<QString(const Json &)>> &lectores()
{
    // Built once, on the first call. The keys are the model names used in the rows, and each needs
    // a matching entry in base(), since both maps are read with at(), which throws on an unknown
    // name.
    static const std::map<QString, std::function<QString(const Json &)>> m = {
            {"personal",
             [](const Json &j) -> QString {
                 const PersonalModel p = PersonalModel::fromJson(j);
                 // The bool prints as 1 or 0 and fills %1. The second arg() call then fills %2 to
                 // %6 in one pass, so its arguments must stay in the order of the placeholders.
                 return QStringLiteral("activo=%1 sueldo=%2 ingreso=%3 baja=%4 antig=%5 user=%6")
                         .arg(p.activo)
                         .arg(o(p.sueldoBase), o(p.fechaIngreso), o(p.fechaBaja), o(p.antiguedad), o(p.userId));
             }},
            {"franja",
             [](const Json &j) -> QString {
                 const FranjaModel f = FranjaModel::fromJson(j);
                 return f.nombre + QLatin1Char(' ') + f.horario() + QLatin1Char(' ') + o(f.color);
             }},
            {"grilla",
             [](const Json &j) -> QString {
                 const GrillaTurnosModel g = GrillaTurnosModel::fromJson(j);
                 QStringList claves;
                 for (auto it = g.asignaciones.cbegin(); it != g.asignaciones.cend(); ++it) {
                     // A QSet has no fixed order, so the ids are sorted before joining; otherwise
                     // "A+C" could come out as "C+A" from one run to the next.
                     QStringList ids = it.value().values();
                     ids.sort();
                     claves << it.key() + QLatin1Char('=') + ids.join(QLatin1Char('+'));
                 }
                 // Sorting the finished entries makes the text independent of the container's
                 // order. "7|2025-03-04=B" comes before "p1|2025-03-03=A+C" because digits sort
                 // before letters.
                 claves.sort();
                 return QStringLiteral("%1 franjas, %2 personas; ").arg(g.franjas.size()).arg(g.personal.size())
                         + claves.join(QLatin1Char(' '));
             }},
            {"deTurno",
             [](const Json &j) -> QString {
                 const DeTurno d = DeTurno::fromJson(j);
                 return turno(d.actual) + QStringLiteral(" / ") + turno(d.proxima);
             }},
            {"dieta",
             [](const Json &j) -> QString {
                 const DietaModel d = DietaModel::fromJson(j);
                 return QStringLiteral("%1 %2 ").arg(d.dieta).arg(d.cantidad) + d.residentes.join(QLatin1Char(','));
             }},
            {"menu",
             [](const Json &j) -> QString {
                 const MenuModel m = MenuModel::fromJson(j);
                 return QStringList {m.fecha, m.comida, m.dieta, m.descripcion}.join(QLatin1Char('|'));
             }},
            {"pago", [](const Json &j) -> QString { return pago(PagoModel::fromJson(j)); }},
            {"fila",
             [](const Json &j) -> QString {
                 const FilaNominaModel f = FilaNominaModel::fromJson(j);
                 // Only the number of payments is shown. What a payment holds is covered by the
                 // "pago" rows, and a payment that can't be read shows up here as an error instead
                 // of a text.
                 return QStringLiteral("activo=%1 total=%2 pagado=%3 pendiente=%4 antig=%5 sueldo=%6 "
                                       "ingreso=%7 cbu=%8 pagos=%9")
                         .arg(f.activo)
                         .arg(QString::number(f.total, 'f', 2), o(f.pagado), QString::number(f.pendiente, 'f', 2),
                              o(f.antiguedad), o(f.sueldoBase), o(f.fechaIngreso), o(f.cbuAlias))
                         .arg(f.pagos.size());
             }},
            {"nomina",
             [](const Json &j) -> QString {
                 const NominaModel n = NominaModel::fromJson(j);
                 return QStringLiteral("%1 total=%2 pagado=%3 pendiente=%4 sin=%5 filas=%6")
                         .arg(n.periodo)
                         .arg(n.total, 0, 'f', 2)
                         .arg(n.pagado, 0, 'f', 2)
                         .arg(n.pendiente, 0, 'f', 2)
                         .arg(n.sinCargar)
                         .arg(n.data.size());
             }},
    };
    return m;
}

// The smallest valid object of each model; a row's JSON is merged over it (a null value in the row
// removes the key when the row says so with "-").
Json base(const QString &modelo)
{
    // Each base holds what its reader insists on and little else, so "{}" as a row's changes must
    // read without error. In "nomina" the summary has sin_cargar but no amounts, because the
    // amounts may be missing and then read as 0.
    static const std::map<QString, Json> bases = {
            {"personal", Json::parse(R"({"id": "p1", "nombre": "Ana", "puesto": "Enfermería"})")},
            {"franja",
             Json::parse(R"({"id": "f1", "nombre": "Mañana", "hora_inicio": "06:00", "hora_fin": "14:00"})")},
            {"grilla", Json::parse(R"({"franjas": [], "personal": [], "turnos": []})")},
            {"deTurno", Json::object()},
            {"dieta", Json::parse(R"({"dieta": "Blanda", "cantidad": 1, "residentes": ["Rosa"]})")},
            {"menu",
             Json::parse(R"({"fecha": "2025-06-02", "comida": "cena", "dieta": "General", "descripcion": "Sopa"})")},
            {"pago",
             Json::parse(R"({"id": "pg1", "personal_id": "p1", "periodo": "2025-03", "concepto": "sueldo",
                             "monto": 1500.75})")},
            {"fila",
             Json::parse(R"({"personal_id": "p1", "nombre": "Ana", "puesto": "Cocina", "pagos": []})")},
            {"nomina", Json::parse(R"({"periodo": "2025-03", "resumen": {"sin_cargar": 0}, "data": []})")},
    };
    // Returns a copy, so armar() can edit it without changing the base that later rows start from.
    return bases.at(modelo);
}

// Merges `cambios` over the base; a key set to "-" is removed.
Json armar(const QString &modelo, const char *cambios)
{
    Json j = base(modelo);
    const Json delta = Json::parse(cambios);
    // The merge is one level deep: a nested object replaces the base's whole object. Changing
    // "nomina" with {"resumen": {"total": 1}} therefore drops the base's sin_cargar, which is what
    // the "nómina sin sin_cargar" row relies on.
    for (const auto &[clave, valor] : delta.items()) {
        // The type is checked first because get<std::string>() throws on other types. A JSON null
        // is stored as null, not removed, so rows can test a null key and a missing key
        // separately.
        if (valor.is_string() && valor.get<std::string>() == "-")
            j.erase(clave);
        else
            j[clave] = valor;
    }
    return j;
}

// A JSON fragment that is spliced into the larger "actual" object below, so it must stay a
// complete object by itself.
const char *const kFranjaA = R"({"id": "A", "nombre": "Mañana", "hora_inicio": "06:00", "hora_fin": "14:00",
                                 "color": "#E8A23C"})";

} // namespace

// Table-driven tests: Qt Test runs each slot once for every row of the slot with the same name
// plus "_data". For the readers, a row names a model and the changes to its base; armar() builds
// the object, lectores() reads it back as a short text, and lecturas() compares that text or the
// key of the error. Several slots share their name with the free function they test, so inside the
// class those calls need the leading "::" to get past the member that hides them.
class TestPersonalModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lecturas_data();
    void lecturas();
    void deDevuelveUnaCopia();
    void textoAntiguedad_data();
    void textoAntiguedad();
    void colorDesdeHex_data();
    void colorDesdeHex();
    void hexDesdeColor_data();
    void hexDesdeColor();
    void lunesDe_data();
    void lunesDe();
    void periodoTexto_data();
    void periodoTexto();
    void etiquetas();
    void datosDeDemostracion();
};

void TestPersonalModel::lecturas_data()
{
    // The order of the columns must match the order in which fila and the direct newRow() call
    // stream their values.
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QByteArray>("cambios"); // merged over the model's smallest valid object
    QTest::addColumn<QString>("esperado"); // "error:<key>" for a FormatError naming the key

    // Names and expected texts contain accents, so they are decoded as UTF-8; the JSON stays as
    // raw bytes for the parser.
    const auto fila = [](const char *nombre, const char *modelo, const char *cambios, const char *esperado) {
        QTest::newRow(nombre) << QString::fromUtf8(modelo) << QByteArray(cambios) << QString::fromUtf8(esperado);
    };
    // The text of a member with no optional field set. Rows that expect it with an odd value check
    // that the value was read as absent instead of failing.
    const char *sinNada = "activo=1 sueldo=- ingreso=- baja=- antig=- user=-";

    // Staff members.
    fila("personal mínimo: activo, sin sueldo", "personal", "{}", sinNada);
    // Null counts as active, the same as a missing key, but a value of the wrong type is an error,
    // as the "si" row shows.
    fila("activo null es activo", "personal", R"({"activo": null})", sinNada);
    fila("activo false", "personal", R"({"activo": false, "fecha_baja": "2025-06-30"})",
         "activo=0 sueldo=- ingreso=- baja=2025-06-30 antig=- user=-");
    fila("activo como texto", "personal", R"({"activo": "si"})", "error:activo");
    fila("sueldo entero y decimal", "personal", R"({"sueldo_base": 450, "user_id": "7"})",
         "activo=1 sueldo=450.00 ingreso=- baja=- antig=- user=7");
    fila("sueldo con centavos", "personal", R"({"sueldo_base": 250.75})",
         "activo=1 sueldo=250.75 ingreso=- baja=- antig=- user=-");
    // A number in quotes is not converted; it fails and names its key.
    fila("sueldo entre comillas", "personal", R"({"sueldo_base": "450"})", "error:sueldo_base");
    fila("ingreso vacío", "personal", R"({"fecha_ingreso": ""})", sinNada);
    // Text that is not a readable date leaves the field empty, while a number in its place is a
    // type error, as the "ingreso numérico" row expects.
    fila("ingreso ilegible", "personal", R"({"fecha_ingreso": "15/03/2020"})", sinNada);
    // The date written in the text is kept, with no change of zone. This moment is 03:30 UTC,
    // which in a zone at -05:00 is still 29 February at 22:30, so a conversion to local time would
    // give the wrong day there.
    fila("ingreso con hora y zona", "personal", R"({"fecha_ingreso": "2020-03-01T00:30:00-03:00"})",
         "activo=1 sueldo=- ingreso=2020-03-01 baja=- antig=- user=-");
    fila("ingreso numérico", "personal", R"({"fecha_ingreso": 20200301})", "error:fecha_ingreso");
    // Fractions are cut, not rounded: 11.9 months read as 11, so the result never reaches 12
    // months.
    fila("antigüedad objeto", "personal", R"({"antiguedad": {"anios": 2, "meses": 11.9}})",
         "activo=1 sueldo=- ingreso=- baja=- antig=2a11m user=-");
    fila("antigüedad número", "personal", R"({"antiguedad": 5})", sinNada);
    fila("antigüedad texto", "personal", R"({"antiguedad": "3 años"})", sinNada);
    // A value that isn't an object reads as no seniority, but an object must be complete, so a
    // missing "meses" is an error.
    fila("antigüedad sin meses", "personal", R"({"antiguedad": {"anios": 2}})", "error:meses");
    fila("color texto o null, no se guarda", "personal", R"({"color": "#ffffff"})", sinNada);
    // The text for this model shows no colour, so only the error tells that the key's type is
    // still checked.
    fila("color numérico", "personal", R"({"color": 12})", "error:color");
    fila("sin nombre", "personal", R"({"nombre": "-"})", "error:nombre");
    fila("teléfono numérico", "personal", R"({"telefono": 1144556677})", "error:telefono");
    fila("usuario numérico", "personal", R"({"user_id": 7})", "error:user_id");

    // Shift definitions.
    fila("franja sin color", "franja", "{}", "Mañana 06:00 a 14:00 -");
    // The colour is kept as written, in lower case here; nothing normalises it while reading.
    fila("franja con color", "franja", R"({"color": "#1fa6a6"})", "Mañana 06:00 a 14:00 #1fa6a6");
    fila("franja sin hora de fin", "franja", R"({"hora_fin": null})", "error:hora_fin");

    // The roster.
    fila("grilla: repetidos colapsan, orden de llegada", "grilla",
         R"({"turnos": [{"personal_id": "p1", "fecha": "2025-03-03", "franja_id": "A"},
                        {"personal_id": "p1", "fecha": "2025-03-03", "franja_id": "A"},
                        {"personal_id": "p1", "fecha": "2025-03-03", "franja_id": "C"},
                        {"personal_id": 7, "fecha": "2025-03-04", "franja_id": "B"}]})",
         "0 franjas, 0 personas; 7|2025-03-04=B p1|2025-03-03=A+C");
    // The shift id must be text, unlike the numeric personal_id in the row above, which is
    // accepted and becomes "7" in the key.
    fila("grilla: franja_id numérica", "grilla",
         R"({"turnos": [{"personal_id": "p1", "fecha": "2025-03-03", "franja_id": 3}]})", "error:franja_id");
    fila("grilla: sin turnos", "grilla", R"({"turnos": "-"})", "error:turnos");
    // People inside the roster go through the same required fields as a staff member read alone,
    // so an entry with just an id fails the whole roster.
    fila("grilla: personal de la grilla se lee entero", "grilla", R"({"personal": [{"id": "p1"}]})",
         "error:nombre");

    // Who is on duty.
    const QByteArray actual = QByteArray(R"({"actual": {"fecha": "2025-03-03", "franja": )") + kFranjaA
            + R"(, "personal": [{"nombre": "Ana", "puesto": "Enfermería", "telefono": null}]}})";
    // The reply has no "proxima" key, which reads as no next shift. The null phone prints as "-"
    // inside the brackets.
    QTest::newRow("de turno: sólo actual") << "deTurno" << actual << "Mañana[Ana/Enfermería/-] / -";
    fila("de turno: actual null, próxima objeto", "deTurno",
         R"({"actual": null, "proxima": {"fecha": "2025-03-03", "personal": [],
             "franja": {"id": "B", "nombre": "Tarde", "hora_inicio": "14:00", "hora_fin": "22:00"}}})",
         "- / Tarde[]");
    fila("de turno: ambos null", "deTurno", R"({"actual": null, "proxima": null})", "- / -");
    fila("de turno: ni siquiera las claves", "deTurno", "{}", "- / -");
    // Anything other than an object counts as no shift, the same as null. Once the value is an
    // object its fields are required, as the next row shows with "fecha".
    fila("de turno: un número no es un turno", "deTurno", R"({"actual": 3, "proxima": "x"})", "- / -");
    fila("de turno: sin fecha", "deTurno",
         R"({"actual": {"personal": [], "franja": {"id": "B", "nombre": "Tarde", "hora_inicio": "14:00",
             "hora_fin": "22:00"}}})",
         "error:fecha");

    // Diets and dishes.
    fila("dieta: cantidad decimal se corta", "dieta", R"({"cantidad": 3.0})", "Blanda 3 Rosa");
    fila("dieta: cantidad en texto", "dieta", R"({"cantidad": "3"})", "error:cantidad");
    // A wrong element is reported under the key of its list, not by its position.
    fila("dieta: residentes no textos", "dieta", R"({"residentes": [1]})", "error:residentes");
    fila("plato", "menu", R"({"descripcion": "Puré de calabaza"})", "2025-06-02|cena|General|Puré de calabaza");
    fila("plato sin dieta", "menu", R"({"dieta": null})", "error:dieta");

    // Payments.
    fila("pago pendiente", "pago", "{}", "sueldo 1500.75 - - -");
    fila("pago con fecha vacía", "pago", R"({"pagado_at": "", "medio": "efectivo"})", "sueldo 1500.75 - efectivo -");
    // An unreadable payment date reads like an empty one: the payment counts as having no date,
    // and no error is raised.
    fila("pago con fecha ilegible", "pago", R"({"pagado_at": "ayer"})", "sueldo 1500.75 - - -");
    // A date without a time is taken as local midnight, so the expected 00:00 holds in every zone
    // the test is run under. Reading it as UTC would move it to the evening before in zones west
    // of Greenwich.
    fila("pago pagado en un día local", "pago", R"({"pagado_at": "2025-03-05", "detalle": "medio"})",
         "sueldo 1500.75 2025-03-05 00:00 - medio");
    fila("pago con monto entre comillas", "pago", R"({"monto": "1500"})", "error:monto");
    fila("pago sin monto", "pago", R"({"monto": null})", "error:monto");

    // Payroll rows.
    fila("fila mínima", "fila", "{}",
         "activo=1 total=0.00 pagado=- pendiente=0.00 antig=- sueldo=- ingreso=- cbu=- pagos=0");
    // Several lenient cases in one row: null "activo" is active, null seniority and an unreadable
    // date are absent, and whole amounts print with two decimals.
    fila("fila: activo null, antigüedad null, sueldo entero", "fila",
         R"({"activo": null, "antiguedad": null, "sueldo_base": 450, "total": 50000, "pendiente": 0.01,
             "fecha_ingreso": "no"})",
         "activo=1 total=50000.00 pagado=- pendiente=0.01 antig=- sueldo=450.00 ingreso=- cbu=- pagos=0");
    fila("fila: antigüedad texto", "fila", R"({"antiguedad": "dos años", "activo": false})",
         "activo=0 total=0.00 pagado=- pendiente=0.00 antig=- sueldo=- ingreso=- cbu=- pagos=0");
    fila("fila: sueldo entre comillas", "fila", R"({"sueldo_base": "450"})", "error:sueldo_base");
    // The error comes up from the payment with its own key, "monto", not with the "pagos" key that
    // holds it. No row is returned with the bad payment left out.
    fila("fila: un pago malo falla la fila", "fila",
         R"({"pagos": [{"id": "x", "personal_id": "p1", "periodo": "2025-03", "concepto": "bono",
             "monto": "10"}]})",
         "error:monto");
    // A row without payments must still carry an empty list; leaving out the key is an error.
    fila("fila sin pagos", "fila", R"({"pagos": "-"})", "error:pagos");

    // The month.
    fila("nómina: resumen sin montos da 0", "nomina", "{}", "2025-03 total=0.00 pagado=0.00 pendiente=0.00 sin=0 filas=0");
    // A count sent as 2.0 is accepted and read as the whole number 2.
    fila("nómina: montos y sin_cargar decimal", "nomina",
         R"({"resumen": {"total": 1000.5, "pagado": 500, "pendiente": 500.5, "sin_cargar": 2.0}})",
         "2025-03 total=1000.50 pagado=500.00 pendiente=500.50 sin=2 filas=0");
    fila("nómina sin sin_cargar", "nomina", R"({"resumen": {"total": 1}})", "error:sin_cargar");
    fila("nómina sin resumen", "nomina", R"({"resumen": "-"})", "error:resumen");
    // An array is not accepted as an empty summary; the error names "resumen", just as when the
    // key is missing.
    fila("nómina con resumen que no es objeto", "nomina", R"({"resumen": []})", "error:resumen");
    fila("nómina sin periodo", "nomina", R"({"periodo": "-"})", "error:periodo");
}

void TestPersonalModel::lecturas()
{
    QFETCH(QString, modelo);
    QFETCH(QByteArray, cambios);
    QFETCH(QString, esperado);
    // Built outside the try, so only what the reader itself throws is compared with an "error:"
    // text.
    const Json j = armar(modelo, cambios.constData());
    try {
        // A reader that succeeds where an error was expected also fails here, because its text
        // can't equal "error:<key>".
        QCOMPARE(lectores().at(modelo)(j), esperado);
    } catch (const FormatError &e) {
        QCOMPARE(QStringLiteral("error:") + e.key(), esperado);
    }
}

void TestPersonalModel::deDevuelveUnaCopia()
{
    const GrillaTurnosModel g = GrillaTurnosModel::fromJson(armar(
            "grilla", R"({"turnos": [{"personal_id": "p1", "fecha": "2025-03-03", "franja_id": "A"}]})"));
    // de() takes the day either as a QDate or as ISO text; both forms must reach the same
    // "p1|2025-03-03" entry.
    QSet<QString> seleccion = g.de(QStringLiteral("p1"), QDate(2025, 3, 3));
    QCOMPARE(seleccion, QSet<QString> {QStringLiteral("A")});
    // Edits the returned set in both directions. The next comparison would see "C", or miss "A",
    // if the set were shared with the roster.
    seleccion.insert(QStringLiteral("C"));
    seleccion.remove(QStringLiteral("A"));
    QCOMPARE(g.de(QStringLiteral("p1"), QStringLiteral("2025-03-03")), QSet<QString> {QStringLiteral("A")});
    QVERIFY(g.de(QStringLiteral("p2"), QStringLiteral("2025-03-03")).isEmpty());
    QVERIFY(g.de(QStringLiteral("p1"), QDate(2025, 3, 4)).isEmpty());
    // The lookup for p2 above must not leave an empty entry behind, or code that walks the
    // assignments would find a person and day with no shifts.
    QVERIFY(!g.asignaciones.contains(QStringLiteral("p2|2025-03-03")));
}

void TestPersonalModel::textoAntiguedad_data()
{
    QTest::addColumn<int>("anios"); // -1: none
    QTest::addColumn<int>("meses");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("ninguna") << -1 << 0 << "";
    // Zero seniority is not the same as none: it gives "0 meses", while an absent value gives an
    // empty text.
    QTest::newRow("0 y 0") << 0 << 0 << "0 meses";
    QTest::newRow("0 y 1") << 0 << 1 << "1 mes";
    QTest::newRow("0 y 5") << 0 << 5 << "5 meses";
    // Zero months are left out once there is at least one year. Years and months each take their
    // singular form at 1.
    QTest::newRow("1 y 0") << 1 << 0 << "1 año";
    QTest::newRow("1 y 1") << 1 << 1 << "1 año y 1 mes";
    QTest::newRow("2 y 1") << 2 << 1 << "2 años y 1 mes";
    QTest::newRow("2 y 11") << 2 << 11 << "2 años y 11 meses";
    QTest::newRow("3 y 0") << 3 << 0 << "3 años";
}

void TestPersonalModel::textoAntiguedad()
{
    QFETCH(int, anios);
    QFETCH(int, meses);
    QFETCH(QString, esperado);
    const std::optional<Antiguedad> a = anios < 0 ? std::nullopt : std::optional(Antiguedad {anios, meses});
    QCOMPARE(::textoAntiguedad(a), esperado);
}

void TestPersonalModel::colorDesdeHex_data()
{
    QTest::addColumn<QString>("texto"); // "<none>": no text
    QTest::addColumn<QString>("esperado"); // ARGB
    // The same colour that colorDesdeHex() passes as the fallback, written with its alpha; change
    // both together.
    const QString respaldo = QStringLiteral("#ff6b4e9b");
    QTest::newRow("ninguno") << "<none>" << respaldo;
    QTest::newRow("seis caracteres") << "#6B4E9" << respaldo;
    QTest::newRow("ocho caracteres") << "#6B4E9BF" << respaldo;
    QTest::newRow("minúsculas") << "#1fa6a6" << "#ff1fa6a6";
    QTest::newRow("mayúsculas") << "#1FA6A6" << "#ff1fa6a6";
    QTest::newRow("el primer carácter no se mira") << "x00000A" << "#ff00000a";
    QTest::newRow("dígitos no hexadecimales") << "#GG0000" << respaldo;
    // This row and the next two have the right length, but a lenient number parser could accept
    // the sign, the "0x" or the leading space. All six characters after the first must be hex
    // digits.
    QTest::newRow("signo") << "#+12345" << respaldo;
    QTest::newRow("prefijo 0x") << "#0x1234" << respaldo;
    QTest::newRow("espacios") << "# 12345" << respaldo;
}

void TestPersonalModel::colorDesdeHex()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    const auto t = texto == QLatin1String("<none>") ? std::nullopt : std::optional(texto);
    const QColor c = ::colorDesdeHex(t, QColor::fromRgba(0xFF6B4E9B));
    // Compares with alpha, so a colour that was read correctly but isn't opaque would fail.
    QCOMPARE(c.name(QColor::HexArgb), esperado);
}

void TestPersonalModel::hexDesdeColor_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("violeta") << QColor::fromRgba(0xFF6B4E9B) << "#6B4E9B";
    // Small channels keep their leading zeros, so the text always has six digits.
    QTest::newRow("sólo azul 0x0A") << QColor(0, 0, 0x0A) << "#00000A";
    QTest::newRow("semitransparente") << QColor::fromRgba(0x806B4E9B) << "#6B4E9B";
    QTest::newRow("blanco") << QColor(Qt::white) << "#FFFFFF";
    QTest::newRow("minúsculas de vuelta") << ::colorDesdeHex(QStringLiteral("#1fa6a6"), Qt::black) << "#1FA6A6";
}

void TestPersonalModel::hexDesdeColor()
{
    QFETCH(QColor, color);
    QFETCH(QString, esperado);
    QCOMPARE(::hexDesdeColor(color), esperado);
    // Reads the text back and compares the channels. rgb() reports full alpha on both sides, so
    // the half-transparent row passes even though the text drops its alpha.
    QCOMPARE(::colorDesdeHex(esperado, Qt::black).rgb(), color.rgb());
}

void TestPersonalModel::lunesDe_data()
{
    QTest::addColumn<QDateTime>("momento"); // local time
    QTest::addColumn<QDate>("lunes");
    const auto local = [](int y, int m, int d, int h, int mi) { return QDateTime(QDate(y, m, d), QTime(h, mi)); };
    QTest::newRow("lunes a las 00:00") << local(2025, 3, 3, 0, 0) << QDate(2025, 3, 3);
    QTest::newRow("domingo a las 23:59") << local(2025, 3, 9, 23, 59) << QDate(2025, 3, 3);
    QTest::newRow("miércoles, cruza de año") << local(2025, 12, 31, 12, 0) << QDate(2025, 12, 29);
    // Sunday is the last day of the week, not the first: 4 January 2026 goes back six days to 29
    // December 2025.
    QTest::newRow("domingo, cruza de año") << local(2026, 1, 4, 8, 0) << QDate(2025, 12, 29);
    QTest::newRow("29 de febrero") << local(2024, 2, 29, 10, 0) << QDate(2024, 2, 26);
    // Weeks holding a daylight-saving change in Europe (last Sunday of March and of October) and in
    // Chile (clocks forward at midnight between Saturday and Sunday in September).
    QTest::newRow("Europa adelanta: domingo 23:59") << local(2026, 3, 29, 23, 59) << QDate(2026, 3, 23);
    QTest::newRow("Europa adelanta: lunes siguiente") << local(2026, 3, 30, 0, 0) << QDate(2026, 3, 30);
    // That Sunday lasts 25 hours in zones such as Madrid's. Taking off six times 24 hours from
    // 23:59 would land on Tuesday 20 October at 00:59, so the step back has to count calendar
    // days.
    QTest::newRow("Europa atrasa: domingo 23:59") << local(2026, 10, 25, 23, 59) << QDate(2026, 10, 19);
    // Where clocks jump at midnight this Sunday has no 00:00, so the row uses noon. Six days back
    // is 31 August.
    QTest::newRow("Chile adelanta: domingo") << local(2026, 9, 6, 12, 0) << QDate(2026, 8, 31);
    QTest::newRow("Chile adelanta: lunes siguiente") << local(2026, 9, 7, 0, 0) << QDate(2026, 9, 7);
}

void TestPersonalModel::lunesDe()
{
    QFETCH(QDateTime, momento);
    QFETCH(QDate, lunes);
    QCOMPARE(::lunesDe(momento), lunes);
    QCOMPARE(::lunesDe(momento.date()), lunes);
    // In a zone at -03:00, Sunday 9 March at 23:59 is already Monday 02:59 in UTC. Using the UTC
    // date would give 10 March instead of 3 March.
    QCOMPARE(::lunesDe(momento.toUTC()), lunes); // the moment's local day decides
    QCOMPARE(::lunesDe(lunes), lunes);
}

void TestPersonalModel::periodoTexto_data()
{
    QTest::addColumn<QDate>("fecha");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("1 de enero") << QDate(2025, 1, 1) << "2025-01";
    // The first and last day of a month must give the same text, with the month padded to two
    // digits.
    QTest::newRow("31 de enero") << QDate(2025, 1, 31) << "2025-01";
    QTest::newRow("15 de marzo") << QDate(2025, 3, 15) << "2025-03";
    QTest::newRow("31 de diciembre") << QDate(2025, 12, 31) << "2025-12";
}

void TestPersonalModel::periodoTexto()
{
    QFETCH(QDate, fecha);
    QFETCH(QString, esperado);
    QCOMPARE(::periodoTexto(fecha), esperado);
}

// The labels of stored values; a value outside a list has none (the screens decide what to show).
void TestPersonalModel::etiquetas()
{
    QStringList conceptos, medios, comidas;
    for (const Opcion &c : conceptosPago())
        conceptos << c.valor;
    for (const Opcion &m : mediosPago())
        medios << m.valor;
    for (const Opcion &c : comidasMenu())
        comidas << c.etiqueta;
    // The joined texts fix the order of each list as well as its contents, so reordering or adding
    // an option means changing these lines too.
    QCOMPARE(conceptos.join(QLatin1Char(',')),
             QStringLiteral("sueldo,aguinaldo,vacaciones,horas_extra,adelanto,bono,otro"));
    QCOMPARE(medios.join(QLatin1Char(',')), QStringLiteral("transferencia,efectivo,cheque,otro"));
    QCOMPARE(comidas.join(QLatin1Char(',')), QStringLiteral("Desayuno,Almuerzo,Merienda,Cena,Colación"));
    QCOMPARE(etiquetaDe(conceptosPago(), QStringLiteral("horas_extra")).value_or(QString()), QStringLiteral("Horas extra"));
    QVERIFY(!etiquetaDe(mediosPago(), QStringLiteral("mercadopago")));
    // Days are numbered from 1 for Monday to 7 for Sunday, as in QDate::dayOfWeek().
    QCOMPARE(nombreDia(3), QStringLiteral("Miércoles"));
    QCOMPARE(nombreDia(7), QStringLiteral("Domingo"));
}

// Every demo reply of the stand-in reads with its model.
void TestPersonalModel::datosDeDemostracion()
{
    const QString carpeta = QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/personal");
    QDirIterator it(carpeta, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    int leidos = 0;
    while (it.hasNext()) {
        const QString ruta = it.next();
        // The extra 1 skips the slash after the folder, leaving names such as "turnos/ahora.json"
        // for the checks below.
        const QString relativa = ruta.mid(carpeta.size() + 1);
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const Json cuerpo = json::parse(f.readAll());
        try {
            // The order of the branches matters: the exact names "turnos/ahora.json" and
            // "menus/dietas.json" must be tested before the prefixes "turnos/" and "menus/", which
            // also match them. The on-duty reply must also hold a current shift, because its
            // reader accepts an empty object without error. A demo file that no branch matches
            // fails the test, so a new kind of file needs a branch here.
            if (relativa.startsWith(QLatin1String("personal.")))
                json::listOf<PersonalModel>(cuerpo, "data", &PersonalModel::fromJson);
            else if (relativa == QLatin1String("turnos/ahora.json"))
                QVERIFY(DeTurno::fromJson(cuerpo).actual.has_value());
            else if (relativa.startsWith(QLatin1String("turnos/")))
                GrillaTurnosModel::fromJson(cuerpo);
            else if (relativa == QLatin1String("menus/dietas.json"))
                json::listOf<DietaModel>(cuerpo, "data", &DietaModel::fromJson);
            else if (relativa.startsWith(QLatin1String("menus/")))
                json::listOf<MenuModel>(cuerpo, "data", &MenuModel::fromJson);
            else if (relativa.startsWith(QLatin1String("nomina/")))
                NominaModel::fromJson(cuerpo);
            else if (relativa.startsWith(QLatin1String("pagos/")))
                json::listOf<PagoModel>(cuerpo, "data", &PagoModel::fromJson);
            else
                QFAIL(qPrintable(QStringLiteral("archivo sin lector: ") + relativa));
        } catch (const FormatError &e) {
            // Names the file as well as the error, since one run goes through the whole folder.
            QFAIL(qPrintable(relativa + QStringLiteral(": ") + e.message()));
        }
        ++leidos;
    }
    // A missing or empty folder gives no files, and the loop alone would then pass without having
    // read anything.
    QVERIFY(leidos > 0);
}

QUELVARA_TEST_GUILESS_MAIN(TestPersonalModel)
#include "tst_personal_model.moc"
