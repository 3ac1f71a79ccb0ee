#pragma once
// A record's action after a yes/no question (a delete's confirmation, `confirmar`): the question
// goes to AccionGuardar::preguntarYEjecutar as one whose "no" is no answer, so that it sends nothing.
//
//     confirmarYEjecutar(borrado_, [self, titulo]() { return confirmar(self, titulo, texto); },
//                        [repo, id]() -> QCoro::Task<QVariant> {
//                            co_await repo->borrar(id);
//                            co_return QVariant();
//                        });

#include "core/widgets/accion_guardar.h"

#include <QCoro/QCoroTask>

#include <functional>

void confirmarYEjecutar(AccionGuardar *accion, std::function<QCoro::Task<bool>()> pregunta,
                        AccionGuardar::PasosConResultado pasos, AccionGuardar::Luego luego = {});
