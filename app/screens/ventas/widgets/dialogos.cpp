/*
 * Builds the parts that dialogs share: the window to open over, the title label, and the closing
 * row with its cancel and confirm buttons. The widgets get a Qt parent, which deletes them.
 */
#include "screens/ventas/widgets/dialogos.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace dialogos {

QWidget *ventana(QWidget *parent)
{
    return parent ? parent->window() : nullptr;
}

QLabel *titulo(const QString &texto, QWidget *parent)
{
    auto *t = new QLabel(texto, parent);
    t->setObjectName(QStringLiteral("dialogoTitulo"));
    t->setWordWrap(true);
    QFont f = t->font();
    f.setPixelSize(20);
    f.setWeight(QFont::DemiBold);
    t->setFont(f);
    return t;
}

// Cancelling rejects the dialog, but confirming just runs `alConfirmar`, which must close the
// dialog itself if it is to close. With autoDefault off, Enter in a field presses neither button
// by default.
QPushButton *acciones(QDialog *dialogo, QBoxLayout *layout, const QString &confirmar,
                      std::function<void()> alConfirmar)
{
    auto *fila = new QHBoxLayout;
    fila->addStretch(1);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), dialogo);
    cancelar->setProperty("class", "text");
    cancelar->setAutoDefault(false);
    QObject::connect(cancelar, &QPushButton::clicked, dialogo, &QDialog::reject);
    fila->addWidget(cancelar);
    auto *ok = new QPushButton(confirmar, dialogo);
    ok->setObjectName(QStringLiteral("dialogoConfirmar"));
    ok->setProperty("class", "primary");
    ok->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, dialogo, std::move(alConfirmar));
    fila->addWidget(ok);
    layout->addLayout(fila);
    return ok;
}

} // namespace dialogos
