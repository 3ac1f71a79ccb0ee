/*
 * Turns the list of keys shown into a new one through row removals, moves and insertions that
 * views can follow, and maps a card to item roles. reemplazar() drives the change: it decides each
 * step from the keys, and the derived class's hooks do the same step on the stored rows. Hook and
 * key list change together between the begin and end calls, because rowCount() is the size of that
 * key list.
 */
#include "core/widgets/modelo_lista.h"

#include <QHash>
#include <QSet>

int ModeloListaBase::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(claves_.size());
}

int ModeloListaBase::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : qMax(1, columnas());
}

void ModeloListaBase::avisarCambio(int fila)
{
    // With no columns set, the last column is still 0, the card's.
    Q_EMIT dataChanged(index(fila, 0), index(fila, qMax(1, columnas()) - 1));
}

QFont ModeloListaBase::fuenteNegrita()
{
    QFont f;
    f.setWeight(QFont::DemiBold);
    return f;
}

QStringList ModeloListaBase::unicas(QStringList claves)
{
    // Read through a const view: the list is copied only when a key repeats.
    QHash<QString, int> vistas;
    vistas.reserve(claves.size());
    for (qsizetype i = 0; i < claves.size(); ++i) {
        // The count before this key: "a", "b", "a" gives 0, 0, 1, so the second "a" becomes "a",
        // U+001F, "1" and the first keeps its plain key.
        const int antes = vistas[std::as_const(claves).at(i)]++;
        if (antes > 0)
            claves[i] += QChar(0x1F) + QString::number(antes);
    }
    return claves;
}

void ModeloListaBase::reemplazar(QStringList crudas)
{
    // The common refresh: the same keys in the same order. Each row is only compared.
    if (crudas == crudas_) {
        for (int i = 0; i < crudas.size(); ++i) {
            if (actualizar(i))
                avisarCambio(i);
        }
        return;
    }
    crudas_ = crudas;
    QStringList nuevas = unicas(std::move(crudas));
    if (claves_.isEmpty()) {
        // The first fill: every row at once.
        if (nuevas.isEmpty())
            return;
        // The last row is inclusive, hence the -1; an empty list has already returned.
        beginInsertRows({}, 0, int(nuevas.size()) - 1);
        insertar(0, int(nuevas.size()));
        claves_ = std::move(nuevas);
        endInsertRows();
        return;
    }
    const QSet<QString> enNuevas(nuevas.cbegin(), nuevas.cend());

    // Rows that go, in runs, from the end.
    for (int i = int(claves_.size()) - 1; i >= 0; --i) {
        if (enNuevas.contains(claves_.at(i)))
            continue;
        // Widens the run downwards: from A B C D to A D, i stops at 2, desde reaches 1, and B and
        // C go in one removal. Working from the end leaves the lower positions valid.
        int desde = i;
        while (desde > 0 && !enNuevas.contains(claves_.at(desde - 1)))
            --desde;
        beginRemoveRows({}, desde, i);
        quitar(desde, i - desde + 1);
        claves_.remove(desde, i - desde + 1);
        endRemoveRows();
        i = desde;
    }
    // Must precede the steps below, whose hooks take positions in the stored rows as the rows
    // shown.
    compactar();

    // Every key left is among the new ones: walk the new order, inserting and moving into place.
    const QSet<QString> actuales(claves_.cbegin(), claves_.cend());
    // Each single move searches and shifts the key list, which grows costly in a long one. Once
    // ordered here, the kept rows need no moves in the loop below, only insertions between them.
    if (claves_.size() > kMoverUnaAUna)
        ordenarComo(nuevas, actuales);
    // Rows before i already match the new order. From A B C to C X A B: C moves from 2 to 0, X
    // goes in at 1, and A and B are then in place.
    for (int i = 0; i < nuevas.size(); ++i) {
        const QString &clave = nuevas.at(i);
        if (!actuales.contains(clave)) {
            int hasta = i;
            while (hasta + 1 < nuevas.size() && !actuales.contains(nuevas.at(hasta + 1)))
                ++hasta;
            beginInsertRows({}, i, hasta);
            insertar(i, hasta - i + 1);
            // Opens the whole gap with empty keys first, so the keys after it shift once.
            claves_.insert(i, hasta - i + 1, QString());
            for (int k = i; k <= hasta; ++k)
                claves_[k] = nuevas.at(k);
            endInsertRows();
            i = hasta;
            continue;
        }
        if (claves_.at(i) != clave) {
            // The key is kept and not yet placed, so it lies after i; the move is always upwards.
            const int desde = int(claves_.indexOf(clave, i + 1));
            beginMoveRows({}, desde, desde, {}, i);
            mover(desde, i);
            claves_.move(desde, i);
            endMoveRows();
        }
        // Kept rows take their new content here, once in place; inserted ones already brought
        // theirs.
        if (actualizar(i))
            avisarCambio(i);
    }
}

void ModeloListaBase::ordenarComo(const QStringList &nuevas, const QSet<QString> &actuales)
{
    QStringList orden;
    orden.reserve(claves_.size());
    for (const QString &clave : nuevas) {
        if (actuales.contains(clave))
            orden.append(clave);
    }
    if (orden == claves_)
        return;
    QHash<QString, int> dondeEstaba;
    dondeEstaba.reserve(claves_.size());
    for (int i = 0; i < claves_.size(); ++i)
        dondeEstaba.insert(claves_.at(i), i);
    // Two inverse maps: going from A B C to C A B, desde is 2 0 1 (where each new row was) and
    // hacia is 1 2 0 (where each old row goes).
    QList<int> desde(orden.size());
    QList<int> hacia(orden.size());
    for (int k = 0; k < orden.size(); ++k) {
        desde[k] = dondeEstaba.value(orden.at(k));
        hacia[desde[k]] = k;
    }
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    reordenar(desde);
    claves_ = std::move(orden);
    // Read after the first signal, since a view may create persistent indexes in answer to it;
    // each one then follows its row to the new place.
    QModelIndexList antes = persistentIndexList();
    QModelIndexList despues;
    despues.reserve(antes.size());
    for (const QModelIndex &i : std::as_const(antes))
        despues.append(index(hacia.at(i.row()), i.column()));
    changePersistentIndexList(antes, despues);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QVariant ModeloListaBase::datoDe(const DatosTarjeta &t, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        return t.titulo;
    case Qt::AccessibleTextRole: {
        QStringList partes;
        if (!t.encabezado.titulo.isEmpty())
            partes << (t.encabezado.detalle.isEmpty() ? t.encabezado.titulo
                                                      : t.encabezado.titulo + QStringLiteral(", ") + t.encabezado.detalle);
        // The code's spoken form, when there is one, replaces the written code.
        if (!t.codigoLeido.isEmpty() || !t.codigo.isEmpty())
            partes << (t.codigoLeido.isEmpty() ? t.codigo : t.codigoLeido);
        partes << t.titulo;
        if (!t.subtitulo.isEmpty())
            partes << t.subtitulo;
        for (const ChipTarjeta &chip : t.chips)
            partes << chip.texto;
        if (!t.textoFinal.isEmpty())
            partes << t.textoFinal;
        return partes.join(QStringLiteral(". "));
    }
    case Qt::AccessibleDescriptionRole: {
        // The row's actions by name, reached with the Menu key.
        QStringList nombres;
        for (const AccionTarjeta &a : t.accionesExtra) {
            if (a.habilitada)
                nombres << a.nombre;
        }
        if (!t.accion.isEmpty())
            nombres << t.nombreAccion;
        // With no action to name, the value stays empty instead of announcing the Menu key alone.
        return nombres.isEmpty() ? QVariant() : QVariant(nombres.join(QStringLiteral("; ")) + QStringLiteral(" (tecla Menú)"));
    }
    case roles::RolAccion:
        return t.accion.isEmpty() ? QString() : t.nombreAccion;
    case roles::RolTarjeta:
        return QVariant::fromValue(t);
    case roles::RolSubtitulo:
        return t.subtitulo;
    case roles::RolIcono:
        return t.icono;
    case roles::RolCodigo:
        return t.codigo;
    case roles::RolTinte:
        return t.tinte.isValid() ? QVariant(t.tinte) : QVariant();
    default:
        return {};
    }
}
