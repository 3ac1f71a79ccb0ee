#include "core/offline/busqueda_articulos.h"

#include "core/offline/app_database.h"

namespace busquedaarticulos {

QList<QByteArray> esquema()
{
    // An external-content table: the index keeps the trigrams, the rows stay in local_articulos.
    const QByteArray fila = "rowid, codigo_barras, codigo_interno, descripcion";
    const QByteArray borrar = "INSERT INTO local_articulos_busqueda (local_articulos_busqueda, " + fila
            + ") VALUES ('delete', old.rowid, old.codigo_barras, old.codigo_interno, old.descripcion);";
    const QByteArray agregar = "INSERT INTO local_articulos_busqueda (" + fila
            + ") VALUES (new.rowid, new.codigo_barras, new.codigo_interno, new.descripcion);";
    return {
            "CREATE VIRTUAL TABLE IF NOT EXISTS local_articulos_busqueda USING fts5(codigo_barras, "
            "codigo_interno, descripcion, content='local_articulos', tokenize='trigram');",
            "CREATE TRIGGER IF NOT EXISTS local_articulos_busqueda_alta AFTER INSERT ON local_articulos BEGIN "
                    + agregar + " END;",
            "CREATE TRIGGER IF NOT EXISTS local_articulos_busqueda_baja AFTER DELETE ON local_articulos BEGIN "
                    + borrar + " END;",
            "CREATE TRIGGER IF NOT EXISTS local_articulos_busqueda_cambio AFTER UPDATE OF rowid, codigo_barras, "
            "codigo_interno, descripcion ON local_articulos BEGIN "
                    + borrar + ' ' + agregar + " END;",
    };
}

QByteArray reconstruccion()
{
    return "INSERT INTO local_articulos_busqueda (local_articulos_busqueda) VALUES ('rebuild');";
}

Resultado buscar(Tx &tx, const QString &texto, int limite)
{
    using A = LocalArticulos;
    constexpr auto fechas = db::DateTimes::AtLocalOffset;
    const QByteArray tope = " LIMIT " + QByteArray::number(limite + 1);
    QList<LocalArticulo> filas;
    if (texto.isEmpty()) {
        filas = tx.selectBySql<A>(db::selectColumnsSql<A>() + " ORDER BY rowid" + tope, {}, fechas);
    } else if ((texto.size() < 6 && texto.toUcs4().size() < 3) || !tx.hasTable(kIndice)) {
        // Under three characters (six UTF-16 units hold at least three) the trigram index finds
        // nothing: the plain scan.
        const db::Where where
                = A::descripcion.contains(texto) || A::codigoBarras.contains(texto) || A::codigoInterno.contains(texto);
        filas = tx.selectBySql<A>(db::selectColumnsSql<A>() + " WHERE " + where.sql() + " ORDER BY rowid" + tope,
                                  where.args(), fechas);
    } else {
        // The index gives every row holding the text with any case of any letter; the LIKE keeps
        // those a scan would find. The text is one phrase: a quote in it is doubled.
        QString frase = texto;
        frase.replace(u'"', QStringLiteral("\"\""));
        const QString patron = u'%' + db::escapeLike(texto) + u'%';
        static const QByteArray sql = "SELECT " + db::columnsSql<A>("a")
                + " FROM local_articulos_busqueda AS f JOIN local_articulos AS a ON a.rowid = f.rowid"
                  " WHERE local_articulos_busqueda MATCH ?1 AND (a.descripcion LIKE ?2 ESCAPE '\\'"
                  " OR a.codigo_barras LIKE ?2 ESCAPE '\\' OR a.codigo_interno LIKE ?2 ESCAPE '\\')"
                  " ORDER BY f.rowid LIMIT ?3";
        filas = tx.selectBySql<A>(sql, {QString(u'"' + frase + u'"'), patron, qint64(limite) + 1}, fechas);
    }
    Resultado r;
    r.hayMas = filas.size() > limite;
    if (r.hayMas)
        filas.resize(limite);
    r.filas = std::move(filas);
    return r;
}

} // namespace busquedaarticulos
