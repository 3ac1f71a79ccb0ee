#pragma once
// The contract gate: wraps the navigator, inside the update gate. For now it only shows its child.

#include "core/widgets/single_child_box.h"

class ContratoGate : public SingleChildBox
{
    Q_OBJECT
public:
    explicit ContratoGate(QWidget *child, QWidget *parent = nullptr) : SingleChildBox(child, parent) { }
};
