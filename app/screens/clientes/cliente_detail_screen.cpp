#include "screens/clientes/cliente_detail_screen.h"

ClienteDetailScreen::ClienteDetailScreen(const QString &clienteId, QWidget *parent)
    : AppScaffold(QStringLiteral("Detalle del cliente"), new QWidget, {}, parent), clienteId_(clienteId)
{
    setObjectName(QStringLiteral("ClienteDetailScreen"));
}
