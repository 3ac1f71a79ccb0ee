#pragma once
// A wrapping label that remembers the heights it was asked for. A QLabel lays its text out again at
// every heightForWidth(); a page's layout asks each label of every page of a stack (the hidden ones
// too) several times whenever a page is shown or hidden, so a word-wrapped label on a hidden page
// (a read's failure text, a list's empty text) lays out its text dozens of times at each switch.
// This one keeps the last widths' heights while its text, font, margins and alignment stay; any of
// them changing starts over. It is a QLabel in every other way.

#include <QLabel>

class EtiquetaAjustada : public QLabel
{
    Q_OBJECT
public:
    explicit EtiquetaAjustada(const QString &texto = {}, QWidget *parent = nullptr);

    int heightForWidth(int ancho) const override;

protected:
    bool event(QEvent *evento) override;

private:
    struct Alto
    {
        int ancho;
        int alto;
    };
    // What the heights were worked out for.
    struct Estado
    {
        QString texto;
        QFont fuente;
        QMargins margenes;
        int margen = 0;
        int sangria = 0;
        int alineacion = 0;
        bool ajuste = false;
        int formato = 0;
        bool operator==(const Estado &) const = default;
    };
    Estado estadoActual() const;

    static constexpr int kAltos = 4;
    mutable Estado estado_;
    mutable Alto altos_[kAltos] = {};
    mutable int cuantos_ = 0;
    mutable int siguiente_ = 0;
};
