#pragma once
// A customer's page: "Detalle del cliente" for the customer's id. The customer's data, figures,
// current account and sales history come with the customers screens; for now it is the titled page.

#include "core/widgets/app_scaffold.h"

class ClienteDetailScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ClienteDetailScreen(const QString &clienteId, QWidget *parent = nullptr);

    const QString &clienteId() const { return clienteId_; }

private:
    QString clienteId_;
};
