#pragma once
// The header of a page that shows one period at a time (a day, a week, a month): the previous and
// next arrows (with Spanish accessible names), the period's title and, away from the current
// period, a button back to it ("Esta semana", "Este mes", "Volver a hoy"). Bound to the holder of
// the shown period, it shows the holder's value and moves it; the read that watches the holder
// reloads, and the VistaAsincrona under it shows the new period's read.
//
//     auto *cabecera = new CabeceraPeriodo(CabeceraPeriodo::Paso::semana);
//     cabecera->vincular(semanaMenusProvider);
//     cabecera->agregar(botonImprimir);          // the page's own controls, after the header's
//     vista_->setCabecera(cabecera);
//
// A week is held as its Monday, a month as its first day, a day as itself; steps go by calendar
// days, so a daylight-saving change never lands on another day.

#include "core/state/state.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

class CabeceraPeriodo : public QWidget
{
    Q_OBJECT
public:
    enum class Paso { dia, semana, mes };

    struct Opciones
    {
        // The title of a period (by default textoSemana / textoMes; a day's is the page's own).
        std::function<QString(QDate)> titulo;
        // The title is a button (e.g. to pick a day); it emits tituloTocado().
        bool tituloElegible = false;
    };

    explicit CabeceraPeriodo(Paso paso, QWidget *parent = nullptr);
    CabeceraPeriodo(Paso paso, Opciones opciones, QWidget *parent = nullptr);
    ~CabeceraPeriodo() override;

    // Shows `periodo`'s value and moves it (arrows, the current period's button).
    void vincular(state::Container &contenedor, const state::Holder<QDate> &periodo);
    void vincular(const state::Holder<QDate> &periodo);

    // The page's own controls, placed after the header's.
    void agregar(QWidget *control);

    // The period shown (a Monday, a first day, a day).
    QDate periodo() const { return periodo_; }
    // Shows a period without a holder (the header then only emits movido()/alActual()).
    void setPeriodo(QDate periodo);

    // The start of the period holding `dia`, and the period `pasos` steps away from `periodo`.
    static QDate inicioDe(Paso paso, QDate dia);
    static QDate mover(Paso paso, QDate periodo, int pasos);
    // The current period, from the application clock's local day.
    static QDate actualDe(Paso paso);

    QToolButton *anterior() const { return anterior_; }
    QToolButton *siguiente() const { return siguiente_; }
    QPushButton *actual() const { return actual_; }
    QLabel *titulo() const { return titulo_; }
    QPushButton *botonTitulo() const { return botonTitulo_; }
    QString textoTitulo() const;

Q_SIGNALS:
    // An arrow was used (-1 or 1) or the current period was asked for; the holder, when bound, has
    // already moved.
    void movido(QDate periodo);
    void tituloTocado();

private:
    void ir(QDate periodo);

    Paso paso_;
    Opciones opciones_;
    QDate periodo_;
    QToolButton *anterior_;
    QToolButton *siguiente_;
    QPushButton *actual_;
    QLabel *titulo_ = nullptr;
    QPushButton *botonTitulo_ = nullptr;
    QWidget *controles_;
    std::function<void(QDate)> fijar_;
    state::Watch watch_;
};
