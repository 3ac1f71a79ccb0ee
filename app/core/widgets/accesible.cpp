#include "core/widgets/accesible.h"


#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QTextEdit>

namespace {

// The label beside `w` that names it (a QLabel whose buddy it is), as a screen reader finds it.
QLabel *etiquetaDe(const QWidget *w)
{
    const QWidget *padre = w->parentWidget();
    if (!padre)
        return nullptr;
    for (QLabel *l : padre->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (l->buddy() == w)
            return l;
    }
    return nullptr;
}

// The widgets of `layout`, in its items' order, nested layouts in their place.
void widgetsDe(QLayout *layout, QList<QWidget *> &salida)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *w = item->widget())
            salida.append(w);
        else if (QLayout *anidado = item->layout())
            widgetsDe(anidado, salida);
    }
}

void recoger(QWidget *w, QList<QWidget *> &salida, QSet<QWidget *> &vistos)
{
    // First what its layout lays out, in the layout's order; then the children it places itself (a
    // grid of tiles, a scroll area's viewport), in the order they were given to it.
    QList<QWidget *> hijos;
    if (QLayout *layout = w->layout())
        widgetsDe(layout, hijos);
    for (QObject *o : w->children()) {
        auto *hijo = qobject_cast<QWidget *>(o);
        if (hijo && !hijo->isWindow() && !hijos.contains(hijo))
            hijos.append(hijo);
    }
    for (QWidget *hijo : std::as_const(hijos)) {
        if (hijo->isWindow() || hijo->parentWidget() != w || vistos.contains(hijo))
            continue;
        vistos.insert(hijo);
        if ((hijo->focusPolicy() & Qt::TabFocus) && !hijo->focusProxy())
            salida.append(hijo);
        recoger(hijo, salida, vistos);
    }
}

bool puedeTomarFoco(const QWidget *w, const QWidget *zona)
{
    return zona->isAncestorOf(w) && w->isVisibleTo(zona->window()) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

} // namespace

bool esCampoOLista(const QWidget *w)
{
    if (const auto *linea = qobject_cast<const QLineEdit *>(w))
        return !linea->isReadOnly();
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
            || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
            || qobject_cast<const QAbstractItemView *>(w) || w->property("campo").toBool();
}

void nombrarControles(QWidget *raiz, const QString &nombreListas)
{
    if (!raiz)
        return;
    for (QScrollArea *area : raiz->findChildren<QScrollArea *>())
        area->setFocusPolicy(Qt::NoFocus);
    if (!nombreListas.isEmpty()) {
        for (QAbstractItemView *lista : raiz->findChildren<QAbstractItemView *>()) {
            if (lista->accessibleName().isEmpty())
                lista->setAccessibleName(nombreListas);
        }
    }
    for (QAbstractButton *boton : raiz->findChildren<QAbstractButton *>())
        nombrarControl(boton);
    // A combo box is named here by its label only (its value stands for its name): a label beside it
    // that says its name, or what the page named it, is made its label.
    for (QComboBox *combo : raiz->findChildren<QComboBox *>()) {
        if (etiquetaDe(combo) || combo->accessibleName().isEmpty() || !combo->parentWidget())
            continue;
        for (QLabel *l : combo->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (!l->buddy() && l->text() == combo->accessibleName()) {
                l->setBuddy(combo);
                break;
            }
        }
    }
    for (QLineEdit *campo : raiz->findChildren<QLineEdit *>())
        nombrarControl(campo);
}

void nombrarControl(QWidget *w)
{
    if (!w || !w->accessibleName().isEmpty())
        return;
    // A button that shows only an icon is named by its tooltip.
    if (auto *boton = qobject_cast<QAbstractButton *>(w)) {
        if (boton->text().isEmpty() && !boton->toolTip().isEmpty())
            boton->setAccessibleName(boton->toolTip());
        return;
    }
    auto *campo = qobject_cast<QLineEdit *>(w);
    // The line of a combo or a spin box is named through its owner.
    if (!campo || qobject_cast<QComboBox *>(campo->parentWidget()) || qobject_cast<QAbstractSpinBox *>(campo->parentWidget()))
        return;
    if (const QLabel *etiqueta = etiquetaDe(campo); etiqueta && !etiqueta->text().isEmpty())
        campo->setAccessibleName(etiqueta->text());
    else if (!campo->placeholderText().isEmpty())
        campo->setAccessibleName(campo->placeholderText());
}

QList<QWidget *> ordenDeLectura(QWidget *raiz)
{
    QList<QWidget *> salida;
    QSet<QWidget *> vistos;
    if (raiz)
        recoger(raiz, salida, vistos);
    return salida;
}

void ordenarTab(QWidget *raiz)
{
    const QList<QWidget *> orden = ordenDeLectura(raiz);
    for (qsizetype i = 1; i < orden.size(); ++i)
        QWidget::setTabOrder(orden.at(i - 1), orden.at(i));
}

namespace {

// The first widget of `zona` in Tab's order that can take the keyboard: a field or a list when there
// is one, else (with `cualquiera`) its first control.
QWidget *primeroEnTab(QWidget *zona, bool cualquiera)
{
    if (!zona)
        return nullptr;
    QWidget *primero = nullptr;
    QWidget *w = zona;
    for (int vueltas = 0; vueltas < 10000; ++vueltas) {
        w = w->nextInFocusChain();
        if (!w || w == zona)
            break;
        if (!puedeTomarFoco(w, zona))
            continue;
        if (esCampoOLista(w))
            return w;
        if (!primero)
            primero = w;
    }
    return cualquiera ? primero : nullptr;
}

bool enfocar(QWidget *w)
{
    if (!w)
        return false;
    w->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace

bool enfocarInicio(QWidget *zona)
{
    return enfocar(primeroEnTab(zona, true));
}

bool enfocarCampo(QWidget *zona)
{
    return enfocar(primeroEnTab(zona, false));
}
