#pragma once
// The catalogue's local search and the index it stands on: an FTS5 trigram index over the barcode,
// the internal code and the description of local_articulos, kept by triggers in the same
// transactions that write the articles (the connection runs with recursive_triggers on, so that an
// INSERT OR REPLACE also takes the replaced row out of the index).
//
// A text of three characters or more is looked up in the index and every candidate checked with the
// same LIKE as a plain scan, so both give the same rows: the index only makes the scan short. A
// shorter text, or a store without the index (a file of a newer version), is scanned with LIKE.

#include "core/offline/tables.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Tx;

namespace busquedaarticulos {

// The most rows a search gives: what a screen shows.
constexpr int kLimite = 200;

constexpr char kIndice[] = "local_articulos_busqueda";

// The statements that create the index and its triggers; each may run again harmlessly.
QList<QByteArray> esquema();
// Fills the index from the rows already stored (an upgraded store); the index must exist.
QByteArray reconstruccion();

struct Resultado
{
    QList<LocalArticulo> filas;
    bool hayMas = false; // more rows match than were given
};

// The rows whose description, barcode or internal code contain `texto` ("%" and "_" match
// themselves; case is ignored for ASCII letters only), in the table's order, inactive ones too, at
// most `limite`; a blank text matches every row. Their date-times are made at the local offset of
// each instant (db::DateTimes::AtLocalOffset).
Resultado buscar(Tx &tx, const QString &texto, int limite = kLimite);

} // namespace busquedaarticulos
