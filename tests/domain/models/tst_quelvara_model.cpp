/*
 * Checks how JSON replies about residents, beds, medication, notes and incidents become models,
 * and how form helpers turn typed text, dates and phone numbers into values to show or send. Most
 * tests are tables: a _data slot supplies rows, and its partner splices them into a reply, reads
 * it with a model's fromJson and compares the result, or catches the FormatError and compares its
 * key. Where zone or current time matters, a local ZonaLocal or an installed fake clock is set up
 * before reading. The last test applies the same readers to a folder of demo replies and checks
 * that those files agree with one another.
 */
#include "core/form_values.h"
#include "core/json/json_reader.h"
#include "fake_clock.h"
#include "models/quelvara_model.h"
#include "registro_pruebas.h"
#include "zona_local.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <functional>
#include <map>

namespace {

// Shorthand for literals in the tests. Malformed JSON throws here, before a model is involved, so
// it can't pass for a reader's refusal.
Json J(const char *text)
{
    return Json::parse(text);
}

// One reader per model name, for the failure table.
const std::map<QString, std::function<void(const Json &)>> &lectores()
{
    // Built once, on first use. The wrappers drop the model they read because the failure table
    // cares only about the exception. The keys must match the table's "modelo" column: a name that
    // is not here makes at() throw std::out_of_range, which the test doesn't catch.
    static const std::map<QString, std::function<void(const Json &)>> m = {
            {"residente",
             [](const Json &j) {
                 ResidenteModel::fromJson(j);
             }},
            {"contacto",
             [](const Json &j) {
                 ContactoModel::fromJson(j);
             }},
            {"diagnostico",
             [](const Json &j) {
                 DiagnosticoModel::fromJson(j);
             }},
            {"cie10",
             [](const Json &j) {
                 Cie10Model::fromJson(j);
             }},
            {"medicamento",
             [](const Json &j) {
                 MedicamentoCatalogoModel::fromJson(j);
             }},
            {"mapa",
             [](const Json &j) {
                 MapaCamasModel::fromJson(j);
             }},
            {"habitacion",
             [](const Json &j) {
                 HabitacionModel::fromJson(j);
             }},
            {"cama",
             [](const Json &j) {
                 CamaModel::fromJson(j);
             }},
            {"prescripcion",
             [](const Json &j) {
                 PrescripcionModel::fromJson(j);
             }},
            {"stockBajo",
             [](const Json &j) {
                 StockBajoModel::fromJson(j);
             }},
            {"medicacionDia",
             [](const Json &j) {
                 MedicacionDiaModel::fromJson(j);
             }},
            {"toma",
             [](const Json &j) {
                 TomaModel::fromJson(j);
             }},
            {"signo",
             [](const Json &j) {
                 SignoVitalModel::fromJson(j);
             }},
            {"anotacion",
             [](const Json &j) {
                 AnotacionModel::fromJson(j);
             }},
            {"adjunto",
             [](const Json &j) {
                 AdjuntoResModel::fromJson(j);
             }},
            {"incidencia",
             [](const Json &j) {
                 IncidenciaModel::fromJson(j);
             }},
            {"cuidadosDia",
             [](const Json &j) {
                 CuidadosDelDiaModel::fromJson(j);
             }},
            {"resumen",
             [](const Json &j) {
                 ResumenResidenciaModel::fromJson(j);
             }},
    };
    return m;
}

// Reads the entries under "data" of a list reply, each with T's own reader, so a bad entry fails
// the whole list. The demo-reply test uses it for its list endpoints.
template<typename T>
QList<T> lista(const Json &body)
{
    return json::listOf<T>(json::object(body), "data", &T::fromJson);
}

// QDateTime compares instants, so a value built here can be checked against a model's local time
// without depending on the machine's zone. Tests that care about the time spec check it
// separately.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

} // namespace

// Readable values in failure messages (found by argument-dependent lookup).
template<typename T>
char *toString(const std::optional<T> &value)
{
    // Qt Test releases this text with delete[], so "none" has to be a heap copy; returning the
    // literal itself would make that release invalid.
    return value ? QTest::toString(*value) : qstrdup("none");
}

// Several slots have the same name as the free function they test, such as textoONull. Inside the
// class that name means the slot, so the calls need the leading "::" to reach the function.
class TestQuelvaraModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void residenteCompleto();
    void residenteMinimo();
    void fallas_data();
    void fallas();
    void enteroCortado_data();
    void enteroCortado();
    void banderaVerdaderoOUno_data();
    void banderaVerdaderoOUno();
    void fechasDeCalendario_data();
    void fechasDeCalendario();
    void momentosEnHoraLocal_data();
    void momentosEnHoraLocal();
    void prescripcion();
    void incidencia_data();
    void incidencia();
    void anotacion_data();
    void anotacion();
    void adjuntoSinFechaTomaLaHoraDeLectura_data();
    void adjuntoSinFechaTomaLaHoraDeLectura();
    void medicamentoDescripcion_data();
    void medicamentoDescripcion();
    void mapaDeCamas();
    void medicacionDelDia();
    void cuidadosYResumen();
    void textosDeFecha_data();
    void textosDeFecha();

    void textoONull_data();
    void textoONull();
    void numeroONull_data();
    void numeroONull();
    void enteroONull_data();
    void enteroONull();
    void fechaApi();
    void telefonoParaWhatsapp_data();
    void telefonoParaWhatsapp();

    void fixturesDelServicioDePrueba();
};

void TestQuelvaraModel::residenteCompleto()
{
    // The two dates are written differently on purpose. The plain "2023-04-12" must become local
    // midnight, while the timestamp with Z must stay in UTC; the assertions check both the value
    // and its spec.
    const auto r = ResidenteModel::fromJson(J(R"({
        "id": "res-1", "cliente_id": "cli-9", "nombre": "Elena Beatriz Fernández", "dni": "4512387",
        "edad": 86, "cama_id": "cama-1", "cama": "Habitación 1 · Cama A", "movilidad": "Andador",
        "fecha_ingreso": "2023-04-12", "egreso_at": "2024-03-05T00:00:00.000000Z", "motivo_egreso": "alta",
        "telefono": "011 4444-5555", "fecha_nacimiento": "1940-03-11", "sexo": "femenino",
        "obra_social": "PAMI", "nro_afiliado": "15-0324", "dieta": "Hiposódica", "observaciones": "Audífono",
        "ve_clinica": true, "medico_cabecera": "Dra. Laura Martínez", "alergias": "Penicilina",
        "diagnosticos": [{"id": "dg-1", "descripcion": "Hipertensión esencial", "cie10": "I10"},
                         {"id": "dg-2", "descripcion": "Hipoacusia", "cie10": null}],
        "contactos": [{"id": "ct-1", "nombre": "Silvina Fernández", "vinculo": "Hija",
                       "telefono": "011 15 4478-2291", "email": "silvina@example.com", "responsable": true}]
    })"));
    QCOMPARE(r.id, "res-1");
    QCOMPARE(r.clienteId, "cli-9");
    QCOMPARE(r.nombre, "Elena Beatriz Fernández");
    QCOMPARE(r.dni, "4512387");
    QCOMPARE(r.edad, 86);
    QCOMPARE(r.camaId, "cama-1");
    QCOMPARE(r.cama, "Habitación 1 · Cama A");
    QCOMPARE(r.movilidad, "Andador");
    QCOMPARE(r.fechaIngreso->date(), QDate(2023, 4, 12));
    QCOMPARE(r.fechaIngreso->timeSpec(), Qt::LocalTime);
    QCOMPARE(*r.egresoAt, utc(2024, 3, 5));
    // Staying in UTC keeps the day intact: shown in a zone west of UTC, midnight on 5 March would
    // appear as 4 March.
    QCOMPARE(r.egresoAt->timeSpec(), Qt::UTC);
    QVERIFY(r.egresado());
    QCOMPARE(r.motivoEgreso, "alta");
    QCOMPARE(r.telefono, "011 4444-5555");
    QCOMPARE(r.fechaNacimiento->date(), QDate(1940, 3, 11));
    QCOMPARE(r.sexo, "femenino");
    QCOMPARE(r.obraSocial, "PAMI");
    QCOMPARE(r.nroAfiliado, "15-0324");
    QCOMPARE(r.dieta, "Hiposódica");
    QCOMPARE(r.observaciones, "Audífono");
    QVERIFY(r.veClinica);
    QCOMPARE(r.medicoCabecera, "Dra. Laura Martínez");
    QCOMPARE(r.alergias, "Penicilina");
    QCOMPARE(r.diagnosticos.size(), 2);
    // The extra parentheses are needed because the preprocessor would otherwise take the commas
    // inside the braces as separators between macro arguments. Later comparisons with braced
    // models do the same.
    QCOMPARE(r.diagnosticos[0], (DiagnosticoModel {"dg-1", "Hipertensión esencial", QStringLiteral("I10")}));
    // A null code doesn't drop the diagnosis; the entry stays, without a code.
    QCOMPARE(r.diagnosticos[1].cie10, std::nullopt);
    QCOMPARE(r.contactos.size(), 1);
    QCOMPARE(r.contactos[0],
             (ContactoModel {"ct-1", "Silvina Fernández", QStringLiteral("Hija"),
                             QStringLiteral("011 15 4478-2291"), QStringLiteral("silvina@example.com"),
                             true}));
}

void TestQuelvaraModel::residenteMinimo()
{
    // A null list and a date that can't be read are both tolerated and must leave the same values
    // as absent keys, so the result equals a default model with just the three required texts
    // filled in.
    const auto r = ResidenteModel::fromJson(J(R"({"id": "r", "cliente_id": "c", "nombre": "Ana",
                                                  "diagnosticos": null, "fecha_ingreso": "ayer"})"));
    ResidenteModel esperado;
    esperado.id = "r";
    esperado.clienteId = "c";
    esperado.nombre = "Ana";
    QCOMPARE(r, esperado); // every optional none, no lists, "ve_clinica" false
    QVERIFY(!r.egresado());
}

void TestQuelvaraModel::fallas_data()
{
    // "modelo" picks the reader in lectores(), and "clave" is the key the error has to report. The
    // rest of a row's reply is kept readable, so the reported key can only come from the fault
    // under test.
    QTest::addColumn<QString>("modelo");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("clave");

    // The inner text of an object, without braces, so rows can append one more key: "{" + base + a
    // bad "dni" + "}" is a complete resident with a single fault.
    const QByteArray base = R"("id": "r", "cliente_id": "c", "nombre": "Ana")";
    QTest::newRow("residente sin nombre")
            << "residente" << QByteArray(R"({"id": "r", "cliente_id": "c"})") << "nombre";
    QTest::newRow("residente nombre null")
            << "residente" << QByteArray(R"({"id": "r", "cliente_id": "c", "nombre": null})") << "nombre";
    QTest::newRow("dni numérico") << "residente" << QByteArray("{" + base + R"(, "dni": 4512387})") << "dni";
    // This flag must be a real boolean. The flags in banderaVerdaderoOUno are looser and take the
    // number 1 as true, so the two readings are not interchangeable.
    QTest::newRow("ve_clinica 1") << "residente" << QByteArray("{" + base + R"(, "ve_clinica": 1})")
                                  << "ve_clinica";
    QTest::newRow("edad texto") << "residente" << QByteArray("{" + base + R"(, "edad": "84"})") << "edad";
    // A date of the wrong JSON type is an error, although text that isn't a date, such as "ayer"
    // in residenteMinimo, just gives none.
    QTest::newRow("fecha_ingreso número")
            << "residente" << QByteArray("{" + base + R"(, "fecha_ingreso": 20240305})") << "fecha_ingreso";
    // An entry that is not an object is reported under the list's key, because there is no inner
    // key to name.
    QTest::newRow("diagnóstico que no es objeto")
            << "residente" << QByteArray("{" + base + R"(, "diagnosticos": [1]})") << "diagnosticos";
    // When the entry is an object, the error names the key inside it, here "id", and not the list
    // that holds it.
    QTest::newRow("contacto sin id") << "residente"
                                     << QByteArray("{" + base + R"(, "contactos": [{"nombre": "Silvina"}]})")
                                     << "id";
    QTest::newRow("cie10 sin código") << "cie10" << QByteArray(R"({"descripcion": "Gripe"})") << "codigo";
    QTest::newRow("medicamento id texto")
            << "medicamento" << QByteArray(R"({"id": "12", "nombre_comercial": "Lotrial"})") << "id";
    QTest::newRow("medicamento sin id")
            << "medicamento" << QByteArray(R"({"nombre_comercial": "Lotrial"})") << "id";
    // The bed map needs its three parts even when they are empty; the rows remove them one at a
    // time. Counters inside "resumen" may be missing, as mapaDeCamas shows.
    QTest::newRow("mapa sin resumen") << "mapa" << QByteArray(R"({"data": [], "sin_cama": []})") << "resumen";
    QTest::newRow("mapa sin data") << "mapa" << QByteArray(R"({"resumen": {}, "sin_cama": []})") << "data";
    QTest::newRow("mapa sin sin_cama")
            << "mapa" << QByteArray(R"({"data": [], "resumen": {}})") << "sin_cama";
    QTest::newRow("sin cama sin nombre")
            << "mapa" << QByteArray(R"({"data": [], "resumen": {}, "sin_cama": [{"id": "r"}]})") << "nombre";
    // The list itself is required, while a room with an empty list of beds is valid.
    QTest::newRow("habitación sin camas")
            << "habitacion" << QByteArray(R"({"id": "h", "nombre": "H1"})") << "camas";
    QTest::newRow("cama con residente numérico")
            << "cama" << QByteArray(R"({"id": "c", "nombre": "A", "residente_id": 7})") << "residente_id";

    // Leaves out "desde" on purpose: the first row needs it missing, and later rows add it so that
    // their own fault is the one reported. Rows about a missing or wrong "horarios" can't use this
    // text, since it already has valid ones.
    const QByteArray presc = R"("id": "p", "medicamento": "Enalapril", "horarios": ["08:00"])";
    QTest::newRow("prescripción sin desde") << "prescripcion" << QByteArray("{" + presc + "}") << "desde";
    // The start date is required, so unreadable text is an error here. The end date is not, and
    // the same kind of text there reads as an open end.
    QTest::newRow("prescripción desde ilegible")
            << "prescripcion" << QByteArray("{" + presc + R"(, "desde": "12/04/2023"})") << "desde";
    QTest::newRow("prescripción sin horarios")
            << "prescripcion" << QByteArray(R"({"id": "p", "medicamento": "E", "desde": "2024-01-01"})")
            << "horarios";
    QTest::newRow("horario numérico")
            << "prescripcion"
            << QByteArray(R"({"id": "p", "medicamento": "E", "horarios": [8], "desde": "2024-01-01"})")
            << "horarios";
    QTest::newRow("vigente 1") << "prescripcion"
                               << QByteArray("{" + presc + R"(, "desde": "2024-01-01", "vigente": 1})")
                               << "vigente";
    QTest::newRow("stock_unidades texto")
            << "prescripcion"
            << QByteArray("{" + presc + R"(, "desde": "2024-01-01", "stock_unidades": "3"})")
            << "stock_unidades";
    // The prescription part is complete, including its start date, so the failure comes from the
    // field that the low-stock entry adds to it.
    QTest::newRow("stock bajo sin residente")
            << "stockBajo" << QByteArray("{" + presc + R"(, "desde": "2024-01-01"})") << "residente";
    QTest::newRow("medicación sin resumen") << "medicacionDia" << QByteArray(R"({"data": []})") << "resumen";
    QTest::newRow("toma sin estado")
            << "toma"
            << QByteArray(
                       R"({"prescripcion_id": "p", "residente_id": "r", "residente": "Ana", "medicamento": "E",
                              "fecha": "2024-03-05", "horario": "08:00"})")
            << "estado";
    QTest::newRow("signo sin tomado_at") << "signo" << QByteArray(R"({"id": "s"})") << "tomado_at";
    // For a required moment, missing and unreadable are the same failure, reported under the same
    // key.
    QTest::newRow("signo tomado_at ilegible")
            << "signo" << QByteArray(R"({"id": "s", "tomado_at": "ayer a la tarde"})") << "tomado_at";
    // The pulse refuses a fraction, unlike "edad", where 84.9 is cut to 84. The two integer
    // readings are separate rules.
    QTest::newRow("pulso decimal")
            << "signo" << QByteArray(R"({"id": "s", "tomado_at": "2024-03-05T12:00:00Z", "pulso": 72.5})")
            << "pulso";
    // A note's date can come from three keys. When none is present, the error names the last one
    // tried, "at".
    QTest::newRow("anotación sin fecha")
            << "anotacion" << QByteArray(R"({"id": "a", "tipo": "higiene"})") << "at";
    // The fallback to the next key is for absent or null values. A first key that holds unreadable
    // text is an error, even though the valid "at" could have supplied a date.
    QTest::newRow("escrita_at ilegible con at válido")
            << "anotacion"
            << QByteArray(R"({"id": "a", "tipo": "medica", "escrita_at": "x", "at": "2024-03-05T12:00:00Z"})")
            << "escrita_at";
    // A note may come without an id, and one is then built for it, but an id of the wrong type is
    // still refused.
    QTest::newRow("anotación id numérico")
            << "anotacion" << QByteArray(R"({"id": 5, "tipo": "medica", "at": "2024-03-05T12:00:00Z"})")
            << "id";
    QTest::newRow("anotación sin tipo")
            << "anotacion" << QByteArray(R"({"id": "a", "at": "2024-03-05T12:00:00Z"})") << "tipo";
    // A number is refused here, while an absent, null or unreadable text falls back to the time of
    // reading.
    QTest::newRow("adjunto created_at número")
            << "adjunto" << QByteArray(R"({"id": "a", "nombre_original": "x.pdf", "mime": "application/pdf",
                                           "created_at": 1709640000})")
            << "created_at";
    QTest::newRow("adjunto sin mime")
            << "adjunto" << QByteArray(R"({"id": "a", "nombre_original": "x.pdf"})") << "mime";
    const QByteArray inc = R"("id": "i", "tipo": "caida", "descripcion": "Se cayó")";
    QTest::newRow("incidencia sin ocurrida_at")
            << "incidencia" << QByteArray("{" + inc + "}") << "ocurrida_at";
    QTest::newRow("fotos texto") << "incidencia"
                                 << QByteArray("{" + inc
                                               + R"(, "ocurrida_at": "2024-03-05T12:00:00Z", "fotos": "3"})")
                                 << "fotos";
    QTest::newRow("gravedad numérica")
            << "incidencia"
            << QByteArray("{" + inc + R"(, "ocurrida_at": "2024-03-05T12:00:00Z", "gravedad": 2})")
            << "gravedad";
    QTest::newRow("cuidados ausentes")
            << "cuidadosDia" << QByteArray(R"({"residente_id": "r", "residente": "Ana"})") << "cuidados";
    // The bad value sits under "higiene", yet the error names "cuidados": the counts are read as
    // one map and reported under the map's key.
    QTest::newRow("cuidado no numérico")
            << "cuidadosDia"
            << QByteArray(R"({"residente_id": "r", "residente": "Ana", "cuidados": {"higiene": "2"}})")
            << "cuidados";
    // The block of today's doses is required, and null counts as missing. Its counters are looser:
    // a null one reads as 0.
    QTest::newRow("resumen sin tomas_hoy") << "resumen" << QByteArray(R"({"residentes": 3})") << "tomas_hoy";
    QTest::newRow("resumen tomas_hoy null")
            << "resumen" << QByteArray(R"({"tomas_hoy": null})") << "tomas_hoy";
}

void TestQuelvaraModel::fallas()
{
    QFETCH(QString, modelo);
    QFETCH(QByteArray, json);
    QFETCH(QString, clave);
    // Parsing stays outside the try block, so the code inside it can fail only because of the
    // reader.
    const Json j = Json::parse(json.toStdString());
    try {
        // A reader that accepts the reply falls through to QFAIL, which ends the slot. An
        // exception of another type isn't caught and also fails the test, so the rows demand
        // FormatError itself.
        lectores().at(modelo)(j);
        QFAIL("the reader accepted the reply");
    } catch (const FormatError &e) {
        QCOMPARE(e.key(), clave);
    }
}

void TestQuelvaraModel::enteroCortado_data()
{
    // Holds raw JSON text, not a number, so that forms such as 84.9, 1e30 and null reach the
    // parser exactly as a service would send them.
    QTest::addColumn<QByteArray>("edad");
    QTest::addColumn<qint64>("esperado"); // -1 for none
    QTest::newRow("entero") << QByteArray("84") << qint64(84);
    QTest::newRow("fracción") << QByteArray("84.9") << qint64(84);
    // Cutting goes towards zero: -2.7 gives -2, where rounding down would give -3.
    QTest::newRow("negativo hacia cero") << QByteArray("-2.7") << qint64(-2);
    QTest::newRow("null") << QByteArray("null") << qint64(-1);
    // 1e30 doesn't fit in 64 bits. The reader must limit it to the largest value, because
    // converting an out-of-range double directly to an integer is undefined behaviour in C++.
    QTest::newRow("enorme") << QByteArray("1e30") << std::numeric_limits<qint64>::max();
}

void TestQuelvaraModel::enteroCortado()
{
    QFETCH(QByteArray, edad);
    QFETCH(qint64, esperado);
    const auto r = ResidenteModel::fromJson(Json::parse(
            R"({"id": "r", "cliente_id": "c", "nombre": "Ana", "edad": )" + edad.toStdString() + "}"));
    // -1 can stand for none because no row expects a real -1; a row that did would need another
    // marker.
    QCOMPARE(r.edad, esperado == -1 ? std::nullopt : std::optional<qint64>(esperado));
}

void TestQuelvaraModel::banderaVerdaderoOUno_data()
{
    // True is the boolean or a number equal to 1, so 1.0 counts too. The text "1", the number 2
    // and null read as false without an error.
    QTest::addColumn<QByteArray>("valor"); // empty: key absent
    QTest::addColumn<bool>("esperado");
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("1.0") << QByteArray("1.0") << true;
    QTest::newRow("texto 1") << QByteArray(R"("1")") << false;
    QTest::newRow("ausente") << QByteArray() << false;
    QTest::newRow("null") << QByteArray("null") << false;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("2") << QByteArray("2") << false;
}

void TestQuelvaraModel::banderaVerdaderoOUno()
{
    QFETCH(QByteArray, valor);
    QFETCH(bool, esperado);
    // "X" is a placeholder for the key, so one row can test two models whose flags have different
    // names. An empty value gives empty text, which leaves the key out of the reply.
    const std::string extra = valor.isEmpty() ? std::string() : ", \"X\": " + valor.toStdString();
    auto con = [&](const char *clave) {
        // Works on a copy, so the second call still finds the placeholder. With the value 1, the
        // text , "X": 1 becomes , "responsable": 1 for the contact and , "familia_avisada": 1 for
        // the incident.
        std::string e = extra;
        if (!e.empty())
            e.replace(e.find('X'), 1, clave);
        return e;
    };
    const auto c = ContactoModel::fromJson(
            Json::parse(R"({"id": "c", "nombre": "Silvina")" + con("responsable") + "}"));
    QCOMPARE(c.responsable, esperado);
    const auto i = IncidenciaModel::fromJson(Json::parse(R"({"id": "i", "tipo": "caida", "descripcion": "d",
        "ocurrida_at": "2024-03-05T12:00:00Z")" + con("familia_avisada")
                                                         + "}"));
    QCOMPARE(i.familiaAvisada, esperado);
}

void TestQuelvaraModel::fechasDeCalendario_data()
{
    QTest::addColumn<QByteArray>("zona");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("spec"); // Qt::TimeSpec; -1 for none
    QTest::addColumn<QDateTime>("instante");
    QTest::addColumn<QString>("corta");

    // One zone behind UTC, one slightly ahead and one 14 hours ahead. The expected day is the same
    // in the three, which shows that the device's zone plays no part in a calendar date.
    for (const QByteArray zona : {"America/Argentina/Buenos_Aires", "Europe/Madrid", "Pacific/Kiritimati"}) {
        // The zone goes into the row name so that names stay distinct between turns of the loop
        // and a failure says where it happened.
        const QByteArray z = QByteArray(" @" + zona);
        QTest::newRow(QByteArray("medianoche Z" + z).constData())
                << zona << "2024-03-05T00:00:00.000000Z" << int(Qt::UTC) << utc(2024, 3, 5) << "05/03/2024";
        // A time with an offset is kept as its UTC instant: 22:30 at -03:00 is 01:30 UTC on the
        // next day, so the printed date is the 6th.
        QTest::newRow(QByteArray("con desplazamiento" + z).constData())
                << zona << "2024-03-05T22:30:00-03:00" << int(Qt::UTC) << utc(2024, 3, 6, 1, 30)
                << "06/03/2024";
        // Without a time there is no instant to convert, so the date becomes midnight in the local
        // zone and prints as the day received.
        QTest::newRow(QByteArray("solo fecha" + z).constData())
                << zona << "2024-03-05" << int(Qt::LocalTime) << QDateTime(QDate(2024, 3, 5), QTime(0, 0))
                << "05/03/2024";
        QTest::newRow(QByteArray("ilegible" + z).constData())
                << zona << "5 de marzo" << -1 << QDateTime() << QString();
    }
}

void TestQuelvaraModel::fechasDeCalendario()
{
    QFETCH(QByteArray, zona);
    QFETCH(QString, texto);
    QFETCH(int, spec);
    QFETCH(QDateTime, instante);
    QFETCH(QString, corta);
    // The zone has to be in force before the reply is read and stay so while the date is
    // formatted, since both steps may use local time. Hence a named object that lives to the end
    // of the slot.
    ZonaLocal z(zona);

    Json j = J(R"({"id": "r", "cliente_id": "c", "nombre": "Ana"})");
    j["egreso_at"] = texto.toStdString();
    const auto r = ResidenteModel::fromJson(j);
    // Rows with unreadable text end here; the checks below dereference the optional and need a
    // value.
    if (spec < 0) {
        QVERIFY(!r.egresoAt);
        return;
    }
    QVERIFY(r.egresoAt);
    QCOMPARE(int(r.egresoAt->timeSpec()), spec);
    // Compares the bare instant. The spec was checked on the line above because equal instants can
    // be held in different specs.
    QCOMPARE(r.egresoAt->toMSecsSinceEpoch(), instante.toMSecsSinceEpoch());
    QCOMPARE(fechaCorta(*r.egresoAt), corta);
}

// Unlike calendar dates, moments are shown in the device's zone. The instant 12:00Z reads 09:00 in
// Buenos Aires and 13:00 in Madrid, and the expected text changes with the zone.
void TestQuelvaraModel::momentosEnHoraLocal_data()
{
    QTest::addColumn<QByteArray>("zona");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("hora");
    QTest::newRow("Z en UTC-3") << QByteArray("America/Argentina/Buenos_Aires")
                                << "2024-03-05T12:00:00.000000Z"
                                << "05/03 09:00";
    QTest::newRow("Z en Madrid") << QByteArray("Europe/Madrid") << "2024-03-05T12:00:00Z"
                                 << "05/03 13:00";
    // The conversion can change the day: 01:30Z on the 5th is 22:30 on the 4th in Buenos Aires.
    QTest::newRow("Z cruza el día") << QByteArray("America/Argentina/Buenos_Aires") << "2024-03-05T01:30:00Z"
                                    << "04/03 22:30";
    // Two shifts in one: 09:07 at -03:00 is 12:07 UTC, and Madrid is two hours ahead in July,
    // which gives 14:07. A fixed winter offset would give 13:07.
    QTest::newRow("desplazamiento") << QByteArray("Europe/Madrid") << "2024-07-05T09:07:00-03:00"
                                    << "05/07 14:07";
    // With no zone in the text, the time is taken as local already and is not shifted.
    QTest::newRow("sin zona queda local") << QByteArray("Europe/Madrid") << "2024-03-05T08:15:00"
                                          << "05/03 08:15";
}

void TestQuelvaraModel::momentosEnHoraLocal()
{
    QFETCH(QByteArray, zona);
    QFETCH(QString, texto);
    QFETCH(QString, hora);
    ZonaLocal z(zona);

    Json j = J(R"({"id": "s"})");
    j["tomado_at"] = texto.toStdString();
    const auto s = SignoVitalModel::fromJson(j);
    // fechaHora prints a value's own fields without converting, so the model has to hold local
    // time for the next line to match.
    QCOMPARE(s.tomadoAt.timeSpec(), Qt::LocalTime);
    QCOMPARE(fechaHora(s.tomadoAt), hora);
}

void TestQuelvaraModel::prescripcion()
{
    const auto p = PrescripcionModel::fromJson(J(R"({
        "id": "p1", "medicamento_id": 12.0, "medicamento": "Furosemida 40 mg", "dosis": "Medio comprimido",
        "via": "oral", "horarios": ["20:00", "08:00"], "desde": "2025-02-17T00:00:00.000000Z",
        "hasta": "sin fecha", "indicaciones": null, "stock_unidades": 1.5, "dias_stock": 3.0
    })"));
    // A whole number written with a decimal part, 12.0, is accepted as the integer 12.
    QCOMPARE(p.medicamentoId, 12);
    QCOMPARE(p.horarios, QStringList({"20:00", "08:00"})); // in the order received
    QCOMPARE(p.desde, utc(2025, 2, 17));
    QCOMPARE(p.hasta, std::nullopt); // an unparseable end is an open end
    QCOMPARE(p.stockUnidades, 1.5);
    // Neither the units per dose nor "vigente" is in the reply: the defaults are one unit and an
    // active prescription. The stock, by contrast, keeps its fraction, since half units exist.
    QCOMPARE(p.unidadesPorToma, 1.0);
    QCOMPARE(p.diasStock, 3);
    QVERIFY(p.vigente);

    // The counterpart of the defaults above, with both fields given explicitly. It also shows that
    // an empty list of times is valid, although a missing one is an error.
    const auto suspendida = PrescripcionModel::fromJson(J(R"({"id": "p2", "medicamento": "Paracetamol",
        "horarios": [], "desde": "2026-11-20", "hasta": "2026-11-27", "unidades_por_toma": 2, "vigente": false})"));
    QCOMPARE(suspendida.hasta->date(), QDate(2026, 11, 27));
    QCOMPARE(suspendida.unidadesPorToma, 2.0);
    QVERIFY(!suspendida.vigente);
    QCOMPARE(suspendida.medicamentoId, std::nullopt);

    // The reply is flat: prescription fields and the resident's data share one object. The model
    // splits them, keeping the first group in its nested "prescripcion".
    const auto bajo
            = StockBajoModel::fromJson(J(R"({"id": "p1", "medicamento": "Furosemida", "horarios": ["08:00"],
        "desde": "2025-02-17", "residente": "Norma Irene Paz", "telefono_familia": "0261 15 432-1098"})"));
    QCOMPARE(bajo.prescripcion.id, "p1");
    QCOMPARE(bajo.residente, "Norma Irene Paz");
    QCOMPARE(bajo.telefonoFamilia, "0261 15 432-1098");
}

void TestQuelvaraModel::incidencia_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("gravedad");
    QTest::addColumn<qint64>("fotos");
    QTest::addColumn<bool>("resuelta");
    // Without severity the incident counts as "leve", without photos it has 0, and without a
    // resolution date it is open. Null gives the same results in the next row.
    QTest::newRow("mínima") << QByteArray() << "leve" << qint64(0) << false;
    QTest::newRow("fotos null") << QByteArray(R"(, "fotos": null, "gravedad": null)") << "leve" << qint64(0)
                                << false;
    // The model keeps the number of photos, not the photos. Entries are counted without being
    // read, so the plain text "c" among the objects adds one like the others and the total is 3.
    QTest::newRow("tres fotos") << QByteArray(
            R"(, "fotos": [{"id": "a"}, {"id": "b"}, "c"], "gravedad": "grave",
                            "resuelta_at": "2024-03-06T00:00:00.000000Z")")
                                << "grave" << qint64(3) << true;
    // A resolution date that can't be read leaves the incident open instead of failing, in
    // contrast with "ocurrida_at", which is required.
    QTest::newRow("resuelta ilegible")
            << QByteArray(R"(, "resuelta_at": "mañana")") << "leve" << qint64(0) << false;
}

void TestQuelvaraModel::incidencia()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, gravedad);
    QFETCH(qint64, fotos);
    QFETCH(bool, resuelta);
    const auto i = IncidenciaModel::fromJson(Json::parse(
            R"({"id": "in-1", "tipo": "caida", "descripcion": "Se deslizó de la silla",
                "ocurrida_at": "2024-03-05T23:10:00Z", "acciones": "Control", "autor": "Julio", "residente": "Ana")"
            + extra.toStdString() + "}"));
    QCOMPARE(i.gravedad, gravedad);
    QCOMPARE(i.fotos, fotos);
    QCOMPARE(i.resueltaAt.has_value(), resuelta);
    QCOMPARE(i.ocurridaAt, utc(2024, 3, 5, 23, 10));
    QCOMPARE(i.ocurridaAt.timeSpec(), Qt::LocalTime);
    QCOMPARE(i.acciones, "Control");
    QCOMPARE(i.residente, "Ana");
}

void TestQuelvaraModel::anotacion_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QDateTime>("fecha");
    QTest::addColumn<QString>("texto"); // "-" for none

    // The date is taken from "escrita_at", then "registrado_at", then "at", whichever comes first
    // with a value. Here the 5th wins over the 4th, and the text comes from "detalle" because
    // there is no "texto".
    QTest::newRow("registrado_at antes que at")
            << QByteArray(R"({"id": "cu-1", "tipo": "higiene", "registrado_at": "2024-03-05T10:00:00Z",
                              "at": "2024-03-04T10:00:00Z", "detalle": "Ducha"})")
            << "cu-1" << utc(2024, 3, 5, 10) << "Ducha";
    QTest::newRow("escrita_at primero")
            << QByteArray(R"({"id": "ev-1", "tipo": "medica", "escrita_at": "2024-03-05T17:45:00Z",
                              "registrado_at": "2024-03-01T00:00:00Z", "texto": "Control", "detalle": "otro"})")
            << "ev-1" << utc(2024, 3, 5, 17, 45) << "Control";
    // Null is skipped like an absent key, for the date and for the text alike, so both fall
    // through to the next candidate.
    QTest::newRow("escrita_at null pasa a at")
            << QByteArray(R"({"id": "x", "tipo": "turno", "escrita_at": null, "at": "2024-03-05T07:00:00Z",
                              "texto": null, "detalle": "Sin novedades"})")
            << "x" << utc(2024, 3, 5, 7) << "Sin novedades";
    // A note without an id gets one joined from the text of "at", exactly as received, and the
    // resident's id. The microseconds and the Z stay in it, so building it from the parsed date
    // would give another id.
    QTest::newRow("sin id: at y residente_id") << QByteArray(
            R"({"tipo": "comida", "at": "2024-03-05T11:00:00.000000Z", "residente_id": "res-0001"})")
                                               << "2024-03-05T11:00:00.000000Zres-0001" << utc(2024, 3, 5, 11)
                                               << "-";
    // A missing part is written as the word "null", so the id still has a value when there is no
    // resident.
    QTest::newRow("id null sin residente")
            << QByteArray(R"({"id": null, "tipo": "comida", "at": "2024-03-05T11:00:00Z"})")
            << "2024-03-05T11:00:00Znull" << utc(2024, 3, 5, 11) << "-";
    // The id looks at "at" alone. The date came from "registrado_at", but that key does not
    // replace the missing part, so the id is "null" followed by "r".
    QTest::newRow("sin id ni at") << QByteArray(
            R"({"tipo": "comida", "registrado_at": "2024-03-05T11:00:00Z", "residente_id": "r"})")
                                  << "nullr" << utc(2024, 3, 5, 11) << "-";
}

void TestQuelvaraModel::anotacion()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, id);
    QFETCH(QDateTime, fecha);
    QFETCH(QString, texto);
    const auto a = AnotacionModel::fromJson(Json::parse(json.toStdString()));
    QCOMPARE(a.id, id);
    QCOMPARE(a.fecha, fecha);
    QCOMPARE(a.fecha.timeSpec(), Qt::LocalTime);
    QCOMPARE(a.texto, texto == "-" ? std::nullopt : std::optional<QString>(texto));

    // A second reading that doesn't depend on the row: an incident as it appears among the notes,
    // with its class and severity, which the rows above leave out.
    const auto linea = AnotacionModel::fromJson(J(R"({"id": "in-1", "clase": "incidencia", "tipo": "caida",
        "gravedad": "grave", "at": "2024-03-05T07:00:00Z", "autor": "Julio", "residente_id": "r", "residente": "Ana"})"));
    QCOMPARE(linea.clase, "incidencia");
    QCOMPARE(linea.gravedad, "grave");
    QCOMPARE(linea.autor, "Julio");
    QCOMPARE(linea.residenteId, "r");
    QCOMPARE(linea.residente, "Ana");
}

void TestQuelvaraModel::adjuntoSinFechaTomaLaHoraDeLectura_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("ahora");
    // Three ways of having no usable date, which must take the clock's time, and one valid date,
    // which must win over the clock.
    QTest::newRow("sin created_at") << QByteArray() << true;
    QTest::newRow("null") << QByteArray(R"(, "created_at": null)") << true;
    QTest::newRow("ilegible") << QByteArray(R"(, "created_at": "el martes")") << true;
    QTest::newRow("válida") << QByteArray(R"(, "created_at": "2024-03-05T13:40:00Z")") << false;
}

void TestQuelvaraModel::adjuntoSinFechaTomaLaHoraDeLectura()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, ahora);
    // The clock must be installed before the reply is read, because the fallback time is taken
    // during reading. Its fixed value is what makes an exact comparison possible; with the real
    // clock the two readings could differ.
    FakeClock reloj(QDateTime(QDate(2026, 12, 16), QTime(9, 30)));
    FakeClock::Installed instalado(reloj);
    const auto a = AdjuntoResModel::fromJson(
            Json::parse(R"({"id": "adj-1", "nombre_original": "Laboratorio.pdf", "mime": "application/pdf")"
                        + extra.toStdString() + "}"));
    QCOMPARE(a.createdAt, ahora ? reloj.now() : utc(2024, 3, 5, 13, 40));
    QCOMPARE(a.createdAt.timeSpec(), Qt::LocalTime);
    QCOMPARE(a.descripcion, std::nullopt);
}

void TestQuelvaraModel::medicamentoDescripcion_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("descripcion");
    // The description joins presentation, active ingredient and laboratory, in that order, with "
    // · " between them. The trade name is not part of it.
    QTest::newRow("completo") << QByteArray(R"({"id": 1203, "nombre_comercial": "Lotrial",
        "presentacion": "Comprimidos x 30", "principio_activo": "Enalapril", "laboratorio": "Roemmers"})")
                              << "Comprimidos x 30 · Enalapril · Roemmers";
    // Null and empty parts are both skipped together with their separator, so a single part stands
    // alone with no dot left over.
    QTest::newRow("presentación sola") << QByteArray(R"({"id": 7, "nombre_comercial": "X",
        "presentacion": "Gotas", "principio_activo": null, "laboratorio": ""})")
                                       << "Gotas";
    QTest::newRow("nada") << QByteArray(R"({"id": 7.8, "nombre_comercial": "X"})") << "";
}

void TestQuelvaraModel::medicamentoDescripcion()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, descripcion);
    const auto m = MedicamentoCatalogoModel::fromJson(Json::parse(json.toStdString()));
    QCOMPARE(m.descripcion(), descripcion);
    QVERIFY(m.id > 0);

    // Built by hand, not read from a reply, with id 0 and just a name. The description has no
    // parts to join and must come out empty. The next line does the same for a diagnosis without a
    // code, which the reply reader would refuse.
    const MedicamentoCatalogoModel libre {0, "Jarabe casero"};
    QCOMPARE(libre.descripcion(), QString());
    QCOMPARE(Cie10Model({"", "Dolor lumbar"}).codigo, QString());
}

void TestQuelvaraModel::mapaDeCamas()
{
    const auto m = MapaCamasModel::fromJson(J(R"({
        "data": [{"id": "h1", "nombre": "Habitación 1", "piso": "Planta baja", "camas": [
                    {"id": "c1", "nombre": "Cama A", "residente_id": "r1", "residente": "Elena"},
                    {"id": "c2", "nombre": "Cama B", "residente_id": null}]},
                 {"id": "h2", "nombre": "Habitación 2", "camas": []}],
        "resumen": {"camas": 2.0},
        "sin_cama": [{"id": "r4", "nombre": "Héctor"}]
    })"));
    QCOMPARE(m.data.size(), 2);
    QCOMPARE(m.data[0].nombre, "Habitación 1");
    QCOMPARE(m.data[0].camas[0], (CamaModel {"c1", "Cama A", QStringLiteral("r1"), QStringLiteral("Elena")}));
    QCOMPARE(m.data[0].camas[1].residenteId, std::nullopt);
    QCOMPARE(m.data[1].piso, std::nullopt);
    // The counters come from "resumen" and are not worked out from the beds: one bed has a
    // resident here, yet "ocupadas" is 0 because the summary doesn't carry it.
    QCOMPARE(m.camas, 2);
    QCOMPARE(m.ocupadas, 0); // absent in "resumen"
    QCOMPARE(m.sinCama, (QList<ResidenteSinCama> {{"r4", "Héctor"}}));
}

void TestQuelvaraModel::medicacionDelDia()
{
    const auto d = MedicacionDiaModel::fromJson(J(R"({
        "data": [{"prescripcion_id": "p1", "residente_id": "r1", "residente": "Elena", "cama": "1 · A",
                  "medicamento": "Enalapril", "dosis": "1 comprimido", "via": "oral", "indicaciones": null,
                  "fecha": "2024-03-05", "horario": "08:00", "estado": "pendiente", "atrasada": true,
                  "dias_stock": 2.6},
                 {"prescripcion_id": "p2", "residente_id": "r1", "residente": "Elena", "medicamento": "Metformina",
                  "fecha": "2024-03-05", "horario": "13:00", "estado": "omitida", "nota": "No comió",
                  "registrada_por": "Romina"}],
        "resumen": {"total": 2, "dadas": 0, "omitidas": 1, "atrasadas": null}
    })"));
    QCOMPARE(d.data.size(), 2);
    const TomaModel &t = d.data[0];
    QVERIFY(t.pendiente());
    QVERIFY(t.atrasada);
    // The day and time of a dose stay as the text received, with no conversion to a date and so no
    // zone that could move them.
    QCOMPARE(t.fecha, "2024-03-05");
    QCOMPARE(t.horario, "08:00");
    // 2.6 days of stock is cut to 2, not rounded up to 3.
    QCOMPARE(t.diasStock, 2);
    QCOMPARE(t.cama, "1 · A");
    const TomaModel &o = d.data[1];
    QVERIFY(!o.pendiente());
    // The second dose doesn't carry this key, which must read as false. Being late is taken from
    // the reply, not worked out from the time.
    QVERIFY(!o.atrasada);
    QCOMPARE(o.nota, "No comió");
    QCOMPARE(o.registradaPor, "Romina");
    QCOMPARE(o.cama, std::nullopt);
    QCOMPARE(d.total, 2);
    QCOMPARE(d.dadas, 0);
    QCOMPARE(d.omitidas, 1);
    // A null counter reads as 0, while the "resumen" block around it is required.
    QCOMPARE(d.atrasadas, 0);
}

void TestQuelvaraModel::cuidadosYResumen()
{
    const auto c = CuidadosDelDiaModel::fromJson(
            J(R"({"residente_id": "r1", "residente": "Elena", "cuidados": {"higiene": 2, "comida": 1.9}})"));
    // The counts are cut like other loose integers, so 1.9 becomes 1. A kind of care with no entry
    // gives 0 through QMap::value, so screens don't need to check for the key first.
    QCOMPARE(c.cuidados, (QMap<QString, qint64> {{"higiene", 2}, {"comida", 1}}));
    QCOMPARE(c.cuidados.value("descanso"), 0);

    const auto r = ResumenResidenciaModel::fromJson(J(R"({"residentes": 6, "tomas_hoy": {"total": 15.0,
        "dadas": 3, "atrasadas": null}, "stock_bajo": 3})"));
    // The counters inside "tomas_hoy" and those beside it end up in one flat model. The two zeros
    // are the null "atrasadas" and a counter that the reply doesn't mention.
    QCOMPARE(r, (ResumenResidenciaModel {6, 15, 3, 0, 3, 0}));
}

void TestQuelvaraModel::textosDeFecha_data()
{
    QTest::addColumn<QDateTime>("valor");
    QTest::addColumn<QString>("corta");
    QTest::addColumn<QString>("hora");
    QTest::addColumn<QString>("iso");
    QTest::newRow("local") << QDateTime(QDate(2024, 3, 5), QTime(9, 7)) << "05/03/2024"
                           << "05/03 09:07"
                           << "2024-03-05";
    // The formatters print the value's own fields. One minute before midnight UTC would fall on
    // another day in many zones, so a conversion would show up in the result.
    QTest::newRow("UTC sin conversión") << utc(2024, 3, 5, 23, 59) << "05/03/2024"
                                        << "05/03 23:59"
                                        << "2024-03-05";
    QTest::newRow("con desplazamiento")
            << QDateTime(QDate(2024, 12, 31), QTime(22, 0), Qt::OffsetFromUTC, -3 * 3600) << "31/12/2024"
            << "31/12 22:00"
            << "2024-12-31";
    // The year is written without padding, so 980 keeps three digits, while day and month are
    // filled to two.
    QTest::newRow("año corto sin relleno") << QDateTime(QDate(980, 1, 2), QTime(0, 0), Qt::UTC) << "02/01/980"
                                           << "02/01 00:00"
                                           << "980-01-02";
}

void TestQuelvaraModel::textosDeFecha()
{
    QFETCH(QDateTime, valor);
    QFETCH(QString, corta);
    QFETCH(QString, hora);
    QFETCH(QString, iso);
    ZonaLocal z("Pacific/Kiritimati"); // far from every value's zone: nothing may be converted
    QCOMPARE(fechaCorta(valor), corta);
    QCOMPARE(fechaHora(valor), hora);
    QCOMPARE(fechaIso(valor), iso);
    // The overloads for a plain date must give the same text as those for a date with time.
    QCOMPARE(fechaCorta(valor.date()), corta);
    QCOMPARE(fechaIso(valor.date()), iso);
}

void TestQuelvaraModel::textoONull_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("esperado"); // null QString for none
    // The expected null QString stands for none. Blank input must give none and not an empty text,
    // so an untouched field can be told from a filled one.
    QTest::newRow("blancos") << "  \t " << QString();
    QTest::newRow("vacío") << "" << QString();
    QTest::newRow("Ana entre blancos") << "  Ana \n"
                                       << "Ana";
}

void TestQuelvaraModel::textoONull()
{
    QFETCH(QString, entrada);
    QFETCH(QString, esperado);
    // isNull() is the right test here and isEmpty() is not: an empty but non-null expected text
    // would still mean a value.
    QCOMPARE(::textoONull(entrada), esperado.isNull() ? std::nullopt : std::optional<QString>(esperado));
}

void TestQuelvaraModel::numeroONull_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<bool>("hay");
    QTest::addColumn<double>("valor");
    // Both comma and point are taken as the decimal mark, with blanks around the number ignored.
    QTest::newRow("coma decimal") << "37,5" << true << 37.5;
    QTest::newRow("punto decimal") << " 36.6 " << true << 36.6;
    // Thousands separators are not understood. Text with both marks gives none, instead of a guess
    // that could be wrong by a factor of a thousand.
    QTest::newRow("miles y coma") << "1.234,5" << false << 0.0;
    QTest::newRow("vacío") << "" << false << 0.0;
    QTest::newRow("signo y exponente") << "-1,5e2" << true << -150.0;
    QTest::newRow("entero") << "72" << true << 72.0;
    QTest::newRow("texto") << "37 grados" << false << 0.0;
    // Infinity gives none; JSON has no way of writing a number that isn't finite.
    QTest::newRow("infinito") << "Infinity" << false << 0.0;
}

void TestQuelvaraModel::numeroONull()
{
    QFETCH(QString, entrada);
    QFETCH(bool, hay);
    QFETCH(double, valor);
    const auto n = ::numeroONull(entrada);
    QCOMPARE(n.has_value(), hay);
    // The value is compared only when there is one, because dereferencing an empty optional is
    // undefined.
    if (hay)
        QCOMPARE(*n, valor);
}

void TestQuelvaraModel::enteroONull_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<bool>("hay");
    QTest::addColumn<qint64>("valor");
    QTest::newRow("120") << "120" << true << qint64(120);
    // A decimal is refused, not cut to 36: typed text is held to a stricter rule than the loose
    // integers of the replies.
    QTest::newRow("36.6") << "36.6" << false << qint64(0);
    QTest::newRow("coma") << "36,6" << false << qint64(0);
    QTest::newRow("entre blancos") << " 95 " << true << qint64(95);
    QTest::newRow("signo") << "-7" << true << qint64(-7);
    QTest::newRow("más") << "+7" << true << qint64(7);
    // A 0x prefix is read as base 16, so 0x1F is 1 * 16 + 15 = 31.
    QTest::newRow("hexadecimal") << "0x1F" << true << qint64(31);
    QTest::newRow("vacío") << "  " << false << qint64(0);
    // Twenty digits exceed the 64-bit maximum of 9223372036854775807. The result is none, where
    // the reply reader limits 1e30 to the maximum.
    QTest::newRow("desborde") << "99999999999999999999" << false << qint64(0);
    QTest::newRow("letras") << "12a" << false << qint64(0);
}

void TestQuelvaraModel::enteroONull()
{
    QFETCH(QString, entrada);
    QFETCH(bool, hay);
    QFETCH(qint64, valor);
    const auto n = ::enteroONull(entrada);
    QCOMPARE(n.has_value(), hay);
    if (hay)
        QCOMPARE(*n, valor);
}

void TestQuelvaraModel::fechaApi()
{
    // This zone is 14 hours ahead of UTC, so 23:30 UTC on the 5th is already 13:30 on the 6th
    // there. Expecting the 5th below shows that the date is taken from the value's own zone.
    ZonaLocal z("Pacific/Kiritimati");
    QCOMPARE(::fechaApi(std::optional<QDate>(QDate(2024, 3, 5))), "2024-03-05");
    // None stays none. The optional's type is spelled out because there is one form for dates and
    // another for dates with time, and a bare nullopt wouldn't say which is meant.
    QCOMPARE(::fechaApi(std::optional<QDate>()), std::nullopt);
    QCOMPARE(::fechaApi(std::optional<QDateTime>(utc(2024, 3, 5, 23, 30))), "2024-03-05");
    QCOMPARE(::fechaApi(std::optional<QDateTime>()), std::nullopt);
}

void TestQuelvaraModel::telefonoParaWhatsapp_data()
{
    QTest::addColumn<QString>("telefono");
    QTest::addColumn<QString>("esperado");
    // Traced: the digits are 0111544782291; without the leading 0 and the 15 after the area code
    // 11, they are 1144782291; with 549 in front, the result is 5491144782291.
    QTest::newRow("0 A 15 N") << "011 15 4478-2291"
                              << "5491144782291";
    QTest::newRow("+54 9 A N") << "+54 9 11 4478-2291"
                               << "5491144782291";
    // The country code is already there and must not be repeated; only the mobile 9 is added after
    // it.
    QTest::newRow("+54 A N") << "+54 11 4478-2291"
                             << "5491144782291";
    QTest::newRow("0 B 15 M") << "(0351) 15 678-1234"
                              << "5493516781234";
    // The 15 is found after area codes of two, three and four digits across these rows. Here 2966
    // is followed by 15 and six digits, and the result keeps 2966412345.
    QTest::newRow("0 CCCC 15 6 dígitos") << "02966 15 412345"
                                         << "5492966412345";
    // Eight digits have no area code, so the number can't be completed: it gets 54 in front,
    // without the 9.
    QTest::newRow("N local") << "4478-2291"
                             << "5444782291";
    // Twelve digits remain after the leading 0, but there is no 15 after an area code. Nothing is
    // removed and the 9 isn't added.
    QTest::newRow("12 sin 15") << "0 111 222 333 444"
                               << "54111222333444";
    // Text with no digits gives the bare country code, not an empty result, so callers can't use
    // emptiness to detect a missing number.
    QTest::newRow("sin dígitos") << "sin teléfono"
                                 << "54";
    QTest::newRow("A N sin 0") << "11 5523-8810"
                               << "5491155238810";
}

void TestQuelvaraModel::telefonoParaWhatsapp()
{
    QFETCH(QString, telefono);
    QFETCH(QString, esperado);
    QCOMPARE(::telefonoParaWhatsapp(telefono), esperado);
}

// Every demo reply of the stand-in service reads with the reader of its endpoint.
void TestQuelvaraModel::fixturesDelServicioDePrueba()
{
    const QDir dir(QStringLiteral(RESIDENCIA_DATA_DIR));
    QVERIFY(dir.exists());
    // Pairs a path, relative to the data folder, with the reader for that reply. The patterns are
    // anchored at both ends and [^/]+ stays within one folder level, so a resident's own file is
    // not confused with the lists stored beneath it.
    struct Regla
    {
        QRegularExpression ruta;
        std::function<void(const Json &)> leer;
    };
    // The two bed counters start at different impossible values, so if the bed map is never read,
    // the final comparison fails instead of matching by chance.
    int activos = 0, egresados = 0, camasOcupadas = -1, ocupadasSegunMapa = -2;
    QSet<QString> idsDelParte;
    const QList<Regla> reglas = {
            {QRegularExpression("^residentes\\.json$"),
             [&](const Json &b) {
                 for (const auto &r : lista<ResidenteModel>(b)) {
                     // Inside a lambda, a failed QVERIFY returns from the lambda alone, not from
                     // the test. The loop over the files has to ask afterwards whether something
                     // failed.
                     QVERIFY(!r.egresado());
                     ++activos;
                 }
             }},
            {QRegularExpression("^residentes\\.egresados\\.json$"),
             [&](const Json &b) {
                 for (const auto &r : lista<ResidenteModel>(b)) {
                     QVERIFY(r.egresado());
                     QVERIFY(r.motivoEgreso);
                     ++egresados;
                 }
             }},
            {QRegularExpression("^residentes/[^/]+\\.json$"),
             [](const Json &b) {
                 ResidenteModel::fromJson(b);
             }},
            {QRegularExpression("^residentes/[^/]+/prescripciones\\.json$"),
             [](const Json &b) {
                 lista<PrescripcionModel>(b);
             }},
            {QRegularExpression("^residentes/[^/]+/signos\\.json$"),
             [](const Json &b) {
                 lista<SignoVitalModel>(b);
             }},
            {QRegularExpression("^residentes/[^/]+/(evoluciones|cuidados)\\.json$"),
             [](const Json &b) {
                 lista<AnotacionModel>(b);
             }},
            {QRegularExpression("^residentes/[^/]+/incidencias\\.json$"),
             [](const Json &b) {
                 lista<IncidenciaModel>(b);
             }},
            {QRegularExpression("^residentes/[^/]+/adjuntos\\.json$"),
             [](const Json &b) {
                 lista<AdjuntoResModel>(b);
             }},
            {QRegularExpression("^habitaciones\\.json$"),
             [&](const Json &b) {
                 // Counts the beds that have a resident and keeps the reply's own figure beside
                 // it; the two are compared once the files have been read.
                 const auto m = MapaCamasModel::fromJson(b);
                 camasOcupadas = 0;
                 for (const auto &h : m.data)
                     for (const auto &c : h.camas)
                         camasOcupadas += c.residenteId ? 1 : 0;
                 ocupadasSegunMapa = int(m.ocupadas);
             }},
            {QRegularExpression("^medicacion/dia\\.json$"),
             [](const Json &b) {
                 const auto d = MedicacionDiaModel::fromJson(b);
                 QCOMPARE(d.total, d.data.size());
             }},
            {QRegularExpression("^medicacion/stock-bajo\\.json$"),
             [](const Json &b) {
                 lista<StockBajoModel>(b);
             }},
            {QRegularExpression("^parte-de-turno\\.json$"),
             [&](const Json &b) {
                 // A set holds equal ids once, so its size matches the number of entries only if
                 // there are no repeats. This also covers ids built from the date and the
                 // resident.
                 for (const auto &a : lista<AnotacionModel>(b))
                     idsDelParte.insert(a.id);
                 QCOMPARE(idsDelParte.size(), lista<AnotacionModel>(b).size());
             }},
            {QRegularExpression("^cuidados/dia\\.json$"),
             [](const Json &b) {
                 lista<CuidadosDelDiaModel>(b);
             }},
            {QRegularExpression("^incidencias/abiertas\\.json$"),
             [](const Json &b) {
                 for (const auto &i : lista<IncidenciaModel>(b))
                     QVERIFY(!i.resueltaAt);
             }},
            {QRegularExpression("^resumen\\.json$"),
             [](const Json &b) {
                 ResumenResidenciaModel::fromJson(b);
             }},
            {QRegularExpression("^cie10\\.json$"),
             [](const Json &b) {
                 lista<Cie10Model>(b);
             }},
            {QRegularExpression("^medicamentos\\.json$"),
             [](const Json &b) {
                 lista<MedicamentoCatalogoModel>(b);
             }},
    };

    int leidos = 0;
    QDirIterator it(dir.path(), {"*.json"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // next() moves the iterator, and filePath() below then refers to the same file, so this
        // line has to come first.
        const QString ruta = dir.relativeFilePath(it.next());
        QFile f(it.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const Json body = json::parse(f.readAll());
        bool conocida = false;
        for (const Regla &r : reglas) {
            if (!r.ruta.match(ruta).hasMatch())
                continue;
            conocida = true;
            // The error is turned into a failure that starts with the path, because its message
            // alone wouldn't say which of the files was refused.
            try {
                r.leer(body);
            } catch (const FormatError &e) {
                QFAIL(qPrintable(ruta + ": " + e.message()));
            }
            // Picks up failures recorded inside a reader's lambda, ends the test there and adds
            // the file's path to the report.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(ruta));
            break;
        }
        // A reply that matches no pattern fails the test, so adding a demo file means adding its
        // rule as well.
        QVERIFY2(conocida, qPrintable(ruta + " has no endpoint reader"));
        ++leidos;
    }
    // These minimums keep the test from passing on an empty or wrong folder, where the loop would
    // have nothing to check.
    QVERIFY(leidos > 20);
    QVERIFY(activos > 0);
    QVERIFY(egresados > 0);
    QCOMPARE(camasOcupadas, ocupadasSegunMapa);

    // The handover's open incidents are every incident a resident's record shows unresolved.
    const auto leerJson = [&dir](const QString &ruta) {
        QFile f(dir.filePath(ruta));
        return f.open(QIODevice::ReadOnly) ? Json::parse(f.readAll().toStdString()) : Json();
    };
    QStringList abiertas;
    const Json feed = leerJson(QStringLiteral("incidencias/abiertas.json"));
    for (const Json &i : feed["data"])
        abiertas << QString::fromStdString(i["id"].get<std::string>());
    QStringList segunFichas;
    // QDir::Dirs limits this to the residents' folders and leaves out the .json files stored
    // beside them.
    for (const QString &residente : QDir(dir.filePath(QStringLiteral("residentes"))).entryList({QStringLiteral("res-*")}, QDir::Dirs)) {
        // An incident counts as open when "resuelta_at" is null or absent. The raw JSON is
        // examined here, so this check doesn't depend on how the model reads that date.
        for (const Json &i : leerJson(QStringLiteral("residentes/") + residente + QStringLiteral("/incidencias.json")).value("data", Json::array()))
            if (i.value("resuelta_at", Json()).is_null())
                segunFichas << QString::fromStdString(i["id"].get<std::string>());
    }
    // The feed and the folders list incidents in different orders, so both are sorted first.
    // Unlike sets, the sorted lists also reveal an incident that appears twice on one side.
    abiertas.sort();
    segunFichas.sort();
    QCOMPARE(abiertas, segunFichas);
}

QUELVARA_TEST_GUILESS_MAIN(TestQuelvaraModel)
#include "tst_quelvara_model.moc"
