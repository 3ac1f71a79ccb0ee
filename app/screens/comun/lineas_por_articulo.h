#pragma once
// The lines of a document being put together, one per article (a purchase, a delivery note): choosing
// an article that already has a line opens that line's dialog instead of adding a second one; an
// answer replaces the article's line (the quantity is replaced, not added to) or is appended; a
// cancelled dialog changes nothing. While the owner is saving (`bloqueadas`), nothing changes. The
// owner is told after every change, to draw the lines and the total again.

#include "models/articulo_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class PrimaryButton;

// The busy flag of such a form's save: the button shows it and `controles` (what the document is made
// of) cannot change meanwhile.
std::function<void(bool)> ocupadoConControles(PrimaryButton *boton, QList<QWidget *> controles);

template<typename D>
class LineasPorArticulo
{
public:
    // The line's dialog over `parent`: for the article, with its current line or none.
    using Pedir = std::function<QCoro::Task<std::optional<D>>(QWidget *, ArticuloModel, std::optional<D>)>;

    LineasPorArticulo(QWidget *duena, Pedir pedir, std::function<void()> cambio, std::function<bool()> bloqueadas)
        : duena_(duena), pedir_(std::move(pedir)), cambio_(std::move(cambio)), bloqueadas_(std::move(bloqueadas))
    { }

    const QList<D> &lineas() const { return lineas_; }

    QCoro::Task<> agregar(ArticuloModel articulo)
    {
        if (bloqueadas_())
            co_return;
        for (int i = 0; i < lineas_.size(); ++i) {
            if (lineas_.at(i).articulo.id == articulo.id) {
                co_await editar(i);
                co_return;
            }
        }
        co_await preguntar(std::move(articulo), std::nullopt);
    }

    QCoro::Task<> editar(int fila)
    {
        if (bloqueadas_() || fila < 0 || fila >= lineas_.size())
            co_return;
        const D actual = lineas_.at(fila);
        co_await preguntar(actual.articulo, actual);
    }

    void quitar(int fila)
    {
        if (bloqueadas_() || fila < 0 || fila >= lineas_.size())
            return;
        lineas_.removeAt(fila);
        cambio_();
    }

private:
    QCoro::Task<> preguntar(ArticuloModel articulo, std::optional<D> actual)
    {
        QPointer<QWidget> duena = duena_;
        QCoro::Task<std::optional<D>> dialogo = pedir_(duena, std::move(articulo), std::move(actual));
        const std::optional<D> d = co_await std::move(dialogo);
        if (!duena || !d || bloqueadas_())
            co_return;
        // Found again by its article: the lines may have changed while the dialog was open.
        bool puesta = false;
        for (D &l : lineas_) {
            if (l.articulo.id == d->articulo.id) {
                l = *d;
                puesta = true;
                break;
            }
        }
        if (!puesta)
            lineas_.append(*d);
        cambio_();
    }

    QPointer<QWidget> duena_;
    Pedir pedir_;
    std::function<void()> cambio_;
    std::function<bool()> bloqueadas_;
    QList<D> lineas_;
};
