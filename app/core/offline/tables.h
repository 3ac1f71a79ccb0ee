/*
 * Describes the offline store as compile-time data, so that generic database code can work on a
 * table knowing only its type. Each row names its table through Table, and the table names its row
 * and its write type in turn, so code holding one of them can reach the others. A column object
 * joins an SQL name to the members that carry its value, and columns() hands those objects over as
 * one ordered tuple. A write usually starts at insert(), which only fills a companion in memory;
 * the caller may set further values on it before passing it on. Adding a column means touching the
 * row, the companion, the column constant and columns() together.
 */
#pragma once
// The nine local tables: for each, its row (what a read gives), its companion (what an insert or an
// update writes: every value absent, present, or present and null) and its declaration (names and
// columns, in column order). The database creates them in the order of this file.

#include "core/offline/table_schema.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>
#include <tuple>

// local_articulos: the article cache.
struct LocalArticulos;

// The forward declaration above is enough for the Table alias. The table itself has to be defined
// after the row and the companion, because it takes pointers to their members and needs both types
// complete. An optional member here stands for a column that may hold null.
struct LocalArticulo
{
    using Table = LocalArticulos;
    QString id;
    std::optional<QString> codigoBarras;
    std::optional<QString> codigoInterno;
    QString descripcion;
    std::optional<QString> marca;
    std::optional<QString> rubro;
    std::optional<QString> imagenUrl;
    // The initialisers keep integers and flags of a default-built row from being indeterminate,
    // which would make operator== read garbage. They are not the database defaults: a
    // default-built row has activo false and version 0, while the columns below default to 1 for
    // both.
    qint64 precioCosto = 0;
    qint64 precioVenta = 0;
    // Null is a different state from 0: no promotional price, as opposed to a price of zero. The
    // two dates that follow are nullable independently, and nothing in this type ties them to the
    // price or to each other.
    std::optional<qint64> precioPromocional;
    std::optional<QDateTime> promocionDesde;
    std::optional<QDateTime> promocionHasta;
    bool activo = false;
    // Holds no value when the column is null, so test it before use; a missing stock figure does
    // not compare equal to a stock of 0.
    std::optional<qint64> stockActual;
    qint64 version = 0;
    bool pendienteSync = false;

    // Compares every member, including version and pendienteSync, so two copies of an article that
    // differ only in their sync state are unequal. A member added to the row joins the comparison
    // by itself.
    bool operator==(const LocalArticulo &) const = default;
};

struct LocalArticulosCompanion
{
    using Table = LocalArticulos;
    // Members repeat the row's names but drop std::optional: whether a column is null is part of
    // db::Value's own state, so precioPromocional is Value<qint64> and not a Value of an optional.
    db::Value<QString> id;
    db::Value<QString> codigoBarras;
    db::Value<QString> codigoInterno;
    db::Value<QString> descripcion;
    db::Value<QString> marca;
    db::Value<QString> rubro;
    db::Value<QString> imagenUrl;
    db::Value<qint64> precioCosto;
    db::Value<qint64> precioVenta;
    db::Value<qint64> precioPromocional;
    db::Value<QDateTime> promocionDesde;
    db::Value<QDateTime> promocionHasta;
    db::Value<bool> activo;
    db::Value<qint64> stockActual;
    db::Value<qint64> version;
    db::Value<bool> pendienteSync;
    // Has no counterpart in the row and no entry in columns(), so reading a row does not give it
    // back. Generic code reaches it through the table's companionRowid.
    db::Value<qint64> rowid;

    // The insert form: the required columns given, every other value absent.
    static LocalArticulosCompanion insert(const QString &id, const QString &descripcion, qint64 precioCosto,
                                          qint64 precioVenta)
    {
        // Parameters are the columns whose row member is not optional and whose declaration has no
        // default. The same rule holds for the other insert() functions, so a new column of that
        // kind needs a parameter too, or callers could leave it out unnoticed. The two prices have
        // the same type, so swapping them still compiles.
        LocalArticulosCompanion c;
        c.id = id;
        c.descripcion = descripcion;
        c.precioCosto = precioCosto;
        c.precioVenta = precioVenta;
        return c;
    }

    bool operator==(const LocalArticulosCompanion &) const = default;
};

struct LocalArticulos
{
    using Row = LocalArticulo;
    using Companion = LocalArticulosCompanion;
    // These names are plain text that the compiler does not check against the types. Renaming a
    // row or a companion means changing its string here as well.
    static constexpr char tableName[] = "local_articulos";
    static constexpr char rowName[] = "LocalArticulo";
    static constexpr char companionName[] = "LocalArticulosCompanion";
    // Names the key column by text, so it has to stay equal to the name given in one of the column
    // declarations below.
    static constexpr char primaryKey[] = "id";
    // A pointer to the member instead of a column object, since rowid is not one of the declared
    // columns. Tables whose companion has no such member set this to nullptr.
    static constexpr auto companionRowid = &Companion::rowid;

    // The arguments are the SQL name, the C++ name, the row member and the companion member, with
    // an optional default as SQL text after them. Only types guard the pairing: codigo_barras
    // pointed at codigoInterno would compile, as both members have the same type, and would then
    // carry the wrong value.
    static constexpr auto id = db::column("id", "id", &Row::id, &Companion::id);
    static constexpr auto codigoBarras
            = db::column("codigo_barras", "codigoBarras", &Row::codigoBarras, &Companion::codigoBarras);
    static constexpr auto codigoInterno
            = db::column("codigo_interno", "codigoInterno", &Row::codigoInterno, &Companion::codigoInterno);
    static constexpr auto descripcion
            = db::column("descripcion", "descripcion", &Row::descripcion, &Companion::descripcion);
    static constexpr auto marca = db::column("marca", "marca", &Row::marca, &Companion::marca);
    static constexpr auto rubro = db::column("rubro", "rubro", &Row::rubro, &Companion::rubro);
    static constexpr auto imagenUrl
            = db::column("imagen_url", "imagenUrl", &Row::imagenUrl, &Companion::imagenUrl);
    static constexpr auto precioCosto
            = db::column("precio_costo", "precioCosto", &Row::precioCosto, &Companion::precioCosto);
    static constexpr auto precioVenta
            = db::column("precio_venta", "precioVenta", &Row::precioVenta, &Companion::precioVenta);
    static constexpr auto precioPromocional
            = db::column("precio_promocional", "precioPromocional", &Row::precioPromocional,
                         &Companion::precioPromocional);
    static constexpr auto promocionDesde = db::column("promocion_desde", "promocionDesde",
                                                      &Row::promocionDesde, &Companion::promocionDesde);
    static constexpr auto promocionHasta = db::column("promocion_hasta", "promocionHasta",
                                                      &Row::promocionHasta, &Companion::promocionHasta);
    // The default is SQL text, not a C++ value, and it matters when the companion leaves the
    // column absent. An article built by insert("a1", "Pan", 100, 150) sets neither activo,
    // version nor pendienteSync, so it is stored with 1, 1 and 0.
    static constexpr auto activo = db::column("activo", "activo", &Row::activo, &Companion::activo, "1");
    static constexpr auto stockActual
            = db::column("stock_actual", "stockActual", &Row::stockActual, &Companion::stockActual);
    static constexpr auto version = db::column("version", "version", &Row::version, &Companion::version, "1");
    // Defaults to 0, so a row written without this value does not count as pending. Code that
    // stores a local change still to be sent has to set pendienteSync to true on the companion
    // after calling insert().
    static constexpr auto pendienteSync = db::column("pendiente_sync", "pendienteSync", &Row::pendienteSync,
                                                     &Companion::pendienteSync, "0");

    static constexpr auto columns()
    {
        // A column constant that is missing from this tuple still compiles but stays invisible to
        // code that walks columns(). The sixteen entries match the row's sixteen members in order;
        // the companion has one more, rowid. The tuple holds copies of the column objects, and its
        // type is deduced from them.
        return std::tuple(id, codigoBarras, codigoInterno, descripcion, marca, rubro, imagenUrl, precioCosto,
                          precioVenta, precioPromocional, promocionDesde, promocionHasta, activo, stockActual,
                          version, pendienteSync);
    }
};

// Placed after the table is defined, so that whatever the macros expand to can use the complete
// table type as well as the row and the companion.
DB_ROW_FUNCTIONS(LocalArticulo)
DB_COMPANION_FUNCTIONS(LocalArticulosCompanion)

// local_clientes: the customer cache.
struct LocalClientes;

struct LocalCliente
{
    using Table = LocalClientes;
    QString id;
    QString nombre;
    std::optional<QString> dniCuit;
    // Not optional, unlike most of the text around it: the column has a default, so a customer
    // saved without it still reads back with a value.
    QString condicionIva;
    std::optional<QString> direccion;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QString> zona;
    qint64 porcentajeDescuento = 0;
    bool activo = false;
    // No value and 0 are distinct: null means that no limit is recorded, while 0 is a recorded
    // limit of zero. Callers have to decide what a missing limit means before doing arithmetic
    // with it.
    std::optional<qint64> limiteCuentaCorriente;
    qint64 version = 0;
    bool pendienteSync = false;

    // For the optional texts, a missing value and a present empty string are unequal, so a
    // customer with a null email differs from one whose email is "". Code that turns blank form
    // fields into values should pick one of the two consistently.
    bool operator==(const LocalCliente &) const = default;
};

struct LocalClientesCompanion
{
    using Table = LocalClientes;
    db::Value<QString> id;
    db::Value<QString> nombre;
    db::Value<QString> dniCuit;
    db::Value<QString> condicionIva;
    db::Value<QString> direccion;
    db::Value<QString> telefono;
    db::Value<QString> email;
    db::Value<QString> zona;
    db::Value<qint64> porcentajeDescuento;
    db::Value<bool> activo;
    db::Value<qint64> limiteCuentaCorriente;
    db::Value<qint64> version;
    db::Value<bool> pendienteSync;
    db::Value<qint64> rowid;

    // The insert form: the required columns given, every other value absent.
    static LocalClientesCompanion insert(const QString &id, const QString &nombre)
    {
        // Only id and nombre are required. The other non-optional columns, from condicionIva to
        // pendienteSync, have defaults in the table, and the optional ones may stay null.
        LocalClientesCompanion c;
        c.id = id;
        c.nombre = nombre;
        return c;
    }

    bool operator==(const LocalClientesCompanion &) const = default;
};

struct LocalClientes
{
    using Row = LocalCliente;
    using Companion = LocalClientesCompanion;
    static constexpr char tableName[] = "local_clientes";
    static constexpr char rowName[] = "LocalCliente";
    static constexpr char companionName[] = "LocalClientesCompanion";
    static constexpr char primaryKey[] = "id";
    static constexpr auto companionRowid = &Companion::rowid;

    static constexpr auto id = db::column("id", "id", &Row::id, &Companion::id);
    static constexpr auto nombre = db::column("nombre", "nombre", &Row::nombre, &Companion::nombre);
    static constexpr auto dniCuit = db::column("dni_cuit", "dniCuit", &Row::dniCuit, &Companion::dniCuit);
    // The inner single quotes belong to the SQL text and make it a string literal. Without them
    // SQLite would be given a bare identifier instead of a quoted string. Numeric defaults such as
    // "0" need no such quotes.
    static constexpr auto condicionIva = db::column("condicion_iva", "condicionIva", &Row::condicionIva,
                                                    &Companion::condicionIva, "'consumidor_final'");
    static constexpr auto direccion
            = db::column("direccion", "direccion", &Row::direccion, &Companion::direccion);
    static constexpr auto telefono = db::column("telefono", "telefono", &Row::telefono, &Companion::telefono);
    static constexpr auto email = db::column("email", "email", &Row::email, &Companion::email);
    static constexpr auto zona = db::column("zona", "zona", &Row::zona, &Companion::zona);
    static constexpr auto porcentajeDescuento
            = db::column("porcentaje_descuento", "porcentajeDescuento", &Row::porcentajeDescuento,
                         &Companion::porcentajeDescuento, "0");
    static constexpr auto activo = db::column("activo", "activo", &Row::activo, &Companion::activo, "1");
    static constexpr auto limiteCuentaCorriente
            = db::column("limite_cuenta_corriente", "limiteCuentaCorriente", &Row::limiteCuentaCorriente,
                         &Companion::limiteCuentaCorriente);
    static constexpr auto version = db::column("version", "version", &Row::version, &Companion::version, "1");
    static constexpr auto pendienteSync = db::column("pendiente_sync", "pendienteSync", &Row::pendienteSync,
                                                     &Companion::pendienteSync, "0");

    static constexpr auto columns()
    {
        // Thirteen entries, in the order of the row's members. Move an entry here and in the row
        // and companion together, so the three lists stay easy to compare.
        return std::tuple(id, nombre, dniCuit, condicionIva, direccion, telefono, email, zona,
                          porcentajeDescuento, activo, limiteCuentaCorriente, version, pendienteSync);
    }
};

DB_ROW_FUNCTIONS(LocalCliente)
DB_COMPANION_FUNCTIONS(LocalClientesCompanion)

// local_cajas: cash registers, one row per opening.
struct LocalCajas;

struct LocalCaja
{
    using Table = LocalCajas;
    QString id;
    qint64 montoInicial = 0;
    // This and the two amounts after it are optional because a register row is first written at
    // opening, before a closing count exists. They are stored values: nothing in the row computes
    // diferencia from the other two, so the code that closes a register has to write it.
    std::optional<qint64> montoFinalDeclarado;
    std::optional<qint64> montoFinalCalculado;
    std::optional<qint64> diferencia;
    QString estado;
    QString deviceId;
    std::optional<QString> nombreDispositivo;
    // Required, yet a default-built row holds an invalid QDateTime here until it is filled.
    // cerradaEn is optional instead, so a register that is not closed has no value there rather
    // than an invalid date.
    QDateTime ocurridaEn;
    std::optional<QDateTime> cerradaEn;
    bool pendienteSync = false;

    // QDateTime compares by moment in time, so two rows whose dates name the same instant in
    // different time zones are equal in that respect.
    bool operator==(const LocalCaja &) const = default;
};

struct LocalCajasCompanion
{
    using Table = LocalCajas;
    db::Value<QString> id;
    db::Value<qint64> montoInicial;
    db::Value<qint64> montoFinalDeclarado;
    db::Value<qint64> montoFinalCalculado;
    db::Value<qint64> diferencia;
    db::Value<QString> estado;
    db::Value<QString> deviceId;
    db::Value<QString> nombreDispositivo;
    db::Value<QDateTime> ocurridaEn;
    db::Value<QDateTime> cerradaEn;
    db::Value<bool> pendienteSync;
    db::Value<qint64> rowid;

    // The insert form: the required columns given, every other value absent.
    static LocalCajasCompanion insert(const QString &id, qint64 montoInicial, const QString &estado,
                                      const QString &deviceId, const QDateTime &ocurridaEn)
    {
        // Takes the opening data only; the closing amounts, cerradaEn and nombreDispositivo stay
        // absent. estado has no default in this table, so the caller must choose the starting
        // state, unlike in operaciones_pendientes, where the column supplies one.
        LocalCajasCompanion c;
        c.id = id;
        c.montoInicial = montoInicial;
        c.estado = estado;
        c.deviceId = deviceId;
        c.ocurridaEn = ocurridaEn;
        return c;
    }

    bool operator==(const LocalCajasCompanion &) const = default;
};

struct LocalCajas
{
    using Row = LocalCaja;
    using Companion = LocalCajasCompanion;
    static constexpr char tableName[] = "local_cajas";
    static constexpr char rowName[] = "LocalCaja";
    static constexpr char companionName[] = "LocalCajasCompanion";
    static constexpr char primaryKey[] = "id";
    static constexpr auto companionRowid = &Companion::rowid;

    static constexpr auto id = db::column("id", "id", &Row::id, &Companion::id);
    static constexpr auto montoInicial
            = db::column("monto_inicial", "montoInicial", &Row::montoInicial, &Companion::montoInicial);
    // Carries no default, so leaving the companion value absent on insert gives null, which the
    // row's optional member can represent. A non-optional row member over a nullable column would
    // have no way to show that null.
    static constexpr auto montoFinalDeclarado
            = db::column("monto_final_declarado", "montoFinalDeclarado", &Row::montoFinalDeclarado,
                         &Companion::montoFinalDeclarado);
    static constexpr auto montoFinalCalculado
            = db::column("monto_final_calculado", "montoFinalCalculado", &Row::montoFinalCalculado,
                         &Companion::montoFinalCalculado);
    static constexpr auto diferencia
            = db::column("diferencia", "diferencia", &Row::diferencia, &Companion::diferencia);
    static constexpr auto estado = db::column("estado", "estado", &Row::estado, &Companion::estado);
    static constexpr auto deviceId
            = db::column("device_id", "deviceId", &Row::deviceId, &Companion::deviceId);
    static constexpr auto nombreDispositivo
            = db::column("nombre_dispositivo", "nombreDispositivo", &Row::nombreDispositivo,
                         &Companion::nombreDispositivo);
    static constexpr auto ocurridaEn
            = db::column("ocurrida_en", "ocurridaEn", &Row::ocurridaEn, &Companion::ocurridaEn);
    static constexpr auto cerradaEn
            = db::column("cerrada_en", "cerradaEn", &Row::cerradaEn, &Companion::cerradaEn);
    static constexpr auto pendienteSync = db::column("pendiente_sync", "pendienteSync", &Row::pendienteSync,
                                                     &Companion::pendienteSync, "0");

    static constexpr auto columns()
    {
        return std::tuple(id, montoInicial, montoFinalDeclarado, montoFinalCalculado, diferencia, estado,
                          deviceId, nombreDispositivo, ocurridaEn, cerradaEn, pendienteSync);
    }
};

DB_ROW_FUNCTIONS(LocalCaja)
DB_COMPANION_FUNCTIONS(LocalCajasCompanion)

// local_caja_movimientos: cash movements of a register.
struct LocalCajaMovimientos;

struct LocalCajaMovimiento
{
    using Table = LocalCajaMovimientos;
    QString id;
    // Held as plain text. The column declaration gives names and members only and states no
    // reference to local_cajas, so code that adds or removes registers must keep the two tables
    // consistent itself.
    QString cajaId;
    QString tipo;
    qint64 monto = 0;
    // Not optional and without a default, so a movement with nothing to say still needs a string,
    // which may be empty.
    QString nota;
    QDateTime ocurridaEn;
    bool pendienteSync = false;

    bool operator==(const LocalCajaMovimiento &) const = default;
};

struct LocalCajaMovimientosCompanion
{
    using Table = LocalCajaMovimientos;
    db::Value<QString> id;
    db::Value<QString> cajaId;
    db::Value<QString> tipo;
    db::Value<qint64> monto;
    db::Value<QString> nota;
    db::Value<QDateTime> ocurridaEn;
    db::Value<bool> pendienteSync;
    db::Value<qint64> rowid;

    // The insert form: the required columns given, every other value absent.
    static LocalCajaMovimientosCompanion insert(const QString &id, const QString &cajaId, const QString &tipo,
                                                qint64 monto, const QString &nota,
                                                const QDateTime &ocurridaEn)
    {
        // Four of the parameters are texts, three of them in a row at the start, so a call with
        // cajaId and tipo exchanged compiles. Keep the order of the declaration when calling it.
        LocalCajaMovimientosCompanion c;
        c.id = id;
        c.cajaId = cajaId;
        c.tipo = tipo;
        c.monto = monto;
        c.nota = nota;
        c.ocurridaEn = ocurridaEn;
        return c;
    }

    bool operator==(const LocalCajaMovimientosCompanion &) const = default;
};

struct LocalCajaMovimientos
{
    using Row = LocalCajaMovimiento;
    using Companion = LocalCajaMovimientosCompanion;
    static constexpr char tableName[] = "local_caja_movimientos";
    static constexpr char rowName[] = "LocalCajaMovimiento";
    static constexpr char companionName[] = "LocalCajaMovimientosCompanion";
    static constexpr char primaryKey[] = "id";
    static constexpr auto companionRowid = &Companion::rowid;

    static constexpr auto id = db::column("id", "id", &Row::id, &Companion::id);
    static constexpr auto cajaId = db::column("caja_id", "cajaId", &Row::cajaId, &Companion::cajaId);
    static constexpr auto tipo = db::column("tipo", "tipo", &Row::tipo, &Companion::tipo);
    static constexpr auto monto = db::column("monto", "monto", &Row::monto, &Companion::monto);
    static constexpr auto nota = db::column("nota", "nota", &Row::nota, &Companion::nota);
    static constexpr auto ocurridaEn
            = db::column("ocurrida_en", "ocurridaEn", &Row::ocurridaEn, &Companion::ocurridaEn);
    // The one column of this table with a default, and therefore the only declared column that
    // insert() does not ask for.
    static constexpr auto pendienteSync = db::column("pendiente_sync", "pendienteSync", &Row::pendienteSync,
                                                     &Companion::pendienteSync, "0");

    static constexpr auto columns()
    {
        return std::tuple(id, cajaId, tipo, monto, nota, ocurridaEn, pendienteSync);
    }
};

DB_ROW_FUNCTIONS(LocalCajaMovimiento)
DB_COMPANION_FUNCTIONS(LocalCajaMovimientosCompanion)

// local_ventas: sales.
struct LocalVentas;

struct LocalVenta
{
    using Table = LocalVentas;
    QString id;
    // Optional, and not a parameter of insert(), so a sale can be stored before it has a number.
    // Until then id is what identifies it, being the primary key.
    std::optional<qint64> numero;
    std::optional<QString> clienteId;
    QString formaPago;
    QString tipoComprobante;
    // The three amounts are stored side by side. total is not recalculated from the others when a
    // row is read, so an update to subtotal or descuento has to write total as well.
    qint64 subtotal = 0;
    qint64 descuento = 0;
    qint64 total = 0;
    std::optional<QString> deviceId;
    QDateTime ocurridaEn;
    bool pendienteSync = false;

    bool operator==(const LocalVenta &) const = default;
};

struct LocalVentasCompanion
{
    using Table = LocalVentas;
    db::Value<QString> id;
    db::Value<qint64> numero;
    db::Value<QString> clienteId;
    db::Value<QString> formaPago;
    db::Value<QString> tipoComprobante;
    db::Value<qint64> subtotal;
    db::Value<qint64> descuento;
    db::Value<qint64> total;
    db::Value<QString> deviceId;
    db::Value<QDateTime> ocurridaEn;
    db::Value<bool> pendienteSync;
    db::Value<qint64> rowid;

    // The insert form: the required columns given, every other value absent.
    static LocalVentasCompanion insert(const QString &id, const QString &formaPago,
                                       const QString &tipoComprobante, qint64 subtotal, qint64 descuento,
                                       qint64 total, const QDateTime &ocurridaEn)
    {
        // Copies the amounts as given and neither derives nor checks them. For a subtotal of 1000
        // and a descuento of 100, the caller works out the 900 and passes it as total. All three
        // are qint64 and adjacent, so their order matters.
        LocalVentasCompanion c;
        c.id = id;
        c.formaPago = formaPago;
        c.tipoComprobante = tipoComprobante;
        c.subtotal = subtotal;
        c.descuento = descuento;
        c.total = total;
        c.ocurridaEn = ocurridaEn;
        return c;
    }

    bool operator==(const LocalVentasCompanion &) const = default;
};

struct LocalVentas
{
    using Row = LocalVenta;
    using Companion = LocalVentasCompanion;
    static constexpr char tableName[] = "local_ventas";
    static constexpr char rowName[] = "LocalVenta";
    static constexpr char companionName[] = "LocalVentasCompanion";
    static constexpr char primaryKey[] = "id";
    static constexpr auto companionRowid = &Companion::rowid;

    static constexpr auto id = db::column("id", "id", &Row::id, &Companion::id);
    static constexpr auto numero = db::column("numero", "numero", &Row::numero, &Companion::numero);
    // With no default and an optional row member, a sale without a customer is stored with null
    // here. Joining sales to customers must therefore allow for sales that match nobody.
    static constexpr auto clienteId
            = db::column("cliente_id", "clienteId", &Row::clienteId, &Companion::clienteId);
    static constexpr auto formaPago
            = db::column("forma_pago", "formaPago", &Row::formaPago, &Companion::formaPago);
    static constexpr auto tipoComprobante = db::column("tipo_comprobante", "tipoComprobante",
                                                       &Row::tipoComprobante, &Companion::tipoComprobante);
    static constexpr auto subtotal = db::column("subtotal", "subtotal", &Row::subtotal, &Companion::subtotal);
    static constexpr auto descuento
            = db::column("descuento", "descuento", &Row::descuento, &Companion::descuento);
    static constexpr auto total = db::column("total", "total", &Row::total, &Companion::total);
    static constexpr auto deviceId
            = db::column("device_id", "deviceId", &Row::deviceId, &Companion::deviceId);
    static constexpr auto ocurridaEn
            = db::column("ocurrida_en", "ocurridaEn", &Row::ocurridaEn, &Companion::ocurridaEn);
    static constexpr auto pendienteSync = db::column("pendiente_sync", "pendienteSync", &Row::pendienteSync,
                                                     &Companion::pendienteSync, "0");

    static constexpr auto columns()
    {
        return std::tuple(id, numero, clienteId, formaPago, tipoComprobante, subtotal, descuento, total,
                          deviceId, ocurridaEn, pendienteSync);
    }
};

DB_ROW_FUNCTIONS(LocalVenta)
DB_COMPANION_FUNCTIONS(LocalVentasCompanion)

// local_venta_items: the lines of a sale.
struct LocalVentaItems;

struct LocalVentaItem
{
    using Table = LocalVentaItems;
    QString id;
    // Lines point to their sale by this text and not the other way round: LocalVenta has no list
    // of items, so loading a whole sale takes a second read, filtered on venta_id.
    QString ventaId;
    QString articuloId;
    qint64 cantidad = 0;
    // The price is kept on the line itself, so a later change to the article's precioVenta in
    // local_articulos does not alter lines already stored.
    qint64 precioUnitario = 0;
    qint64 subtotal = 0;

    bool operator==(const LocalVentaItem &) const = default;
};

struct LocalVentaItemsCompanion
{
    using Table = LocalVentaItems;
    db::Value<QString> id;
    db::Value<QString> ventaId;
    db::Value<QString> articuloId;
    db::Value<qint64> cantidad;
    db::Value<qint64> precioUnitario;
    db::Value<qint64> subtotal;
    db::Value<qint64> rowid;

    // The insert form: the required columns given, every other value absent.
    static LocalVentaItemsCompanion insert(const QString &id, const QString &ventaId,
                                           const QString &articuloId, qint64 cantidad, qint64 precioUnitario,
                                           qint64 subtotal)
    {
        // Every column is required here, so a companion from insert() lacks only rowid. subtotal
        // is copied, not computed: 3 units at 250 need the caller to pass 750.
        LocalVentaItemsCompanion c;
        c.id = id;
        c.ventaId = ventaId;
        c.articuloId = articuloId;
        c.cantidad = cantidad;
        c.precioUnitario = precioUnitario;
        c.subtotal = subtotal;
        return c;
    }

    bool operator==(const LocalVentaItemsCompanion &) const = default;
};

struct LocalVentaItems
{
    using Row = LocalVentaItem;
    using Companion = LocalVentaItemsCompanion;
    static constexpr char tableName[] = "local_venta_items";
    static constexpr char rowName[] = "LocalVentaItem";
    static constexpr char companionName[] = "LocalVentaItemsCompanion";
    static constexpr char primaryKey[] = "id";
    static constexpr auto companionRowid = &Companion::rowid;

    static constexpr auto id = db::column("id", "id", &Row::id, &Companion::id);
    static constexpr auto ventaId = db::column("venta_id", "ventaId", &Row::ventaId, &Companion::ventaId);
    static constexpr auto articuloId
            = db::column("articulo_id", "articuloId", &Row::articuloId, &Companion::articuloId);
    static constexpr auto cantidad = db::column("cantidad", "cantidad", &Row::cantidad, &Companion::cantidad);
    static constexpr auto precioUnitario = db::column("precio_unitario", "precioUnitario",
                                                      &Row::precioUnitario, &Companion::precioUnitario);
    static constexpr auto subtotal = db::column("subtotal", "subtotal", &Row::subtotal, &Companion::subtotal);

    // No pendienteSync among these columns, unlike in local_ventas: a line has no sync state of
    // its own, and the flag lives on the sale.
    static constexpr auto columns()
    {
        return std::tuple(id, ventaId, articuloId, cantidad, precioUnitario, subtotal);
    }
};

DB_ROW_FUNCTIONS(LocalVentaItem)
DB_COMPANION_FUNCTIONS(LocalVentaItemsCompanion)

// sync_queue_items: the older queue of article changes, drained by the push; nothing inserts into it.
struct SyncQueueItems;

struct SyncQueueItem
{
    using Table = SyncQueueItems;
    qint64 id = 0;
    QString tabla;
    QString entidadId;
    QString payload;
    QDateTime creadoEn;
    qint64 intentos = 0;

    bool operator==(const SyncQueueItem &) const = default;
};

// The table is described for reading only. Its columns are made with readColumn, which takes no
// companion member, and Companion is the placeholder db::NoCompanion, so there is no insert() to
// call. Generic code that needs a companion must handle this type separately.
struct SyncQueueItems
{
    using Row = SyncQueueItem;
    using Companion = db::NoCompanion;
    static constexpr char tableName[] = "sync_queue_items";
    static constexpr char rowName[] = "SyncQueueItem";
    static constexpr char companionName[] = "";
    static constexpr char primaryKey[] = "id";
    // nullptr has a different type from the member pointers used elsewhere, so generic code can
    // tell at compile time that there is no rowid member to read.
    static constexpr std::nullptr_t companionRowid = nullptr;

    // The nullptr sits where creadoEn and intentos pass their default text, so the key has no
    // default of that kind. It is there to reach the flag that follows, which no other column of
    // this table sets.
    static constexpr auto id = db::readColumn("id", "id", &Row::id, nullptr, true);
    static constexpr auto tabla = db::readColumn("tabla", "tabla", &Row::tabla);
    static constexpr auto entidadId = db::readColumn("entidad_id", "entidadId", &Row::entidadId);
    static constexpr auto payload = db::readColumn("payload", "payload", &Row::payload);
    // strftime with '%s' gives Unix seconds in UTC but as text, hence the cast to an integer:
    // 1970-01-02 00:00:00 becomes 86400. SQLite requires the outer parentheses around a default
    // that is an expression. Fractions of a second are lost.
    static constexpr auto creadoEn = db::readColumn("creado_en", "creadoEn", &Row::creadoEn,
                                                    "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");
    static constexpr auto intentos = db::readColumn("intentos", "intentos", &Row::intentos, "0");

    static constexpr auto columns() { return std::tuple(id, tabla, entidadId, payload, creadoEn, intentos); }
};

// Only the row macro is used, as there is no companion type for the other one to work on.
DB_ROW_FUNCTIONS(SyncQueueItem)

// operaciones_pendientes: the queue of operations made offline, replayed in id order.
struct OperacionesPendientes;

struct OperacionesPendiente
{
    using Table = OperacionesPendientes;
    // Numeric, where most of the other tables use a text key. The replay order rests on this
    // value, so it should be left to the database and not set by hand.
    qint64 id = 0;
    QString tipoOperacion;
    QString entidadLocalId;
    QString payload;
    // Two different times: ocurridaEn is supplied by the caller of insert(), while creadaEn falls
    // back to the database clock at the moment the row is written. Sorting by one need not give
    // the order of the other.
    QDateTime ocurridaEn;
    QDateTime creadaEn;
    qint64 intentos = 0;
    std::optional<QString> ultimoError;
    QString estado;

    bool operator==(const OperacionesPendiente &) const = default;
};

struct OperacionesPendientesCompanion
{
    using Table = OperacionesPendientes;
    db::Value<qint64> id;
    db::Value<QString> tipoOperacion;
    db::Value<QString> entidadLocalId;
    db::Value<QString> payload;
    db::Value<QDateTime> ocurridaEn;
    db::Value<QDateTime> creadaEn;
    db::Value<qint64> intentos;
    db::Value<QString> ultimoError;
    db::Value<QString> estado;

    // The insert form: the required columns given, every other value absent.
    static OperacionesPendientesCompanion insert(const QString &tipoOperacion, const QString &entidadLocalId,
                                                 const QString &payload, const QDateTime &ocurridaEn)
    {
        // id is left absent on purpose, so that the database assigns the key. creadaEn, intentos
        // and estado are absent too and come from their defaults, so a fresh operation starts with
        // 0 attempts, state 'pendiente' and a null ultimoError.
        OperacionesPendientesCompanion c;
        c.tipoOperacion = tipoOperacion;
        c.entidadLocalId = entidadLocalId;
        c.payload = payload;
        c.ocurridaEn = ocurridaEn;
        return c;
    }

    bool operator==(const OperacionesPendientesCompanion &) const = default;
};

struct OperacionesPendientes
{
    using Row = OperacionesPendiente;
    using Companion = OperacionesPendientesCompanion;
    static constexpr char tableName[] = "operaciones_pendientes";
    static constexpr char rowName[] = "OperacionesPendiente";
    static constexpr char companionName[] = "OperacionesPendientesCompanion";
    static constexpr char primaryKey[] = "id";
    // No extra rowid member is needed: the table's key is already an integer that the companion
    // can carry in id.
    static constexpr std::nullptr_t companionRowid = nullptr;

    static constexpr auto id = db::autoIncrementKey("id", "id", &Row::id, &Companion::id);
    static constexpr auto tipoOperacion
            = db::column("tipo_operacion", "tipoOperacion", &Row::tipoOperacion, &Companion::tipoOperacion);
    static constexpr auto entidadLocalId = db::column("entidad_local_id", "entidadLocalId",
                                                      &Row::entidadLocalId, &Companion::entidadLocalId);
    static constexpr auto payload = db::column("payload", "payload", &Row::payload, &Companion::payload);
    static constexpr auto ocurridaEn
            = db::column("ocurrida_en", "ocurridaEn", &Row::ocurridaEn, &Companion::ocurridaEn);
    // The default has a resolution of one second, so operations queued within the same second can
    // share a creada_en. Use id, not this column, to tell which came first.
    static constexpr auto creadaEn = db::column("creada_en", "creadaEn", &Row::creadaEn, &Companion::creadaEn,
                                                "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");
    static constexpr auto intentos
            = db::column("intentos", "intentos", &Row::intentos, &Companion::intentos, "0");
    static constexpr auto ultimoError
            = db::column("ultimo_error", "ultimoError", &Row::ultimoError, &Companion::ultimoError);
    // Quoted inside the string because the default is an SQL text literal. Code that selects
    // waiting operations has to compare with exactly this spelling.
    static constexpr auto estado
            = db::column("estado", "estado", &Row::estado, &Companion::estado, "'pendiente'");

    static constexpr auto columns()
    {
        return std::tuple(id, tipoOperacion, entidadLocalId, payload, ocurridaEn, creadaEn, intentos,
                          ultimoError, estado);
    }
};

DB_ROW_FUNCTIONS(OperacionesPendiente)
DB_COMPANION_FUNCTIONS(OperacionesPendientesCompanion)

// sync_meta: key and value bookkeeping ("last_pull_at").
struct SyncMeta;

struct SyncMetaData
{
    using Table = SyncMeta;
    // The key is the text itself, so there is one row per clave, and storing a new value for an
    // existing key must update or replace that row; a plain second insert would break the primary
    // key.
    QString clave;
    // Always text, whatever the entry means, so the code that writes a number or a date here and
    // the code that reads it back must agree on the format.
    QString valor;

    bool operator==(const SyncMetaData &) const = default;
};

struct SyncMetaCompanion
{
    using Table = SyncMeta;
    db::Value<QString> clave;
    db::Value<QString> valor;
    db::Value<qint64> rowid;

    // The insert form: the required columns given, every other value absent.
    static SyncMetaCompanion insert(const QString &clave, const QString &valor)
    {
        SyncMetaCompanion c;
        c.clave = clave;
        c.valor = valor;
        return c;
    }

    bool operator==(const SyncMetaCompanion &) const = default;
};

struct SyncMeta
{
    using Row = SyncMetaData;
    using Companion = SyncMetaCompanion;
    static constexpr char tableName[] = "sync_meta";
    static constexpr char rowName[] = "SyncMetaData";
    static constexpr char companionName[] = "SyncMetaCompanion";
    // The only table here whose key is not called id, so generic code must take the key's name
    // from this constant instead of assuming "id".
    static constexpr char primaryKey[] = "clave";
    static constexpr auto companionRowid = &Companion::rowid;

    static constexpr auto clave = db::column("clave", "clave", &Row::clave, &Companion::clave);
    static constexpr auto valor = db::column("valor", "valor", &Row::valor, &Companion::valor);

    static constexpr auto columns() { return std::tuple(clave, valor); }
};

DB_ROW_FUNCTIONS(SyncMetaData)
DB_COMPANION_FUNCTIONS(SyncMetaCompanion)
