#pragma once
// TEMP until the restock dialog lands on main.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>
inline QCoro::Task<std::optional<double>> pedirUnidadesRecibidas(QWidget *, QString)
{
    co_return std::nullopt;
}
