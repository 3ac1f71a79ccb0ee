#pragma once
// The home's quick-access tiles: one white card per section, and the grid that lays them out.

#include <QAbstractButton>
#include <QColor>
#include <QList>

#include <functional>

// One tile: the section's icon in its colour on a soft square of the same colour, and the label in
// bold on one line beside it. A tile too narrow for its label beside the icon stacks them (the icon
// above, the label under it), so that the label is read whole. The whole card takes the click; with
// the keyboard focus it shows the focus ring.
class AccesoSeccion : public QAbstractButton
{
    Q_OBJECT
public:
    AccesoSeccion(const QString &icono, const QString &etiqueta, const QColor &color,
                  std::function<void()> accion, QWidget *parent = nullptr);

    const QString &icono() const { return icono_; }
    const QColor &color() const { return color_; }

    // The width the tile needs to show its label whole beside the icon.
    int anchoEnFila() const;
    bool apilado() const { return apilado_; }
    void setApilado(bool apilado);
    // The height of a tile laid out in a row or stacked.
    static int alto(bool apilado);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont fuenteEtiqueta() const;

    QString icono_;
    QColor color_;
    bool apilado_ = false;
};

// The tiles left to right, wrapping into rows 12 apart. Wide windows get 4 columns; narrow ones 3
// when the grid is more than 520 wide, else 2. Every tile is (width - 12 x (columns - 1)) / columns
// wide. When one label does not fit its tile beside the icon, every tile is stacked.
class GrillaAccesos : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEspacio = 12;

    explicit GrillaAccesos(QWidget *parent = nullptr);

    void setAccesos(const QList<AccesoSeccion *> &accesos);
    QList<AccesoSeccion *> accesos() const { return accesos_; }
    void setAncho(bool ancho);

    // The number of columns for a grid of this width.
    int columnas(int anchoDisponible) const;
    int columnas() const { return columnas(width()); }
    // Whether the tiles are stacked in a grid of this width.
    bool apilados(int anchoDisponible) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void colocar();

    QList<AccesoSeccion *> accesos_;
    bool ancho_ = false;
};
